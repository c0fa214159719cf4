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

int ItemDefaultIndex(Mainboard& board, int item)
{
    switch (item) {
    case 0: return board.GetItem0DefaultIndex();
    case 1: return board.GetItem1DefaultIndex();
    case 2: return board.GetItem2DefaultIndex();
    case 3: return board.GetItem3DefaultIndex();
    case 4: return board.GetItem4DefaultIndex();
    case 5: return board.GetItem5DefaultIndex();
    case 6: return board.GetItem6DefaultIndex();
    default: return item >= 7 && item <= 10 ? board.GetDefaultIndexByLabel(item + 10) : 0;
    }
}
