// The over-clocking page of non-AMD boards on a recording test board: rows,
// layout by board, apply, the refresh, presets, settings files and the stop.
#include <QElapsedTimer>

#include <chrono>
#include <fstream>
#include <atomic>
#include <thread>

#include "OcFixture.h"
#include "app/PageIds.h"
#include "pages/overclock/TierdeckDlg.h"
#include "support/GuiTurns.h"
#include "support/HostileFiles.h"

namespace oc_test {
namespace {

class TierdeckTest : public PageTest<CTierdeckDlg> {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        g_bWriteDefaultOc = true;
    }
    // A settings file of lines (exactly as given) in a folder of its own.
    std::string OcFile(const std::string& name, const std::string& text)
    {
        elsewhere.Write(name, text);
        return elsewhere.File(name);
    }
    void Load(const std::string& path)
    {
        host_ui.QueueFile(path);
        Click(CTierdeckPage::IDC_LOAD);
        Finish(CTierdeckPage::kLoadSlot);
    }
    TempFolder elsewhere;
};


TEST_F(TierdeckTest, StepButtonsStopAtTheRangeEndsAndMarkTheirRows)
{
    board.items[2].current = 0;
    board.items[7].current = 10;
    board.items[0].notRecommendedAbove = 5;
    board.baseClock = 350;
    Open();

    // Item 2 at 0: "-" keeps 0, shows option 0 and marks bit 3.
    page->SendCommand(3304);
    EXPECT_EQ(Pos(2203), 0);
    EXPECT_EQ(Text(1076), "i2 o0");
    EXPECT_EQ(Color(1076), kCyan);
    EXPECT_EQ(page->ChangedRows(), 0x8u);
    EXPECT_FALSE(page->ShowsLiveValues());
    // Item 7 at its last index: "+" stays there (bit 6).
    page->SendCommand(3207);
    EXPECT_EQ(Pos(1017), 10);
    EXPECT_EQ(Text(1078), "i7 o10");
    // Item 0 stepped out of the recommended window turns red (bit 1).
    page->SendCommand(3202);
    EXPECT_EQ(Text(1074), "i0 o6");
    EXPECT_EQ(Color(1074), kRed);
    // The base clock at the top of its range: "+" leaves 350 and records it pending (bit 0).
    EXPECT_EQ(Pos(2200), 350);
    page->SendCommand(3201);
    EXPECT_EQ(Pos(2200), 350);
    EXPECT_EQ(PendingBaseClock().load(), 350);
    EXPECT_EQ(Text(1073), "350 MHz");
    EXPECT_EQ(page->ChangedRows(), 0x8u | 0x40u | 0x2u | 0x1u);
}

TEST_F(TierdeckTest, FanStepsSnapToTheHundredRpmGridAndLeaveTheLiveValuesAlone)
{
    Open();
    struct Case {
        int start;
        int button;
        int expected;
    };
    const Case cases[] = {{1050, 3312, 900}, {1050, 3211, 1100}, {4950, 3211, 5000},
                          {5000, 3211, 5000},    {40, 3312, 0},       {0, 3312, 0}};
    for (const Case& c : cases) {
        page->Slider(1034)->SetPos(c.start);
        page->SendCommand(c.button);
        EXPECT_EQ(Pos(1034), c.expected) << c.start << " " << c.button;
        EXPECT_EQ(Text(1068), board::Format("%d rpm", c.expected));
    }
    EXPECT_EQ(page->ChangedRows(), 0x400u);
    EXPECT_TRUE(page->ShowsLiveValues());
    // Fan 4's step marks bit 14; a drag shows any position.
    page->SendCommand(3215);
    page->Slider(1036)->SetPos(1234);
    page->OnSliderMoved(1036);
    EXPECT_EQ(Text(1070), "1234 rpm");
    EXPECT_EQ(page->ChangedRows(), 0x400u | 0x4000u | 0x1000u);
    // Dragging the ratio shows "x %d" and marks nothing.
    page->Slider(2206)->SetPos(17);
    page->OnSliderMoving(2206);
    EXPECT_EQ(Text(1083), "x 17");
    EXPECT_EQ(page->ChangedRows(), 0x400u | 0x4000u | 0x1000u);
    EXPECT_TRUE(page->ShowsLiveValues());
}

// Every row of the page, typed from its table: its step buttons move its own
// slider, write its own value label and mark its own bit; Apply names each
// item row in its question, in the order of the kinds.
TEST_F(TierdeckTest, EveryRowHasItsButtonsLabelBitAndQuestion)
{
    for (int n = 0; n <= 10; ++n) board.items[n].notRecommendedAbove = 5;
    board.baseClock = 50;
    Open();
    struct Row {
        int slider, minus, plus, value, bit;
        const char* shown;  // the value text one "+" step from the start
    };
    const Row rows[] = {
        {2200, 3301, 3201, 1073, 0, "134 MHz"}, {2201, 3302, 3202, 1074, 1, "i0 o6"},  {2202, 3303, 3203, 1075, 2, "i1 o6"},
        {2203, 3304, 3204, 1076, 3, "i2 o6"},   {2204, 3305, 3205, 1077, 4, "i3 o6"},  {2205, 3306, 3206, 1082, 5, "i4 o6"},
        {1017, 3307, 3207, 1078, 6, "i7 o6"},   {1018, 3309, 3208, 1079, 7, "i8 o6"},  {1019, 3310, 3209, 1080, 8, "i9 o6"},
        {1020, 3311, 3210, 1081, 9, "i10 o6"},  {1034, 3312, 3211, 1068, 10, "1100 rpm"}, {1035, 3313, 3212, 1069, 11, "1100 rpm"},
        {1036, 3314, 3213, 1070, 12, "1100 rpm"}, {1037, 3315, 3214, 1071, 13, "1100 rpm"}, {1038, 3316, 3215, 1072, 14, "1100 rpm"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.slider);
        const int start = Pos(row.slider);
        const std::uint32_t before = page->ChangedRows();
        page->SendCommand(row.minus);
        EXPECT_LT(Pos(row.slider), start);
        page->SendCommand(row.plus);
        page->SendCommand(row.plus);
        EXPECT_EQ(Text(row.value), row.shown);
        EXPECT_EQ(page->ChangedRows() & ~before, 1u << row.bit);
    }
    // Every item row is now outside its window: each is asked for, and cancelled.
    for (int i = 0; i < 9; ++i) host_ui.QueueAnswer(platform::ui::kIdCancel);
    board.ClearWrites();
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    std::vector<std::string> expected;
    // Each row by its caption as the page shows it.
    for (const char* label : {"CPU Vcore (V)", "CPU VTT (V)", "CPU PLL Voltage (V)", "PCH 1.05 (V)", "DRAM Voltage (V)",
                              "DDR_VREF_CA_A(V)", "DDR_VREF_CA_B(V)", "DDR_VREF_DA_A(V)", "DDR_VREF_DA_B(V)"})
        expected.push_back(board::Format("Not recommended %s.\nApply the setting?", label));
    EXPECT_EQ(Questions(), expected);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 134", "SetFan 0 1100", "SetFan 1 1100", "SetFan 2 1100",
                                                         "SetFan 3 1100", "SetFan 4 1100"}));
}

