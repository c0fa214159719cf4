#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "boards/intel_pch/PchBoard.h"

// Family base of the Intel Core 2 boards (QB5139, QB5103 with ICH10;
// QB5119_7, QB5119 with ICH7). Their monitor, fans, phase count, power-saving
// modes, BIOS operations, rail texts and VID latch are those of the
// one-voltage-chip frame; this base adds what the Core 2 boards do their own
// way: the ratio from the performance status register, the text table, the
// monitor channels, the LED and phase switch on chipset port 0x48C (ICH7
// boards), the ICH-voltage item on Super I/O GPIO port 0, and no BIOS
// over-clocking profiles.
namespace intel_core2 {

struct Core2Table {
    std::vector<std::pair<int, const char*>> texts;  // GetInfoString: index -> text, all others empty
    std::uint8_t monitor5V = 0x23;                   // hardware-monitor register of the 5 V rail
    std::uint8_t monitor12V = 0x24;                  // and of the 12 V rail (scaled 220/20)
    bool swappedSystemFans = false;                  // system fan 1 on the count at 0xC0, fan 2 at 0xB0
    bool cpuTempFloor20 = false;                     // a CPU temperature below 20 reads as 20
    bool chipsetLed = false;                         // LED (bit 2) and phase switch (bit 3) on port 0x48C
    intel_pch::ItemTable items;
};

// The ICH-voltage item: four options, 1.5 V to 1.8 V, set as bits 2 and 3 of
// Super I/O GPIO port 0.
intel_pch::OptionTable IchVoltageList();
intel_pch::ItemRow IchVoltageItem(bool readBack);
// Item 0 of the P43/P45 boards: 37 absolute core voltages over the codes 80
// down to 65, 0, and 4 up to 61 by 3.
intel_pch::OptionTable P4xVcoreList();
// Item 0 of the G41 boards: 21 voltages over the codes 69 down to 65 and 0 up to 15.
intel_pch::OptionTable G41VcoreList();
// The item table of the P43/P45/G41 boards with the lists of the P45 board:
// Vcore on register vcoreReg of the chip at 0x20, VTT, north bridge and DRAM
// as Super I/O levels at the given offsets, the ICH voltage, and the memory
// references on the DACs at 0x66 and 0x68; readBack: whether the items read
// their hardware.
struct Core2ItemWiring {
    intel_pch::ListBuilder vcore;
    std::uint8_t vcoreReg;
    int vttOffset;
    int nbOffset;
    int dramOffset;
    bool readBack;
};
intel_pch::ItemTable Core2Items(const Core2ItemWiring& wiring);

class Core2Board : public intel_pch::PchBoard {
public:
    std::string GetInfoString(int nIndex) override;
    float GetCpuRatio() override;
    void SetCpuRatio(int nRatio) override;
    bool FillProfileMask() override { return false; }

    float GetMonitor5V() override;
    int GetCpuTemperature() override;
    int GetSystemTemperature() override;
    int GetSystemFan1Speed() override;
    int GetSystemFan2Speed() override;

    void SetCpuPhaseLed(bool bOff) override;
    int GetCpuPhaseLed() override;
    int GetCpuPhaseMode() override;
    void SetCpuPhaseMode(int nMode) override;

    const Core2Table& Core2() const { return m_core2; }

    static constexpr std::uint16_t kChipsetGpioPort = 0x48C;

protected:
    Core2Board(HardwareIo* pHardwareIo, Core2Table table);

    std::uint8_t Monitor12VRegister() override { return m_core2.monitor12V; }
    void SetItemHook(int item, int nIndex) override;
    int ReadItemHook(int item) override;

private:
    static intel_pch::PchBoardTable Frame(const Core2Table& table);
    void UpdateChipsetBit(int bit, bool set);

    Core2Table m_core2;
};

}  // namespace intel_core2

// The board classes; each source holds its tables.
class QB5139 final : public intel_core2::Core2Board {
public:
    explicit QB5139(HardwareIo* pHardwareIo);
};

class QB5119_7 final : public intel_core2::Core2Board {
public:
    explicit QB5119_7(HardwareIo* pHardwareIo);
};

class QB5103 final : public intel_core2::Core2Board {
public:
    explicit QB5103(HardwareIo* pHardwareIo);
};

class QB5119 final : public intel_core2::Core2Board {
public:
    explicit QB5119(HardwareIo* pHardwareIo);
};
