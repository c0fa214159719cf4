/*
 * Checks the Core 2 frame on each board's simulated machine: board identity and fixed info
 * strings, the CPU ratio and clocks from MSRs, the base clock and its BIOS record, EIST, and the
 * BIOS profile and item calls. Several tests fail a chosen MSR read and then count MSR writes in
 * the trace, proving that a setter reads before it writes.
 */
#include <cstdlib>
#include <filesystem>
#include <map>

#include "boards/SelectedMachines.h"
#include "boards/intel_core2_x58/Core2Fixture.h"

// The Core 2 frame on each board's machine: identity, texts, ratio and
// clocks, processor controls and the BIOS operations.
namespace core2_test {
namespace {

using pch_test::AllBefore;
using pch_test::IsCmosWrite;
using pch_test::IsSmbusWrite;

struct IdentityCase {
    const char* cls;
    int id;
    // Info strings by index; the loop compares each index from -1 to 38 against this map, so an
    // extra or a missing string on the board fails.
    std::map<int, const char*> texts;  // every other index -1..37 is empty
};

TEST(Core2Frame, IdentityAndTextTable)
{
    const IdentityCase cases[] = {
        {"QB5139", 5139,
         {{0, "INTEL"}, {2, "P43"}, {3, "Intel"}, {4, "ICH10"}, {5, "Fintek"}, {6, "F71889ED"}, {21, "CPU Fan"},
          {22, "System Fan1"}, {34, "CPU"}, {35, "System"}}},
        {"QB5119_7", 51197,
         {{0, "INTEL"}, {2, "Kelda-4"}, {3, "Intel"}, {4, "ICH7"}, {5, "Fintek"}, {6, "F71889F"},
          {8, "Base Clock"}, {10, "CPU VTT"}, {11, "NB Voltage (V)"}, {13, "DRAM Voltage (V)"}, {21, "CPU Fan"},
          {22, "System Fan1"}, {23, "System Fan2"}, {26, "CPU"}, {34, "CPU"}, {35, "System"}}},
        {"QB5103", 5103,
         {{0, "INTEL"}, {2, "P45"}, {3, "Intel"}, {4, "ICH10"}, {5, "Fintek"}, {6, "F71889ED"},
          {8, "Base Clock"}, {9, "CPU Voltage (V)"}, {10, "VTT FSB Voltage(V)"}, {11, "NB Voltage (V)"},
          {12, "ICH Voltage (V)"}, {13, "DRAM Voltage (V)"}, {21, "CPU Fan"}, {22, "System Fan1"}, {34, "CPU"},
          {35, "System"}}},
        {"QB5119", 5119,
         {{0, "INTEL"}, {2, "Kelda-4"}, {3, "Intel"}, {4, "ICH7"}, {5, "Fintek"}, {6, "F71889ED"},
          {8, "Base Clock"}, {9, "CPU Voltage (V)"}, {10, "VTT FSB Voltage(V)"}, {11, "NB Voltage (V)"},
          {13, "DRAM Voltage (V)"}, {21, "CPU Fan"}, {22, "System Fan1"}, {23, "System Fan2"}, {26, "CPU"},
          {34, "CPU"}, {35, "System"}}},
    };
    for (const IdentityCase& c : cases) {
        Core2Machine m(c.cls);
        EXPECT_EQ(m.Main().GetBoardId(), c.id) << c.cls;
        EXPECT_EQ(m.Main().GetBoardVersion(), 1) << c.cls;
        EXPECT_EQ(m.Main().DetectBoardVersion(), 1) << c.cls;
        // Starting at -1 and ending at 38 covers indices beyond both ends of the table.
        for (int i = -1; i <= 38; ++i) {
            const auto it = c.texts.find(i);
            EXPECT_EQ(m.Main().GetInfoString(i), it == c.texts.end() ? "" : it->second) << c.cls << " " << i;
        }
        EXPECT_FALSE(m.Main().HasOCWispSwitch()) << c.cls;
        EXPECT_FALSE(m.Main().IsOCWispSwitchReady()) << c.cls;
        EXPECT_FALSE(m.Main().IsOCWispButtonOff()) << c.cls;
        EXPECT_EQ(m.Main().GetIndexOfBiosValue(3, 7), 0) << c.cls;
    }
}

// Each class is reached by TUNEWRIGHT_MACHINE and built by the factory; a
// G41 machine whose baseboard version holds "7." is the QB5119_7.
TEST(Core2Frame, MachinesSelectedByName)
{
    struct Case {
        const char* variable;
        int id;
        int cpuClock;
    };
    const Case cases[] = {{"QB5139", 5139, 2997},     {"QB5119_7", 51197, 2997}, {"QB5103", 5103, 2997},
                          {"QB5119", 5119, 2997},     {"QB5119@7.2", 51197, 2997}, {"QB5119_7@1.0", 5119, 2997},
                          {"QB5134", 5134, 2660},     {"QB5104", 5104, 2660}};
    boards_test::ForEachSelectedMachine(cases, [](const Case& c, Mainboard& b) {
        EXPECT_EQ(b.GetBoardId(), c.id) << c.variable;
        EXPECT_EQ(b.GetCpuClock(), c.cpuClock) << c.variable;
    });
}

TEST(Core2Frame, RatioFromTheStatusRegisterHighHalf)
{
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        // Each machine starts at ratio 9 and base clock 333, so the CPU clock is 333 * 9 = 2997
        // MHz.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 9.0f) << cls;
        EXPECT_EQ(m.Main().GetBaseClock(), 333) << cls;
        EXPECT_EQ(m.Main().GetCpuClock(), 2997) << cls << ": 333 MHz x 9";
        // Only bits 44:40 count, whatever the low half holds.
        m.Machine().SetMsr(0x198, (std::uint64_t{0xA00} << 32) | 0xFFFFFFFF);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 10.0f) << cls;
        // 0xFF00 sets all of bits 47:40, but only the five bits 44:40 count, so the ratio is 0x1F
        // = 31.
        m.Machine().SetMsr(0x198, std::uint64_t{0xFF00} << 32);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 31.0f) << cls;
        // With the status MSR unreadable, the ratio is 0, and so is the clock derived from it.
        m.Machine().GetFaults().FailRange(sim::RequestKind::MsrRead, 0x198, 0x198);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 0.0f) << cls;
        EXPECT_EQ(m.Main().GetCpuClock(), 0) << cls;
    }
}