TEST_F(TierdeckTest, OneButtonLockHoldsItems014)
{
    board.wispOff = true;
    board.PutBiosItem(39, 0);
    board.ocMode = 3;
    Open();
    for (int id : {2201, 2202, 2205, 3202, 3203, 3206, 3302, 3303, 3306}) EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {2200, 2203, 2204, 1017, 1034, 3204, 3304}) EXPECT_TRUE(Enabled(id)) << id;
    // The presets: Default only, whatever the stored mode.
    EXPECT_TRUE(page->Button(1012)->isChecked());
    EXPECT_TRUE(Enabled(1012));
    for (int id : {1013, 1014, 1016}) EXPECT_FALSE(Enabled(id)) << id;
    // Steps of every item row, up and down: items 0, 1 and 4 stay where they are.
    const struct {
        int slider, plus, minus;
        bool held;
    } rows[] = {{2201, 3202, 3302, true},
                {2202, 3203, 3303, true},
                {2203, 3204, 3304, false},
                {2204, 3205, 3305, false},
                {2205, 3206, 3306, true}};
    for (const auto& row : rows) {
        const int before = Pos(row.slider);
        page->SendCommand(row.plus);
        EXPECT_EQ(Pos(row.slider), row.held ? before : before + 1) << row.slider;
        page->SendCommand(row.minus);
        EXPECT_EQ(Pos(row.slider), before) << row.slider;
    }
    delete page;
    page = nullptr;
    Open();
    // A step moves nothing but still marks the row; a drag changes it as usual.
    page->SendCommand(3202);
    EXPECT_EQ(Pos(2201), 5);
    EXPECT_EQ(Text(1074), "cur 0");
    EXPECT_EQ(page->ChangedRows(), 0x2u);
    EXPECT_TRUE(page->ShowsLiveValues());
    page->Slider(2201)->SetPos(7);
    page->OnSliderMoved(2201);
    EXPECT_EQ(Text(1074), "i0 o7");
    EXPECT_FALSE(page->ShowsLiveValues());
    // Item 2 is not held.
    page->SendCommand(3204);
    EXPECT_EQ(Pos(2203), 6);
}

