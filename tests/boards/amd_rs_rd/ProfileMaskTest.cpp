/*
 * Compares the whole profile mask of every RS and RD board class, and of each QB5124 and QB5133
 * version with its own mask, against an expected column of the shared mask table. Each case builds
 * the machine with its optional preparation, then checks whether FillProfileMask reports profiles
 * and compares the mask bytes. The version is asserted first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "../BoardMasks.h"
#include "RsRdFixture.h"
#include "sim/identity/SimIdentity.h"

using rsrd_test::RsRdMachine;

namespace {

// The baseboard version text and the strap levels of Super I/O GPIO ports 5 and 6.
RsRdMachine::Prepare Version(const std::string& text, std::uint8_t port5 = 0, std::uint8_t port6 = 0)
{
    // Writes the baseboard text and both strap ports; the defaults write 0 to ports 5 and 6.
    return [text, port5, port6](sim::Machine& machine, sim::AmdSb7xxMachine& parts) {
        machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Version"), text);
        parts.superIo->SetStrap(5, port5);
        parts.superIo->SetStrap(6, port6);
    };
}

}  // namespace

// Every mask of the family compared whole, on each board and board version that fills it.
TEST(RsRdProfileMasks, EveryMaskWhole)
{
    using namespace boards_test;  // the family's mask columns
    // QB5124 versions 5 and 6 share the text "2.0" and differ only by strap 0x04 on port 5.
    // Versions 7, 8 and 9 share "3.0" and column C7, set apart by port 5 straps 0x20 and 0x80.
    const struct {
        const char* boardClass;
        RsRdMachine::Prepare prepare;
        int version;
        RsRdColumn column;
        bool profiles;
    } cases[] = {
        {"QB5101", {}, -1, A, false},
        {"QB5105", {}, 0, A, false},
        {"QB5106", {}, 0, B, false},
        {"QB5120", {}, 0, B, false},
        {"QB5124", Version("2.0", 0x04), 5, C5, true},
        {"QB5124", Version("2.0"), 6, C6, true},
        {"QB5124", Version("3.0"), 7, C7, true},
        {"QB5124", Version("3.0", 0x20), 8, C7, true},
        {"QB5124", Version("3.0", 0x80), 9, C7, true},
        {"QB5124", Version("4.0", 0x20, 0x02), 10, C10, true},
        {"QB5124", Version("5.0", 0x04), 19, C19, true},
        {"QB5129", {}, 1, D, true},
        {"QB5129_3", {}, 1, E, true},
        {"QB5133", Version("1.0"), 1, F1, true},
        {"QB5133", Version("2.0"), 2, F2, true},
    };
    for (const auto& c : cases) {
        RsRdMachine m(c.boardClass, c.prepare);
        // ASSERT_EQ returns from the whole test on failure, so a wrong version stops the remaining
        // cases rather than comparing against a wrong column.
        ASSERT_EQ(m.Main().GetBoardVersion(), c.version) << c.boardClass;
        EXPECT_EQ(m.Main().FillProfileMask(), c.profiles) << c.boardClass << " version " << c.version;
        EXPECT_EQ(m.Board().ProfileMask(), RsRdMask(c.column)) << c.boardClass << " version " << c.version;
    }
}
