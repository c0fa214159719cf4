/*
 * Implements the Core 2 board base on top of PchBoard. Frame builds the shared PchBoardTable from
 * a Core2Table before the base exists, and the kept Core2Table answers text, monitor, fan and
 * temperature queries. When chipsetLed is set, the LED and phase-mode calls go to chipset port
 * 0x48C through a read-modify-write; otherwise they go to PchBoard. Item 3 is a hook item held in
 * two Super I/O GPIO bits through kIchBits. The second namespace block holds the Vcore lists and
 * the item table that the board sources share.
 */
#include "boards/intel_core2_x58/Core2Board.h"

#include <cstdlib>

#include "boards/intel_pch/PchLists.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/superio/SuperIO.h"

namespace intel_core2 {

using intel_pch::ItemRow;
using intel_pch::OptionTable;

namespace {

// GPIO port 0 bits 2 and 3 of each ICH-voltage option.
constexpr int kIchBits[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
constexpr int kChipsetLedBit = 2;
constexpr int kChipsetPhaseBit = 3;  // 0: phase switching disabled

}  // namespace

OptionTable IchVoltageList()
{
    OptionTable t;
    // One run of four values, 1.5 V to 1.8 V by 0.1 V, one value per row of kIchBits.
    t.Values({{150000, 10000, 180000}});
    return t;
}

ItemRow IchVoltageItem(bool readBack)
{
    ItemRow item;
    item.scheme = intel_pch::Scheme::Hook;
    item.readBack = readBack;
    item.defaultRule = intel_pch::DefaultRule::ByValue;
    // 150000 is the first option, the one kIchBits row 0 drives as both bits high.
    item.defaultValue = 150000;
    return item;
}

intel_pch::PchBoardTable Core2Board::Frame(const Core2Table& table)
{
    intel_pch::PchBoardTable frame;
    frame.rail3V3 = intel_pch::Rail3V3::DoubledPlus01;
    frame.led = {4, {1}, 1, false};
    frame.phases = intel_pch::PhaseRule::SioLine;
    frame.phaseLine = {{4, 5}, false, false, false};
    frame.phaseCount = intel_pch::PhaseCountRule::Port5Outputs;
    frame.powerSaving = intel_pch::PowerSavingRule::Item1;
    frame.fullPowerPhaseMode = 3;
    frame.latchAddress = 0x20;
    // This is a copy assignment, so the base holds its own item table beside m_core2's.
    frame.items = table.items;
    return frame;
}

Core2Board::Core2Board(HardwareIo* pHardwareIo, Core2Table table)
    : PchBoard(pHardwareIo, Frame(table)), m_core2(std::move(table))
{
}

std::string Core2Board::GetInfoString(int nIndex)
{
    // A linear search returns the first entry with a matching index; an index with no entry gives
    // an empty string.
    for (const auto& [index, text] : m_core2.texts)
        if (index == nIndex) return text;
    return "";
}

float Core2Board::GetCpuRatio()
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    // The ratio is bits 8-12 of the high half, that is bits 40-44 of the MSR, and a failed read
    // gives 0. Worked: high = 0x00000A00 gives 10.0.
    if (!m_pHardwareIo->ReadMsr(0x198, &low, &high)) return 0.0f;
    return static_cast<float>((high >> 8) & 0x1F);
}

void Core2Board::SetCpuRatio(int nRatio)
{
    // Stored even when the MSR read below fails.
    m_nCpuRatio = nRatio;
    // The ratio belongs in bits 15:8 of the performance control register; its
    // VID in bits 7:0 and the high half stay as the processor holds them, so
    // nothing is written when they cannot be read.
    hw::HardwareTransaction transaction;
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!m_pHardwareIo->ReadMsr(0x199, &low, &high)) return;
    // Only the low byte of nRatio is kept. Worked: low = 0x00000926 with nRatio 8 gives
    // 0x00000826.
    low = (low & ~0xFF00u) | ((static_cast<std::uint32_t>(nRatio) & 0xFFu) << 8);
    m_pHardwareIo->WriteMsr(0x199, low, high);
}

