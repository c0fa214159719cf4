/*
 * Tests of the digital-PWM boards' frame behaviour, each on a fresh simulated machine. They cover
 * the info strings, the CMOS profile masks and the profile writes that go through them, stored
 * profiles, the board version fixed at start-up, the one-button switch and its readiness, BIOS
 * item access with its checksums, QB5112 version 0's negated one-button setting, and the EIST bit
 * of MSR 0x1A0. Most tests run a table of classes or cases through the board and check the results
 * against the simulated CMOS, straps, MSRs and request trace.
 */
#include <algorithm>
#include <map>

#include "PwmFixture.h"
#include "board/BoardText.h"
#include "boards/intel_pwm/DigitalPwmTables.h"

using pwm_test::PwmMachine;

TEST(DigitalPwmFrame, TextTables)
{
    struct Row {
        const char* cls;
        std::map<int, std::string> texts;  // every other index of -1..40 is empty
    };
    const std::map<int, std::string> shortTable = {
        {0, "Intel"}, {2, "P55"}, {3, "Intel"}, {4, "PCH LPC Bridge"}, {5, "Fintek"}, {6, "F71889F"}};
    // QB5116 differs from the short table only in text 2.
    std::map<int, std::string> h57 = shortTable;
    h57[2] = "H57";
    const std::vector<Row> rows = {
        {"QB5136",
         {{0, "INTEL"}, {2, "P55"}, {3, "Intel"}, {4, "PCH LPC Bridge"}, {5, "Fintek"}, {6, "F71889F"},
          {8, "Base Clock"}, {9, "CPU Vcore (V)"}, {10, "CPU VTT (V)"}, {11, "CPU PLL Voltage (V)"},
          {12, "PCH 1.05 (V)"}, {13, "DRAM Voltage (V)"}, {14, "DDR VREF"}, {17, "DDR_VREF_CA_A(V)"},
          {18, "DDR_VREF_CA_B(V)"}, {19, "DDR_VREF_DA_A(V)"}, {20, "DDR_VREF_DA_B(V)"}, {21, "CPU Fan"},
          {22, "System Fan1"}, {23, "System Fan2"}, {26, "CPU"}, {31, "1"}, {32, "1"}, {34, "CPU"},
          {35, "System"}}},
        {"QB5116", h57},
        {"QB5114", shortTable},
        {"QB5113", shortTable},
        {"QB5112", shortTable},
    };
    for (const Row& row : rows) {
        PwmMachine m(row.cls);
        // The board id is the class's digits after the two letters, so "QB5136" gives 5136.
        EXPECT_EQ(m.Board().GetBoardId(), std::stoi(std::string(row.cls).substr(2)));
        EXPECT_TRUE(m.Machine().GetViolations().Empty()) << row.cls;
        // Index -1, and every index up to 40 that the row does not list, must give an empty
        // string, so a stray text anywhere in the range fails.
        for (int index = -1; index <= 40; ++index) {
            auto it = row.texts.find(index);
            EXPECT_EQ(m.Board().GetInfoString(index), it == row.texts.end() ? "" : it->second)
                << row.cls << " text " << index;
        }
        EXPECT_EQ(m.Trace().Total(), 0u) << row.cls << ": texts touch no hardware";
    }
}

