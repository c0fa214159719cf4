#pragma once

#include "boards/nvidia/NvidiaBoard.h"

// Board model 5102 (MCP61): the DRAM voltage on Super I/O level 2 (item 0 is
// a second view of it) and the processor's link speed shown as item 6.
class QB5102 final : public nvidia::NvidiaBoard {
public:
    explicit QB5102(HardwareIo* pHardwareIo);

protected:
    void BuildList(int item) override;
};

// Board model 5102 with a version text containing "2.": a strap version (1
// or 2) read once at construction names the Super I/O, labels the base clock
// and scales the shorter DRAM voltage list.
class QB5102_2 final : public nvidia::NvidiaBoard {
public:
    explicit QB5102_2(HardwareIo* pHardwareIo);

    int DetectBoardVersion() override;
    std::string GetInfoString(int nIndex) override;

protected:
    void BuildList(int item) override;
};