TEST(Core2Frame, BaseClockRecordsTheBiosSettingBeforeTheClockChip)
{
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        // BIOS setting 5 must reach CMOS before the clock chip is written on the SMBus; the new
        // clock then gives 350 * 9 = 3150 MHz.
        m.Main().SetBaseClock(350);
        EXPECT_EQ(m.Setting(5), 250) << cls;
        EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, IsSmbusWrite)) << cls;
        EXPECT_EQ(m.Main().GetBaseClock(), 350) << cls;
        EXPECT_EQ(m.Main().GetCpuClock(), 3150) << cls;
    }
}

TEST(Core2Frame, SetCpuRatioPutsTheRatioBesideTheVid)
{
    Core2Machine m("QB5139");
    // A low half of 0x0920 holds ratio 9 in bits 15:8 with VID 0x20 below it, and 5 sits in the
    // high half.
    m.Machine().SetMsr(0x199, (std::uint64_t{0x5} << 32) | 0x0920);
    m.Main().SetCpuRatio(10);
    std::uint64_t ctl = 0;
    ASSERT_TRUE(m.Machine().PeekMsr(0x199, ctl));
    EXPECT_EQ(ctl, (std::uint64_t{0x5} << 32) | 0x0A20) << "ratio in bits 15:8, VID and high half kept";

    // A failed read leaves the register alone.
    m.Trace().Clear();
    // Failing the one next MSR read makes the read-modify-write stop before it writes.
    m.Machine().GetFaults().FailNext(sim::RequestKind::MsrRead, 1);
    m.Main().SetCpuRatio(7);
    EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), IsMsrWrite), 0u);
    ASSERT_TRUE(m.Machine().PeekMsr(0x199, ctl));
    EXPECT_EQ(ctl, (std::uint64_t{0x5} << 32) | 0x0A20);
}

TEST(Core2Frame, EistTogglesBit16Only)
{
    Core2Machine m("QB5119_7");
    // 0x00012345 has bit 16 set; disabling clears just that bit to give 0x00002345, enabling
    // restores it, and the high half is kept.
    m.Machine().SetMsr(0x1A0, (std::uint64_t{0x40} << 32) | 0x00012345);
    m.Main().SetEist(false);
    std::uint64_t value = 0;
    ASSERT_TRUE(m.Machine().PeekMsr(0x1A0, value));
    EXPECT_EQ(value, (std::uint64_t{0x40} << 32) | 0x00002345);
    m.Main().SetEist(true);
    ASSERT_TRUE(m.Machine().PeekMsr(0x1A0, value));
    EXPECT_EQ(value, (std::uint64_t{0x40} << 32) | 0x00012345);

    m.Trace().Clear();
    m.Machine().GetFaults().FailNext(sim::RequestKind::MsrRead, 1);
    m.Main().SetEist(false);
    EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), IsMsrWrite), 0u) << "nothing written after a failed read";
}

TEST(Core2Frame, NoBiosProfilesAndStoredModes)
{
    for (const char* cls : kCore2Classes) {
        Core2Machine m(cls);
        // Without a profile mask, WriteBiosProfile writes no CMOS byte, while the OC mode and BIOS
        // item 4 each read back the value set.
        EXPECT_FALSE(m.Main().FillProfileMask()) << cls;
        std::uint8_t record[708]{};
        m.Main().WriteBiosProfile(6, record);
        EXPECT_EQ(pch_test::CountOf(m.Trace().Requests(), IsCmosWrite), 0u) << cls << ": no mask, no profile write";
        EXPECT_TRUE(m.Main().IsBiosSetupMapFound()) << cls;
        m.Main().SetOCMode(7);
        EXPECT_EQ(m.Main().GetOCMode(), 7) << cls;
        EXPECT_EQ(m.Main().SetBiosItem(4, 190, true), 1) << cls;
        EXPECT_EQ(m.Main().GetBiosItem(4), 190) << cls;
    }
}

}  // namespace
}  // namespace core2_test
