/*
 * Checks the family-wide behaviour of each PCH board built on its simulated machine: info strings,
 * board IDs and versions from named machine selections and from version straps, the one-button
 * switch input, CPU ratio and base clock, MSR 0xE2 bit 25, BIOS items and profile masks. Most
 * tests build a PchMachine per class. Some pass a prepare hook that alters the machine before the
 * board is created. Results are read back through Mainboard calls or straight from the simulated
 * chips and MSRs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "boards/SelectedMachines.h"
#include "boards/BoardMasks.h"
#include "boards/intel_pch/PchFixture.h"
#include "hw/bios/BiosProfileStore.h"
#include "machine/MachineSelection.h"
#include "sim/chips/ClockChips.h"
#include "sim/cmos/CmosRtc.h"

// The family frame on each board's machine: texts, board versions, the
// one-button switch, ratio and clocks, BIOS items, profiles and their masks.
namespace pch_test {
namespace {

struct TextsCase {
    const char* boardClass;
    const char* version;
    // Expected info strings 0 to 6 for one class and version.
    const char* texts[7];
};

TEST(PchFrame, BoardTexts)
{
    const TextsCase cases[] = {
        {"QB5135", "", {"INTEL", "", "P55", "Intel", "ID3B06", "Fintek", "F71889ED"}},
        {"QB5132", "", {"Intel", "", "Q57", "", "", "Fintek", "F71889ED"}},
        {"QB5128", "", {"INTEL", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"}},
        {"QB5127", "", {"Intel", "", "H55", "Intel", "H55", "Fintek", "F71889F"}},
        {"QB5126", "2.0", {"Intel", "", "H55", "Intel", "H55", "Fintek", "F71889ED"}},
        {"QB5126", "3.0", {"Intel", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"}},
        {"QB5125", "", {"Intel", "", "H55", "Intel", "ID3B06", "Fintek", "F71889F"}},
        {"QB5118", "", {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"}},
        {"QB5117", "", {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"}},
        {"QB5115", "", {"Intel", "", "P55", "Intel", "PCH LPC Bridge", "Fintek", "F71889F"}},
    };
    for (const TextsCase& c : cases) {
        PchMachine m(c.boardClass, c.version);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(m.Main().GetInfoString(i), c.texts[i]) << c.boardClass << " " << i;
        // Indices -1, 37 and 38 read as empty on every class.
        for (int i : {-1, 37, 38}) EXPECT_EQ(m.Main().GetInfoString(i), "") << c.boardClass << " " << i;
        // QB5135 and QB5128 share one label set, QB5132 has its own, and every other class has no
        // labels.
        const bool clarkdale = std::string(c.boardClass) == "QB5135" || std::string(c.boardClass) == "QB5128";
        const bool q57 = std::string(c.boardClass) == "QB5132";
        // Labels: QB5135 and QB5128, QB5132, or none at all.
        EXPECT_EQ(m.Main().GetInfoString(8), clarkdale ? "Base Clock" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(9), clarkdale ? "CPU Vcore (V)" : q57 ? "CPU VCore" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(10), clarkdale || q57 ? "CPU VTT (V)" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(11), clarkdale ? "iGPU Frequency" : q57 ? "CPU PLL Voltage (V)" : "")
            << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(12), clarkdale || q57 ? "PCH 1.05 (V)" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(13), clarkdale || q57 ? "DRAM Voltage (V)" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(17), q57 ? "DDR VREF CA_A" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(18), q57 ? "DDR VREF CA_B" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(19), q57 ? "DDR VREF DQ_A" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(20), q57 ? "DDR VREF DQ_B" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(21), clarkdale ? "CPU Fan" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(22), clarkdale ? "System Fan1" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(23), clarkdale ? "System Fan2" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(26), clarkdale ? "CPU" : "") << c.boardClass;
        // Index 32 holds "1" only on QB5132.
        EXPECT_EQ(m.Main().GetInfoString(32), q57 ? "1" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(34), clarkdale ? "CPU" : "") << c.boardClass;
        EXPECT_EQ(m.Main().GetInfoString(35), clarkdale ? "System" : "") << c.boardClass;
    }
}

struct VersionCase {
    const char* variable;  // TUNEWRIGHT_MACHINE
    int boardId;
    int version;
    bool hasSwitch;
    bool ready;
    bool buttonOff;  // with the switch input low
};

// Each class and version is reached by TUNEWRIGHT_MACHINE and built by the
// factory; "+switch-on" starts the one-button switch on (its input low).
TEST(PchFrame, MachinesSelectedByNameGiveTheirVersionAndSwitch)
{
    const VersionCase cases[] = {
        {"QB5135+switch-on", 5135, 1, false, false, false},   {"QB5132+switch-on", 5132, 1, false, false, false},
        {"QB5132@0.1+switch-on", 5132, 0, false, false, false}, {"QB5132@-1.0+switch-on", 5132, -1, false, false, false},
        {"QB5128+switch-on", 5128, 0, false, false, false},   {"QB5127+switch-on", 5127, 1, true, true, false},
        {"QB5126+switch-on", 5126, 1, false, false, false},   {"QB5126@2.0+switch-on", 5126, 2, false, false, false},
        {"QB5126@V2.1+switch-on", 5126, 2, false, false, false}, {"QB5126@3.0+switch-on", 5126, 3, false, false, false},
        {"QB5126@0.1+switch-on", 5126, 0, false, false, false}, {"QB5126@-1.0+switch-on", 5126, -1, false, false, false},
        {"QB5126@11.0+switch-on", 5126, 11, false, false, false}, {"QB5125+switch-on", 5125, 1, true, true, false},
        {"QB5118+switch-on", 5118, 1, true, true, false},     {"QB5117+switch-on", 5117, 0, true, true, true},
        {"QB5115+switch-on", 5115, 1, true, true, false},     {"QB5115@0.1+switch-on", 5115, 0, false, true, false},
        // Without "+switch-on" the switch starts off, its input high.
        {"QB5127", 5127, 1, true, true, true},
    };
    // Each case is checked on the board built for its variable, and the variable is printed on
    // failure.
    boards_test::ForEachSelectedMachine(cases, [](const VersionCase& c, Mainboard& b) {
        EXPECT_EQ(b.GetBoardId(), c.boardId) << c.variable;
        EXPECT_EQ(b.GetBoardVersion(), c.version) << c.variable;
        // The cached version and a fresh detection agree right after the board is built.
        EXPECT_EQ(b.DetectBoardVersion(), c.version) << c.variable;
        EXPECT_EQ(b.HasOCWispSwitch(), c.hasSwitch) << c.variable;
        EXPECT_EQ(b.IsOCWispSwitchReady(), c.ready) << c.variable;
        EXPECT_EQ(b.IsOCWispButtonOff(), c.buttonOff) << c.variable;
        EXPECT_TRUE(b.IsBiosSetupMapFound()) << c.variable;
        // The item 1 text is the same for every selection.
        EXPECT_EQ(b.GetItem1CurrentText(), "1.097 V") << c.variable;
    });
}

TEST(PchFrame, SwitchInputIsPort50FBitZero)
{
    for (const char* cls : {"QB5127", "QB5125", "QB5118", "QB5115"}) {
        PchMachine m(cls);
        // Only bit 0 matters: 0xFE holds it low (button not off), and 0x01 holds it high (off).
        m.parts.wispSwitch->Set(0xFE);
        EXPECT_FALSE(m.Main().IsOCWispButtonOff()) << cls;
        m.parts.wispSwitch->Set(0x01);
        EXPECT_TRUE(m.Main().IsOCWispButtonOff()) << cls;
    }
    // QB5126 asks the management service on every call; the text wins over the straps.
    PchMachine m("QB5126", "V2.1", [](sim::Machine&, sim::PchMachine& parts) { parts.strapA->Set(0xC0); });
    EXPECT_EQ(m.Main().DetectBoardVersion(), 2);
    m.parts.strapB->Set(0x01);
    m.Machine().SetProperty("Win32_BaseBoard.Version", "1.0");
    // The text "1.0" names no version, so the straps decide: A6, A7 and B0 all high is pattern 7,
    // which gives 11.
    EXPECT_EQ(m.Main().DetectBoardVersion(), 11);
    // GetBoardVersion keeps the value found at construction, while DetectBoardVersion reads again.
    EXPECT_EQ(m.Main().GetBoardVersion(), 2) << "the cached version stays";
}

// Every level pattern of the three version straps (port 0x538 bits 6 and 7,
// port 0x53A bit 0), with the ports' other bits all low and all high.
TEST(PchFrame, StrapVersionsOverEveryPattern)
{
    const struct {
        const char* boardClass;
        const char* versionText;
        // Index = A6 + 2 * A7 + 4 * B0; for example, A7 and B0 high gives 6.
        int version[8];  // by pattern A6 + 2 A7 + 4 B0
    } rules[] = {
        {"QB5132", "", {1, 1, -1, 0, 1, 1, 1, 1}},
        {"QB5115", "", {1, 1, 1, 1, 1, 0, 1, 1}},
        {"QB5126", "1.0", {1, 1, -1, 0, 1, 1, 1, 11}},  // a version text that names no version
    };
    for (const auto& rule : rules) {
        PchMachine m(rule.boardClass, rule.versionText);
        for (int pattern = 0; pattern < 8; ++pattern) {
            for (const std::uint8_t others : {std::uint8_t{0x00}, std::uint8_t{0xFF}}) {
                // Places pattern bit 0 at bit 6 and bit 1 at bit 7; for example, pattern 5 gives
                // 0x40 here and B0 = 1.
                const int a = (pattern & 1) << 6 | (pattern >> 1 & 1) << 7;
                // Masking others with 0x3F keeps the filler from overriding A6 and A7.
                m.parts.strapA->Set(static_cast<std::uint8_t>((others & 0x3F) | a));
                m.parts.strapB->Set(static_cast<std::uint8_t>((others & 0xFE) | (pattern >> 2)));
                EXPECT_EQ(m.Main().DetectBoardVersion(), rule.version[pattern])
                    << rule.boardClass << " A6 " << (pattern & 1) << " A7 " << (pattern >> 1 & 1) << " B0 "
                    << (pattern >> 2) << " other bits " << int{others};
            }
        }
    }
}

TEST(PchFrame, OCModeIsStoredUnchecked)
{
    PchMachine m("QB5118");
    // No range check: 7 is stored and read back as is.
    m.Main().SetOCMode(7);
    EXPECT_EQ(m.Main().GetOCMode(), 7);
}

// --- ratio and clocks ---

PchMachine::Prepare WithBrand(const std::string& brand)
{
    // Keeps the i5 750 identity and replaces only its brand string.
    return [brand](sim::Machine& machine, sim::PchMachine&) {
        sim::CpuIdentity cpu = sim::cpus::CoreI5_750();
        cpu.brand = brand;
        sim::SetCpuIdentity(machine, cpu);
    };
}

TEST(PchFrame, RatioRemembersCorrectsAndReadsUnlockedModels)
{
    {
        PchMachine m("QB5135");
        m.Main().SetCpuRatio(25);
        std::uint64_t written = 0;
        ASSERT_TRUE(m.Machine().PeekMsr(0x199, written));
        // SetCpuRatio writes the ratio straight into MSR 0x199.
        EXPECT_EQ(written, 25u);
        m.Machine().SetMsr(0x199, 22);
        m.Machine().SetMsr(0x198, 22);
        // Later MSR changes do not alter the result, which stays at the ratio that was set.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 25.0f);
    }
    for (const char* cls : {"QB5135", "QB5132", "QB5115"}) {
        PchMachine m(cls, "", WithBrand("Intel(R) Core(TM) i7 CPU 860 @ 2.80GHz"));
        m.Machine().SetMsr(0x199, 22);
        m.Machine().SetMsr(0x198, 20);
        // With item 41 at 0 the ratio reads 22, and setting item 41 to 1 makes it read 26.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 22.0f) << cls << ": item 41 is 0";
        m.Main().SetBiosItem(41, 1, true);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 26.0f) << cls;
    }
    // A 875 with EIST off reads MSR 0x1AD; with EIST on QB5132 keeps the larger
    // ratio where the others take the requested one.
    for (const char* cls : {"QB5135", "QB5132"}) {
        PchMachine m(cls, "", WithBrand("Intel(R) Core(TM) i7 CPU K 875 @ 2.93GHz"));
        m.Machine().SetMsr(0x199, 20);
        m.Machine().SetMsr(0x198, 22);
        // QB5132 takes the larger of 20 and 22, and QB5135 takes the requested 20.
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), std::string(cls) == "QB5132" ? 22.0f : 20.0f) << cls;
        m.Main().SetEist(false);
        EXPECT_FLOAT_EQ(m.Main().GetCpuRatio(), 26.0f) << cls << ": MSR 0x1AD low byte";
        m.Main().SetEist(true);
        std::uint64_t eist = 0;
        ASSERT_TRUE(m.Machine().PeekMsr(0x1A0, eist));
        // SetEist(true) sets bit 16 of MSR 0x1A0.
        EXPECT_EQ(eist & 0x10000u, 0x10000u);
    }
}

TEST(PchFrame, BaseClockCapOnTheICS9LRS4105Boards)
{
    struct Case {
        const char* cls;
        int set;
        int read;
    };
    // Above 280, QB5135, QB5132 and QB5126 read back 133, while QB5115 and QB5118 keep the value
    // set.
    const Case cases[] = {{"QB5135", 281, 133}, {"QB5135", 280, 280}, {"QB5132", 300, 133},
                          {"QB5126", 281, 133}, {"QB5115", 281, 281}, {"QB5118", 300, 300}};
    for (const Case& c : cases) {
        PchMachine m(c.cls);
        m.Main().SetBaseClock(c.set);
        EXPECT_EQ(m.Main().GetBaseClock(), c.read) << c.cls << " " << c.set;
    }
    PchMachine m("QB5118");
    m.Trace().Clear();
    m.Main().SetBaseClock(133);
    EXPECT_EQ(m.Setting(5), 33);
    // The CMOS setting must be written before any write to the clock chip.
    EXPECT_TRUE(AllBefore(m.Trace().Requests(), IsCmosWrite, IsSmbusWrite)) << "BIOS setting before the clock chip";
    EXPECT_EQ(m.Main().GetBaseClock(), 133);
    // 2660 = 133 × 20.
    EXPECT_EQ(m.Main().GetCpuClock(), 2660) << "133 MHz x 20, the i5 750's";
}

TEST(PchFrame, MsrE2Bit25OnlyOnThreeBoards)
{
    for (const char* cls : {"QB5127", "QB5125", "QB5115", "QB5135", "QB5118"}) {
        PchMachine m(cls);
        const bool has = std::string(cls) == "QB5127" || std::string(cls) == "QB5125" || std::string(cls) == "QB5115";
        m.Main().SetMsrE2Bit25(true);
        std::uint64_t value = 0;
        ASSERT_TRUE(m.Machine().PeekMsr(0xE2, value));
        // 0x403 is the starting value; only the three listed classes add bit 25, 0x02000000.
        EXPECT_EQ(value, has ? 0x02000403u : 0x403u) << cls;
        m.Main().SetMsrE2Bit25(false);
        ASSERT_TRUE(m.Machine().PeekMsr(0xE2, value));
        EXPECT_EQ(value, 0x403u) << cls;
    }
}

// --- BIOS items, profiles and masks ---

TEST(PchFrame, ProfileMasks)
{
    const struct {
        const char* boardClass;
        const char* version;
    } cases[] = {{"QB5135", ""}, {"QB5132", ""}, {"QB5128", ""}, {"QB5126", "2.0"}, {"QB5126", "3.0"}, {"QB5126", "1.0"},
                 {"QB5127", ""}, {"QB5125", ""}, {"QB5118", ""}, {"QB5117", ""}, {"QB5115", ""}};
    for (const auto& c : cases) {
        PchMachine m(c.boardClass, c.version);
        // The mask must be filled before it can be compared with the expected mask for that class
        // and version.
        EXPECT_TRUE(m.Main().FillProfileMask());
        const auto mask = boards_test::PchMask(c.boardClass, c.version);
        ASSERT_TRUE(mask.has_value()) << c.boardClass << "@" << c.version;
        EXPECT_EQ(m.Board().ProfileMask(), *mask) << c.boardClass << "@" << c.version;
    }
}

TEST(PchFrame, ProfileWrittenOnlyThroughAFilledMask)
{
    PchMachine m("QB5135");
    EXPECT_EQ(m.Main().GetBiosProfileText(0, 0), "Daily");
    const sim::CmosImage before = m.parts.cmos->Bytes();
    // Before FillProfileMask has run, a profile write leaves every CMOS byte unchanged.
    m.Main().WriteBiosProfile(0, nullptr);
    EXPECT_EQ(m.parts.cmos->Bytes(), before) << "no mask, no write";
    ASSERT_TRUE(m.Main().FillProfileMask());
    m.Main().WriteBiosProfile(0, nullptr);
    EXPECT_EQ(m.parts.cmos->Byte(0x41), 210);
    const sim::CmosImage after = m.parts.cmos->Bytes();
    // After writing, the CMOS image must pass the validity check against the board's mask.
    EXPECT_TRUE(sim::DigitalPwmCmosValid(after, m.Board().ProfileMask()));
}

TEST(PchFrame, BiosItemsForwardAndAbsentOnesRefuse)
{
    PchMachine m("QB5127");
    EXPECT_EQ(m.Main().GetBiosItem(4), 200);
    std::uint8_t info[4] = {9, 9, 9, 9};
    // Only bytes 0, 2 and 3 are checked, so byte 1 keeps its 9 or whatever the call writes.
    m.Main().GetBiosItemInfo(4, info);
    EXPECT_EQ(info[0], 200);
    EXPECT_EQ(info[2], 0x41);
    EXPECT_EQ(info[3], 8);
    EXPECT_EQ(m.Main().GetBiosItem(100), 0);
    m.Trace().Clear();
    // An absent item reads 0, and setting it returns 0 and writes no CMOS byte.
    EXPECT_EQ(m.Main().SetBiosItem(100, 1, true), 0);
    EXPECT_EQ(CountOf(m.Trace().Requests(), IsCmosWrite), 0u);
    EXPECT_EQ(m.Main().GetIndexOfBiosValue(59, 0x40), 0);
}

}  // namespace
}  // namespace pch_test
