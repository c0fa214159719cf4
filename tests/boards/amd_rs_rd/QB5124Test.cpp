/*
 * Tests the QB5124 board, whose version is decided by the baseboard version text together with the
 * Super I/O GPIO straps. Variant returns a Prepare callback that runs before the board is built.
 * It sets the Win32_BaseBoard Version property, the strap bits on ports 6 and 5, and MSR
 * 0xC0010071 with the north-bridge VID. The tests then check the version and chip names, which
 * SMBus controller holds items 0 and 1, and how often the straps are read. They also cover the
 * item 1 list per version and the per-version 5 V divider, LED bit and profile mask.
 */
#include <gtest/gtest.h>

#include <string>

#include "RsRdFixture.h"
#include "platform/driver/BoardWrites.h"
#include "sim/identity/SimIdentity.h"

using rsrd_test::RsRdMachine;

namespace {

// Straps by name: a, b on GPIO port 6 bits 0 and 1; c, d, e, f, g on port 5 bits 2, 3, 4, 5, 7.
struct Straps {
    // Each strap is 0 or 1, and any strap left unnamed stays 0.
    int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, g = 0;
};

// nbVid defaults to 32, the north-bridge VID the other tests rely on.
RsRdMachine::Prepare Variant(const std::string& versionText, Straps s, int nbVid = 32)
{
    // Everything is captured by value, so the callback stays valid after Variant returns.
    return [versionText, s, nbVid](sim::Machine& machine, sim::AmdSb7xxMachine& parts) {
        machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Version"), versionText);
        // Example: {.a = 1, .b = 1} writes 0x03 to port 6.
        parts.superIo->SetStrap(6, static_cast<std::uint8_t>(s.a | s.b << 1));
        // Example: {.c = 1, .e = 1} writes 0x04 | 0x10 = 0x14 to port 5. Bit 6 stays unused.
        parts.superIo->SetStrap(5, static_cast<std::uint8_t>(s.c << 2 | s.d << 3 | s.e << 4 | s.f << 5 | s.g << 7));
        // nbVid is the last field of the P-state value, so a test can change the north-bridge VID
        // without touching the other fields.
        machine.SetMsr(0xC0010071, sim::AmdPstate(14, 0, 24, nbVid), false);
    };
}

}  // namespace

// With text "2.0", the straps pick versions 0 to 6; with "3.0" they pick 7 to 9, "4.0" gives 10
// and "5.0" gives 19. Some strap sets give 0, and so does "6.0". "3.2.0" holds both "3." and "2.",
// and it lands on 6, the same result as "2.0" with no straps.
TEST(QB5124, VersionFromTextAndStraps)
{
    const struct {
        const char* text;
        Straps straps;
        int version;
        const char* northBridge;
        const char* southBridge;
        const char* tag;
    } cases[] = {
        {"2.0", {.c = 1, .e = 1}, 1, "RS880G", "SB850", ""},
        {"2.0", {.d = 1}, 2, "RS880G", "SB850", ""},
        {"2.0", {.d = 1, .e = 1}, 3, "RS880G", "SB850", ""},
        {"2.0", {.c = 1, .d = 1}, 4, "RS880G", "SB850", ""},
        {"2.0", {.c = 1}, 5, "RS880G", "SB710", ""},
        {"2.0", {}, 6, "RS880G", "SB710", ""},
        {"2.0", {.a = 1, .e = 1}, 0, "RS880G", "SB850", ""},
        {"3.0", {}, 7, "RS880G", "SB850", ""},
        {"3.0", {.f = 1}, 8, "RS785G", "SB850", ""},
        {"3.0", {.g = 1}, 9, "RS880G", "SB810", ""},
        {"3.0", {.b = 1}, 0, "RS880G", "SB850", ""},
        {"4.0", {.b = 1, .f = 1}, 10, "RS880P", "SB710", "AMD7s"},
        {"5.0", {.c = 1}, 19, "RS880G", "SB850", ""},
        {"6.0", {.c = 1}, 0, "RS880G", "SB850", ""},
        {"3.2.0", {}, 6, "RS880G", "SB710", ""},
    };
    for (const auto& c : cases) {
        RsRdMachine m("QB5124", Variant(c.text, c.straps));
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), 5124);
        EXPECT_EQ(b.GetBoardVersion(), c.version) << c.text << " " << c.version;
        // Both calls must agree, the stored version and a fresh detection from the same text and
        // straps.
        EXPECT_EQ(b.DetectBoardVersion(), c.version) << c.text;
        EXPECT_EQ(b.GetInfoString(2), c.northBridge) << c.version;
        EXPECT_EQ(b.GetInfoString(4), c.southBridge) << c.version;
        // Only version 10 carries a tag, AMD7s. The later info strings are the same on every
        // version.
        EXPECT_EQ(b.GetInfoString(1), c.tag) << c.version;
        EXPECT_EQ(b.GetInfoString(37), "");
        EXPECT_EQ(b.GetInfoString(6), "F71889ED");
        EXPECT_EQ(b.GetInfoString(16), "HT Link Speed");
        EXPECT_EQ(b.GetInfoString(23), "");
    }
}

