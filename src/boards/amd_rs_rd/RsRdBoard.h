#pragma once

#include <cstdint>
#include <vector>

#include "boards/amd/AmdBoard.h"

// The AMD boards with an RS7xx/RS8xx graphics north bridge, an RD890 or an
// RX870/RX780 (QB5101 to QB5133): the AMD template plus what these boards add
// to it. The Super I/O boards meter the CPU supply on four monitor channels,
// the RD890 boards on their power monitor; a fixed board version where the
// class does not detect one.
namespace amd_rs_rd {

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

struct RsRdSpec {
    amd::AmdSpec amd;
    int boardVersion = 0;  // DetectBoardVersion of the boards with a fixed version
    PhaseCountPin phaseCount = PhaseCountPin::Template;
    Meter meter = Meter::None;
    double efficiencyCap = 92.5;   // reported for a measured efficiency above 100 %
    bool powerTextShowsInput = false;  // GetCpuPowerText shows the input power
};

// The CMOS mask bytes that every board of the family shares.
std::vector<amd::MaskRange> CommonProfileMask();

// Codes codeFrom down to codeTo; the first value, then alternately +oddStep and +evenStep.
void AddAlternatingRun(amd::OptionList& list, int codeFrom, int codeTo, int firstValue, int oddStep, int evenStep);

class RsRdBoard : public amd::AmdBoard {
public:
    int DetectBoardVersion() override { return m_rs.boardVersion; }

    int GetCpuPhaseCount() override;
    std::string GetCpuPowerText() override;
    double ReadRailAdc(int nChannel) override;

    double ReadCpuCurrent() override;
    double ReadCpuVoltage() override;
    double ReadInputVoltage() override;
    double ReadInputCurrent() override;
    double GetEfficiency() override;
    double GetPowerSavingPercent() override;

protected:
    RsRdBoard(HardwareIo* pHardwareIo, RsRdSpec spec);

    bool MeterOn() const { return m_rs.meter == Meter::SuperIo && m_nBoardVersion != 0; }
    bool MonitorOn() const { return m_rs.meter == Meter::PowerMonitor; }
    int PowerMonitorByte(std::uint8_t reg) { return SmbusRead(kPowerMonitor, reg); }

    static constexpr std::uint8_t kPowerMonitor = 0xB4;
    static constexpr std::uint8_t kRailAdc = 0x5A;

    RsRdSpec m_rs;
};

}  // namespace amd_rs_rd