TEST_F(TierdeckTest, IntelBoardsGetTheFixedLayoutAndCaptions)
{
    board.SetText(8, "");
    Open();
    EXPECT_FALSE(Shown(2206));
    EXPECT_FALSE(Shown(1083));
    EXPECT_FALSE(Shown(1042));
    EXPECT_TRUE(Shown(2002));
    EXPECT_TRUE(Shown(2003));
    for (int id : {2200, 2201, 2202, 2203, 2204, 2205, 1017, 1018, 1019, 1020, 1034, 1035, 1036, 1037, 1038})
        EXPECT_TRUE(Shown(id)) << id;
    // No base-clock text: no group caption 1099, no presets.
    EXPECT_FALSE(Shown(1099));
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(Shown(id)) << id;
    const std::map<int, std::string> captions = {
        {1023, "Base Clock"},       {1024, "CPU Vcore (V)"},    {1025, "CPU VTT (V)"},      {1026, "CPU PLL Voltage (V)"},
        {1027, "PCH 1.05 (V)"},     {1040, "DRAM Voltage (V)"}, {1029, "DDR_VREF_CA_A(V)"}, {1030, "DDR_VREF_CA_B(V)"},
        {1031, "DDR_VREF_DA_A(V)"}, {1032, "DDR_VREF_DA_B(V)"}, {1063, "CPU FAN MIN"},      {1064, "SYS FAN1 MIN"},
        {1065, "SYS FAN2 MIN"},     {1066, "SYS FAN3 MIN"},     {1067, "SYS FAN4 MIN"},     {1042, "Ratio"}};
    for (const auto& [id, text] : captions) EXPECT_EQ(Text(id), text) << id;
    EXPECT_EQ(page->Slider(2200)->GetRangeMin(), 100);
    EXPECT_EQ(page->Slider(2200)->GetRangeMax(), 350);
    EXPECT_EQ(page->Slider(2206)->GetRangeMax(), 24);
    EXPECT_EQ(page->Slider(1034)->GetRangeMax(), 5000);
    EXPECT_EQ(page->Slider(2201)->GetRangeMax(), 10);
}

