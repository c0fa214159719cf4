#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <map>
#include <string>

#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/ProfileFixture.h"
#include "support/HostileFiles.h"

namespace {

using profile_test::Image;
using profile_test::MakeRecord;
using profile_test::PageHarness;
using profile_test::ProfileBoard;
using profile_test::Record;

std::string Text(const COCProfileDlg& page, int id)
{
    CLabel* label = page.Label(id);
    EXPECT_NE(label, nullptr) << id;
    return label ? label->text().toStdString() : std::string();
}

CxSkinButton& Button(const COCProfileDlg& page, int id) { return *page.Button(id); }

// Sixteen values a line, each followed by a blank, the line feed in place of the last blank.
std::string ZeroDumpLine() { return "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }

std::string Line(const std::string& text, int n)
{
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// A known profile on an Intel P55 board: its decoded texts on the page and
// the report, line by line.
TEST(OCProfileDlg, ShowsAKnownProfileAndWritesItsReport)
{
    PageHarness harness;
    ProfileBoard board;
    Record r = MakeRecord("Daily");
    Image(r, 0x3C) = 0x21;  // CPU FSB
    Image(r, 0x41) = 7;     // Vcore
    Image(r, 0x43) = 0x04;  // timing mode bit 2
    Image(r, 0x44) = 0x97;  // CL in the low nibble
    board.stored[0] = r;
    board.infos[5] = {0, 0, 0x3C, 8};
    board.infos[0] = {0, 0, 0x41, 8};
    board.infos[4] = {0, 0, 0x42, 8};
    board.infos[36] = {0, 2, 0x43, 1};
    board.infos[14] = {0, 0, 0x44, 4};
    board.infos[15] = {0, 0, 0x45, 4};
    harness.home.Write("auto.timing", "10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20\n21\n");

    auto* page = harness.Open<COCProfileDlg>();

    EXPECT_EQ(Text(*page, 1327), "Profile : Daily");
    EXPECT_EQ(Text(*page, 1313), "2010/06/01");
    EXPECT_EQ(Text(*page, 1328), "08:30:00");
    EXPECT_EQ(Text(*page, 1317), "5136 V1.0");
    EXPECT_EQ(Text(*page, 1319), "daily");
    EXPECT_EQ(page->ProposedFileName(), "Daily.ocprofile");
    EXPECT_EQ(Text(*page, 1332), "133 MHz");
    EXPECT_EQ(Text(*page, 1334), "T0:7");
    EXPECT_EQ(Text(*page, 1336), "T1:0");
    EXPECT_EQ(Text(*page, 1338), "T2:3");  // b + default of item 2
    EXPECT_EQ(Text(*page, 1340), "T3:4");  // v = 0: the default
    EXPECT_EQ(Text(*page, 1342), "T4:5");
    EXPECT_EQ(Text(*page, 1344), "T7:6");  // P55, v = 0: default by label
    EXPECT_EQ(Text(*page, 1352), "Manual");
    EXPECT_EQ(Text(*page, 1354), "11");    // Auto: line 2 of auto.timing
    EXPECT_EQ(Text(*page, 1358), "7");
    EXPECT_EQ(Text(*page, 1360), "13");    // Auto: line 4
    EXPECT_EQ(Text(*page, 1376), "21");    // tFAW, line 12
    EXPECT_EQ(Text(*page, 1330), "-");     // CPU ratio: report only
    EXPECT_TRUE(page->Label(1330)->isHidden());

    const std::string zero = ": Value(0h) Byte(0h) Size(0h) StartBit(0h)\n";
    std::string expected = "Profile Name: Daily\nProfile Date: 2010/06/01\nProfile Time:08:30:00\n"
                           "Profile BIOSVersion: 5136 V1.0\nProfile Remark: daily\n\n";
    expected += "CPU_Ratio" + zero;
    expected += "CPU_FSB: Value(85h) Byte(3Ch) Size(8h) StartBit(0h)\n";
    expected += "CPU_Vcore: Value(7h) Byte(41h) Size(8h) StartBit(0h)\n";
    expected += "CPU_VTTD" + zero + "PCH_1_8_Voltage" + zero + "PCH_1_05_Voltage" + zero;
    expected += "Memory_Voltage: Value(0h) Byte(42h) Size(8h) StartBit(0h)\n";
    expected += "DDR_VREF_CA_A_Voltage" + zero + "DDR_VREF_CA_B_Voltage" + zero + "DDR_VREF_QA_A_Voltage" + zero;
    expected += "DDR_VREF_QA_B_Voltage: Value(0h) Byte(0h) Size(0h) StartBit(0)\n";
    expected += "DRAM_Timing_Mode: Value(4h) Byte(43h) Size(1h) StartBit(2h)\n";
    expected += "Momery_Timing" + zero;
    expected += "CAS_Latency: Value(97h) Byte(44h) Size(4h) StartBit(0h)\n";
    expected += "tRCD: Value(0h) Byte(45h) Size(4h) StartBit(0h)\n";
    for (const char* label : {"tRP", "tRAS", "tRFC", "tWR", "tWTR", "tRRD", "tRTP", "tFAW"}) expected += label + zero;
    expected += "\n";
    for (int line = 0; line < 3; ++line) expected += ZeroDumpLine();
    expected += "0 0 0 0 0 0 0 0 0 0 0 0 21 0 0 0\n";
    expected += "0 7 0 4 97 0 0 0 0 0 0 0 0 0 0 0\n";
    for (int line = 5; line < 15; ++line) expected += ZeroDumpLine();
    expected += "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    EXPECT_EQ(harness.home.Read("profile.rep"), expected);
}

// The decode rules of the voltage and clock rows, by item, board and byte.
TEST(OCProfileDlg, DecodesEachItemByItsRule)
{
    struct Case {
        int item;
        int boardId;
        int version;
        const char* northBridge;
        std::array<std::uint8_t, 4> info;
        std::uint8_t byte;
        const char* expected;
    };
    const std::array<std::uint8_t, 4> whole{0, 0, 0x50, 8};
    const std::array<std::uint8_t, 4> nibble{0, 4, 0x50, 4};  // v = high nibble
    const Case cases[] = {
        {5, 5136, 1, "P55", whole, 33, "133 MHz"},
        {60, 5136, 1, "X58", whole, 0, "100 MHz"},
        {224, 5122, 1, "", whole, 10, "200 MHz"},
        {0, 5136, 1, "P55", nibble, 0x35, "T0:53"},     // the whole byte, not the field
        {54, 5133, 1, "", nibble, 0x35, "T0:53"},       // option of code 3
        {1, 5136, 1, "P55", whole, 3, "T1:3"},
        {1, 5110, 1, "P55", whole, 3, "T1:5"},          // b + default 2
        {59, 5104, 1, "", nibble, 0x20, "T1:52"},
        {1, 5115, 1, "P55", whole, 3, "-"},
        {7, 5136, 1, "P55", whole, 0, "T3:4"},
        {7, 5109, 1, "P55", whole, 2, "T3:6"},
        {7, 5136, 1, "P55", whole, 2, "T3:2"},
        {4, 5111, 1, "P55", whole, 2, "T4:7"},
        {57, 5136, 1, "X58", whole, 0, "T4:5"},
        {8, 5136, 1, "P55", whole, 1, "T2:4"},
        {58, 5126, 1, "", whole, 1, "-"},
        {8, 5128, 1, "", whole, 1, "-"},
        {9, 5136, 1, "P55", whole, 9, "T7:9"},
        {12, 5136, 1, "Q57", whole, 0, "T7:6"},
        {10, 5136, 1, "H57", whole, 9, "-"},
        {63, 5136, 1, "X58", nibble, 0x40, "T7:54"},
        {231, 5122, 1, "", whole, 7, "T1:57"},
        {232, 5122, 5, "", nibble, 0x17, "T2:51"},
        {232, 5122, 1, "", whole, 7, "-"},
        {232, 5124, 1, "", whole, 7, "T2:57"},
        {233, 5122, 1, "", whole, 2, "T7:52"},
        {234, 5122, 1, "", whole, 2, "T3:52"},
        {235, 5122, 5, "", whole, 2, "T4:2"},
        {235, 5122, 1, "", whole, 2, "T4:52"},
        {235, 5124, 1, "", whole, 2, "T4:2"},
        {236, 5122, 1, "", whole, 0, "T8:0"},
        {236, 5122, 1, "", whole, 3, "T8:2"},
        {236, 5133, 1, "", whole, 3, "T8:3"},
        {236, 5124, 1, "", whole, 3, "T3:3"},
        {237, 5122, 1, "", whole, 3, "-"},
        {238, 5122, 1, "", nibble, 0x10, "T0:51"},
        {99, 5136, 1, "P55", whole, 3, "-"},
    };
    PageHarness harness;
    ProfileBoard board;
    auto* page = harness.Open<COCProfileDlg>();
    for (const Case& c : cases) {
        board.boardId = c.boardId;
        board.detectedVersion = c.version;
        board.texts[2] = c.northBridge;
        Record r = MakeRecord("x");
        Image(r, 0x50) = c.byte;
        board.stored[0] = r;
        page->ShowProfile(0);
        EXPECT_EQ(page->FormatItemValue(c.info, c.item), c.expected) << "item " << c.item << " board " << c.boardId;
    }
}

// The memory rows: a stored value, Auto from "auto.timing", or with no such
// file the live BIOS value while the timing mode item reads 0.
TEST(OCProfileDlg, ReadsAutoTimingsFromTheFileOrTheLiveBios)
{
    PageHarness harness;
    ProfileBoard board;
    board.stored[0] = MakeRecord("x");
    board.biosItems[15] = 0x109;  // the low byte counts
    auto* page = harness.Open<COCProfileDlg>();
    const std::array<std::uint8_t, 4> field{0, 0, 0x50, 4};
    Record r = MakeRecord("x");
    Image(r, 0x50) = 0x16;
    board.stored[0] = r;
    page->ShowProfile(0);
    EXPECT_EQ(page->ReadAutoTiming(field, 15), "6");

    Image(r, 0x50) = 0x10;  // field 0: Auto
    board.stored[0] = r;
    page->ShowProfile(0);
    EXPECT_EQ(page->ReadAutoTiming(field, 15), "9");
    board.biosItems[36] = 1;
    EXPECT_EQ(page->ReadAutoTiming(field, 15), "-");
    harness.home.Write("auto.timing", "1\n2\n3\n44\n");
    EXPECT_EQ(page->ReadAutoTiming(field, 15), "44");
    EXPECT_EQ(page->ReadAutoTiming(field, 20), "-");  // the file has no line 9
    // A folder in its place reads as no file: the live BIOS value again.
    std::filesystem::remove(harness.home.File("auto.timing"));
    std::filesystem::create_directory(harness.home.File("auto.timing"));
    board.biosItems[36] = 0;
    EXPECT_EQ(page->ReadAutoTiming(field, 15), "9");
}


// AMD boards read items 224-251, name timings by the AMD option table and
// hide tFAW; the captions come from the board's labels.
TEST(OCProfileDlg, AmdBoardsReadTheirOwnItemsAndTimingLabels)
{
    PageHarness harness;
    ProfileBoard board;
    board.texts = {{0, "AMD"}, {9, "CPU VDD"}, {10, ""}, {11, "NB"}, {12, "HT"}, {13, "DDR"}, {17, "R1"}};
    board.boardId = 5124;
    Record r = MakeRecord("amd");
    Image(r, 0x60) = 10;
    Image(r, 0x61) = 5;
    Image(r, 0x62) = 9;
    board.stored[0] = r;
    board.infos[224] = {0, 0, 0x60, 8};
    board.infos[243] = {0, 0, 0x61, 8};
    board.infos[244] = {0, 0, 0x62, 8};
    auto* page = harness.Open<COCProfileDlg>();

    EXPECT_EQ(Text(*page, 1332), "200 MHz");
    EXPECT_EQ(Text(*page, 1358), "9clk");  // CAS latency code 5: position 5
    EXPECT_EQ(Text(*page, 1360), "-");     // tRCD: no position has code 9
    EXPECT_TRUE(page->Label(1375)->isHidden());
    EXPECT_TRUE(page->Label(1376)->isHidden());
    EXPECT_EQ(Text(*page, 1333), "CPU VDD");
    EXPECT_TRUE(page->Label(1335)->isHidden());
    EXPECT_TRUE(page->Label(1336)->isHidden());
    EXPECT_FALSE(page->Label(1337)->isHidden());
    EXPECT_NE(harness.home.Read("profile.rep").find("CPU_FSB: Value(6Eh) Byte(60h) Size(8h) StartBit(0h)\n"),
              std::string::npos);
}

// Board 5122 version 5 shows the decode of item 236 in the PLL row as well.
TEST(OCProfileDlg, Board5122Version5RepeatsTheVrefRowInThePllRow)
{
    PageHarness harness;
    ProfileBoard board;
    board.texts = {{0, "AMD"}};
    board.boardId = 5122;
    board.detectedVersion = 5;
    Record r = MakeRecord("x");
    Image(r, 0x70) = 4;
    board.stored[0] = r;
    board.infos[236] = {0, 0, 0x70, 8};
    auto* page = harness.Open<COCProfileDlg>();
    EXPECT_EQ(Text(*page, 1346), "T2:54");
    EXPECT_EQ(Text(*page, 1338), "T2:54");
}

// Unused stored (0xFF name) and stored without a record get no button; the
// first stored profile is checked and shown; the checked button stays checked.
TEST(OCProfileDlg, EmptySlotsHaveNoButtonAndTheFirstProfileIsShown)
{
    PageHarness harness;
    ProfileBoard board;
    Record unused = MakeRecord("old");
    unused[6] = 0xFF;
    board.stored[0] = unused;  // slot 1 stays all zeros
    board.stored[2] = MakeRecord("ABCDEFGHIJKLMNOPQRST", "5136 V1.2", "2010/07/07");
    board.stored[3] = MakeRecord("Bench");
    board.stored[5] = MakeRecord("Caf\xE9");  // single-byte text
    auto* page = harness.Open<COCProfileDlg>();

    EXPECT_FALSE(Button(*page, 1321).isEnabled());
    EXPECT_FALSE(Button(*page, 1322).isEnabled());
    EXPECT_TRUE(Button(*page, 1321).text().isEmpty());
    EXPECT_TRUE(Button(*page, 1323).isEnabled());
    EXPECT_TRUE(Button(*page, 1323).isChecked());
    EXPECT_EQ(Button(*page, 1323).text().toStdString(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Button(*page, 1324).text().toStdString(), "Bench");
    EXPECT_FALSE(Button(*page, 1325).isEnabled());
    EXPECT_EQ(Button(*page, 1326).text().toStdString(), "Caf\u00e9");
    EXPECT_EQ(page->ShownProfile(), 2);
    // A full 20-byte name is not run on into the date.
    EXPECT_EQ(Text(*page, 1327), "Profile : ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Line(harness.home.Read("profile.rep"), 0), "Profile Name: ABCDEFGHIJKLMNOPQRST");
    const std::string report = harness.home.Read("profile.rep");
    EXPECT_EQ(Line(report, 6), "CPU_Ratio: Value(0h) Byte(0h) Size(0h) StartBit(0h)");
    EXPECT_EQ(Line(report, 7), "CPU_FSB: Value(64h) Byte(0h) Size(0h) StartBit(0h)");

    QTest::mouseClick(&Button(*page, 1323), Qt::LeftButton);  // the checked one
    EXPECT_TRUE(Button(*page, 1323).isChecked());
    EXPECT_EQ(page->ShownProfile(), 2);
    QTest::mouseClick(&Button(*page, 1324), Qt::LeftButton);
    EXPECT_TRUE(Button(*page, 1324).isChecked());
    EXPECT_FALSE(Button(*page, 1323).isChecked());
    EXPECT_EQ(Text(*page, 1327), "Profile : Bench");
    board.stored[3] = MakeRecord("../up\\x");
    page->ShowProfile(3);
    EXPECT_EQ(page->ProposedFileName(), ".._up_x.ocprofile");  // a name proposes no folder

    // Apply writes the checked stored profile, never an empty slot.
    QTest::mouseClick(&Button(*page, 1041), Qt::LeftButton);
    ASSERT_EQ(board.profileWrites.size(), 1u);
    EXPECT_EQ(board.profileWrites[0].first, 3);
    ASSERT_FALSE(harness.Messages().empty());
    EXPECT_EQ(harness.Messages().back(), "The settings will take effect after system reboot!");
}

TEST(OCProfileDlg, WithoutStoredProfilesNothingIsShownOrWritten)
{
    PageHarness harness;
    ProfileBoard board;
    auto* page = harness.Open<COCProfileDlg>();
    for (int id = 1321; id <= 1326; ++id) EXPECT_FALSE(Button(*page, id).isEnabled()) << id;
    EXPECT_FALSE(Button(*page, 1041).isEnabled());
    EXPECT_FALSE(Button(*page, 1021).isEnabled());
    EXPECT_TRUE(Button(*page, 1022).isEnabled());
    EXPECT_EQ(Text(*page, 1332), "-");
    EXPECT_EQ(Text(*page, 1313), "-");
    EXPECT_FALSE(harness.home.Exists("profile.rep"));
}

// Save writes the shown record to where the dialog says; Load takes it back
// as profile 6, which Apply then writes; a further save is identical.
TEST(OCProfileDlg, SavedProfileLoadsBackAndAppliesAsProfile6)
{
    PageHarness harness;
    ProfileBoard board;
    Record r = MakeRecord("Daily", "BIOS 5136 V1.0");
    for (int i = 0; i < 256; ++i) Image(r, i) = static_cast<std::uint8_t>(255 - i);
    board.stored[0] = r;
    auto* page = harness.Open<COCProfileDlg>();

    const std::string file = harness.home.File("sub/Daily.ocprofile");
    std::filesystem::create_directories(harness.home.File("sub"));
    harness.dialogs.QueueFile(file);
    QTest::mouseClick(&Button(*page, 1021), Qt::LeftButton);
    ASSERT_EQ(harness.dialogs.FileRequests().size(), 1u);
    EXPECT_EQ(harness.dialogs.FileRequests()[0].fileName, "Daily.ocprofile");
    EXPECT_EQ(harness.dialogs.FileRequests()[0].defaultExt, "ocprofile");
    const std::string saved = harness.home.Read("sub/Daily.ocprofile");
    ASSERT_EQ(saved.size(), 354u);

    board.stored[0] = MakeRecord("Other");
    harness.dialogs.QueueFile(file);
    QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton);
    EXPECT_EQ(page->ShownProfile(), 6);
    EXPECT_TRUE(std::equal(r.begin(), r.end(), page->View()));
    EXPECT_TRUE(std::equal(r.begin(), r.end(), page->View() + 354));
    EXPECT_EQ(Text(*page, 1327), "Profile : Daily");
    for (int id = 1321; id <= 1326; ++id) EXPECT_FALSE(Button(*page, id).isChecked()) << id;
    EXPECT_TRUE(Button(*page, 1041).isEnabled());

    QTest::mouseClick(&Button(*page, 1041), Qt::LeftButton);
    ASSERT_EQ(board.profileWrites.size(), 1u);
    EXPECT_EQ(board.profileWrites[0].first, 6);
    ASSERT_EQ(board.profileWrites[0].second.size(), 256u);
    ASSERT_EQ(r.size(), 98u + 256u);
    EXPECT_TRUE(std::equal(r.begin() + 98, r.end(), board.profileWrites[0].second.begin()));

    harness.dialogs.QueueFile(harness.home.File("again.ocprofile"));
    QTest::mouseClick(&Button(*page, 1021), Qt::LeftButton);
    EXPECT_EQ(harness.home.Read("again.ocprofile"), saved);

    // A click on a stored profile selects it for Apply again.
    QTest::mouseClick(&Button(*page, 1321), Qt::LeftButton);
    QTest::mouseClick(&Button(*page, 1041), Qt::LeftButton);
    ASSERT_FALSE(board.profileWrites.empty());
    EXPECT_EQ(board.profileWrites.back().first, 0);
}

// Files that are no profile, or no file at all, are refused with a message:
// nothing is shown or applied, and the page keeps what it showed.
TEST(OCProfileDlg, RefusesFilesThatAreNoProfile)
{
    PageHarness harness;
    ProfileBoard board;
    board.stored[0] = MakeRecord("Daily");
    auto* page = harness.Open<COCProfileDlg>();
    harness.dialogs.QueueFile(harness.home.File("good.ocprofile"));
    QTest::mouseClick(&Button(*page, 1021), Qt::LeftButton);
    const std::string good = harness.home.Read("good.ocprofile");

    std::string wrongHeader = good;
    wrongHeader[0] = static_cast<char>(wrongHeader[0] + 1);
    struct Case {
        const char* name;
        std::string contents;
        const char* says;
    };
    const Case cases[] = {
        {"short.ocprofile", good.substr(0, 353), "354 bytes"},
        {"long.ocprofile", good + "x", "354 bytes"},
        {"empty.ocprofile", "", "354 bytes"},
        {"header.ocprofile", wrongHeader, "profile header"},
    };
    for (const Case& c : cases) {
        harness.home.Write(c.name, c.contents);
        harness.dialogs.QueueFile(harness.home.File(c.name));
        QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton);
        ASSERT_FALSE(harness.Messages().empty()) << c.name;
        EXPECT_NE(harness.Messages().back().find(c.says), std::string::npos) << c.name;
        EXPECT_EQ(page->ShownProfile(), 0) << c.name;
        EXPECT_TRUE(Button(*page, 1321).isChecked()) << c.name;
    }
    harness.dialogs.QueueFile(harness.home.File("missing.ocprofile"));
    QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton);
    ASSERT_FALSE(harness.Messages().empty());
    EXPECT_NE(harness.Messages().back().find("can not be opened"), std::string::npos);
    // What a user or another program can leave in place of a profile: the
    // page returns at once with its message.
    const std::map<std::string, const char*> says = {
        {"a folder", "can not be opened"},        {"a FIFO", "can not be opened"},
        {"an empty file", "354 bytes"},           {"binary data", "354 bytes"},
        {"one byte over the limit", "354 bytes"}, {"a huge sparse file", "354 bytes"},
        {"a line of megabytes", "354 bytes"},     {"deleted after the dialog", "can not be opened"},
    };
    const std::string path = harness.home.File("picked.ocprofile");
    for (const hostile::Kind& kind : hostile::Kinds(good)) {
        SCOPED_TRACE(kind.name);
        kind.make(path, 354);
        harness.dialogs.QueueFile(path);
        hostile::ReturnsAtOnce(path, [&] { QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton); });
        EXPECT_NE(harness.Messages().back().find(says.at(kind.name)), std::string::npos);
        EXPECT_EQ(page->ShownProfile(), 0);
        EXPECT_TRUE(Button(*page, 1321).isChecked());
        hostile::Clear(path);
    }
    harness.dialogs.QueueFile(std::nullopt);  // Cancel
    QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton);
    EXPECT_EQ(page->ShownProfile(), 0);