float Core2Board::GetMonitor5V()
{
    // Worked: a reading of 950 becomes 0.95 × 247 / 47, about 4.99.
    return static_cast<float>(m_pSuperIO->ReadVoltage(m_core2.monitor5V) / 1000.0 * 247.0 / 47.0);
}

int Core2Board::GetCpuTemperature()
{
    const int t = m_pSuperIO->ReadRegister(0x72);
    // Only boards with cpuTempFloor20 clamp. A reading of 15 then reports 20, and a reading of 20
    // or more passes through.
    return m_core2.cpuTempFloor20 && t < 20 ? 20 : t;
}

int Core2Board::GetSystemTemperature() { return m_pSuperIO->ReadRegister(0x74); }

// With swappedSystemFans the two counters trade places: fan 1 reads 0xC0 and fan 2 reads 0xB0.
int Core2Board::GetSystemFan1Speed() { return m_pSuperIO->ReadFanSpeed(m_core2.swappedSystemFans ? 0xC0 : 0xB0); }

int Core2Board::GetSystemFan2Speed() { return m_pSuperIO->ReadFanSpeed(m_core2.swappedSystemFans ? 0xB0 : 0xC0); }

void Core2Board::UpdateChipsetBit(int bit, bool set)
{
    // The transaction spans both the read and the write of the port.
    hw::HardwareTransaction transaction;
    std::uint8_t byte = 0;
    // The other bits of the byte belong to other lines: never write them
    // from a failed read.
    if (!m_pHardwareIo->TryReadPortByte(kChipsetGpioPort, byte)) return;
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    // Worked: setting bit 2 in 0x0B gives 0x0F; clearing bit 3 in 0x0F gives 0x07.
    byte = set ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
    m_pHardwareIo->WritePortByte(kChipsetGpioPort, byte);
}

void Core2Board::SetCpuPhaseLed(bool bOff)
{
    if (!m_core2.chipsetLed) {
        PchBoard::SetCpuPhaseLed(bOff);
        return;
    }
    // bOff true sets bit 2 and false clears it.
    UpdateChipsetBit(kChipsetLedBit, bOff);
}

int Core2Board::GetCpuPhaseLed()
{
    if (!m_core2.chipsetLed) return PchBoard::GetCpuPhaseLed();
    // Returns the raw bit 2: 1 is the state SetCpuPhaseLed(true) writes.
    return (m_pHardwareIo->ReadPortByte(kChipsetGpioPort) >> kChipsetLedBit) & 1;
}

int Core2Board::GetCpuPhaseMode()
{
    if (!m_core2.chipsetLed) return PchBoard::GetCpuPhaseMode();
    // Bit 3 clear reads as mode 1 and bit 3 set reads as mode 0, the reverse of the bit.
    return ((m_pHardwareIo->ReadPortByte(kChipsetGpioPort) >> kChipsetPhaseBit) & 1) == 0 ? 1 : 0;
}

void Core2Board::SetCpuPhaseMode(int nMode)
{
    if (!m_core2.chipsetLed) {
        PchBoard::SetCpuPhaseMode(nMode);
        return;
    }
    // Mode 0 sets bit 3 and any other mode clears it, so a mode of 2 reads back as 1.
    UpdateChipsetBit(kChipsetPhaseBit, nMode == 0);
}

void Core2Board::SetItemHook(int item, int nIndex)
{
    // Only item 3 with an index from 0 to 3 is handled; anything else returns without a write.
    if (item != 3 || nIndex < 0 || nIndex > 3) return;
    // Index 0 drives both bits high and index 3 drives both low, in the order kIchBits lists.
    m_pSuperIO->SetGpioOutput0(2, kIchBits[nIndex][0] != 0);
    m_pSuperIO->SetGpioOutput0(3, kIchBits[nIndex][1] != 0);
}

