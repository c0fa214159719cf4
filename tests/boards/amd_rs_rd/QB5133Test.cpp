/*
 * Checks the QB5133 board of the RS/RD family across its baseboard version texts. Each test builds
 * a fresh RsRdMachine whose Prepare sets the version text and a processor state before the board
 * is created. The text resolves to version 1, 2 or 0. The tests show how that choice moves item
 * lists, SMBus registers, Super I/O lines, monitor channels and recommendation windows, and they
 * read each effect back through Mainboard calls and the simulated registers.
 */
#include <gtest/gtest.h>

#include <string>

#include "RsRdFixture.h"
#include "sim/identity/SimIdentity.h"

using rsrd_test::RsRdMachine;

namespace {

// The baseboard version text (and core VID 20 for the item-0 list around 1.300 V).
RsRdMachine::Prepare Qb5133Version(const std::string& text)
{
    // The lambda keeps its own copy of text because it runs later, inside the RsRdMachine
    // constructor, after the machine is built and before the board reads its version.
    return [text](sim::Machine& machine, sim::AmdSb7xxMachine&) {
        machine.SetProperty(sim::SimWmiProvider::PropertyKey("Win32_BaseBoard", 0, "Version"), text);
        machine.SetMsr(0xC0010071, sim::AmdPstate(14, 0, 20, 32), false);
    };
}

}  // namespace

TEST(QB5133, VersionsTextsAndSwitch)
{
    // Each row holds a version text, the version it must resolve to and the info strings expected
    // there. "2.1.0" resolves to version 1 like "1.0", and "3.0" resolves to version 0, whose
    // strings here are all empty.
    const struct {
        const char* text;
        int version;
        const char* tag;
        const char* northBridge;
        const char* southBridge;
        const char* pll;
    } cases[] = {{"1.0", 1, "", "RX870", "SB850", "CPU PLL"},
                 {"2.0", 2, "AMD7s", "RX780", "SB710", ""},
                 {"2.1.0", 1, "", "RX870", "SB850", "CPU PLL"},
                 {"3.0", 0, "", "", "", ""}};
    for (const auto& c : cases) {
        RsRdMachine m("QB5133", Qb5133Version(c.text));
        Mainboard& b = m.Main();
        EXPECT_EQ(b.GetBoardId(), 5133);
        EXPECT_EQ(b.GetBoardVersion(), c.version) << c.text;
        EXPECT_EQ(b.GetInfoString(1), c.tag) << c.text;
        EXPECT_EQ(b.GetInfoString(2), c.northBridge) << c.text;
        EXPECT_EQ(b.GetInfoString(4), c.southBridge) << c.text;
        EXPECT_EQ(b.GetInfoString(11), c.pll) << c.text;
        // Strings 12 and 18 read the same on every version, and string 31 stays empty on all of
        // them.
        EXPECT_EQ(b.GetInfoString(12), "CPU DDR-PHY");
        EXPECT_EQ(b.GetInfoString(18), "NB Voltage");
        EXPECT_EQ(b.GetInfoString(31), "");
        EXPECT_TRUE(b.HasOCWispSwitch());
        EXPECT_TRUE(b.IsOCWispSwitchReady());
        // The switch input: GPIO 5.5 on version 1, 3.2 otherwise (both high here).
        EXPECT_TRUE(b.IsOCWispButtonOff()) << c.text;
        // Clearing the whole GPIO port drives the switch input low, so the button then reads as
        // on. Version 0 ("3.0") is checked on port 3, as version 2 is.
        m.SuperIo().SetStrap(c.version == 1 ? 5 : 3, 0x00);
        EXPECT_FALSE(b.IsOCWispButtonOff()) << c.text;
        // Both power texts read zero on every version checked.
        EXPECT_EQ(b.GetCpuPowerText(), "0.000 W");
        EXPECT_EQ(b.GetPowerSavingText(), "0.0 %");
    }
}