// A version mark is its digit and its dot, found anywhere in the text ("2."
// in "12.0" too): a "2" without its dot marks nothing, so "5.20" is version 5's
// text and "0.12" or "1.2" none. The driver helper serves the chips of the version the
// board's code picks from the same text.
TEST(QB5124, VersionMarksAreADigitAndItsDot)
{
    const struct {
        const char* text;
        int version;  // straps c = 1
        const char* served;
    } cases[] = {
        {"2.0", 5, "2"},   {"12.0", 5, "2"}, {"5.20", 19, "5"}, {"4.2", 10, "4"}, {"3.02", 7, "3"},
        {"0.12", 0, "other"}, {"2", 0, "other"}, {"V20", 0, "other"}, {"6.2", 0, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RsRdMachine m("QB5124", Variant(c.text, {.c = 1}));
        EXPECT_EQ(m.Main().GetBoardVersion(), c.version);
        EXPECT_EQ(m.Main().DetectBoardVersion(), c.version);
        EXPECT_EQ(platform::driver::SmbusBoardVersion("QB5124", c.text), c.served);
    }
    // "1.2" builds a QB5124_1 (its "1."); the rule alone gives it no version either.
    EXPECT_EQ(platform::driver::SmbusBoardVersion("QB5124", "1.2"), "other");
}

TEST(QB5124, ControllerOfItems0And1FollowsTheVersion)
{
    {
        RsRdMachine m("QB5124");  // version 5: 0x60
        m.Main().SetItem0(20);
        m.Main().SetItem1(3);
        EXPECT_EQ(m.Reg(0x60, 0x02), 0x08);
        EXPECT_EQ(m.Reg(0x60, 0x01), 0x43);
        EXPECT_EQ(m.Reg(0x20, 0x02), 0x00);
        EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 20);
        // An odd byte reads as the even code below it; 0x40 as code 0x00.
        m.Reg(0x60, 0x02) = 0x09;
        EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 20);
        m.Reg(0x60, 0x02) = 0x40;
        EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 16);
        EXPECT_EQ(m.Main().GetItem0DefaultIndex(), 16);
    }
    for (const char* text : {"4.0", "5.0"}) {
        RsRdMachine m("QB5124", Variant(text, {}));
        m.Main().SetItem0(20);
        EXPECT_EQ(m.Reg(0x20, 0x02), 0x08) << text;
        EXPECT_EQ(m.Reg(0x60, 0x02), 0x00) << text;
        EXPECT_EQ(m.Main().GetItem0CurrentIndex(), 20) << text;
    }
}