    QTest::mouseClick(&Button(*page, 1041), Qt::LeftButton);
    ASSERT_EQ(board.profileWrites.size(), 1u);
    EXPECT_EQ(board.profileWrites[0].first, 0);
}

// The DRAM Configuration row and an Auto timing row (no "auto.timing": the
// BIOS's own value while the BIOS switch reads Auto) on boards whose BIOS
// counts the switch from 0 and from 1 (X58: Auto 1, Manual 2): both switches
// in the board's coding, and the BIOS read again as the page comes forward
// after another page set its switch.
TEST(OCProfileDlg, DramSwitchInTheBoardsCodingAndReadAgainWhenThePageComesForward)
{
    struct Case {
        const char* northBridge;
        int profileSwitch;
        int biosBefore, biosAfter;
        const char* mode;
        const char* casBefore;
        const char* casAfter;
    };
    const Case cases[] = {
        {"P55", 1, 0, 1, "Manual", "9", "-"},
        {"X58", 1, 1, 2, "Auto", "9", "-"},
        {"X58", 2, 2, 1, "Manual", "-", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.northBridge << " profile " << c.profileSwitch << " BIOS " << c.biosBefore);
        PageHarness harness;
        ProfileBoard board;
        board.texts[2] = c.northBridge;
        Record r = MakeRecord("Daily");
        Image(r, 0x43) = static_cast<std::uint8_t>(c.profileSwitch);  // item 36
        board.stored[0] = r;
        board.infos[36] = {0, 0, 0x43, 2};
        board.infos[14] = {0, 0, 0x44, 4};  // CL: 0 in the profile, Auto
        board.biosItems = {{36, c.biosBefore}, {14, 9}};
        auto* page = harness.Open<COCProfileDlg>();
        EXPECT_EQ(Text(*page, 1352), c.mode);
        EXPECT_EQ(Text(*page, 1358), c.casBefore);
        board.biosItems[36] = c.biosAfter;  // another page's Apply
        page->ComeForward();
        EXPECT_EQ(Text(*page, 1358), c.casAfter);
    }
}