TEST(QB5133, Items0And1ByVersion)
{
    RsRdMachine v1("QB5133", Qb5133Version("1.0"));
    // The lists themselves, on every version: ItemRowsTest.
    Mainboard& b1 = v1.Main();
    // On version 1 item 0 defaults to option 16, and option 17 writes code 0x81 to device 0x20
    // register 0x01.
    EXPECT_EQ(b1.GetItem0DefaultIndex(), 16);
    EXPECT_EQ(b1.GetItem0CurrentIndex(), 16);
    b1.SetItem0(17);
    EXPECT_EQ(v1.Reg(0x20, 0x01), 0x81);
    v1.Reg(0x20, 0x01) = 0x00;  // read as 0x40: no such code, option 0
    EXPECT_EQ(b1.GetItem0CurrentIndex(), 0);

    EXPECT_EQ(b1.GetItem1DefaultIndex(), 16);
    b1.SetItem1(79);
    EXPECT_EQ(v1.Reg(0x20, 0x02), 0xBF);
    // BIOS values go through a lookup of their own. On version 1, item 231 maps 0xC0 to option 79
    // (which SetItem1 wrote as 0xBF) and gives option 0 for 0x40. Item 238 maps 0x80 to the
    // default 16 and 0x00 to 0.
    EXPECT_EQ(b1.GetIndexOfBiosValue(231, 0xC0), 79);
    EXPECT_EQ(b1.GetIndexOfBiosValue(231, 0x40), 0);
    EXPECT_EQ(b1.GetIndexOfBiosValue(238, 0x80), 16);
    EXPECT_EQ(b1.GetIndexOfBiosValue(238, 0x00), 0);

    RsRdMachine v2("QB5133", Qb5133Version("2.0"));
    Mainboard& b2 = v2.Main();
    // Version 2 changes both items: item 1 defaults to option 0, its option 15 writes 0x80, and
    // item 0's option 16 writes 0xCF rather than a version-1 code.
    EXPECT_EQ(b2.GetItem1DefaultIndex(), 0);
    b2.SetItem0(16);
    b2.SetItem1(15);
    EXPECT_EQ(v2.Reg(0x20, 0x02), 0x80);
    EXPECT_EQ(v2.Reg(0x20, 0x01), 0xCF);
}

TEST(QB5133, Items2And7ShareARegisterAndItem3MovesWithTheVersion)
{
    RsRdMachine v1("QB5133", Qb5133Version("1.0"));
    Mainboard& b = v1.Main();
    // Item 3's first run covers the ten codes 0x4A down to 0x41, so its default option 10 is the
    // first entry of the second run, code 0x00. Item 2's first run has sixteen codes, so its
    // default 16 sits at the same place.
    amd_test::ExpectList(v1.Board(), 2, {amd_test::Run{0x50, 0x41, 172000, 5000}, amd_test::Run{0x00, 0x3F, 252000, 1000}});
    amd_test::ExpectList(v1.Board(), 3, {amd_test::Run{0x4A, 0x41, 70000, 5000}, amd_test::Run{0x00, 0x3F, 120000, 1000}});
    EXPECT_EQ(b.GetItem2DefaultIndex(), 16);
    EXPECT_EQ(b.GetItem3DefaultIndex(), 10);
    // With item 7 set first, the shared byte at device 0x22 register 0x03 ends holding item 2's
    // later write. Option 16 writes 0x00 and shows 2.520 V, and item 7 then reads that same byte
    // as 0.750 V.
    b.SetItem7(0);
    b.SetItem2(16);
    EXPECT_EQ(v1.Reg(0x22, 0x03), 0x00);
    EXPECT_EQ(b.GetItem2OptionText(16), "2.520 V");
    EXPECT_EQ(b.GetItem7CurrentText(), "0.750 V");
    b.SetItem3(10);
    EXPECT_EQ(v1.Reg(0x24, 0x01), 0x00);
    // Code 0x4A is the first entry, 70000, shown as 0.700 V. Code 0x4B lies in neither run and
    // falls back to option 0, the same index 0x4A gives.
    v1.Reg(0x24, 0x01) = 0x4A;
    EXPECT_EQ(b.GetItem3CurrentText(), "0.700 V");
    v1.Reg(0x24, 0x01) = 0x4B;
    EXPECT_EQ(b.GetItem3CurrentIndex(), 0);

    RsRdMachine v2("QB5133", Qb5133Version("2.0"));
    // On version 2 item 3 lives at device 0x20 register 0x03. Option 11 writes 0x01 there, the old
    // register keeps the 0x11 planted in it, and the read-back of 11 comes from the new place.
    v2.Reg(0x24, 0x01) = 0x11;
    v2.Main().SetItem3(11);
    EXPECT_EQ(v2.Reg(0x20, 0x03), 0x01);
    EXPECT_EQ(v2.Reg(0x24, 0x01), 0x11);
    EXPECT_EQ(v2.Main().GetItem3CurrentIndex(), 11);
}