TEST_F(TierdeckTest, FixedLayoutsHideRowsByBoardIdAndVersion)
{
    // Rows: fans 3-4, item 1, item 2, items 7-10, and the DDR VREF caption; true = shown.
    struct Case {
        int id;
        int version;
        bool fans34, item1, item2, vref, vrefCaption, locked;
    };
    const Case cases[] = {
        {5109, 1, true, true, true, true, true, false},    {5136, 1, true, true, true, true, true, false},
        {5112, 1, false, true, true, true, true, false},   {5114, 1, false, true, true, true, true, false},
        {5116, 1, false, true, true, true, true, false},    {5132, 1, false, true, true, true, true, false},
        {5117, 1, false, true, true, true, true, false},   {5118, 1, false, true, true, true, true, false},
        {5125, 1, false, true, true, true, true, false},   {5127, 1, false, true, true, true, true, false},
        {5115, 1, false, false, true, true, true, false},  {5126, 1, false, true, true, true, true, false},
        {5126, 4, false, true, true, true, true, false},   {5126, 12, false, true, true, true, true, false},
        {5126, 0, false, false, false, false, true, false}, {5126, -1, false, true, false, false, true, false},
        {5126, 2, false, false, false, false, false, true}, {5126, 3, false, true, false, false, false, false},
        {5126, 11, false, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(board::Format("board %d version %d", c.id, c.version));
        board.boardId = c.id;
        board.version = c.version;
        board.SetText(8, "Base Clock");
        Open();
        for (int id : {1037, 1038, 3214, 3215, 3315, 3316, 1071, 1072, 1066, 1067}) EXPECT_EQ(Shown(id), c.fans34) << id;
        for (int id : {1034, 1035, 1036}) EXPECT_TRUE(Shown(id)) << id;
        for (int id : {2202, 3203, 3303, 1075, 1025}) EXPECT_EQ(Shown(id), c.item1) << id;
        for (int id : {2203, 3204, 3304, 1076, 1026}) EXPECT_EQ(Shown(id), c.item2) << id;
        for (int id : {1017, 1018, 1019, 1020, 3207, 3210, 3307, 3311, 1078, 1081, 1029, 1032})
            EXPECT_EQ(Shown(id), c.vref) << id;
        EXPECT_EQ(Shown(1100), c.vrefCaption);
        for (int id : {2200, 3201, 3301, 2201, 3202, 3302, 2204, 3205, 3305}) EXPECT_EQ(Enabled(id), !c.locked) << id;
        for (int id : {1012, 1013, 1014, 1016}) EXPECT_EQ(Enabled(id), !c.locked) << id;
        delete page;
        page = nullptr;
    }
}

TEST_F(TierdeckTest, OtherBoardsTakeTheirTextsAndTwoMoveTheDramRow)
{
    // "INTEL" is not "Intel": the board's own texts, and the clock range of an Intel board.
    board.SetTexts({{0, "INTEL"}, {7, "Ratio"}, {8, "BCLK"}, {9, "Vcore"}, {13, "DRAM"}, {14, "Memory"}, {17, "Ref A"},
                   {21, "CPU Fan"}, {22, "Fan 1"}});
    Open();
    EXPECT_TRUE(Shown(2206));
    EXPECT_EQ(Text(1023), "BCLK");
    EXPECT_EQ(Text(1024), "Vcore");
    EXPECT_EQ(Text(1040), "DRAM");
    EXPECT_EQ(Text(1100), "Memory");
    EXPECT_EQ(Text(1029), "Ref A");
    EXPECT_EQ(Text(1063), "CPU FAN MIN");  // fan captions are fixed on every board
    for (int id : {2202, 2203, 2204, 1018, 1019, 1020, 1036, 1037, 1038}) EXPECT_FALSE(Shown(id)) << id;
    for (int id : {2200, 2201, 2205, 1017, 1034, 1035, 1099}) EXPECT_TRUE(Shown(id)) << id;
    EXPECT_TRUE(Shown(1313));
    EXPECT_EQ(page->Slider(2200)->GetRangeMin(), 100);
    EXPECT_EQ(page->Slider(2200)->GetRangeMax(), 350);
    delete page;
    page = nullptr;

    // An NVIDIA board with texts for the base clock, item 4 and the fans.
    for (const auto& [id, y] : {std::pair{5102, 140}, {51022, 140}, {5123, 185}, {51232, 185}, {5101, 0}}) {
        board.boardId = id;
        board.SetTexts({{0, "Nvidia"}, {8, "FSB"}, {13, "DDR Voltage"}, {21, "a"}, {22, "b"}, {23, "c"}, {24, "d"}, {25, "e"}});
        Open();
        for (int control : {2206, 2201, 2202, 2203, 2204, 1017, 1018, 1019, 1020, 1313}) EXPECT_FALSE(Shown(control)) << control;
        EXPECT_EQ(Text(1100), "");
        EXPECT_EQ(page->Slider(2200)->GetRangeMin(), 200);
        EXPECT_EQ(page->Slider(2200)->GetRangeMax(), 300);
        if (y) {
            SCOPED_TRACE(id);
            ExpectDramRowMovedTo(*page, y);
        } else {
            EXPECT_EQ(page->GetDlgItem(2205)->pos(), CTierdeckPage::OcRect(164, 136, 1, 1).topLeft()) << id;
        }
        delete page;
        page = nullptr;
    }
}

TEST_F(TierdeckTest, ApplyWithoutChangedRowsOnlyShowsTheRatio)
{
    board.ratio = 21.5f;
    board.baseClock = 50;  // no live "x 21.5" over the ratio label
    Open();
    board.ClearWrites();
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_TRUE(board.Writes().empty());
    EXPECT_EQ(Pos(2206), 21);
    EXPECT_EQ(Text(1083), "x 21");
    EXPECT_TRUE(Questions().empty());
}

TEST_F(TierdeckTest, ApplyAsksOnTheGuiThreadFirstAndWritesInOrder)
{
    board.items[0].notRecommendedAbove = 5;
    board.items[2].notRecommendedAbove = 5;
    board.baseClock = 50;  // no live texts over the rows looked at (the slider shows 133)
    Open();
    board.ClearWrites();
    page->SendCommand(3212);  // fan 1 -> 1100
    page->SendCommand(3207);  // item 7 -> 6
    page->SendCommand(3202);  // item 0 -> 6, outside the window
    page->SendCommand(3204);  // item 2 -> 6, outside the window
    page->SendCommand(3201);  // base clock 133 -> 134
    host_ui.QueueAnswer(platform::ui::kIdCancel);
    host_ui.QueueAnswer(platform::ui::kIdOk);
    // The hardware is busy: the questions are asked all the same, before the worker claims it.
    ASSERT_TRUE(HoldHardware());
    Click(CTierdeckPage::IDC_APPLY);
    const auto messages = host_ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Not recommended CPU Vcore (V).\nApply the setting?");
    EXPECT_EQ(messages[1].text, "Not recommended CPU PLL Voltage (V).\nApply the setting?");
    EXPECT_EQ(messages[0].caption, "Tunewright");
    EXPECT_EQ(messages[0].style & 0x0F, unsigned(platform::ui::kOkCancel));
    EXPECT_TRUE(messages[0].onGuiThread);
    EXPECT_TRUE(board.Writes().empty());
    EXPECT_EQ(page->ChangedRows(), 0u);
    frame::HardwareBusy().Release();
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 134", "SetItem2 6", "SetItem7 6", "SetFan 1 1100"}));
    // The cancelled row shows the board's option again; the other rows keep theirs.
    EXPECT_EQ(Pos(2201), 5);
    EXPECT_EQ(Text(1074), "i0 o5");
    EXPECT_EQ(Color(1074), kCyan);
    EXPECT_EQ(Pos(2203), 6);
    EXPECT_EQ(page->ChangedRows(), 0u);
    EXPECT_TRUE(page->ShowsLiveValues());
}

// A write that lands on the chip while its BIOS record does not lasts only
// until the next restart: its row is named as in effect but not kept, apart
// from a row whose chip write did not take, and each shows what the board
// holds. Once the records land, nothing is said.
TEST_F(TierdeckTest, ARowWhoseBiosRecordFailsIsNamedAndShowsTheBoardValue)
{
    board.baseClock = 50;  // no live texts over the rows looked at (the slider shows 133)
    board.clockUnrecorded = true;
    board.SetUnrecordedItems({2});
    board.items[3].stuck = true;
    // The clock set lands inside the live window, so a refresh pass may redraw
    // item 2's row after the Apply: its live text is then what the chip holds.
    board.SetCurrentText(2, "i2 o6");
    Open();
    board.ClearWrites();
    page->SendCommand(3201);  // base clock 133 -> 134
    page->SendCommand(3204);  // item 2 -> 6
    page->SendCommand(3205);  // item 3 -> 6, which the chip does not take
    page->SendCommand(3207);  // item 7 -> 6, recorded
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 134", "SetItem2 6", "SetItem3 6", "SetItem7 6"}));
    EXPECT_EQ(Questions(), std::vector<std::string>{
                               "These settings could not be written: PCH 1.05 (V).\n"
                               "These settings are in effect now but could not be kept for the next start: Base Clock, "
                               "CPU PLL Voltage (V)."});
    EXPECT_EQ(board.items[2].current.load(), 6);
    EXPECT_EQ(Pos(2203), 6);
    EXPECT_EQ(Text(1076), "i2 o6");
    EXPECT_EQ(Pos(2204), 5);  // the option the board still holds
    EXPECT_EQ(Pos(1017), 6);

    board.clockUnrecorded = false;
    board.SetUnrecordedItems({});
    page->SendCommand(3204);  // item 2 -> 7
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(Pos(2203), 7);
}

TEST_F(TierdeckTest, ApplyNamesTheRowByTheBoardTextOffIntelAndNeverWritesHiddenRows)
{
    board.SetTexts({{0, "INTEL"}, {8, "BCLK"}, {9, "Core Voltage"}, {21, "CPU Fan"}});
    board.items[0].notRecommendedAbove = 5;
    Open();
    board.ClearWrites();
    page->SendCommand(3202);
    page->SendCommand(3203);  // item 1's row is hidden (no text 10)
    page->SendCommand(3213);  // fan 2's row is hidden
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Not recommended Core Voltage.\nApply the setting?"}));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetItem0 6"}));
}

