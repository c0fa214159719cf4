#pragma once

#include "boards/intel_pch/PchBoard.h"

// The board classes of the family. Each class's source holds its tables
// (PchBoardTable) and, on QB5126, what its board version changes at run time.
class QB5135 final : public intel_pch::PchBoard {
public:
    explicit QB5135(HardwareIo* pHardwareIo);
};

class QB5132 final : public intel_pch::PchBoard {
public:
    explicit QB5132(HardwareIo* pHardwareIo);
};

class QB5128 final : public intel_pch::PchBoard {
public:
    explicit QB5128(HardwareIo* pHardwareIo);
};

class QB5127 final : public intel_pch::PchBoard {
public:
    explicit QB5127(HardwareIo* pHardwareIo);
};

class QB5125 final : public intel_pch::PchBoard {
public:
    explicit QB5125(HardwareIo* pHardwareIo);
};

class QB5118 final : public intel_pch::PchBoard {
public:
    explicit QB5118(HardwareIo* pHardwareIo);
};

class QB5117 final : public intel_pch::PchBoard {
public:
    explicit QB5117(HardwareIo* pHardwareIo);
};

class QB5115 final : public intel_pch::PchBoard {
public:
    explicit QB5115(HardwareIo* pHardwareIo);
};

// The board version decides the south-bridge and Super I/O texts, the
// profile mask, the Vcore chip, the LED and phase lines and the 12 V
// register; every operation but GetMonitor12V asks DetectBoardVersion anew.
class QB5126 final : public intel_pch::PchBoard {
public:
    explicit QB5126(HardwareIo* pHardwareIo);
    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;

protected:
    std::vector<intel_pch::MaskRun> MaskRuns() override;
    intel_pch::LedWiring Led() override;
    intel_pch::PhaseLine CpuPhaseLine() override;
    std::uint8_t Monitor12VRegister() override;
    std::uint8_t ItemAddress(int item) override;
};
