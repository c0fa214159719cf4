#include "board/Mainboard.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "hw/ChipFatal.h"
#include "hw/smbus/SMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "hw/spd/DDR3SPD.h"

namespace {

constexpr std::uint8_t kMemoryTypeByte = 2;
constexpr std::uint8_t kMemoryTypeDdr2 = 8;
constexpr std::uint8_t kMemoryTypeDdr3 = 11;

}  // namespace

DDRSPD* Mainboard::CreateSpdReader()
{
    if (m_pSMBus) {
        for (int address = DDRSPD::kFirstAddress; address <= DDRSPD::kLastAddress; address += 2) {
            const std::uint8_t type = m_pSMBus->ReadByte(static_cast<std::uint8_t>(address), kMemoryTypeByte);
            if (type == kMemoryTypeDdr2) return new DDR2SPD(m_pSMBus);
            if (type == kMemoryTypeDdr3) return new DDR3SPD(m_pSMBus);
        }
    }
    hw::ReportFatal("Unknown DDR!");
    return nullptr;
}

std::vector<int> Mainboard::TakeUnrecordedBiosItems()
{
    std::lock_guard lock(m_unrecordedMutex);
    return std::exchange(m_unrecordedBiosItems, {});
}

void Mainboard::NoteUnrecordedBiosItem(int nItem)
{
    std::lock_guard lock(m_unrecordedMutex);
    if (std::find(m_unrecordedBiosItems.begin(), m_unrecordedBiosItems.end(), nItem) == m_unrecordedBiosItems.end())
        m_unrecordedBiosItems.push_back(nItem);
}
