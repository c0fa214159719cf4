// The AMD memory-timing page: its option table, its rows on a test board,
// Apply, the AMD layout of the timing files, and Apply end to end on a
// simulated AMD BIOS setup-item table.
#include "TimingFixture.h"
#include "app/PageIds.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/TimingFiles.h"
#include "sim/SimDriver.h"
#include "sim/bios/BiosImages.h"

namespace timing_test {
namespace {

std::vector<std::string> Counted(int first, int count, const char* unit)
{
    std::vector<std::string> labels;
    for (int n = first; n < first + count; ++n) labels.push_back(std::to_string(n) + unit);
    labels.push_back("auto");
    return labels;
}

std::vector<int> Codes(int first, int count, int autoCode)
{
    std::vector<int> codes;
    for (int n = first; n < first + count; ++n) codes.push_back(n);
    codes.push_back(autoCode);
    return codes;
}

TEST(AmdTimingOptions, EveryRowHasItsItemLabelsCodesAndAutoPosition)
{
    const std::vector<std::string> refresh = {"90ns", "110ns", "160ns", "300ns", "350ns", "auto"};
    const std::vector<std::string> fourToSeven = {"4clk", "5clk", "6clk", "7clk", "auto"};
    const struct {
        int item;
        std::vector<std::string> labels;
        std::vector<int> codes;
        int autoPosition;
    } rows[] = {
        {242, {"1T", "2T", "auto"}, {0, 1, 2}, 2},
        {243, Counted(4, 9, "clk"), Codes(0, 9, 15), 9},
        {244, Counted(5, 8, "clk"), Codes(0, 8, 15), 8},
        {245, Counted(5, 8, "clk"), Codes(0, 8, 15), 8},
        {246, Counted(15, 16, "clk"), Codes(0, 16, 31), 16},
        {247, refresh, {1, 2, 3, 4, 5, 7}, 5},
        {248, {"auto", "5clk", "6clk", "7clk", "8clk", "10clk", "12clk"}, {0, 1, 2, 3, 4, 5, 6}, 0},
        {249, fourToSeven, {0, 1, 2, 3, 7}, 4},
        {250, fourToSeven, {0, 1, 2, 3, 7}, 4},
        {251, fourToSeven, {0, 1, 2, 3, 7}, 4},
        {252, Counted(12, 31, "clk"), Codes(0, 31, 31), 31},
        {253, refresh, {1, 2, 3, 4, 5, 7}, 5},
        {254, refresh, {1, 2, 3, 4, 5, 7}, 5},
        {255, refresh, {1, 2, 3, 4, 5, 7}, 5},
        {256, Counted(3, 15, "clk"), Codes(1, 15, 31), 15},
        {257, Counted(2, 9, "clk"), Codes(2, 9, 15), 9},
        {258, Counted(3, 8, "clk"), Codes(2, 8, 15), 8},
        {259, Counted(2, 9, "clk"), Codes(0, 9, 15), 9},
    };
    for (int k = 0; k < kAmdTimingRows; ++k) {
        const AmdTimingOption& option = g_AmdTimingOptions[static_cast<std::size_t>(k)];
        EXPECT_EQ(option.biosItem, rows[k].item) << k;
        EXPECT_EQ(option.labels, rows[k].labels) << k;
        EXPECT_EQ(option.codes, rows[k].codes) << k;
        EXPECT_EQ(option.autoPosition, rows[k].autoPosition) << k;
        EXPECT_EQ(option.labels[static_cast<std::size_t>(option.autoPosition)], "auto") << k;
    }
}

TEST(AmdTimingOptions, FindCodeIndexGivesTheCountWhenNoCodeMatches)
{
    const int codes[] = {0, 1, 2, 3, 7};
    EXPECT_EQ(CDDRTimmingAMDDlg::FindCodeIndex(codes, 5, 7), 4);
    EXPECT_EQ(CDDRTimmingAMDDlg::FindCodeIndex(codes, 5, 0), 0);
    EXPECT_EQ(CDDRTimmingAMDDlg::FindCodeIndex(codes, 5, 5), 5);
}

struct AmdRowCase {
    int slider;
    int valueLabel;
    int down;
    int up;
    int item;
    int codeAt1;          // the BIOS value of position 1
    int codeAt2;          // what Apply writes for position 2
    const char* labelAt2;
};

const AmdRowCase kRows[] = {
    {1700, 1161, 1286, 1287, 242, 1, 2, "auto"},   {1701, 1162, 1298, 1288, 243, 1, 2, "6clk"},
    {1702, 1163, 1299, 1289, 244, 1, 2, "7clk"},   {1703, 1164, 1300, 1290, 245, 1, 2, "7clk"},
    {1704, 1165, 1301, 1291, 246, 1, 2, "17clk"},  {1705, 1181, 1302, 1292, 247, 2, 3, "160ns"},
    {1706, 1182, 1303, 1293, 248, 1, 2, "6clk"},   {1707, 1183, 1304, 1294, 249, 1, 2, "6clk"},
    {1708, 1184, 1305, 1295, 250, 1, 2, "6clk"},   {1709, 1185, 1306, 1296, 251, 1, 2, "6clk"},
    {1710, 1188, 1307, 1297, 252, 1, 2, "14clk"},  {1711, 1190, 1309, 1310, 253, 2, 3, "160ns"},
    {1712, 1192, 1322, 1311, 254, 2, 3, "160ns"},  {1713, 1194, 1313, 1312, 255, 2, 3, "160ns"},
    {1714, 1196, 1315, 1314, 256, 2, 3, "5clk"},   {1715, 1198, 1317, 1316, 257, 3, 4, "4clk"},
    {1716, 1200, 1319, 1318, 258, 3, 4, "5clk"},   {1717, 1202, 1321, 1320, 259, 1, 2, "4clk"},
};

class AmdTimingPage : public TimingPageTest {
protected:
    AmdTimingPage() { board.texts = {{0, "AMD"}}; }
    TimingBoard board;
};

TEST_F(AmdTimingPage, EveryRowReadsStepsAndWritesItsCode)
{
    board.items[241] = 1;
    for (const AmdRowCase& row : kRows) board.items[row.item] = row.codeAt1;
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    EXPECT_TRUE(page->ManualChecked());
    for (const AmdRowCase& row : kRows) {
        EXPECT_EQ(page->Slider(row.slider)->GetPos(), 1) << row.item;
        EXPECT_TRUE(page->Slider(row.slider)->isEnabledTo(page)) << row.item;
        page->SendCommand(row.down);
        page->SendCommand(row.up);
        page->SendCommand(row.up);
        EXPECT_EQ(page->Label(row.valueLabel)->text().toStdString(), row.labelAt2) << row.item;
    }
    EXPECT_EQ(page->Dirty(), 0x3FFFFu);
    page->SendCommand(CTimingPage::IDC_APPLY);
    std::vector<TimingBoard::Write> expected;
    for (const AmdRowCase& row : kRows) expected.push_back({row.item, row.codeAt2, true, true});
    EXPECT_EQ(board.writes, expected);
    EXPECT_EQ(Messages(), std::vector<std::string>{"The settings will take effect after system reboot!"});
    EXPECT_EQ(page->Dirty(), 0u);
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(board.writes.size(), expected.size());
    EXPECT_EQ(Messages().size(), 1u);
}

// Every other row stepped up and not applied; meanwhile another page writes
// the BIOS items of the rows left alone. The page comes forward: each moved
// row still shows the user's value, each other row what the BIOS now holds,
// and Apply writes the moved rows, and only those, with the user's codes.
TEST_F(AmdTimingPage, AMovedRowKeepsTheUsersValueWhenThePageComesForwardAndApplyWritesIt)
{
    board.items[241] = 1;
    for (const AmdRowCase& row : kRows) board.items[row.item] = row.codeAt1;
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    const auto moved = [](const AmdRowCase& row) { return (&row - kRows) % 2 == 0; };
    for (const AmdRowCase& row : kRows)
        if (moved(row)) page->SendCommand(row.up);
    // Another page's Apply: the rows left alone one position up in the BIOS.
    for (const AmdRowCase& row : kRows)
        if (!moved(row)) board.items[row.item] = row.codeAt2;

    page->ComeForward();
    std::vector<TimingBoard::Write> expected;
    for (const AmdRowCase& row : kRows) {
        EXPECT_EQ(page->Slider(row.slider)->GetPos(), 2) << row.item;
        EXPECT_EQ(page->Label(row.valueLabel)->text().toStdString(), row.labelAt2) << row.item;
        if (moved(row)) expected.push_back({row.item, row.codeAt2, true, true});
    }
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(board.writes, expected);
    EXPECT_EQ(Messages(), std::vector<std::string>{"The settings will take effect after system reboot!"});
}

TEST_F(AmdTimingPage, ValuesNotInARowsCodesShowItsLastPosition)
{
    // Nothing defined: every item reads 0; Auto mode disables the rows.
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    const char* shown[kAmdTimingRows] = {"1T",   "4clk", "5clk", "5clk", "15clk", "auto", "auto", "4clk", "4clk",
                                         "4clk", "12clk", "auto", "auto", "auto", "auto", "auto", "auto", "2clk"};
    for (int k = 0; k < kAmdTimingRows; ++k) {
        EXPECT_EQ(page->Label(kRows[k].valueLabel)->text().toStdString(), shown[k]) << k;
        EXPECT_FALSE(page->Slider(kRows[k].slider)->isEnabledTo(page)) << k;
        EXPECT_FALSE(page->Button(kRows[k].up)->isEnabledTo(page)) << k;
    }
    for (int id : {CTimingPage::IDC_SAVE, CTimingPage::IDC_LOAD, CTimingPage::IDC_APPLY, CTimingPage::IDC_CONFIG_SWITCH})
        EXPECT_TRUE(page->Button(id)->isEnabledTo(page)) << id;
    delete page;

    // "tWTR" 5 is no code of its row: "auto", and not written untouched; "tWR" 9 stops at "12clk".
    board.items = {{241, 1}, {249, 5}, {248, 9}};
    page = Open<CDDRTimmingAMDDlg>(board);
    EXPECT_EQ(page->Label(1183)->text(), QStringLiteral("auto"));
    EXPECT_EQ(page->Label(1182)->text(), QStringLiteral("12clk"));
    // A step up at the last position changes nothing but marks the row.
    page->SendCommand(1293);
    EXPECT_EQ(page->Slider(1706)->GetPos(), 6);
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{248, 6}}));
}