// Items 0 and 1 ask the version (Super I/O straps at 0x4E/0x4F) at each call;
// item 3 has one register on every version and asks nothing.
TEST(QB5124, OnlyItems0And1ReadTheStrapsAtEachCall)
{
    RsRdMachine m("QB5124");
    auto strapRequests = [&m](auto call) {
        m.Machine().GetTrace().Clear();
        call();
        int n = 0;
        for (const auto& r : m.Machine().GetTrace().Requests())
            if (r.address == 0x4E || r.address == 0x4F) ++n;
        return n;
    };
    EXPECT_GT(strapRequests([&] { m.Main().ReadItem0Value(); }), 0);
    EXPECT_GT(strapRequests([&] { m.Main().SetItem1(3); }), 0);
    EXPECT_EQ(strapRequests([&] { m.Main().ReadItem3Value(); }), 0);
    EXPECT_EQ(strapRequests([&] { m.Main().SetItem3(3); }), 0);
    // Item 3 still reads back index 3, even though no strap request was made.
    EXPECT_EQ(m.Main().GetItem3CurrentIndex(), 3);
}

// On the default machine, item 1 has 25 entries. The first two differ by 933, and the two ends, 24
// steps apart, differ by 22400. Version 19 with VID 28 grows the list to 127 entries across
// several code runs, with its default at index 96, code 0x00.
TEST(QB5124, Item1ListsByStoredVersion)
{
    {
        RsRdMachine m("QB5124");
        Mainboard& b = m.Main();
        const amd::OptionList& list = m.Board().ItemList(1);
        ASSERT_EQ(list.Count(), 25);
        EXPECT_EQ(list.values[0], 110800);
        EXPECT_EQ(list.values[1], 111733);
        EXPECT_EQ(list.values[24], 133200);
        EXPECT_EQ(list.codes[24], 0x58);
        EXPECT_EQ(b.GetItem1DefaultIndex(), 0);
        EXPECT_FALSE(b.IsNotRecommended(2, 2));
        EXPECT_TRUE(b.IsNotRecommended(3, 2));
        EXPECT_TRUE(b.IsNotRecommended(3, 13));
        // Version 5 maps code 0xC0 of BIOS item 231 to index 0, while version 19 maps it to its
        // default, 96.
        EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC0), 0);
        EXPECT_EQ(b.GetIndexOfBiosValue(231, 0x42), 2);
    }
    {
        // Version 19, north-bridge VID 28 (B = 1.200 V).
        RsRdMachine m("QB5124", Variant("5.0", {}, 28));
        Mainboard& b = m.Main();
        const amd::OptionList& list = m.Board().ItemList(1);
        ASSERT_EQ(list.Count(), 127);
        const struct {
            int index;
            int code;
            int value;
        } points[] = {{0, 0xBF, 44400},   {59, 0x84, 110500}, {60, 0x24, 116400}, {96, 0x00, 120000},
                      {97, 0x41, 120280}, {112, 0x50, 124200}, {113, 0x80, 121700}, {126, 0x8D, 150800}};
        for (const auto& p : points) {
            EXPECT_EQ(list.codes[static_cast<std::size_t>(p.index)], p.code) << p.index;
            EXPECT_EQ(list.values[static_cast<std::size_t>(p.index)], p.value) << p.index;
        }
        EXPECT_EQ(b.GetItem1DefaultIndex(), 96);
        // Index 126 writes code 0x8D to register 0x01 of device 0x20. Reading it back gives 100416
        // at index 50, not 126.
        b.SetItem1(126);
        EXPECT_EQ(m.Reg(0x20, 0x01), 0x8D);
        EXPECT_EQ(b.ReadItem1Value(), 100416);
        EXPECT_EQ(b.GetItem1CurrentIndex(), 50);
        EXPECT_FALSE(b.IsNotRecommended(126, 2));
        EXPECT_EQ(b.GetIndexOfBiosValue(231, 0xC0), 96);
    }
}

