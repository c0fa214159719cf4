// The helper's write rows follow each board class's own tables: the class a
// row names writes there, as its table sets it up, and a class whose table
// leaves the row alone is not named. Built on every class's machine, read from
// the board the program builds: its phase rule (the PCH bits of the GPIO level
// byte), its chipset LED wiring (bits 2-3), its phase form (the PSI byte) and
// its fan table (the duty register 0xB3).
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "BoardOnMachine.h"
#include "boards/amd/AmdBoard.h"
#include "boards/intel_core2_x58/Core2Board.h"
#include "boards/intel_core2_x58/X58Board.h"
#include "boards/intel_pch/PchBoard.h"
#include "boards/nvidia/NvidiaBoard.h"
#include "platform/driver/BoardWrites.h"
#include "support/MachineVariants.h"

using platform::driver::BoardWriteBits;
using platform::driver::WriteRow;

namespace write_rows_follow_tables {
namespace {

constexpr std::uint64_t kPsiByte = (0x18ull << 3 | 3) << 16 | 0xA0;

struct Expected {
    std::uint64_t gpioLevels = 0;
    std::uint64_t psi = 0;
    bool fanB3 = true;  // the Intel and NVIDIA families' fan code writes 0xA3, 0xB3 and 0xC3
};

Expected FromTables(Mainboard& board, const std::string& boardClass)
{
    Expected e;
    if (auto* pch = dynamic_cast<intel_pch::PchBoard*>(&board)) {
        const intel_pch::PhaseRule rule = pch->Table().phases;
        const bool pchBits = rule == intel_pch::PhaseRule::PchTwo || rule == intel_pch::PhaseRule::PchFour;
        // The X58 boards switch phases on their PWM controller, whatever the frame says.
        if (pchBits && !dynamic_cast<intel_x58::X58Board*>(&board)) e.gpioLevels = 0x38;
        if (auto* core2 = dynamic_cast<intel_core2::Core2Board*>(&board); core2 && core2->Core2().chipsetLed)
            e.gpioLevels = 0x0C;
    }
    if (auto* amdBoard = dynamic_cast<amd::AmdBoard*>(&board)) {
        const amd::AmdSpec& spec = amdBoard->Spec();
        // QB5106 replaces the phase switch with its own controller's.
        if (boardClass != "QB5106") {
            if (spec.phase == amd::PhaseForm::A) e.psi = 0xFF;
            if (spec.phase == amd::PhaseForm::B) e.psi = 0x80;
        }
        e.fanB3 = false;
        for (const amd::FanSpec& fan : spec.fans)
            e.fanB3 = e.fanB3 || (fan.level == amd::FanPart::SuperIo && fan.levelReg == 0xB3);
    }
    if (auto* nvidiaBoard = dynamic_cast<nvidia::NvidiaBoard*>(&board))
        e.psi = nvidiaBoard->Phases() == nvidia::PhaseControl::Settable ? 0xFF : 0;
    return e;
}

TEST(WriteRowsFollowTables, EachClassIsNamedWhereItsTablesWrite)
{
    std::set<std::string> seen;
    for (const char* variant : kMachineVariants) {
        const std::string boardClass = std::string(variant).substr(0, std::string(variant).find('@'));
        if (!seen.insert(boardClass).second) continue;
        SCOPED_TRACE(boardClass);
        boards_test::BoardOnMachine m;
        ASSERT_NO_FATAL_FAILURE(m.Build(boardClass.c_str()));
        const Expected e = FromTables(m.Board(), boardClass);
        EXPECT_EQ(BoardWriteBits(boardClass, WriteRow::GpioLevels, 0), e.gpioLevels);
        EXPECT_EQ(BoardWriteBits(boardClass, WriteRow::PciRegister, kPsiByte), e.psi);
        EXPECT_EQ(BoardWriteBits(boardClass, WriteRow::MonitorRegister, 0xB3), e.fanB3 ? 0xFFu : 0u);
    }
    EXPECT_EQ(seen.size(), 51u);
}

}  // namespace
}  // namespace write_rows_follow_tables