TEST_F(AmdTimingPage, TheCheckBoxAloneWritesOnlyItem241AndAutoReloadsAutoTiming)
{
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    page->SendCommand(ID_PAGE_ENTERED);  // the BIOS is in Auto mode: "auto.timing" is written
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    EXPECT_TRUE(page->Slider(1700)->isEnabledTo(page));
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{{241, 1}}));

    // Clearing it takes the page's own "auto.timing": every row at "auto", item 241 last.
    board.writes.clear();
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    EXPECT_FALSE(page->Slider(1700)->isEnabledTo(page));
    page->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(Written(board), (std::vector<std::pair<int, int>>{
                                  {242, 2}, {243, 15}, {244, 15}, {245, 15}, {246, 31}, {247, 7}, {248, 0},
                                  {249, 7}, {250, 7}, {251, 7}, {252, 31}, {253, 7}, {254, 7}, {255, 7},
                                  {256, 31}, {257, 15}, {258, 15}, {259, 15}, {241, 0}}));
    for (const auto& write : board.writes) EXPECT_TRUE(write.underLock && write.fixChecksum) << write.item;
}

TEST_F(AmdTimingPage, SaveAndLoadCarryTheCheckAndEveryPosition)
{
    board.items[241] = 1;
    for (const AmdRowCase& row : kRows) board.items[row.item] = row.codeAt1;
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    page->SendCommand(1287);  // "Memory Timing" to "auto"
    host.QueueFile(files.File("amd.timing"));
    page->SendCommand(CTimingPage::IDC_SAVE);
    EXPECT_EQ(files.Read("amd.timing"), Lines({1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(host.FileRequests().front().filter, "*.timing(Memory Timing Config File)|*.timing||");

    TimingBoard other;
    other.texts = {{0, "AMD"}};
    auto* second = Open<CDDRTimmingAMDDlg>(other);
    host.QueueFile(files.File("amd.timing"));
    second->SendCommand(CTimingPage::IDC_LOAD);
    EXPECT_TRUE(second->ManualChecked());
    EXPECT_TRUE(second->Slider(1717)->isEnabledTo(second));
    EXPECT_EQ(second->Label(1161)->text(), QStringLiteral("auto"));
    EXPECT_EQ(second->Label(1202)->text(), QStringLiteral("3clk"));
    EXPECT_EQ(second->Dirty(), 0x7FFFFu);
    second->SendCommand(CTimingPage::IDC_APPLY);
    EXPECT_EQ(other.writes.size(), 19u);
    EXPECT_EQ(other.writes.back(), (TimingBoard::Write{241, 1, true, true}));

    // A file saved in Auto mode disables the rows again.
    files.Write("auto-mode.timing", Lines({0}));
    second->LoadTimingFile(files.File("auto-mode.timing"));
    EXPECT_FALSE(second->ManualChecked());
    EXPECT_FALSE(second->Slider(1717)->isEnabledTo(second));
}

// Two lines "1" and "5": the box checked and marked, row 0 (positions 0-2)
// left as it is and unmarked; a -1 or a word leaves its row alone and unmarked.
TEST_F(AmdTimingPage, ShortBadAndNegativeLinesLeaveTheirRowsAlone)
{
    for (const AmdRowCase& row : kRows) board.items[row.item] = row.codeAt1;
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    files.Write("short.timing", "1\r\n5\r\n");
    page->LoadTimingFile(files.File("short.timing"));
    EXPECT_TRUE(page->ManualChecked());
    EXPECT_EQ(page->Slider(1700)->GetPos(), 1);
    EXPECT_EQ(page->Dirty(), CDDRTimmingAMDDlg::kSwitchBit);

    files.Write("bad.timing", "-1\r\n0\r\n-1\r\nfour\r\n3\r\n");
    page->LoadTimingFile(files.File("bad.timing"));
    EXPECT_TRUE(page->ManualChecked());
    EXPECT_EQ(page->Slider(1700)->GetPos(), 0);
    EXPECT_EQ(page->Slider(1701)->GetPos(), 1);
    EXPECT_EQ(page->Slider(1702)->GetPos(), 1);
    EXPECT_EQ(page->Slider(1703)->GetPos(), 3);
    EXPECT_EQ(page->Label(1164)->text(), QStringLiteral("8clk"));
    EXPECT_EQ(page->Dirty(), CDDRTimmingAMDDlg::kSwitchBit | 1u | 1u << 3);

    page->LoadTimingFile(files.File("none.timing"));
    EXPECT_EQ(page->Slider(1703)->GetPos(), 3);
}

TEST_F(AmdTimingPage, EnteringThePageWritesAutoTimingOnlyInAutoMode)
{
    board.items[241] = 1;
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    home.Write("auto.timing", "kept");
    page->SendCommand(ID_PAGE_ENTERED);
    EXPECT_EQ(home.Read("auto.timing"), "kept");
    board.items[241] = 0;
    page->SendCommand(ID_PAGE_ENTERED);
    EXPECT_EQ(home.Read("auto.timing"), Lines({0, 2, 9, 8, 8, 16, 5, 0, 4, 4, 4, 31, 5, 5, 5, 15, 9, 8, 9}));
}

// An AMD BIOS setup-item table on a simulated machine: the check and rows
// under the standard checksum, rows in the lower and the upper bank under the
// upper one.
struct AmdField {
    int item;
    int index;
    int shift;
    int width;
};
const AmdField kAmdFields[] = {
    {241, 0x28, 0, 1}, {242, 0x28, 1, 2}, {243, 0x29, 0, 4}, {244, 0x29, 4, 4}, {245, 0x2A, 0, 4},
    {246, 0x2B, 0, 5}, {247, 0x2C, 0, 3}, {248, 0x2C, 3, 3}, {249, 0x50, 0, 3}, {250, 0x50, 3, 3},
    {251, 0x51, 0, 3}, {252, 0x52, 0, 5}, {253, 0x90, 0, 3}, {254, 0x90, 3, 3}, {255, 0x91, 0, 3},
    {256, 0x92, 0, 5}, {257, 0x93, 0, 4}, {258, 0x93, 4, 4}, {259, 0x94, 0, 4},
};
constexpr int kAmdUpperChecksum = 0x3E;

int FieldOf(const sim::CmosImage& image, int item)
{
    for (const AmdField& field : kAmdFields)
        if (field.item == item)
            return (image[static_cast<std::size_t>(field.index)] >> field.shift) & ((1 << field.width) - 1);
    return -1;
}

// A simulated machine whose BIOS keeps the timing fields above in Auto (or,
// with manual, the check set), with valid checksums; a missing item is left
// out of its setup-item table.
struct AmdBiosMachine {
    explicit AmdBiosMachine(bool manual = false, int missingItem = -1)
    {
        sim::SetupItemTable table;
        table.tag = sim::kSetupLayoutAmd;
        table.checksumIndex = kAmdUpperChecksum;
        for (const AmdField& field : kAmdFields) {
            if (field.item != missingItem)
                table.items[field.item] = sim::SetupItemWord(field.width, field.index, field.shift);
            const AmdTimingOption* option =
                field.item == 241 ? nullptr : &g_AmdTimingOptions[static_cast<std::size_t>(field.item - 242)];
            const int code = option ? option->codes[static_cast<std::size_t>(option->autoPosition)] : manual ? 1 : 0;
            image[static_cast<std::size_t>(field.index)] |= static_cast<std::uint8_t>(code << field.shift);
        }
        sim::MapBiosImage(system.GetMachine(), sim::BuildSetupItemTable(table), 0xF4000);
        sim::SealStandardChecksum(image);
        sim::StoreChecksum(image, kAmdUpperChecksum, sim::CmosSum(image, 0x40, 0xFF));
        cmos = sim::AttachCmos(system.GetMachine(), image);
    }
    sim::SimulatedSystem system;
    sim::CmosImage image{};
    std::shared_ptr<sim::CmosRtc> cmos;
};

TEST_F(AmdTimingPage, ApplyOnASimulatedBiosKeepsBothChecksums)
{
    AmdBiosMachine bios;
    const sim::CmosImage& image = bios.image;
    const std::shared_ptr<sim::CmosRtc>& cmos = bios.cmos;
    ASSERT_TRUE(StandardChecksumHolds(cmos->Bytes()));
    ASSERT_TRUE(UpperChecksumHolds(cmos->Bytes(), kAmdUpperChecksum));

    HardwareIo io;
    TimingBoard simBoard(&io);
    simBoard.texts = {{0, "AMD"}};
    auto* page = Open<CDDRTimmingAMDDlg>(simBoard);
    EXPECT_FALSE(page->ManualChecked());
    EXPECT_EQ(page->Label(1162)->text(), QStringLiteral("auto"));

    // Manual, every row to its first position.
    page->Button(CTimingPage::IDC_CONFIG_SWITCH)->click();
    for (const AmdRowCase& row : kRows) {
        page->Slider(row.slider)->SetPos(0);
        emit page->Slider(row.slider)->notify(CBitmapSlider::kMovedMessage, row.slider, 0);
    }
    page->SendCommand(CTimingPage::IDC_APPLY);
    const sim::CmosImage after = cmos->Bytes();
    EXPECT_EQ(FieldOf(after, 241), 1);
    const int firstCodes[kAmdTimingRows] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 0};
    for (int k = 0; k < kAmdTimingRows; ++k) EXPECT_EQ(FieldOf(after, 242 + k), firstCodes[k]) << 242 + k;
    EXPECT_TRUE(StandardChecksumHolds(after));
    EXPECT_TRUE(UpperChecksumHolds(after, kAmdUpperChecksum));
    // Nothing outside the fields and the checksums moved.
    for (int i = 0x0E; i < 0x100; ++i) {
        bool field = i == 0x2E || i == 0x2F || i == kAmdUpperChecksum || i == kAmdUpperChecksum + 1;
        for (const AmdField& f : kAmdFields) field = field || f.index == i;
        if (!field) {
            EXPECT_EQ(after[static_cast<std::size_t>(i)], image[static_cast<std::size_t>(i)]) << i;
        }
    }
    delete page;
    page = Open<CDDRTimmingAMDDlg>(simBoard);
    EXPECT_TRUE(page->ManualChecked());
    EXPECT_EQ(page->Label(1202)->text(), QStringLiteral("2clk"));
}

// A row whose item the board does not write: no reboot notice, the row named,
// and the row back at what the BIOS holds; the rows that landed stay.
TEST_F(AmdTimingPage, ARefusedItemIsNamedAndItsRowShowsTheBiosValue)
{
    board.items[241] = 1;
    for (const AmdRowCase& row : kRows) board.items[row.item] = row.codeAt1;
    board.refused = {244};
    auto* page = Open<CDDRTimmingAMDDlg>(board);
    page->SendCommand(1288);  // CAS latency up
    page->SendCommand(1289);  // tRCD up
    page->SendCommand(CTimingPage::IDC_APPLY);

    EXPECT_EQ(Messages(), std::vector<std::string>{"These settings could not be written: tRCD."});
    EXPECT_EQ(board.items[243], 2);
    EXPECT_EQ(page->Label(1162)->text(), QStringLiteral("6clk"));
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("6clk")) << "tRCD back at code 1";
    EXPECT_EQ(page->Slider(1702)->GetPos(), 1);
    EXPECT_EQ(page->Dirty(), 0u);
}

// The BIOS's table lacks tRCD (item 244): Apply writes nothing for it, says
// so, leaves CMOS and both its checksums as they were, and the row shows what
// the BIOS gives for an item it does not have.
TEST_F(AmdTimingPage, AnItemMissingFromTheBiosTableLeavesCmosUnchanged)
{
    AmdBiosMachine bios(true, 244);
    HardwareIo io;
    TimingBoard simBoard(&io);
    simBoard.texts = {{0, "AMD"}};
    auto* page = Open<CDDRTimmingAMDDlg>(simBoard);
    ASSERT_TRUE(page->ManualChecked());
    const sim::CmosImage before = bios.cmos->Bytes();

    // A missing item reads 0: tRCD shows its first position.
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("5clk"));
    page->SendCommand(1289);
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("6clk"));
    page->SendCommand(CTimingPage::IDC_APPLY);

    EXPECT_EQ(Messages(), std::vector<std::string>{"These settings could not be written: tRCD."});
    EXPECT_EQ(bios.cmos->Bytes(), before);
    EXPECT_TRUE(StandardChecksumHolds(bios.cmos->Bytes()));
    EXPECT_TRUE(UpperChecksumHolds(bios.cmos->Bytes(), kAmdUpperChecksum));
    EXPECT_EQ(page->Label(1163)->text(), QStringLiteral("5clk")) << "back at what the BIOS gives";
    EXPECT_EQ(page->Slider(1702)->GetPos(), 0);
}

}  // namespace
}  // namespace timing_test