// Monitor register 0x23 is set to 120 in every case, so only the divider changes the formatted 5 V
// value. Turning the LED off must leave register 0xD1 at 0.
TEST(QB5124, MonitorLedsAndProfilesByVersion)
{
    // Every version: the 5 V divider (versions 5, 6, 10 and 19 apart from the rest), the CPU LED bit
    // (bit 0 in version 5, else bit 6) and the profile mask (none in versions 0 to 4).
    const struct {
        const char* text;
        Straps straps;
        int version;
        const char* fiveVolts;
        int ledBit;
        bool mask;
    } cases[] = {
        {"2.0", {.a = 1, .e = 1}, 0, "5.045", 6, false}, {"2.0", {.c = 1, .e = 1}, 1, "5.045", 6, false},
        {"2.0", {.d = 1}, 2, "5.045", 6, false},         {"2.0", {.d = 1, .e = 1}, 3, "5.045", 6, false},
        {"2.0", {.c = 1, .d = 1}, 4, "5.045", 6, false}, {"2.0", {.c = 1}, 5, "5.646", 0, true},
        {"2.0", {}, 6, "5.646", 6, true},                {"3.0", {}, 7, "5.045", 6, true},
        {"3.0", {.f = 1}, 8, "5.045", 6, true},          {"3.0", {.g = 1}, 9, "5.045", 6, true},
        {"4.0", {.b = 1, .f = 1}, 10, "5.646", 6, true}, {"5.0", {.c = 1}, 19, "5.646", 6, true},
    };
    for (const auto& c : cases) {
        RsRdMachine m("QB5124", Variant(c.text, c.straps));
        Mainboard& b = m.Main();
        ASSERT_EQ(b.GetBoardVersion(), c.version);
        m.SuperIo().Monitor(0x23) = 120;
        EXPECT_EQ(board::Format("%1.3f", b.GetMonitor5V()), c.fiveVolts) << c.version;
        b.SetCpuPhaseLed(true);
        EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xD1), 1 << c.ledBit) << c.version;
        EXPECT_EQ(b.GetCpuPhaseLed(), 1) << c.version;
        b.SetCpuPhaseLed(false);
        EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xD1), 0) << c.version;
        EXPECT_EQ(b.FillProfileMask(), c.mask) << c.version;
        // With no profile mask, writing profile 6 is refused.
        if (!c.mask) {
            EXPECT_FALSE(b.WriteBiosProfile(6, nullptr));
        }
    }
}

// Item 4 has 508 options with the default at 200. A level of 200 on channel 2 reads as 1.500 V.
// For kind 5, index 191 is flagged, 192 is not and 261 is flagged again.
TEST(QB5124, ItemsDramLevelsClockAndMeter)
{
    RsRdMachine m("QB5124");
    Mainboard& b = m.Main();
    EXPECT_EQ(b.GetItem4MaxIndex(), 507);
    EXPECT_EQ(b.GetItem4DefaultIndex(), 200);
    m.SetLevel(2, 200);
    EXPECT_EQ(b.GetItem4CurrentText(), "1.500 V");
    EXPECT_EQ(b.GetItem6MaxIndex(), 11);
    EXPECT_EQ(b.GetDefaultIndexByLabel(18), 16);
    EXPECT_TRUE(b.IsNotRecommended(191, 5));
    EXPECT_FALSE(b.IsNotRecommended(192, 5));
    EXPECT_TRUE(b.IsNotRecommended(261, 5));
    m.SuperIo().Monitor(0x72) = 5;
    // A raw reading of 5 reports 20, while 21 reports itself.
    EXPECT_EQ(b.GetCpuTemperature(), 20);
    m.SuperIo().Monitor(0x72) = 21;
    EXPECT_EQ(b.GetCpuTemperature(), 21);
    b.SetBaseClock(230);
    EXPECT_EQ(b.GetBaseClock(), 230);
    // The same base clock of 230 stores 40 here, where QB5120 stored 30.
    EXPECT_EQ(b.GetBiosItem(224), 40);
    EXPECT_EQ(b.GetCpuCurrent(), 0.0);
    EXPECT_EQ(b.GetEfficiency(), 0.0);
    EXPECT_EQ(b.GetPowerSavingText(), "0 %");
    EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
    EXPECT_EQ(b.GetCpuPhaseCount(), 1);
    b.SetCpuPhaseMode(1);
    EXPECT_EQ(m.Psi() & 0x80, 0u);
}