TEST(QB5133, HtLinkSpeedIsWrittenByReadModifyWrite)
{
    RsRdMachine m("QB5133", Qb5133Version("1.0"));
    Mainboard& b = m.Main();
    // Only bits 8 to 11 of the dword change. Option 11 turns 0x12340B56 into 0x12340D56 (nibble
    // 0xB to 0xD), and 0xD reads as 2400 MHz.
    m.parts.d18f0->SetDword(0x88, 0x12340B56);
    b.SetItem6(11);
    EXPECT_EQ(m.parts.d18f0->Dword(0x88), 0x12340D56u);
    EXPECT_EQ(b.GetItem6CurrentText(), "2400 MHz");
    m.Machine().GetTrace().Clear();
    // The single failed PCI read stops SetItem6(0) before it writes, and SetItem6(12) writes
    // nothing either. The dword keeps its earlier value, and the freshly cleared trace counts no
    // PCI write.
    m.Machine().GetFaults().FailNext(sim::RequestKind::PciRead, 1);
    b.SetItem6(0);
    b.SetItem6(12);
    EXPECT_EQ(m.Machine().GetTrace().Count(sim::RequestKind::PciWrite), 0u);
    EXPECT_EQ(m.parts.d18f0->Dword(0x88), 0x12340D56u);
}

TEST(QB5133, Item8ByVersion)
{
    RsRdMachine v1("QB5133", Qb5133Version("1.0"));
    Mainboard& b1 = v1.Main();
    // Version 1 drives item 8 through Super I/O output 0. Its value is 3700 + 530 × level in units
    // of 10 µV, so level 200 gives 109700 (1.097 V) and level 240 gives 130900.
    EXPECT_EQ(b1.GetItem8MaxIndex(), 507);
    EXPECT_EQ(b1.GetDefaultIndexByLabel(18), 200);
    EXPECT_EQ(b1.GetDefaultIndexByLabel(17), 64);
    v1.SetLevel(0, 200);
    EXPECT_EQ(b1.GetItem8CurrentText(), "1.097 V");
    b1.SetItem8(240);
    EXPECT_EQ(v1.SuperIo().VoltageLevel(0), 240);
    EXPECT_EQ(b1.ReadItem8Value(), 130900);
    // Level 509 lies past the last index 507, so ReadItem8Value keeps the value it last held. The
    // SMBus byte at device 0x2A register 0x03 is never written on this version.
    v1.SetLevel(0, 509);
    EXPECT_EQ(b1.ReadItem8Value(), 130900);
    EXPECT_EQ(v1.Reg(0x2A, 0x03), 0x00);

    RsRdMachine v2("QB5133", Qb5133Version("2.0"));
    Mainboard& b2 = v2.Main();
    // Version 2 uses a 74-entry SMBus list instead. Codes fall one per option from 0x4A while
    // values step about 3889 from 70100 to 105100. From option 10 (110100) to option 73 (173100)
    // values rise 1000 per step.
    const amd::OptionList& list = v2.Board().ItemList(8);
    ASSERT_EQ(list.Count(), 74);
    const int firstTen[] = {70100, 73988, 77877, 81766, 85655, 89544, 93433, 97322, 101211, 105100};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(list.values[static_cast<std::size_t>(k)], firstTen[k]) << k;
        EXPECT_EQ(list.codes[static_cast<std::size_t>(k)], 0x4A - k) << k;
    }
    EXPECT_EQ(list.values[10], 110100);
    EXPECT_EQ(list.values[73], 173100);
    EXPECT_EQ(b2.GetDefaultIndexByLabel(18), 10);
    // Reading 0x40 from device 0x2A register 0x03 gives the default option 10, and option 73
    // writes 0x3F there.
    v2.Reg(0x2A, 0x03) = 0x40;
    EXPECT_EQ(b2.GetItem8CurrentIndex(), 10);
    b2.SetItem8(73);
    EXPECT_EQ(v2.Reg(0x2A, 0x03), 0x3F);
}

TEST(QB5133, WindowsByVersion)
{
    // Each row gives version text, kind, index and the expected flag, while IsNotRecommended takes
    // the index first. For kind 4, version 1 flags 3 and 17 but not 4, and version 2 flags 4 and
    // 32 but not 5 or 31. Version 0 flags none of the kind 2, 4 and 7 rows but flags kind 3 at
    // index 9.
    const struct {
        const char* text;
        int kind;
        int index;
        bool notRecommended;
    } cases[] = {{"1.0", 2, 0, true},    {"1.0", 2, 16, false},  {"1.0", 4, 3, true},    {"1.0", 4, 4, false},
                 {"1.0", 15, 16, false}, {"1.0", 4, 17, true},   {"1.0", 7, 239, false}, {"1.0", 17, 240, true},
                 {"1.0", 7, 0, false},   {"2.0", 2, 0, false},   {"2.0", 13, 15, true},  {"2.0", 4, 4, true},
                 {"2.0", 4, 5, false},   {"2.0", 4, 31, false},  {"2.0", 4, 32, true},   {"2.0", 7, 5, true},
                 {"2.0", 7, 6, false},   {"2.0", 7, 40, false},  {"2.0", 7, 41, true},   {"3.0", 2, 15, false},
                 {"3.0", 4, 0, false},   {"3.0", 7, 73, false},  {"3.0", 3, 9, true},    {"3.0", 3, 10, false},   {"1.0", 5, 190, true},
                 {"1.0", 5, 191, false}, {"2.0", 5, 260, false}, {"2.0", 5, 261, true}};
    for (const auto& c : cases) {
        RsRdMachine m("QB5133", Qb5133Version(c.text));
        EXPECT_EQ(m.Main().IsNotRecommended(c.index, c.kind), c.notRecommended) << c.text << " " << c.kind << "/" << c.index;
    }
}