// A loaded profile applies only on the board its BIOS version names: the
// board's whole id must occur in it.
TEST(OCProfileDlg, LoadedProfileOfAnotherBoardIsNotApplied)
{
    struct Case {
        const char* version;
        int boardId;
        bool applies;
    };
    const Case cases[] = {
        {"P5129 V2.1", 5129, true},
        {"P5129 V2.1", 5122, false},
        {"51222 V1.0", 51222, true},
        {"5122 V1.0", 51222, false},
    };
    for (const Case& c : cases) {
        PageHarness harness;
        ProfileBoard board;
        board.boardId = c.boardId;
        board.stored[0] = MakeRecord("Mine");
        auto* page = harness.Open<COCProfileDlg>();
        harness.home.Write("in.ocprofile", std::string());
        Record other = MakeRecord("Foreign", c.version);
        std::string contents(354, '\0');
        for (int i = 0; i < 354; ++i)
            contents[static_cast<std::size_t>(i)] = static_cast<char>(other[static_cast<std::size_t>(i)] - 0x5A);
        harness.home.Write("in.ocprofile", contents);
        harness.dialogs.QueueFile(harness.home.File("in.ocprofile"));
        QTest::mouseClick(&Button(*page, 1022), Qt::LeftButton);
        EXPECT_EQ(Text(*page, 1327), "Profile : Foreign") << c.version;
        EXPECT_EQ(Button(*page, 1041).isEnabled(), c.applies) << c.version << " on " << c.boardId;
        const auto messages = harness.Messages();
        EXPECT_EQ(!messages.empty() && messages.back() == "The profile can not be applied to your mainboard.",
                  !c.applies)
            << c.version;
    }
}

}  // namespace