TEST_F(TierdeckTest, LiveValuesFreezeWhileTheUserChoosesAndOutsideTheClockWindow)
{
    board.SetText(8, "Base Clock");
    board.PutBiosItem(39, 1);
    board.baseClock = 149;
    board.SetCurrentText(0, "1.250 V");
    Open();
    EXPECT_EQ(Text(1074), "1.250 V");
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 149);
    EXPECT_EQ(Text(1073), "149 MHz");
    EXPECT_EQ(Text(2001), "2980.0 MHz");
    EXPECT_EQ(Text(1083), "x 20.0");
    EXPECT_EQ(Text(2003), "x 20.0");
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_TRUE(Enabled(id)) << id;
    // 150 MHz: the presets go.
    board.baseClock = 150;
    RefreshPasses(2);
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(Enabled(id)) << id;

    // A Vcore text without "-" never reaches the label; one with "-" does.
    board.SetCurrentText(0, "1.300 V");
    board.SetCurrentText(3, "1.100 V");
    RefreshPasses(2);
    EXPECT_EQ(Text(1074), "1.250 V");
    EXPECT_EQ(Text(1077), "1.100 V");

    // A step pauses every display until Apply.
    page->SendCommand(3204);
    board.baseClock = 140;
    board.ratio = 22.0f;
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 150);
    EXPECT_EQ(Text(1083), "x 20.0");
    EXPECT_EQ(Text(1076), "i2 o6");
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(Enabled(id)) << id;
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 140);
    EXPECT_EQ(Text(2003), "x 22.0");
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_TRUE(Enabled(id)) << id;

    // A base-clock step pauses them too.
    page->SendCommand(3301);
    board.baseClock = 145;
    board.ratio = 21.0f;
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 139);
    EXPECT_EQ(Text(2003), "x 22.0");
    Click(CTierdeckPage::IDC_APPLY);
    Finish(CTierdeckPage::kApplySlot);
    board.baseClock = 145;  // the clock moved on after the write
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 145);
    EXPECT_EQ(Text(2003), "x 21.0");

    // 351 MHz freezes the page.
    board.baseClock = 351;
    RefreshPasses(2);
    EXPECT_EQ(Pos(2200), 145);
    EXPECT_EQ(Text(1073), "145 MHz");
}

TEST_F(TierdeckTest, SetUpReadsTheBoardOnlyInItsHardwareTurn)
{
    // Another holder has the hardware while the page opens: the page reads
    // nothing until it is let go, then shows what it read.
    board.SetCurrentText(0, "1.250 V");
    const int before = board.Calls();
    int callsWhileHeld = -1;
    std::atomic<bool> claimed{false};
    std::thread holder([&] {
        frame::HardwareBusy().Claim(1);
        claimed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        callsWhileHeld = board.Calls();
        frame::HardwareBusy().Release();
    });
    while (!claimed) std::this_thread::yield();
    Open();
    holder.join();
    EXPECT_EQ(callsWhileHeld, before);
    EXPECT_GT(board.Calls(), before);
    EXPECT_EQ(Text(1074), "1.250 V");
}

