#pragma once

#include "boards/nvidia/NvidiaBoard.h"

// Board model 5108 (MCP72P): the lists of items 0 and 1 are chosen by the
// processor's VID and engineering-sample state at construction; the item-0
// window follows them at each call.
class QB5108 final : public nvidia::NvidiaBoard {
public:
    explicit QB5108(HardwareIo* pHardwareIo);

    // The processor's group: 'E' engineering sample, else 'A' (VID 12-14),
    // 'B' (VID 24), 'C' (VID 32-34) or 'D'.
    char CpuGroup();

protected:
    void BuildList(int item) override;
    bool CpuWindow(int nKind, int nIndex, bool& outside) override;
};
