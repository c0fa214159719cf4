/*
 * Drives the DDR2 and DDR3 SPD readers against simulated EEPROMs that sit behind a simulated Intel
 * SMBus host. Each test builds an SPD image, plugs it at an SMBus address and constructs a reader
 * on the fixture's controller. It then checks one of three things: the table of timing rows, the
 * getters after SelectDimm, SelectCas or SelectXmpProfile picks a module, latency or profile, or
 * the decoded module texts. Rows are compared field by field through ExpectRows. Garbage images,
 * an empty bus and a null controller check that the readers keep only usable rows, or give an
 * empty table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hw/SimFixture.h"
#include "hw/smbus/PortHostSMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "hw/spd/DDR3SPD.h"
#include "sim/chips/SmbusHosts.h"
#include "sim/memory/SpdEeprom.h"

namespace {

// A simulated machine with the Intel SMBus host and modules plugged in.
struct SpdMachine : SimFixture {
    // Declared before smbus, and members are built in declaration order, so the simulated host is
    // attached to the machine before the IntelSMBus controller is constructed on the fixture's io.
    std::shared_ptr<sim::PiixSmbusHost> host = sim::AttachIntelSmbusHost(machine);
    IntelSMBus smbus{&io};

    // Each call adds one EEPROM holding image at the given address, and that address later keys
    // the reader's table.
    void Plug(std::uint8_t address, const sim::SpdImage& image) { sim::AttachSpdEeprom(machine, address, image); }
};

// One expected table row; cas stands for three fields at once, since ExpectRows compares CAS,
// RAS-to-CAS and RAS precharge all against it.
struct RowExpectation {
    const char* name;
    const char* frequency;
    int cas;
    int tras;
    int trc;
    float voltage;
};

void ExpectRows(const std::vector<DDRSPD::tagSPD>& rows, const std::vector<RowExpectation>& expected)
{
    // ASSERT returns from this helper on a count mismatch, so the loop never indexes expected past
    // its end.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].m_strName, expected[i].name);
        EXPECT_EQ(rows[i].m_strFrequency, expected[i].frequency);
        EXPECT_EQ(rows[i].m_nCas, expected[i].cas);
        EXPECT_EQ(rows[i].m_nRasToCas, expected[i].cas);
        EXPECT_EQ(rows[i].m_nRasPrecharge, expected[i].cas);
        EXPECT_EQ(rows[i].m_nTras, expected[i].tras);
        EXPECT_EQ(rows[i].m_nTrc, expected[i].trc);
        // The voltage is a float decoded from an SPD byte, so it is compared within a few ULPs
        // rather than exactly.
        EXPECT_FLOAT_EQ(rows[i].m_fVoltage, expected[i].voltage);
    }
}

// A second XMP profile in units of 0.125 ns, as its ns comments show. 1000 / 1.125 ns is 888.9,
// reported as 889 MHz, and its row name XMP-1778 is twice that, as XMP-1600 is for the default 800
// MHz profile.
sim::Ddr3XmpProfile Ddr3_1778Profile()
{
    sim::Ddr3XmpProfile profile;
    // 0x2D has bits 5-6 equal to 1, adding 1 V, and bits 0-4 equal to 13, adding 13 x 0.05 = 0.65
    // V.
    profile.voltage = 0x2D;  // 1.65 V
    profile.tCK = 9;         // 1.125 ns
    profile.tAA = 90;        // 11.25 ns: CL 10
    profile.tRAS = 243;      // 30.375 ns: 27 clocks
    profile.tRC = 342;       // 42.75 ns: 38 clocks
    // Differs from the first profile so that GetTrrd on profile 1 shows the selected profile's
    // byte is read: 6.75 / 1.125 = 6.
    profile.tRRD = 54;       // 6.75 ns: 6 clocks (profile 1 has 48)
    return profile;
}

TEST(DDR3SPDTest, CasBitmapGivesOneJedecRowPerLatencyInAscendingOrder)
{
    SpdMachine m;
    sim::Ddr3SpdModule module;
    module.casLatencies = 0x001C;  // CL 6, 7, 8 at 13.5 / CL ns (tRCDmin 13.5 ns)
    // tRAS and tRC share byte 21: tRAS its low nibble (0), tRC its high one (1).
    module.tRAS = 0x0F0;  // 30 ns
    module.tRC = 0x1A4;   // 52.5 ns
    m.Plug(0xA2, sim::BuildDdr3Spd(module));

    DDR3SPD reader(&m.smbus);
    // Only one module is plugged, so the scan lists only its address.
    EXPECT_EQ(reader.GetDimmList(), std::vector<int>{0xA2});
    const DDRSPD::Table table = reader.GetTable();
    // The count is checked first because at() throws on a missing key.
    ASSERT_EQ(table.count(0xA2), 1u);
    ExpectRows(table.at(0xA2), {
                                   {"     JEDEC 1     ", "444 MHz", 6, 14, 24, 1.5f},  // 30 / 2.25, 52.5 / 2.25
                                   {"     JEDEC 2     ", "518 MHz", 7, 16, 28, 1.5f},  // at 1.929 ns
                                   {"     JEDEC 3     ", "592 MHz", 8, 18, 32, 1.5f},  // at 1.6875 ns
                               });
    EXPECT_FALSE(reader.HasXmp());
    // With no XMP data, the reader stays in JEDEC mode after building the table.
    EXPECT_EQ(reader.GetProfileMode(), DDR3SPD::kModeJedec);
    // The streamed message is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(m.machine.GetViolations().Empty()) << m.machine.GetViolations().List().front();
}

// A single CL gives one row, whose frequency is 1000 x CL / tRCDmin with the fraction cut off
// rather than rounded.
TEST(DDR3SPDTest, FrequencyComesFromTrcdOverCasAndIsTruncated)
{
    SpdMachine m;
    sim::Ddr3SpdModule module;
    module.casLatencies = 0x0020;  // CL 9 only
    module.tRCD = 0x69;            // 13.125 ns: 1000 x 9 / 13.125 = 685.7
    m.Plug(0xA0, sim::BuildDdr3Spd(module));

    DDR3SPD reader(&m.smbus);
    const auto rows = reader.GetTable().at(0xA0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].m_strFrequency, "685 MHz");
    EXPECT_EQ(reader.GetRasToCas(), 9.0f);  // tRCDmin over its own cycle time is CL again
}

TEST(DDR3SPDTest, CasListCoversBothBytesAndTimingsUseTckMin)
{
    SpdMachine m;
    sim::Ddr3SpdModule module;
    module.casLatencies = 0x8001;  // bit 0 of byte 14: CL 4; bit 7 of byte 15: CL 19
    module.tRP = 120;              // byte 20: 15 ns, unlike tAA and tRCD (13.5 ns)
    m.Plug(0xA0, sim::BuildDdr3Spd(module));

    DDR3SPD reader(&m.smbus);
    // Per-module getters answer for the selected DIMM, so the module is picked before its CAS list
    // is read.
    reader.SelectDimm(0xA0);
    ASSERT_EQ(reader.GetCasCount(), 2);
    // Indices are zero-based: 0 is CL 4 and 1 is CL 19.
    reader.SelectCas(1);
    EXPECT_EQ(reader.GetCasLatency(), 19);
    EXPECT_EQ(reader.GetRasPrecharge(), 22.0f);  // 15 ns at 13.5 / 19 ns: 21.1 clocks, rounded up
    reader.SelectCas(2);
    EXPECT_EQ(reader.GetCasLatency(), 0);  // one past the list
    // tCKmin 1.5 ns: tRFC 160 ns, tFAW 30 ns, tWR 15 ns, tWTR and tRTP 7.5 ns, tRRD 6 ns.
    EXPECT_EQ(reader.GetTrfc(), 107.0f);
    EXPECT_EQ(reader.GetTfaw(), 20.0f);
    EXPECT_EQ(reader.GetTwr(), 10.0f);
    EXPECT_EQ(reader.GetTwtr(), 5.0f);
    EXPECT_EQ(reader.GetTrtp(), 5.0f);
    EXPECT_EQ(reader.GetTrrd(), 4.0f);
    EXPECT_EQ(reader.GetText(), "123");
}

TEST(DDR3SPDTest, ModuleThatAlsoRunsAtLowVoltageShowsZeroVolts)
{
    SpdMachine m;
    sim::Ddr3SpdModule module;
    module.voltage = 0x02;  // 1.5 V and 1.35 V operable
    m.Plug(0xA0, sim::BuildDdr3Spd(module));

    DDR3SPD reader(&m.smbus);
    const DDRSPD::Table table = reader.GetTable();
    // Asserted non-empty so that the loop below checks at least one row.
    ASSERT_FALSE(table.at(0xA0).empty());
    for (const DDRSPD::tagSPD& row : table.at(0xA0)) EXPECT_EQ(row.m_fVoltage, 0.0f) << row.m_strName;
}

// XMP rows follow the JEDEC row, one per profile in profile order, and are named from the
// profile's speed rather than numbered. The JEDEC CL 9 row runs at 13.5 / 9 = 1.5 ns, and 666.7 is
// truncated to 666 MHz.
TEST(DDR3SPDTest, XmpProfilesAddFixedNamedRowsAfterTheJedecRows)
{
    struct Case {
        const char* name;
        std::vector<sim::Ddr3XmpProfile> profiles;
        std::vector<RowExpectation> xmpRows;
    };
    const std::vector<Case> cases = {
        {"one profile", {sim::Ddr3XmpProfile{}}, {{"XMP-1600", "800 MHz", 9, 24, 33, 1.5f}}},
        {"two profiles",
         {sim::Ddr3XmpProfile{}, Ddr3_1778Profile()},
         {{"XMP-1600", "800 MHz", 9, 24, 33, 1.5f}, {"XMP-1778", "889 MHz", 10, 27, 38, 1.65f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh machine for each case, so no EEPROM from the previous case stays on the bus.
        SpdMachine m;
        sim::Ddr3SpdModule module;
        module.casLatencies = 0x0020;  // CL 9: one JEDEC row
        module.xmp = c.profiles;
        m.Plug(0xA4, sim::BuildDdr3Spd(module));

        DDR3SPD reader(&m.smbus);
        EXPECT_TRUE(reader.HasXmp());
        EXPECT_EQ(reader.GetXmpProfileCount(), static_cast<int>(c.profiles.size()));
        std::vector<RowExpectation> expected = {{"     JEDEC 1     ", "666 MHz", 9, 24, 33, 1.5f}};
        expected.insert(expected.end(), c.xmpRows.begin(), c.xmpRows.end());
        ExpectRows(reader.GetTable().at(0xA4), expected);
        EXPECT_EQ(reader.GetProfileMode(), DDR3SPD::kModeXmp);  // the last module's state stays selected
    }
}

// The XMP getters give clock counts as unrounded ns over the selected profile's tCK, unlike the
// rounded-up JEDEC values. They answer only for the profile chosen by SelectXmpProfile, and only
// while the mode is XMP.
TEST(DDR3SPDTest, XmpGettersAnswerFromTheSelectedProfileOnly)
{
    SpdMachine m;
    sim::Ddr3SpdModule module;
    module.xmp = {sim::Ddr3XmpProfile{}, Ddr3_1778Profile()};
    m.Plug(0xA0, sim::BuildDdr3Spd(module));
    DDR3SPD reader(&m.smbus);

    reader.SetProfileMode(DDR3SPD::kModeXmp);
    // Index 0 is the default profile at tCK 1.25 ns: 1000 / 1.25 = 800 MHz.
    reader.SelectXmpProfile(0);
    EXPECT_EQ(reader.GetFrequency(), 800);
    EXPECT_FLOAT_EQ(reader.GetRasToCas(), 9.0f);     // 11.25 ns / 1.25 ns, not rounded
    EXPECT_FLOAT_EQ(reader.GetTrfc(), 128.0f);       // 160 ns / 1.25 ns
    EXPECT_FLOAT_EQ(reader.GetTrrd(), 4.8f);         // 6 ns / 1.25 ns
    EXPECT_FLOAT_EQ(reader.GetVoltage(), 1.5f);
    reader.SelectXmpProfile(1);
    EXPECT_EQ(reader.GetFrequency(), 889);           // 888.9 rounded up
    // This is 13.33 clocks, kept as the plain quotient without rounding up.
    EXPECT_FLOAT_EQ(reader.GetTwr(), 15.0f / 1.125f);
    EXPECT_FLOAT_EQ(reader.GetTrrd(), 6.0f);         // 6.75 ns / 1.125 ns, from the second profile's byte
    EXPECT_FLOAT_EQ(reader.GetVoltage(), 1.65f);
    reader.SelectXmpProfile(2);                      // not a profile: the selection stays
    EXPECT_EQ(reader.GetFrequency(), 889);
    reader.SetProfileMode(7);                        // no such mode: every value is 0
    EXPECT_EQ(reader.GetFrequency(), 0);
    EXPECT_EQ(reader.GetCasLatency(), 0);
    EXPECT_EQ(reader.GetVoltage(), 0.0f);
}

// XMP voltage byte: bits 0-4 in 0.05 V steps, plus 1 V when bits 5-6 are 1
// and 2 V when they are 2; 0 and 3 add nothing.
TEST(DDR3SPDTest, XmpVoltageByItsWholeVoltBits)
{
    struct Case {
        std::uint8_t code;
        float volts;
    };
    // 0x33 has bits 5-6 equal to 1 and bits 0-4 equal to 19, giving 1 + 0.95 = 1.95 V. 0x42 has 2
    // and 2, giving 2 + 0.1 = 2.1 V. 0x6A has bits 5-6 equal to 3, so only its 10 x 0.05 = 0.5 V
    // counts.
    const Case cases[] = {{0x0A, 0.5f}, {0x2A, 1.5f}, {0x33, 1.95f}, {0x42, 2.1f}, {0x6A, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int{c.code});
        SpdMachine m;
        sim::Ddr3SpdModule module;
        // The code goes into the second profile, so the reader must decode a profile other than
        // the first.
        sim::Ddr3XmpProfile second = Ddr3_1778Profile();
        second.voltage = c.code;
        module.xmp = {sim::Ddr3XmpProfile{}, second};
        m.Plug(0xA0, sim::BuildDdr3Spd(module));
        DDR3SPD reader(&m.smbus);
        reader.SetProfileMode(DDR3SPD::kModeXmp);
        reader.SelectDimm(0xA0);
        reader.SelectXmpProfile(1);
        EXPECT_FLOAT_EQ(reader.GetVoltage(), c.volts);
    }
}

// Unlike DDR3, each CAS latency has its own cycle-time byte. CL 4 at 3.75 ns gives 1000 / 3.75 =
// 266.7, truncated to 266 MHz, with tRAS 45 / 3.75 = 12 and tRC 60 / 3.75 = 16.
TEST(DDR2SPDTest, RowsTakeEachLatencysOwnCycleTime)
{
    SpdMachine m;
    m.Plug(0xA0, sim::BuildDdr2Spd({}));  // CL 4/5/6 at 3.75/3.0/2.5 ns, tRAS 45 ns, tRC 60 ns, 1.8 V

    DDR2SPD reader(&m.smbus);
    ExpectRows(reader.GetTable().at(0xA0), {
                                               {"     JEDEC 1     ", "266 MHz", 4, 12, 16, 1.8f},
                                               {"     JEDEC 2     ", "333 MHz", 5, 15, 20, 1.8f},
                                               {"     JEDEC 3     ", "400 MHz", 6, 18, 24, 1.8f},
                                           });
    EXPECT_TRUE(m.machine.GetViolations().Empty());
}

// Bit n stands for CL n and only bits 2-6 count, so 0xBC yields a CAS list of four entries, CL 2
// to CL 5.
TEST(DDR2SPDTest, LatenciesOutsideBitsTwoToSixOrWithoutACycleTimeGiveNoRow)
{
    SpdMachine m;
    sim::Ddr2SpdModule module;
    module.casLatencies = 0xBC;  // bits 2-5 and 7: CL 2, 3, 4, 5 (CL 7 ignored); CL 2 has no cycle-time byte
    // The cycle-time bytes go to the highest latencies first: 3.0 ns to CL 5, 3.75 ns to CL 4 and
    // 5.0 ns to CL 3, which leaves CL 2 without one.
    module.cycleTimes = {0x30, 0x3D, 0x50};
    module.tRCFraction = 3;  // tRC 60.5 ns
    m.Plug(0xA0, sim::BuildDdr2Spd(module));

    DDR2SPD reader(&m.smbus);
    reader.SelectDimm(0xA0);
    EXPECT_EQ(reader.GetCasCount(), 4);
    const auto rows = reader.GetTable().at(0xA0);
    ASSERT_EQ(rows.size(), 3u);
    // A row keeps its position in the CAS list as its name, so after CL 2 is dropped the first row
    // shown is JEDEC 2.
    EXPECT_EQ(rows[0].m_strName, "     JEDEC 2     ");  // CL 3 at 5.0 ns
    EXPECT_EQ(rows[0].m_strFrequency, "200 MHz");
    EXPECT_EQ(rows[0].m_nTrc, 13);                      // 60.5 / 5.0 = 12.1
    EXPECT_EQ(rows[2].m_nCas, 5);
}

// Cycle time: the high nibble in ns plus the low nibble's fraction (0x0-0x9
// tenths, 0xA 0.25, 0xB 0.33, 0xC 0.66, 0xD 0.75, 0xE and 0xF nothing); tRC:
// byte 41 in ns plus the fraction of bits 4-6 of byte 40.
TEST(DDR2SPDTest, FractionsOfCycleTimeAndTrc)
{
    // Frequency = 1000 / (2 + fraction), truncated.
    const int frequencies[16] = {500, 476, 454, 434, 416, 400, 384, 370, 357, 344, 444, 429, 375, 363, 500, 500};
    // For example, nibble 0xA adds 0.25 ns, so 1000 / 2.25 = 444.4 is truncated to 444. Nibbles
    // 0xE and 0xF add nothing and match nibble 0 at 500.
    for (int nibble = 0; nibble < 16; ++nibble) {
        SCOPED_TRACE(testing::Message() << "low nibble " << nibble);
        SpdMachine m;
        sim::Ddr2SpdModule module;
        module.casLatencies = 0x10;  // CL 4 only: byte 9
        // High nibble 2 fixes the whole-ns part at 2 ns, so only the fraction varies between
        // cases.
        module.cycleTimes[0] = static_cast<std::uint8_t>(0x20 | nibble);
        m.Plug(0xA0, sim::BuildDdr2Spd(module));
        DDR2SPD reader(&m.smbus);
        reader.SelectDimm(0xA0);
        reader.SelectCas(0);
        EXPECT_EQ(reader.GetFrequency(), frequencies[nibble]);
    }
    // tRC at a cycle time of 0.1 ns (byte 9 = 0x01): (60 + fraction) / 0.1, rounded up.
    const int trcClocks[8] = {600, 603, 604, 605, 607, 608, 600, 600};
    // Code 0 adds nothing, giving 60 / 0.1 = 600 clocks, as do codes 6 and 7. Dividing by 0.1 ns
    // makes the other fractions differ by whole clocks.
    for (int code = 0; code < 8; ++code) {
        SCOPED_TRACE(testing::Message() << "tRC fraction code " << code);
        SpdMachine m;
        sim::Ddr2SpdModule module;
        module.casLatencies = 0x10;
        module.cycleTimes[0] = 0x01;
        module.tRCFraction = static_cast<std::uint8_t>(code);
        m.Plug(0xA0, sim::BuildDdr2Spd(module));
        DDR2SPD reader(&m.smbus);
        reader.SelectDimm(0xA0);
        reader.SelectCas(0);
        EXPECT_EQ(reader.GetTrc(), trcClocks[code]);
    }
}

// Each text getter takes the module address directly rather than the selected DIMM.
TEST(DDR2SPDTest, TextsOfTheModule)
{
    SpdMachine m;
    m.Plug(0xA2, sim::BuildDdr2Spd({}));
    DDR2SPD reader(&m.smbus);

    EXPECT_EQ(reader.GetSpeedName(0xA2), "PC2-6400(800Mhz)");
    EXPECT_EQ(reader.GetModuleSize(0xA2), "2048 MB");
    EXPECT_EQ(reader.GetManufactureDate(0xA2), "15 / 09");
    EXPECT_EQ(reader.GetSerialNumber(0xA2), "1A2B3C4D");
    EXPECT_EQ(reader.GetPartNumber(0xA2), "KVR800D2N62G");  // "/" is not a part-number character
    EXPECT_EQ(reader.GetManufacturer(0xA2), "Kingston");
}

TEST(DDR2SPDTest, TextEdgeCases)
{
    struct Case {
        const char* name;
        void (*edit)(sim::SpdImage&);
        // Pointer to the DDR2SPD text getter under test, called below on the reader with address
        // 0xA0.
        std::string (DDR2SPD::*text)(std::uint8_t);
        const char* expected;
    };
    // Byte 31 is expected to have a single density bit, and setting byte 5 to 1 doubles the size
    // to two ranks. Bytes 64 onward hold 0x7F continuation codes, each moving one bank on,
    // followed by a code with odd parity over its 8 bits. A code past its bank's list, bank 8, or
    // no code at all gives an empty name.
    const Case cases[] = {
        {"density with two bits", [](sim::SpdImage& s) { s[31] = 0x03; }, &DDR2SPD::GetModuleSize, ""},
        {"two ranks of 2048 MB", [](sim::SpdImage& s) { s[31] = 0x02; s[5] = 0x01; }, &DDR2SPD::GetModuleSize,
         "4096 MB"},
        {"16 GB per rank", [](sim::SpdImage& s) { s[31] = 0x10; s[5] = 0x00; }, &DDR2SPD::GetModuleSize, "16 GB"},
        {"unlisted cycle time", [](sim::SpdImage& s) { s[9] = 0x26; }, &DDR2SPD::GetSpeedName, ""},
        {"part number with blanks and small letters",
         [](sim::SpdImage& s) {
             const char part[] = "AB 12-3xyz        ";
             // Bytes 73-90 hold the part number: the blanks are skipped and the small letters do
             // not appear, giving AB12-3.
             for (int i = 0; i < 18; ++i) s[73 + i] = static_cast<std::uint8_t>(part[i]);
         },
         &DDR2SPD::GetPartNumber, "AB12-3"},
        {"bank 3 after two continuation codes",
         [](sim::SpdImage& s) { s[64] = 0x7F; s[65] = 0x7F; s[66] = 0x9E; }, &DDR2SPD::GetManufacturer, "Corsair"},
        {"bank 7, its last entry",
         [](sim::SpdImage& s) {
             for (int i = 0; i < 6; ++i) s[64 + i] = 0x7F;
             s[70] = 0x4F;  // code 79 (odd parity already)
         },
         &DDR2SPD::GetManufacturer, "TOPRAM Technology"},
        {"bank 7, past its last entry",
         [](sim::SpdImage& s) {
             for (int i = 0; i < 6; ++i) s[64 + i] = 0x7F;
             // 0xD0 is code 0x50 with bit 7 set to make the parity odd.
             s[70] = 0xD0;  // code 80
         },
         &DDR2SPD::GetManufacturer, ""},
        {"bank 8", [](sim::SpdImage& s) { for (int i = 0; i < 7; ++i) s[64 + i] = 0x7F; s[71] = 0x01; },
         &DDR2SPD::GetManufacturer, ""},
        {"only continuation codes", [](sim::SpdImage& s) { for (int i = 0; i < 8; ++i) s[64 + i] = 0x7F; },
         &DDR2SPD::GetManufacturer, ""},
        {"code without parity", [](sim::SpdImage& s) { s[64] = 0x09; }, &DDR2SPD::GetManufacturer, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpdMachine m;
        sim::SpdImage image = sim::BuildDdr2Spd({});
        c.edit(image);
        m.Plug(0xA0, image);
        DDR2SPD reader(&m.smbus);
        // Calls the case's getter through the member pointer on this case's reader.
        EXPECT_EQ((reader.*c.text)(0xA0), c.expected);
    }
}

// SplitEntry returns the text before the first ';' and removes both that text and the ';' from the
// entry, leaving an empty string after the last field. ParseHexByte gives 0x01 for 0xZ1 and 0 for
// an empty string.
TEST(DDR2SPDTest, EntryParsing)
{
    std::string entry = "0x9E;Corsair;";
    EXPECT_EQ(DDR2SPD::SplitEntry(entry), "0x9E");
    EXPECT_EQ(entry, "Corsair;");
    EXPECT_EQ(DDR2SPD::SplitEntry(entry), "Corsair");
    EXPECT_EQ(entry, "");
    EXPECT_EQ(DDR2SPD::ParseHexByte("0x9e"), 0x9E);
    EXPECT_EQ(DDR2SPD::ParseHexByte("0xZ1"), 0x01);
    EXPECT_EQ(DDR2SPD::ParseHexByte(""), 0);
    EXPECT_EQ(DDR2SPD::ManufacturerName(0, 0x89), "Intel");
    EXPECT_EQ(DDR2SPD::ManufacturerName(0, 0xCE), "Samsung");
    EXPECT_EQ(DDR2SPD::ManufacturerName(3, 0x0B), "Nanya Technology");
}

// Contents no module should have must not crash, divide by zero or produce
// NaN: such a module or row is left out of the table.
TEST(SpdReaderTest, GarbageModulesGiveOnlyUsableRows)
{
    auto ddr3 = [](void (*edit)(sim::SpdImage&)) {
        sim::SpdImage image = sim::BuildDdr3Spd({});
        edit(image);
        return image;
    };
    auto ddr2 = [](void (*edit)(sim::SpdImage&)) {
        sim::SpdImage image = sim::BuildDdr2Spd({});
        edit(image);
        return image;
    };
    struct Case {
        const char* name;
        sim::SpdImage image;
        bool ddr3;
        std::size_t rows;
    };
    const Case cases[] = {
        {"all 0xFF, as DDR3", sim::SpdImage(256, 0xFF), true, 16},
        {"all 0xFF, as DDR2", sim::SpdImage(256, 0xFF), false, 3},
        {"DDR3 time-base divisor 0", ddr3([](sim::SpdImage& s) { s[11] = 0; }), true, 0},
        {"DDR3 time-base dividend 0", ddr3([](sim::SpdImage& s) { s[10] = 0; }), true, 0},
        {"DDR3 tRCDmin 0", ddr3([](sim::SpdImage& s) { s[18] = 0; }), true, 0},
        {"DDR3 no CAS bits", ddr3([](sim::SpdImage& s) { s[14] = s[15] = 0; }), true, 0},
        {"DDR3 wrong CRC", ddr3([](sim::SpdImage& s) { s[126] ^= 0xFF; }), true, 6},
        {"DDR3 XMP with zero time base",
         ddr3([](sim::SpdImage& s) {
             s[176] = 0x0C;
             s[177] = 0x4A;
             s[186] = 10;
         }),
         true, 6},
        {"DDR2 zero cycle times", ddr2([](sim::SpdImage& s) { s[9] = s[23] = s[25] = 0; }), false, 0},
        {"DDR2 no CAS bits", ddr2([](sim::SpdImage& s) { s[18] = 0x83; }), false, 0},
        {"DDR2 voltage code 9", ddr2([](sim::SpdImage& s) { s[8] = 9; }), false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpdMachine m;
        m.Plug(0xA0, c.image);
        std::unique_ptr<DDRSPD> reader;
        if (c.ddr3)
            reader = std::make_unique<DDR3SPD>(&m.smbus);
        else
            reader = std::make_unique<DDR2SPD>(&m.smbus);
        const DDRSPD::Table table = reader->GetTable();
        ASSERT_EQ(table.count(0xA0), 1u);
        EXPECT_EQ(table.at(0xA0).size(), c.rows);
        // Every row that survives must have a nonzero frequency, a finite voltage and a
        // non-negative tRAS.
        for (const DDRSPD::tagSPD& row : table.at(0xA0)) {
            EXPECT_NE(row.m_strFrequency, "0 MHz") << row.m_strName;
            EXPECT_TRUE(std::isfinite(row.m_fVoltage)) << row.m_strName;
            EXPECT_GE(row.m_nTras, 0) << row.m_strName;
        }
        if (!c.ddr3) {
            // The static_cast is valid because a case whose ddr3 flag is false always built a
            // DDR2SPD above.
            auto* ddr2Reader = static_cast<DDR2SPD*>(reader.get());
            ddr2Reader->SelectDimm(0xA0);
            // The DDR2 voltage getter must stay finite even for an unknown voltage code such as 9.
            EXPECT_TRUE(std::isfinite(ddr2Reader->GetVoltage()));
        }
        EXPECT_TRUE(m.machine.GetViolations().Empty());
    }
}

// Only addresses whose byte 0 is nonzero are kept, and they are listed in ascending order whatever
// the plug order.
TEST(SpdReaderTest, ScanFindsModulesWithANonZeroFirstByteInAddressOrder)
{
    SpdMachine m;
    m.Plug(0xA8, sim::BuildDdr3Spd({}));
    m.Plug(0xA2, sim::BuildDdr3Spd({}));
    sim::SpdImage blank = sim::BuildDdr3Spd({});
    blank[0] = 0;
    m.Plug(0xA4, blank);
    m.Plug(0xAC, sim::BuildDdr3Spd({}));  // not an SPD slot the reader scans

    DDR3SPD reader(&m.smbus);
    EXPECT_EQ(reader.GetDimmList(), (std::vector<int>{0xA2, 0xA8}));
    EXPECT_EQ(reader.GetDimmCount(), 2);
    EXPECT_EQ(reader.GetTable().size(), 2u);
    EXPECT_TRUE(m.machine.GetViolations().Empty());  // no write reached an SPD EEPROM
}

// With nothing on the bus, both reader types list no module and build an empty table.
TEST(SpdReaderTest, NoModulesGiveAnEmptyTable)
{
    SpdMachine m;
    DDR2SPD ddr2(&m.smbus);
    DDR3SPD ddr3(&m.smbus);
    EXPECT_TRUE(ddr2.GetDimmList().empty());
    EXPECT_TRUE(ddr2.GetTable().empty());
    EXPECT_TRUE(ddr3.GetTable().empty());
}

TEST(SpdReaderTest, NullControllerIsFatal)
{
    SimFixture f;
    // A null controller makes the constructor report a fatal message to the host, and GetTable
    // then returns an empty table.
    DDR3SPD reader(nullptr);
    EXPECT_EQ(f.system.Host().FatalMessages(), std::vector<std::string>{"SMBus Occurred Error!"});
    EXPECT_TRUE(reader.GetTable().empty());
}

}  // namespace