TEST_F(TierdeckTest, RefreshLooksAgainSoonAfterFindingTheHardwareBusy)
{
    // A period long beside a loaded machine's delays, so that "at once" and
    // "a period later" stay apart.
    constexpr int kPeriodMs = 2000;
    CTierdeckPage::SetRefreshPeriod(kPeriodMs);
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return page->RefreshPasses() >= 1; }, 3 * kPeriodMs));
    // Held across the refresh's next look, then let go: the next pass comes
    // at once, not a whole period after the look that found it taken.
    ASSERT_TRUE(QTest::qWaitFor([] { return frame::HardwareBusy().TryClaim(); }, 2000));
    // A pass that let the flag go just before the claim may count itself
    // after it; no other pass starts while it is held.
    const unsigned atClaim = page->RefreshPasses();
    QTest::qWait(kPeriodMs + 500);
    const unsigned passes = page->RefreshPasses();
    EXPECT_LE(passes, atClaim + 1);
    frame::HardwareBusy().Release();
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RefreshPasses() > passes; }, 3 * kPeriodMs));
    EXPECT_LT(waited.elapsed(), kPeriodMs / 4);
}

TEST_F(TierdeckTest, LiveValuesWaitForTheEndOfTheSetUp)
{
    CTierdeckDlg unopened(nullptr);
    EXPECT_FALSE(unopened.ShowsLiveValues());
    Open();
    EXPECT_TRUE(page->ShowsLiveValues());
}

TEST_F(TierdeckTest, AfterTheStopNoWorkerTouchesTheBoard)
{
    Open();
    RefreshPasses(1);
    // An apply waiting for the hardware, a preset too.
    home.Write("default.oc", Lines({"140", "5", "5", "5", "5", "5", "9", "5", "5", "5", "5", "1000", "1000", "1000", "1000", "1000"}));
    ASSERT_TRUE(HoldHardware());
    page->SendCommand(3202);
    Click(CTierdeckPage::IDC_APPLY);
    Click(CTierdeckPage::IDC_PRESET_GAME);
    ASSERT_TRUE(page->Worker(CTierdeckPage::kApplySlot).Running());
    CTierdeckDlg::SuspendWorkerThreads();
    for (int slot = 0; slot < CTierdeckPage::kSlotCount; ++slot) EXPECT_FALSE(page->Worker(slot).Running()) << slot;
    const int calls = board.Calls();
    board.ClearWrites();
    frame::HardwareBusy().Release();
    QTest::qWait(100);
    EXPECT_EQ(board.Calls(), calls);
    EXPECT_EQ(board.Writes(), std::vector<std::string>{});
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
}

TEST_F(TierdeckTest, SaveWritesEveryRowAndMinusOneForHiddenOnes)
{
    board.boardId = 5115;
    Open();
    page->Slider(2201)->SetPos(7);
    page->Slider(1035)->SetPos(1234);
    const std::string path = elsewhere.File("mine.oc");
    host_ui.QueueFile(path);
    Click(CTierdeckPage::IDC_SAVE);
    const auto requests = host_ui.FileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].defaultExt, "oc");
    EXPECT_EQ(requests[0].fileName, "*.oc");
    EXPECT_EQ(requests[0].filter, "OverClock Config File (*.oc)|*.oc||");
    // Item 1, the ratio and fans 3 and 4 are not shown on this board.
    EXPECT_EQ(elsewhere.Read("mine.oc"),
              Lines({"133", "7", "-1", "5", "5", "5", "-1", "5", "5", "5", "5", "1000", "1234", "1000", "-1", "-1"}));
    EXPECT_TRUE(board.Writes().empty());
}

// What a user can pick in place of a settings file: Load returns at once,
// says the file cannot be opened, and neither the rows nor the board change.
TEST_F(TierdeckTest, AHostileFileIsReportedAndChangesNothing)
{
    Open();
    const int clock = Pos(2200);
    const int item0 = Pos(2201);
    const int fan0 = Pos(1034);
    const std::string path = elsewhere.File("picked.oc");
    const std::string valid = Lines({"140", "7", "7", "7", "7", "7", "9", "7", "7", "7", "7", "900", "900", "900", "900", "900"});
    for (const hostile::Kind& kind : hostile::Kinds(valid)) {
        SCOPED_TRACE(kind.name);
        kind.make(path, 8 * 1024);
        host_ui.QueueFile(path);
        hostile::ReturnsAtOnce(path, [&] { Click(CTierdeckPage::IDC_LOAD); });
        EXPECT_FALSE(page->Worker(CTierdeckPage::kLoadSlot).Running());
        ASSERT_FALSE(Questions().empty());
        EXPECT_EQ(Questions().back(), "The file " + path + " can not be opened.");
        EXPECT_EQ(Pos(2200), clock);
        EXPECT_EQ(Pos(2201), item0);
        EXPECT_EQ(Pos(1034), fan0);
        EXPECT_TRUE(board.Writes().empty());
        hostile::Clear(path);
    }
}

