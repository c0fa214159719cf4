#pragma once

#include "boards/nvidia/NvidiaBoard.h"

namespace nvidia {

// The tables of QB5121; its two variants change a few of them.
NvidiaSpec Spec5121();

}  // namespace nvidia

// Board model 5121 (MCP68PV), version texts with neither "1." nor "2.".
class QB5121 final : public nvidia::NvidiaBoard {
public:
    explicit QB5121(HardwareIo* pHardwareIo);
};

// Board model 5121 with a version text containing "1.": three board versions
// told apart by Super I/O straps, read once at construction (port 5 pin 7 is
// also the CPU phase LED, which would otherwise change the answer), and an
// item-0 list built around the processor's voltage.
class QB5121_1 final : public nvidia::NvidiaBoard {
public:
    explicit QB5121_1(HardwareIo* pHardwareIo);

    // The strap version, read from the pins the first time and cached.
    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;
    float GetMonitor12V() override;

    // The item-0 base voltage B for the running processor and this version.
    int BaseVoltage();

protected:
    void BuildList(int item) override;
    bool CpuWindow(int nKind, int nIndex, bool& outside) override;
};

// Board model 5121 with a version text containing "2." (and not "1.").
class QB5121_2 final : public nvidia::NvidiaBoard {
public:
    explicit QB5121_2(HardwareIo* pHardwareIo);
};
