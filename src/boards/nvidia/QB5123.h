#pragma once

#include "boards/nvidia/NvidiaBoard.h"

namespace nvidia {

// The MCP61 boards with a fan controller (QB5123, QB5123_2): the board
// version is the number that begins the baseboard version text, read once
// before the lists are built; version 2 puts the DRAM voltage on Super I/O
// level 2, recorded as BIOS setup item 4.
class Mcp61FanBoard : public NvidiaBoard {
public:
    int DetectBoardVersion() override;

protected:
    // levelCount and levelStep: item 4's list in board version 2,
    // ((i − 200) × levelStep + 90000) × 5 / 3 for i below levelCount.
    Mcp61FanBoard(HardwareIo* pHardwareIo, NvidiaSpec spec, int levelCount, int levelStep);

    void BuildList(int item) override;
    bool CpuWindow(int nKind, int nIndex, bool& outside) override;
    // The class's answers where the board version matters (texts, kind 5).
    virtual void UseVersion(int version);

private:
    int m_nLevelCount;
    int m_nLevelStep;
};

NvidiaSpec Spec5123();

// The leading decimal integer of a text (blanks skipped, optional sign), 0 when none.
int LeadingInteger(const std::string& text);

}  // namespace nvidia

// Board model 5123 (version texts without "2.").
class QB5123 final : public nvidia::Mcp61FanBoard {
public:
    explicit QB5123(HardwareIo* pHardwareIo);

protected:
    void UseVersion(int version) override;
};

// Board model 5123 with a version text containing "2.".
class QB5123_2 final : public nvidia::Mcp61FanBoard {
public:
    explicit QB5123_2(HardwareIo* pHardwareIo);
};