TEST_F(TierdeckTest, DefaultFileIsWrittenOncePerRunFromTheBoardDefaults)
{
    board.SetTexts({{0, "INTEL"}, {7, "Ratio"}, {8, "BCLK"}, {9, "a"}, {10, "b"}, {11, "c"}, {12, "d"}, {13, "e"},
                   {17, "f"}, {18, "g"}, {19, "h"}, {20, "i"}, {21, "j"}, {22, "k"}, {23, "l"}, {24, "m"}});
    for (int n = 0; n <= 10; ++n) board.items[n].defaultIndex = n;
    board.baseClock = 0;  // an unreadable clock: 20 reads, then 0
    Open();
    const int before = board.Calls();
    CommandSettled(*page, ID_PAGE_ENTERED);  // "default.oc" is written in the GUI thread's turn
    EXPECT_GE(board.Calls() - before, 20);
    EXPECT_EQ(home.Read("default.oc"),
              Lines({"0", "0", "1", "2", "3", "4", "9", "7", "8", "9", "10", "1000", "1000", "1000", "1000", "-1"}));
    board.items[1].defaultIndex = 9;
    CommandSettled(*page, ID_PAGE_ENTERED);  // "default.oc" is written in the GUI thread's turn
    EXPECT_EQ(home.Read("default.oc"),
              Lines({"0", "0", "1", "2", "3", "4", "9", "7", "8", "9", "10", "1000", "1000", "1000", "1000", "-1"}));

    // A preset with that file leaves the clock alone (line 1 below 100).
    board.ClearWrites();
    Click(CTierdeckPage::IDC_PRESET_COOLING);
    Finish(CTierdeckPage::kCoolingSlot);
    for (const auto& write : board.Writes()) EXPECT_EQ(write.find("SetBaseClock"), std::string::npos) << write;
}

TEST_F(TierdeckTest, LoadReadsThePickedFileLineByLine)
{
    board.items[3].notRecommendedAbove = 6;
    board.items[8].max = 3;
    Open();
    board.ClearWrites();
    // The picked file, not one beside the program: clock above the range, a
    // malformed line, a -1 row, an unchanged row, an index past the end, a
    // fan beyond 5000, and the fan lines cut short.
    const std::string path = OcFile("tuned.oc", "500\r\n6\r\nabc\r\n-1\r\n7\r\n5\r\n12\r\n5\r\n9\r\n\r\n5\r\n7000\r\n900\r\n");
    host_ui.QueueAnswer(platform::ui::kIdCancel);
    Load(path);
    // The values outside their rows' ranges are not applied; one message names their rows.
    EXPECT_EQ(Questions(), (std::vector<std::string>{"Not recommended PCH 1.05 (V).\nApply the setting?",
                                                     "These settings in the file are out of range and were left as "
                                                     "they are: Base Clock, DDR_VREF_CA_B(V), CPU FAN MIN."}));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetItem0 6", "SetFan 1 900"}));
    EXPECT_EQ(Pos(2200), 133);
    EXPECT_EQ(Pos(2204), 5);  // cancelled: left alone
    EXPECT_EQ(Pos(1018), 3);  // where its range put it at set-up
    EXPECT_EQ(Pos(1034), 1000);
    EXPECT_EQ(Pos(1035), 900);
    EXPECT_EQ(Pos(1036), 1000);
    EXPECT_EQ(page->ChangedRows(), 0u);
    // The current values are shown again afterwards.
    EXPECT_EQ(Text(1073), "133 MHz");
    EXPECT_EQ(Text(1068), "1000 rpm");
    EXPECT_EQ(Text(1069), "900 rpm");
    EXPECT_EQ(Text(1074), "cur 0");

    // Line 1 below 100 leaves the clock alone; a file that cannot be opened changes nothing.
    board.ClearWrites();
    Load(OcFile("low.oc", "99\r\n"));
    EXPECT_TRUE(board.Writes().empty());
    Load(elsewhere.File("missing.oc"));
    EXPECT_TRUE(board.Writes().empty());
}

TEST_F(TierdeckTest, LoadingAFileNamedDefaultOcShiftsByTheStoredMode)
{
    board.items[1].current = 9;
    Open();
    board.ocMode = 3;
    board.ClearWrites();
    const std::string lines = Lines({"100", "5", "9", "5", "5", "5", "9", "5", "5", "5", "5", "1000", "1000", "1000", "1000", "1000"});
    Load(OcFile("default.oc", lines));
    // Game: +7 MHz, +2 steps, the last index at most; item 1 already there is written too (its target 11 differs).
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 107", "SetItem0 7", "SetItem1 10", "SetItem2 7",
                                                         "SetItem3 7", "SetItem4 7", "SetItem7 7", "SetItem8 7",
                                                         "SetItem9 7", "SetItem10 7"}));
    // Any other name applies the values as stored: only the clock, which is always written.
    board.ClearWrites();
    Load(OcFile("other.oc", lines));
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 100", "SetItem0 5", "SetItem1 9", "SetItem2 5",
                                                         "SetItem3 5", "SetItem4 5", "SetItem7 5", "SetItem8 5",
                                                         "SetItem9 5", "SetItem10 5"}));
    // The load-default command reads default.oc beside the program with the stored mode, at once.
    home.Write("default.oc", Lines({"100", "3"}));
    board.ocMode = 2;
    board.ClearWrites();
    CommandSettled(*page, CTierdeckPage::ID_LOAD_DEFAULT_SETTINGS);  // the rows show the outcome once the turn is over
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 103", "SetItem0 4"}));
    EXPECT_EQ(Text(1073), "103 MHz");
}