TEST(DigitalPwmFrame, ProfileMasks)
{
    // (class, index, mask byte) where the classes differ from the reference; QB5116 has no profiles.
    struct Probe {
        const char* cls;
        int index;
        int value;
    };
    const std::vector<Probe> probes = {
        {"QB5136", 0x1C, 0xFF}, {"QB5136", 0x51, 0xFF}, {"QB5136", 0x9B, 0xFF}, {"QB5136", 0xBF, 0xFF},
        {"QB5136", 0xC0, 0x03}, {"QB5136", 0xC1, 0x00}, {"QB5136", 0xE4, 0x01}, {"QB5136", 0x2E, 0x00},
        {"QB5114", 0xB7, 0xFF}, {"QB5114", 0xB8, 0x7F}, {"QB5114", 0xB9, 0x00}, {"QB5114", 0xC0, 0x00},
        {"QB5113", 0x1B, 0xFF}, {"QB5113", 0x1C, 0x03}, {"QB5113", 0x9B, 0x7F}, {"QB5113", 0xB5, 0xFF},
        {"QB5113", 0xB6, 0x00}, {"QB5113", 0xC0, 0x00}, {"QB5112", 0x50, 0xFF}, {"QB5112", 0x51, 0x07},
        {"QB5112", 0x9B, 0x7F}, {"QB5112", 0xC2, 0xFF}, {"QB5112", 0xC3, 0x1F}, {"QB5112", 0xC4, 0x00},
    };
    for (const Probe& probe : probes) {
        PwmMachine m(probe.cls);
        // The mask is defined only after FillProfileMask succeeds, so success is asserted for
        // every probe before its byte is read.
        ASSERT_TRUE(m.Board().FillProfileMask()) << probe.cls;
        EXPECT_EQ(m.Board().ProfileMask()[static_cast<std::size_t>(probe.index)], probe.value)
            << probe.cls << " mask byte " << probe.index;
    }
    PwmMachine m("QB5116");
    // QB5116 has no profiles: FillProfileMask fails and every mask byte stays 0.
    EXPECT_FALSE(m.Board().FillProfileMask());
    for (std::uint8_t byte : m.Board().ProfileMask()) EXPECT_EQ(byte, 0);
}

TEST(DigitalPwmFrame, ProfileWritesGoThroughTheBoardsMaskOnly)
{
    // A profile whose bytes differ from CMOS: written on QB5136 with both
    // checksums right under its mask; never on QB5116, which defines no mask.
    std::array<std::uint8_t, 256> image{};
    // Every other image byte is 0; only 0x45 and 0x52 are set, so that the write can be seen in
    // CMOS.
    image[0x45] = 70;
    image[0x52] = 0x5A;  // mask 0: written, not counted
    {
        PwmMachine m("QB5136");
        EXPECT_EQ(m.Board().WriteBiosProfile(6, image.data()), 0);
        EXPECT_TRUE(m.parts.cmos->DataWrites().empty()) << "no write before the mask is filled";
        ASSERT_TRUE(m.Board().FillProfileMask());
        // Once the mask is filled, the same call writes both bytes, and the checksums under the
        // mask stay valid.
        m.Board().WriteBiosProfile(6, image.data());
        EXPECT_EQ(m.parts.cmos->Byte(0x45), 70);
        EXPECT_EQ(m.parts.cmos->Byte(0x52), 0x5A);
        EXPECT_TRUE(m.CmosValid(m.Board().ProfileMask()));
    }
    PwmMachine m("QB5116");
    m.Board().FillProfileMask();
    m.Board().WriteBiosProfile(6, image.data());
    EXPECT_TRUE(m.parts.cmos->DataWrites().empty());
    // Byte 0x45 keeps its value of 64 because QB5116 writes nothing.
    EXPECT_EQ(m.parts.cmos->Byte(0x45), 64);
}

TEST(DigitalPwmFrame, StoredProfilesAreForwarded)
{
    PwmMachine m("QB5136");
    EXPECT_EQ(m.Board().GetBiosProfileText(0, 0), "Daily");
    EXPECT_EQ(m.Board().GetBiosProfileText(1, 0), "Bench");
    // The view holds the record twice; readers take the name from the second half.
    std::array<std::uint8_t, 708> view{};
    // The 708-byte view holds two copies of a 354-byte record. The name sits 6 bytes into the
    // second copy, at 354 + 6 = 360.
    m.Board().GetBiosProfile(1, view.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.data()) + 360, 5), "Bench");
    // The first 354 bytes must equal the next 354.
    EXPECT_TRUE(std::equal(view.begin(), view.begin() + 354, view.begin() + 354));
}