int Core2Board::ReadItemHook(int item)
{
    if (item != 3) return 0;
    const int bit2 = m_pSuperIO->GetGpioOutput0(2) ? 1 : 0;
    const int bit3 = m_pSuperIO->GetGpioOutput0(3) ? 1 : 0;
    // The four rows of kIchBits cover every pair of the two bits, so item 3 always finds its index
    // here. The value comes from item 3's own list.
    for (int n = 0; n < 4; ++n)
        if (kIchBits[n][0] == bit2 && kIchBits[n][1] == bit3) return ItemList(3).Value(n);
    return 0;
}

}  // namespace intel_core2

namespace intel_core2 {

using namespace intel_pch;

OptionTable P4xVcoreList()
{
    OptionTable t;
    // The 16 codes from 80 down to 65 rise from 1.137 V to 1.161 V. Worked: code 72 gives 113700 +
    // (-8 × 2400 / -15) = 114980.
    for (int code = 80; code >= 65; --code) {
        t.codes.push_back(static_cast<std::uint8_t>(code));
        t.values.push_back(113700 + std::abs((code - 80) * 2400 / -15));
    }
    t.codes.push_back(0);
    // Code 0 sits between the two runs at 1.163 V.
    t.values.push_back(116300);
    // Codes 4, 7 and on up to 61 give 20 options from 1.164 V. Code 61 gives 116400 + 57 × 1900 /
    // 59 = 118235 after truncation.
    for (int code = 4; code <= 63; code += 3) {
        t.codes.push_back(static_cast<std::uint8_t>(code));
        t.values.push_back(116400 + std::abs((code - 4) * 1900 / 59));
    }
    return t;
}

OptionTable G41VcoreList()
{
    OptionTable t;
    // Five values from 0.937 V to 1.137 V by 50 mV on codes 69 down to 65, then sixteen from 1.187
    // V to 1.337 V by 10 mV on codes 0 to 15.
    t.Values({{93700, 5000, 113700}, {118700, 1000, 133700}}).Codes({{69, -1, 65}, {0, 1, 15}});
    return t;
}

ItemTable Core2Items(const Core2ItemWiring& wiring)
{
    ItemTable table;
    // The board's own Vcore list comes first, followed by the P45 lists for the other rails.
    table.builders = {wiring.vcore, &Vtt445List, &Pch105List, &IchVoltageList, &DramList, &Vref81List};
    table.items[0] = CodeItem(0x20, wiring.vcoreReg, 0);
    table.items[0].format = TextFormat::Offset;
    // The chip's nominal core voltage is its code 0, which these lists put
    // after their lower run: the default is that option, never the lowest.
    table.items[0].defaultRule = intel_pch::DefaultRule::ByCode;
    table.items[0].defaultValue = 0x00;
    table.items[1] = WithWindow(WithDefault(LevelItem(0, wiring.vttOffset, -1), 116759), 105500, 134500);
    table.items[2] = WithDefault(LevelItem(1, wiring.nbOffset, -1), 106400);
    table.items[3] = IchVoltageItem(wiring.readBack);
    table.items[4] = WithWindow(WithDefault(LevelItem(2, wiring.dramOffset, 4), 147333), 144300, 179600);
    // Item 3 already took readBack in IchVoltageItem, so the loop covers only the other items from
    // 0 to 4.
    for (int item : {0, 1, 2, 4}) table.items[static_cast<std::size_t>(item)].readBack = wiring.readBack;
    // Two rows on each of the DACs at 0x66 and 0x68.
    static constexpr std::uint8_t kVref[4][2] = {{0x66, 0x01}, {0x66, 0x02}, {0x68, 0x01}, {0x68, 0x02}};
    VrefItems(table, kVref, wiring.readBack, 75000, 72000, 90000);
    return table;
}

}  // namespace intel_core2