TEST_F(TierdeckTest, PresetsStoreTheirModeAndReadDefaultOcShifted)
{
    board.SetText(8, "Base Clock");
    board.ocMode = 2;
    home.Write("default.oc", Lines({"133", "5", "5", "5", "5", "5", "9", "5", "5", "5", "5", "1000", "1000", "1000", "1000", "1000"}));
    // Stored mode 2 (Cinema) on a board that holds other values: no preset is chosen.
    Open();
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(page->Button(id)->isChecked()) << id;
    delete page;
    // The board holds Cinema's values (+3 MHz, one option up): Cinema alone is chosen.
    board.baseClock = 136;
    for (int n = 0; n <= 10; ++n) board.items[n].current = 6;
    Open();
    EXPECT_TRUE(page->Button(1013)->isChecked());
    for (int id : {1012, 1014, 1016}) EXPECT_FALSE(page->Button(id)->isChecked()) << id;
    board.ClearWrites();

    // The hardware is busy: Game waits with the others disabled, and is the
    // board's mode only once its writes have landed.
    ASSERT_TRUE(HoldHardware());
    Click(CTierdeckPage::IDC_PRESET_GAME);
    EXPECT_EQ(board.Writes(), std::vector<std::string>{});
    EXPECT_TRUE(page->Button(1016)->isChecked());
    EXPECT_FALSE(page->Button(1013)->isChecked());
    EXPECT_TRUE(Enabled(1016));
    for (int id : {1012, 1013, 1014}) EXPECT_FALSE(Enabled(id)) << id;
    frame::HardwareBusy().Release();
    Finish(CTierdeckPage::kGameSlot);
    EXPECT_EQ(board.Writes().at(0), "SetBaseClock 140");
    EXPECT_EQ(board.Writes().at(1), "SetItem0 7");
    EXPECT_EQ(board.Writes().back(), "SetOCMode 3");
    for (int id : {1012, 1013, 1014}) EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(page->ShowsLiveValues());

    // The chosen preset clicked again stays chosen and applies its values
    // again (the clock is always written; item 0 already holds its value).
    board.ClearWrites();
    Click(CTierdeckPage::IDC_PRESET_GAME);
    EXPECT_TRUE(page->Button(1016)->isChecked());
    Finish(CTierdeckPage::kGameSlot);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 140", "SetOCMode 3"}));

    // Cooling from 100 MHz: the slider's lowest clock, not 97.
    board.ClearWrites();
    home.Write("default.oc", Lines({"100", "5"}));
    Click(CTierdeckPage::IDC_PRESET_COOLING);
    Finish(CTierdeckPage::kCoolingSlot);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBaseClock 100", "SetItem0 5", "SetOCMode 0"}));
}

// A row of every kind that the user moves, by a step or a drag, leaves no
// preset shown as chosen: the rows no longer hold its values.
TEST_F(TierdeckTest, AStepOrDragOfAnyRowKindLeavesNoPresetChosen)
{
    board.SetText(8, "Base Clock");
    struct Case {
        const char* what;
        int slider;
        int button;  // 0: a drag of the slider to position
        int position;
    };
    const Case cases[] = {
        {"base clock +", 2200, 3201, 0}, {"base clock drag", 2200, 0, 140},
        {"item 2 -", 2203, 3304, 0},     {"item 7 drag", 1017, 0, 7},
        {"fan 0 +", 1034, 3211, 0},      {"fan 3 -", 1037, 3315, 0},
        {"fan 1 drag", 1035, 0, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // The board holds the Default preset's values: its own defaults.
        ASSERT_TRUE(page->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->isChecked());
        if (c.button) {
            page->SendCommand(c.button);
        } else {
            page->Slider(c.slider)->SetPos(c.position);
            page->OnSliderMoved(c.slider);
        }
        for (const CTierdeckPage::Preset& preset : CTierdeckPage::Presets())
            EXPECT_FALSE(page->Button(preset.id)->isChecked()) << preset.id;
        delete page;
        page = nullptr;
    }
}

TEST_F(TierdeckTest, Board5126Version2KeepsItsPresetsDisabledAfterALoad)
{
    board.boardId = 5126;
    board.version = 2;
    board.detectedVersion = 2;
    board.SetText(8, "Base Clock");
    Open();
    Load(OcFile("a.oc", "140\r\n"));
    for (int id : {1012, 1013, 1014, 1016}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(TierdeckTest, TheHiddenWispCheckWritesTheOneButtonSetting)
{
    Open();
    board.ClearWrites();
    page->Button(CTierdeckPage::IDC_WISP_CHECK)->setChecked(true);
    page->SendCommand(CTierdeckPage::IDC_WISP_CHECK);
    EXPECT_EQ(Questions(), (std::vector<std::string>{CTierdeckPage::kWispText}));
    page->Button(CTierdeckPage::IDC_WISP_CHECK)->setChecked(false);
    page->SendCommand(CTierdeckPage::IDC_WISP_CHECK);
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"SetBiosItem 39 0 1", "SetBiosItem 39 1 1"}));
}

}  // namespace
}  // namespace oc_test