TEST(DigitalPwmFrame, BoardVersions)
{
    struct Case {
        const char* cls;
        const char* version;
        std::uint8_t port1Strap;
        int expected;
    };
    // Only QB5113 depends on bit 0 of port 1 (1 gives 1, 0 gives 0), and only QB5112 depends on
    // the version text ("1.0" gives 0x40, "0.1" gives 0). The other classes give 1.
    const std::vector<Case> cases = {
        {"QB5136", "", 0x00, 1}, {"QB5114", "", 0x00, 1}, {"QB5116", "", 0x00, 1},
        {"QB5113", "", 0x01, 1}, {"QB5113", "", 0x00, 0}, {"QB5112", "1.0", 0x01, 0x40},
        {"QB5112", "0.1", 0x01, 0},
    };
    for (const Case& c : cases) {
        // The machine is built by hand rather than through PwmMachine, so that the port 1 strap is
        // set before CreateMainboard creates the board.
        sim::SimulatedSystem system;
        sim::DigitalPwmMachine parts;
        sim::BuildDigitalPwmMachine(system.GetMachine(), c.cls, c.version, &parts);
        parts.superIo->SetStrap(1, c.port1Strap);
        board::BoardHolder holder;
        SystemInfo info;
        ASSERT_TRUE(board::CreateMainboard(holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
        EXPECT_EQ(holder.m_pBoard->GetBoardVersion(), c.expected) << c.cls << " " << c.version;
        // The version is the start-up one for the whole run.
        parts.superIo->SetStrap(1, static_cast<std::uint8_t>(c.port1Strap ^ 1));
        parts.versionStrap->Set(0xBF);
        EXPECT_EQ(holder.m_pBoard->GetBoardVersion(), c.expected) << c.cls;
        holder.Release();
    }
}

TEST(DigitalPwmFrame, OneButtonSwitch)
{
    for (const char* cls : pwm_test::kClasses) {
        PwmMachine m(cls);
        EXPECT_TRUE(m.Board().HasOCWispSwitch()) << cls;
        // Only bit 0 counts: 0x00 and 0xFE read as on, and 0x01 and 0xFF as off.
        for (std::uint8_t port : {0x00, 0xFE, 0x01, 0xFF}) {
            m.parts.wispSwitch->Set(port);
            EXPECT_EQ(m.Board().IsOCWispButtonOff(), (port & 1) != 0) << cls << " port " << int(port);
        }
    }
}

TEST(DigitalPwmFrame, OneButtonReadyAsksTheBiosOnlyWhereTheBoardDoes)
{
    // The profiles' BIOS table holds setting 39: every board is ready. With the
    // host bridge unreadable the BIOS cannot tell, and the boards that ask it say no.
    const std::map<std::string, bool> readyWithoutTable = {
        {"QB5136", false}, {"QB5114", false}, {"QB5116", true}, {"QB5113", true}, {"QB5112", true}};
    for (const auto& [cls, ready] : readyWithoutTable) {
        {
            // With the BIOS table present, every class is ready and finds the setup map.
            PwmMachine m(cls);
            EXPECT_TRUE(m.Board().IsOCWispSwitchReady()) << cls;
            EXPECT_TRUE(m.Board().IsBiosSetupMapFound()) << cls;
        }
        PwmMachine m(cls);
        // Failing every PCI read from 0 to 0xFFFF leaves the host bridge unreadable, and then only
        // QB5136 and QB5114 report not ready.
        m.Machine().GetFaults().FailRange(sim::RequestKind::PciRead, 0, 0xFFFF);
        EXPECT_EQ(m.Board().IsOCWispSwitchReady(), ready) << cls;
    }
}

TEST(DigitalPwmFrame, BiosItemsForwardedAndChecksumKept)
{
    PwmMachine m("QB5136");
    EXPECT_EQ(m.Board().GetBiosItem(4), 200);
    // SetBiosItem returns 1 here, and item 9's CMOS field then reads 70.
    EXPECT_EQ(m.Board().SetBiosItem(9, 70, true), 1);
    EXPECT_EQ(m.Setting(9), 70);
    EXPECT_EQ(m.Board().GetBiosItem(9), 70);
    ASSERT_TRUE(m.Board().FillProfileMask());
    EXPECT_TRUE(m.CmosValid(m.Board().ProfileMask()));
    // GetBiosItemInfo fills four bytes. Byte 0 holds the current value and bytes 2 and 3 are
    // checked against fixed values, while byte 1 is not checked.
    std::uint8_t info[4] = {};
    m.Board().GetBiosItemInfo(9, info);
    EXPECT_EQ(info[0], 70);
    EXPECT_EQ(info[2], 0x45);
    EXPECT_EQ(info[3], 8);
}

TEST(DigitalPwmFrame, QB5112Version0StoresTheOneButtonSettingNegated)
{
    PwmMachine v0("QB5112", "0.1");
    // Version 0.1 stores setting 39 inverted: field 0 reads back as item value 1, and setting 1
    // writes field 0.
    EXPECT_EQ(v0.Board().GetBiosItem(39), 1);  // field 0
    v0.Board().SetBiosItem(39, 1, true);
    EXPECT_EQ(v0.Setting(39), 0);
    v0.Board().SetBiosItem(39, 0, true);
    EXPECT_EQ(v0.Setting(39), 1);
    EXPECT_EQ(v0.Board().GetBiosItem(39), 0);
    v0.Board().SetBiosItem(9, 70, true);
    EXPECT_EQ(v0.Setting(9), 70) << "other items unchanged";
    // On this version IsOCWispButtonOff must answer true without any port read of 0x50F.
    v0.Trace().Clear();
    EXPECT_TRUE(v0.Board().IsOCWispButtonOff());
    for (const sim::Request& r : v0.Trace().Of(sim::RequestKind::PortRead)) EXPECT_NE(r.address, 0x50Fu);
    EXPECT_TRUE(v0.Board().HasOCWispSwitch());
    EXPECT_EQ(v0.Board().GetCpuPhaseModeText(0), "Auto");
    EXPECT_EQ(v0.Board().GetCpuPhaseModeText(3), "Disabled");

    // With the default version text, setting 39 is stored as given.
    PwmMachine v40("QB5112");
    v40.Board().SetBiosItem(39, 1, true);
    EXPECT_EQ(v40.Setting(39), 1);
    EXPECT_EQ(v40.Board().GetBiosItem(39), 1);
}

TEST(DigitalPwmFrame, SetEistKeepsTheOtherBitsAndSkipsTheWriteAfterAFailedRead)
{
    PwmMachine m("QB5136");
    // Bit 16 is 0x10000. Disabling turns 0x…00010089 into 0x…00000089, and enabling restores it,
    // with every other bit unchanged.
    m.Machine().SetMsr(0x1A0, 0x12345678'00010089ull);
    for (bool enable : {false, true}) {
        m.Board().SetEist(enable);
        std::uint64_t value = 0;
        m.Machine().PeekMsr(0x1A0, value);
        EXPECT_EQ(value, enable ? 0x12345678'00010089ull : 0x12345678'00000089ull);
    }
    // The next MSR read fails, so SetEist(false) must skip its write and leave the value that the
    // last loop pass enabled.
    m.Machine().GetFaults().FailNext(sim::RequestKind::MsrRead, 1);
    m.Trace().Clear();
    m.Board().SetEist(false);
    EXPECT_EQ(m.Trace().Count(sim::RequestKind::MsrWrite), 0u);
    std::uint64_t value = 0;
    m.Machine().PeekMsr(0x1A0, value);
    EXPECT_EQ(value, 0x12345678'00010089ull);
}