TEST(QB5133, MonitorPhasesLedsAndProfilesByVersion)
{
    {
        RsRdMachine m("QB5133", Qb5133Version("1.0"));
        Mainboard& b = m.Main();
        // On version 1, 12 V comes from monitor channel 0x24 at 0.088 V per count (136 gives
        // 11.968). 5 V comes from channel 0x23 at about 0.042 V per count (111 gives 4.667).
        m.SuperIo().Monitor(0x24) = 136;
        m.SuperIo().Monitor(0x23) = 111;
        EXPECT_EQ(board::Format("%1.3f", b.GetMonitor12V()), "11.968");
        EXPECT_EQ(board::Format("%1.3f", b.GetMonitor5V()), "4.667");
        EXPECT_EQ(b.GetCpuPhaseMode(), 0);
        // Version 1 sets the phase mode on device 0x40 register 0x19: mode 1 writes 0x00 and mode
        // 0 writes 0x44. Its phase LED sets 0x80 in Super I/O register 0x06/0xD1, where version 2
        // uses 0x40.
        b.SetCpuPhaseMode(1);
        EXPECT_EQ(m.Reg(0x40, 0x19), 0x00);
        b.SetCpuPhaseMode(0);
        EXPECT_EQ(m.Reg(0x40, 0x19), 0x44);
        b.SetCpuPhaseLed(true);
        EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xD1), 0x80);
        EXPECT_EQ(b.GetCpuPhaseCount(), 4);
        // The slot LED reads back inverted: on reads 0, and off reads 1 and sets bit 0x04 of Super
        // I/O register 0x06/0xF0.
        b.SetSlotLed(true);
        EXPECT_EQ(b.GetSlotLed(), 0);
        b.SetSlotLed(false);
        EXPECT_EQ(b.GetSlotLed(), 1);
        EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xF0) & 0x04, 0x04);
    }
    {
        RsRdMachine m("QB5133", Qb5133Version("2.0"));
        Mainboard& b = m.Main();
        // Version 2 reads 12 V from channel 0x22. Its mode 1 clears bit 0x80 of the processor
        // dword that Psi returns, while the SMBus byte stays at 0x44.
        m.SuperIo().Monitor(0x22) = 136;
        EXPECT_EQ(board::Format("%1.3f", b.GetMonitor12V()), "11.968");
        b.SetCpuPhaseMode(1);
        EXPECT_EQ(m.Psi() & 0x80, 0u);
        EXPECT_EQ(b.GetCpuPhaseMode(), 1);
        EXPECT_EQ(m.Reg(0x40, 0x19), 0x44);
        b.SetCpuPhaseLed(true);
        EXPECT_EQ(m.SuperIo().ConfigRegister(0x06, 0xD1), 0x40);
    }
    {
        // Version 0: no 12 V reading and no mask, so no profile can be written.
        RsRdMachine m("QB5133", Qb5133Version("3.0"));
        Mainboard& b = m.Main();
        // Both 12 V channels hold a reading, yet version 0 still reports 0.
        m.SuperIo().Monitor(0x22) = 136;
        m.SuperIo().Monitor(0x24) = 136;
        EXPECT_EQ(b.GetMonitor12V(), 0.0f);
        EXPECT_FALSE(b.FillProfileMask());
        // The trace is cleared just before the profile write, so a count of zero shows that
        // writing a 708-byte record issues no port or PCI write.
        std::vector<std::uint8_t> record(708, 0x55);
        m.Machine().GetTrace().Clear();
        b.WriteBiosProfile(6, record.data());
        EXPECT_EQ(m.Writes(), 0u);
    }
}

TEST(QB5133, BaseClockRecordedLess190)
{
    RsRdMachine m("QB5133", Qb5133Version("1.0"));
    // BIOS item 224 holds the base clock less 190, so 205 is stored as 15.
    m.Main().SetBaseClock(205);
    EXPECT_EQ(m.Main().GetBaseClock(), 205);
    EXPECT_EQ(m.Main().GetBiosItem(224), 15);
}
