#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "boards/amd/AmdBoard.h"

// The AMD boards with an RS7xx/RS8xx graphics north bridge, an RD890 or an
// RX870/RX780 (QB5101 to QB5133): the AMD template plus what these boards add
// to it. Items driven as a Super I/O voltage level (option index + offset =
// level) keep one last in-range value per item; the Super I/O boards meter the
// CPU supply on four monitor channels; a fixed board version where the class
// does not detect one.
namespace amd_rs_rd {

// An item written as a level of one of the Super I/O's voltage outputs.
struct LevelItem {
    int item;
    int channel;     // voltage output 0-2
    int offset = 0;  // level of option 0
};

// What the CPU phase count of GPIO 5.7 (output bit) reads as.
enum class PhaseCountPin {
    Template,    // the template's rule (4 while set, else 1)
    ZeroWhenSet  // 0 while set, else 1
};

enum class Meter {
    None,          // every reading 0.0, without touching the hardware
    SuperIo,       // monitor channels 0x21 (CPU), 0x24 (input x 11), 0x25 and 0x26 (current senses)
    PowerMonitor,  // the power monitor at SMBus 0xB4 and the rail ADC at 0x5A
};

// A BIOS setup item whose stored 0 is looked up as code 0x40 in an item's codes.
struct ZeroAs40 {
    int biosItem;
    int item;
};

struct RsRdSpec {
    amd::AmdSpec amd;
    int boardVersion = 0;  // DetectBoardVersion of the boards with a fixed version
    std::vector<LevelItem> levels;
    PhaseCountPin phaseCount = PhaseCountPin::Template;
    Meter meter = Meter::None;
    bool wispSwitchReady = false;  // IsOCWispSwitchReady; HasOCWispSwitch is amd.wispSwitch
    double efficiencyCap = 92.5;   // reported for a measured efficiency above 100 %
    bool powerTextShowsInput = false;  // GetCpuPowerText shows the input power
    // The CPU phase mode in register 0x19 of SMBus 0x40: this byte for "Auto",
    // 0 for "Disable" (0: the template's PSI register).
    std::uint8_t phaseRegisterAuto = 0;
    bool ddrPhaseInverted = false;  // the DDR switch's output reads 1 for "Auto"
    std::vector<ZeroAs40> biosZeroAs40;
};

// The CMOS mask bytes that every board of the family shares.
std::vector<amd::MaskRange> CommonProfileMask();

// Codes codeFrom down to codeTo; the first value, then alternately +oddStep and +evenStep.
void AddAlternatingRun(amd::OptionList& list, int codeFrom, int codeTo, int firstValue, int oddStep, int evenStep);

class RsRdBoard : public amd::AmdBoard {
public:
    int DetectBoardVersion() override { return m_rs.boardVersion; }
    bool IsOCWispSwitchReady() override { return m_rs.wispSwitchReady; }

    // Items 0, 1 and 3 first let the board aim them at the registers of the moment.
    int ReadItem0Value() override
    {
        AimItems();
        return AmdBoard::ReadItem0Value();
    }
    void SetItem0(int nIndex) override
    {
        AimItems();
        AmdBoard::SetItem0(nIndex);
    }
    int ReadItem1Value() override
    {
        AimItems();
        return AmdBoard::ReadItem1Value();
    }
    void SetItem1(int nIndex) override
    {
        AimItems();
        AmdBoard::SetItem1(nIndex);
    }
    int ReadItem3Value() override
    {
        AimItems();
        return ReadOf(3);
    }
    int ReadItem4Value() override { return ReadOf(4); }
    int ReadItem8Value() override { return ReadOf(8); }
    void SetItem3(int nIndex) override
    {
        AimItems();
        SetOf(3, nIndex);
    }
    void SetItem4(int nIndex) override { SetOf(4, nIndex); }
    void SetItem8(int nIndex) override { SetOf(8, nIndex); }

    int GetCpuPhaseCount() override;
    int GetCpuPhaseMode() override;
    void SetCpuPhaseMode(int nMode) override;
    int GetDdrPhaseMode() override;
    void SetDdrPhaseMode(int nMode) override;
    int GetIndexOfBiosValue(int nBiosItem, std::uint8_t nValue) override;
    std::string GetCpuPowerText() override;
    double ReadRailAdc(int nChannel) override;

    double GetCpuCurrent() override;
    double GetCpuVoltage() override;
    double GetInputVoltage() override;
    double GetInputCurrent() override;
    double GetEfficiency() override;
    double GetPowerSavingPercent() override;

    // The last in-range value that a level item's read found (0 before the first).
    int LastLevelValue(int item) const;

protected:
    RsRdBoard(HardwareIo* pHardwareIo, RsRdSpec spec);

    // Points the items whose register depends on the board version at the
    // registers of the version found now (nothing on boards with one register each).
    virtual void AimItems() {}

    const LevelItem* LevelOf(int item) const;
    int ReadLevelItem(const LevelItem& level);
    void SetLevelItem(const LevelItem& level, int nIndex);
    int ReadOf(int item);
    void SetOf(int item, int nIndex);
    bool MeterOn() const { return m_rs.meter == Meter::SuperIo && m_nBoardVersion != 0; }
    bool MonitorOn() const { return m_rs.meter == Meter::PowerMonitor; }
    int PowerMonitorByte(std::uint8_t reg) { return SmbusRead(kPowerMonitor, reg); }

    static constexpr std::uint8_t kPowerMonitor = 0xB4;
    static constexpr std::uint8_t kRailAdc = 0x5A;
    static constexpr std::uint8_t kSmbusPhaseController = 0x40;
    static constexpr std::uint8_t kSmbusPhaseRegister = 0x19;

    RsRdSpec m_rs;

private:
    std::array<int, 9> m_lastLevelValue{};  // one per item: no item reads another's
};

}  // namespace amd_rs_rd
