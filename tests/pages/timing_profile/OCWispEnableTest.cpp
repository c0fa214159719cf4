// The one-button over-clocking settings page on a scripted board: its rows,
// steps and drags, the switch's hand-over, the clock worker, Apply with its
// questions, and the settings files.
#include <QTest>

#include <functional>
#include <map>
#include <thread>

#include "OCWispEnableFixture.h"
#include "app/PageIds.h"
#include "frame/BitmapDialog.h"

namespace wisp_test {
namespace {

using Call = WispBoard::Call;
using namespace platform::ui;

constexpr COLORREF kNormal = 0xFFFF80;
constexpr COLORREF kRed = RGB(255, 112, 112);  // values outside the window, readable on the skin

struct RowIds {
    int caption;
    const char* text;
    int value;
    int slider;
    int down;
    int up;
    int min;
    int max;
    std::uint32_t valueBit;
    std::uint32_t timingBit;
};

// The rows the user can change, as the page's template gives them.
const std::vector<RowIds> kRows = {
    {1023, "Base Clock", 1073, 2200, 3301, 3201, 100, 300, 0x1, 0},
    {1026, "PCH 1.8(V)", 1076, 2203, 3304, 3204, 0, 99, 0x8, 0},
    {1027, "PCH 1.05(V)", 1077, 2204, 3305, 3205, 0, 99, 0x10, 0},
    {1038, "VREF_CA_A(V)", 1078, 1017, 3307, 3207, 0, 99, 0x40, 0},
    {1039, "VREF_CA_B(V)", 1079, 1018, 3309, 3208, 0, 99, 0x80, 0},
    {1040, "VREF_DA_A(V)", 1080, 1019, 3310, 3209, 0, 99, 0x100, 0},
    {1041, "VREF_DA_B(V)", 1081, 1020, 3311, 3210, 0, 99, 0x200, 0},
    {1063, "CPU FAN MIN", 1068, 1034, 3312, 3211, 0, 5000, 0x400, 0},
    {1064, "SYS FAN1 MIN", 1069, 1035, 3313, 3212, 0, 5000, 0x800, 0},
    {1065, "SYS FAN2 MIN", 1070, 1036, 3314, 3213, 0, 5000, 0x1000, 0},
    {1066, "SYS FAN3 MIN", 1071, 1037, 3315, 3214, 0, 5000, 0x2000, 0},
    {1067, "SYS FAN4 MIN", 1072, 1042, 3316, 3215, 0, 5000, 0x4000, 0},
    {1156, "Memory Timing", 1161, 1700, 1286, 1287, 1, 3, 0, 0x1},
    {1157, "CAS Latency (CL)", 1162, 1701, 1298, 1288, 4, 15, 0, 0x2},
    {1158, "tRCD", 1163, 1702, 1299, 1310, 3, 15, 0, 0x4},
    {1159, "tRP", 1164, 1703, 1300, 1311, 3, 15, 0, 0x8},
    {1160, "tRAS", 1165, 1704, 1301, 1291, 9, 31, 0, 0x10},
    {1176, "tRFC", 1181, 1705, 1302, 1292, 30, 255, 0, 0x20},
    {1177, "tWR", 1182, 1706, 1303, 1293, 1, 15, 0, 0x40},
    {1178, "tWTR", 1183, 1707, 1304, 1294, 1, 15, 0, 0x80},
    {1179, "tRRD", 1184, 1708, 1305, 1295, 1, 7, 0, 0x100},
    {1180, "tRTP", 1185, 1709, 1306, 1296, 1, 15, 0, 0x200},
    {1187, "tFAW", 1188, 1710, 1307, 1297, 15, 63, 0, 0x400},
};

// A settings file: the page's own positions on the scripted board (which
// apply nothing), with some lines (1-based) replaced.
std::string WispFile(const std::map<int, std::string>& lines, int count = 27)
{
    const std::vector<long> same = {133, -1, -1, 20, 30, -1, 35, 36, 37, 38, 1000, 1000, 1000, 1000,
                                    1000, 1, 1,  9,  9,  9,  24, 74, 10, 5,  4,  5,  20};
    std::string text;
    for (int line = 1; line <= count; ++line) {
        const auto it = lines.find(line);
        text += (it == lines.end() ? std::to_string(same[static_cast<std::size_t>(line - 1)]) : it->second) + "\r\n";
    }
    return text;
}

void Drag(COCWispEnable* page, int slider, int position)
{
    page->Slider(slider)->SetPos(position);
    emit page->Slider(slider)->notify(CBitmapSlider::kMovedMessage, slider, position);
}

TEST_F(WispPageTest, SetUpShowsTheBoardsValues)
{
    board.baseClock = 90;
    board.items[18] = 0;  // tRFC below its range
    auto* page = OpenPage();

    EXPECT_EQ(page->Slider(2200)->GetPos(), 133);
    EXPECT_EQ(Value(page, 1073), "133 MHz");
    for (const auto& [id, text] : std::vector<std::pair<int, const char*>>{
             {1074, "now0:20"}, {1075, "now1:30"}, {1076, "now2:20"}, {1077, "now3:30"}, {1082, "now4:40"},
             {1078, "now7:35"}, {1079, "now8:36"}, {1080, "now9:37"}, {1081, "now10:38"}, {1068, "1000 rpm"},
             {1072, "1000 rpm"}, {1161, "1"}, {1162, "9"}, {1181, "0"}, {1188, "20"},
             {1099, "OverClock/OverVoltage"}, {1100, "Threshold"}, {1101, "DDR VREF"},
             {1120, "Advanced DRAM Configuration"}, {2000, "Core Freq."}, {2001, "1800 MHz"}, {2002, "Ratio"},
             {2003, "x 20.5"}, {1024, "CPU Vcore(V)"}, {1025, "CPU VTT(V)"}, {1053, "DRAM Voltage(V)"}})
        EXPECT_EQ(Value(page, id), text) << id;
    EXPECT_EQ(page->Slider(1705)->GetPos(), 30);
    EXPECT_EQ(page->Slider(2203)->GetPos(), 20);
    EXPECT_EQ(page->Slider(1020)->GetPos(), 38);
    EXPECT_EQ(page->Label(1099)->TextColor(), 0x00FF00u);
    EXPECT_EQ(page->Label(2001)->TextColor(), 0x00FF00u);
    EXPECT_EQ(page->Label(1076)->TextColor(), kNormal);

    // The CPU core, VTT and DRAM voltage rows are shown, not set.
    for (int id : {2201, 2202, 2205, 3302, 3202, 3303, 3203, 3306, 3206})
        EXPECT_TRUE(page->GetDlgItem(id)->isHidden()) << id;
    for (int id : {1024, 1074, 1025, 1075, 1053, 1082}) EXPECT_FALSE(page->GetDlgItem(id)->isHidden()) << id;

    EXPECT_TRUE(page->AutoTimingChecked());
    EXPECT_TRUE(page->Slider(1700)->isEnabled());
    EXPECT_TRUE(page->WispSwitch()->isChecked());
    EXPECT_TRUE(page->SwitchPicture().endsWith("Disable\\Enable.bmp"));
    EXPECT_EQ(page->ValueDirty(), 0u);
    EXPECT_EQ(page->TimingDirty(), 0u);
    EXPECT_TRUE(page->LiveClock());
}

// Every changeable row: its caption, its range, and its own "-" and "+"
// buttons moving its own slider and marking its own bit.
TEST_F(WispPageTest, EveryRowAnswersItsOwnButtons)
{
    auto* page = OpenPage();
    for (const RowIds& row : kRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Value(page, row.caption), row.text);
        CBitmapSlider* slider = page->Slider(row.slider);
        EXPECT_EQ(slider->GetRangeMin(), row.min);
        EXPECT_EQ(slider->GetRangeMax(), row.max);
        slider->SetPos(row.min + 1);
        const bool fan = row.max == 5000;  // fans step to the next hundred
        const std::uint32_t valueBefore = page->ValueDirty();
        const std::uint32_t timingBefore = page->TimingDirty();
        page->SendCommand(row.up);
        EXPECT_EQ(slider->GetPos(), fan ? 100 : row.min + 2);
        EXPECT_EQ(page->ValueDirty() & ~valueBefore, row.valueBit);
        EXPECT_EQ(page->TimingDirty() & ~timingBefore, row.timingBit);
        EXPECT_EQ(valueBefore & row.valueBit, 0u);
        EXPECT_EQ(timingBefore & row.timingBit, 0u);
        page->SendCommand(row.down);
        EXPECT_EQ(slider->GetPos(), fan ? 0 : row.min + 1);
    }
}

TEST_F(WispPageTest, StepsAndDragsShowTheirRowsValue)
{
    auto* page = OpenPage();
    // Fans step to the neighbouring hundred, within 0-5000; a drag is not rounded.
    struct FanStep {
        int from;
        int button;
        int to;
    };
    for (const FanStep& s : {FanStep{1050, 3312, 900}, FanStep{1050, 3211, 1100}, FanStep{0, 3312, 0},
                             FanStep{5000, 3211, 5000}}) {
        page->Slider(1034)->SetPos(s.from);
        page->SendCommand(s.button);
        EXPECT_EQ(page->Slider(1034)->GetPos(), s.to) << s.from;
        EXPECT_EQ(Value(page, 1068), std::to_string(s.to) + " rpm");
    }
    Drag(page, 1035, 1234);
    EXPECT_EQ(Value(page, 1069), "1234 rpm");

    // A voltage leaving the recommended window turns red.
    page->Slider(2203)->SetPos(10);
    page->SendCommand(3304);
    EXPECT_EQ(Value(page, 1076), "I2:9");
    EXPECT_EQ(page->Label(1076)->TextColor(), kRed);
    page->SendCommand(3204);
    EXPECT_EQ(Value(page, 1076), "I2:10");
    EXPECT_EQ(page->Label(1076)->TextColor(), kNormal);
    Drag(page, 1019, 70);
    EXPECT_EQ(Value(page, 1080), "I9:70");
    EXPECT_EQ(page->Label(1080)->TextColor(), kRed);

    // A step at the end of a range still shows the value and marks the row.
    page->SendCommand(1286);
    EXPECT_EQ(page->Slider(1700)->GetPos(), 1);
    EXPECT_EQ(Value(page, 1161), "1");
    EXPECT_EQ(page->TimingDirty(), 0x1u);
    Drag(page, 1705, 80);
    EXPECT_EQ(Value(page, 1181), "80");
    EXPECT_EQ(page->TimingDirty(), 0x21u);

    // The user's base clock stops the live display until Apply.
    EXPECT_TRUE(page->LiveClock());
    page->SendCommand(3201);
    EXPECT_EQ(Value(page, 1073), "134 MHz");
    EXPECT_FALSE(page->LiveClock());
    const std::string ratio = Value(page, 2003);
    page->ShowClock(150, 30);
    EXPECT_EQ(page->Slider(2200)->GetPos(), 134);
    EXPECT_EQ(Value(page, 1073), "134 MHz");
    EXPECT_EQ(Value(page, 2003), ratio);
    EXPECT_EQ(page->ValueDirty(), 0x8u | 0x100u | 0x400u | 0x800u | 0x1u);
}

TEST_F(WispPageTest, DisabledTimingRowsWhileAuto)
{
    board.items[36] = 0;
    auto* page = OpenPage();
    EXPECT_FALSE(page->AutoTimingChecked());
    for (const RowIds& row : kRows) {
        if (!row.timingBit) continue;
        EXPECT_FALSE(page->Slider(row.slider)->isEnabled()) << row.text;
        EXPECT_FALSE(page->Button(row.up)->isEnabled()) << row.text;
        EXPECT_FALSE(page->Button(row.down)->isEnabled()) << row.text;
    }
    QTest::mouseClick(page->Button(1288), Qt::LeftButton);
    EXPECT_EQ(page->Slider(1701)->GetPos(), 9);
    QTest::mouseClick(page->Button(COCWispEnable::IDC_AUTO_TIMING), Qt::LeftButton);
    EXPECT_TRUE(page->Slider(1701)->isEnabled());
    EXPECT_EQ(page->TimingDirty(), 0x800u);
}

TEST_F(WispPageTest, BoardsWithoutSomeFansOrVtt)
{
    struct Case {
        int boardId;
        bool fans34;
        bool vtt;
    };
    for (const Case& c : {Case{5136, true, true}, Case{5104, false, true}, Case{5112, false, true},
                          Case{5116, false, true}, Case{5117, false, true}, Case{5118, false, true},
                          Case{5115, false, false}}) {
        board.boardId = c.boardId;
        auto* page = OpenPage();
        for (int id : {1066, 1067, 1071, 1072, 1037, 1042, 3315, 3214, 3316, 3215})
            EXPECT_EQ(page->GetDlgItem(id)->isHidden(), !c.fans34) << c.boardId << " " << id;
        for (int id : {1025, 1075}) EXPECT_EQ(page->GetDlgItem(id)->isHidden(), !c.vtt) << c.boardId << " " << id;
        EXPECT_FALSE(page->GetDlgItem(1065)->isHidden());
        delete page;
    }
}

TEST_F(WispPageTest, ClockWorkerShowsTheMeasuredClockEverySecond)
{
    auto* page = OpenPage(true);
    EXPECT_TRUE(page->ClockWorker().Running());
    // The ratio is shown whole once the worker has read it, the CPU clock as
    // the base clock times that whole ratio.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Value(page, 2003) == "x 20"; }, 3000));
    EXPECT_EQ(Value(page, 2001), "2660 MHz");
    board.baseClock = 140;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Value(page, 1073) == "140 MHz"; }, 3000));
    EXPECT_EQ(page->Slider(2200)->GetPos(), 140);
    // A reading below 100 MHz is left out.
    page->ShowClock(90, 20);
    EXPECT_EQ(Value(page, 1073), "140 MHz");
    delete page;  // the worker ends with its page
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

// A clock reading that arrives while Apply's notice is open moves the slider,
// but Apply writes the base clock the user set.
TEST_F(WispPageTest, ApplyWritesTheUsersBaseClockDespiteAClockReading)
{
    auto* page = OpenPage();
    page->SendCommand(3201);   // 134 MHz
    page->SendCommand(1288);   // CAS latency 10
    host.onMessage = [&](const ScriptedHost::Shown&) { page->ShowClock(150, 20); };
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    EXPECT_EQ(Messages(), std::vector<std::string>{COCWispEnable::kDramNotice});
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetBaseClock", 134, false, true}, {"SetBiosItem14", 10, false, true}}));
    EXPECT_TRUE(page->LiveClock());
    EXPECT_EQ(page->Slider(2200)->GetPos(), 150);
    EXPECT_EQ(page->ValueDirty(), 0u);
    EXPECT_EQ(page->TimingDirty(), 0u);
}

// Each voltage outside the recommended window is asked about before any
// worker holds the hardware; Cancel puts that row back and the rest go on.
TEST_F(WispPageTest, NotRecommendedValuesAreAskedBeforeTheHardwareIsClaimed)
{
    auto* page = OpenPage();
    for (int slider : {2203, 2204, 1017, 1018, 1019, 1020}) Drag(page, slider, 5);
    page->SendCommand(3211);  // CPU fan 1100
    page->SendCommand(3212);  // system fan 1 1100
    std::vector<bool> busyWhileAsking;
    std::vector<std::size_t> writesWhileAsking;
    host.onMessage = [&](const ScriptedHost::Shown&) {
        busyWhileAsking.push_back(frame::HardwareBusy().IsBusy());
        writesWhileAsking.push_back(board.Calls().size());
    };
    for (int answer : {kIdOk, kIdCancel, kIdOk, kIdOk, kIdOk, kIdCancel}) host.QueueAnswer(answer);
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);

    // Each row by its caption as the page shows it.
    const std::vector<std::string> questions = {
        "Not recommended PCH 1.8(V).\nApply the setting?",   "Not recommended PCH 1.05(V).\nApply the setting?",
        "Not recommended VREF_CA_A(V).\nApply the setting?", "Not recommended VREF_CA_B(V).\nApply the setting?",
        "Not recommended VREF_DA_A(V).\nApply the setting?", "Not recommended VREF_DA_B(V).\nApply the setting?"};
    EXPECT_EQ(Messages(), questions);
    for (const auto& shown : host.Messages()) {
        EXPECT_EQ(shown.caption, "Tunewright");
        EXPECT_EQ(shown.style & 0xF, unsigned{kOkCancel});
    }
    EXPECT_EQ(busyWhileAsking, std::vector<bool>(6, false));
    EXPECT_EQ(writesWhileAsking, std::vector<std::size_t>(6, 0));
    const std::vector<Call> written = {{"SetItem2", 5, false, true},         {"SetItem7", 5, false, true},
                                       {"SetItem8", 5, false, true},         {"SetItem9", 5, false, true},
                                       {"SetFanAlarmLimit0", 1100, false, true}, {"SetFanAlarmLimit1", 1100, false, true}};
    EXPECT_EQ(board.Calls(), written);
    for (const Call& call : board.Calls()) EXPECT_TRUE(call.busy) << call.what;
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
    // The cancelled rows show the board's own option again.
    EXPECT_EQ(page->Slider(2204)->GetPos(), 30);
    EXPECT_EQ(Value(page, 1077), "I3:30");
    EXPECT_EQ(page->Label(1077)->TextColor(), kNormal);
    EXPECT_EQ(page->Slider(1020)->GetPos(), 38);
    EXPECT_EQ(Value(page, 1081), "I10:38");
    EXPECT_EQ(page->Slider(2203)->GetPos(), 5);
}

TEST_F(WispPageTest, ApplyWaitsForTheHardwareAndWritesOnlyWhatChanged)
{
    auto* page = OpenPage();
    page->SendCommand(3201);
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(board.Calls().empty());
    frame::HardwareBusy().Release();
    Finish(page);
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetBaseClock", 134, false, true}}));
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());

    // Nothing changed: nothing written, no notice.
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    EXPECT_EQ(board.Calls().size(), 1u);
    EXPECT_TRUE(page->LiveClock());
    EXPECT_TRUE(Messages().empty());

    // The auto check is written, with its checksum, only when it was clicked.
    page->Button(COCWispEnable::IDC_AUTO_TIMING)->click();
    page->SendCommand(1297);
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    page->Button(COCWispEnable::IDC_AUTO_TIMING)->click();
    page->SendCommand(1307);
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    page->SendCommand(1297);
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    const std::vector<Call> calls = board.Calls();
    EXPECT_EQ(std::vector<Call>(calls.begin() + 1, calls.end()),
              (std::vector<Call>{{"SetBiosItem23", 21, false, true},
                                 {"SetBiosItem36", 0, true, true},
                                 {"SetBiosItem23", 20, false, true},
                                 {"SetBiosItem36", 1, true, true},
                                 {"SetBiosItem23", 21, false, true}}));
    EXPECT_EQ(Messages(), std::vector<std::string>(3, COCWispEnable::kDramNotice));
}

// A DRAM row whose BIOS item is not written: named in place of the DRAM
// notice, and back at the value the BIOS holds; the other row landed.
TEST_F(WispPageTest, ARefusedTimingIsNamedInPlaceOfTheDramNotice)
{
    board.items[15] = 7;
    board.refused = {15};
    auto* page = OpenPage();
    page->SendCommand(1288);  // CAS latency 9 -> 10
    page->SendCommand(1310);  // tRCD 7 -> 8
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    EXPECT_EQ(Messages(), std::vector<std::string>{"These settings could not be written: tRCD."});
    EXPECT_EQ(board.GetBiosItem(14), 10);
    EXPECT_EQ(Value(page, 1162), "10");
    EXPECT_EQ(Value(page, 1163), "7");
    EXPECT_EQ(page->Slider(1702)->GetPos(), 7);
}

// A voltage the chip did not take is not written; one the chip took without
// its BIOS record is in effect until the next start: one message names both
// apart, each row shows what the board holds, and the DRAM notice, true
// still, follows.
TEST_F(WispPageTest, AVoltageNotTakenAndOneNotKeptAreNamedApart)
{
    board.stuck = {3};
    board.unrecorded = {7};
    auto* page = OpenPage();
    page->SendCommand(3205);  // PCH 1.05 V 30 -> 31, which the chip does not take
    page->SendCommand(3207);  // VREF_CA_A 35 -> 36, taken but not recorded
    page->SendCommand(3208);  // VREF_CA_B 36 -> 37, taken and recorded
    page->SendCommand(1288);  // CAS latency 9 -> 10
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "These settings could not be written: PCH 1.05(V).\n"
                              "These settings are in effect now but could not be kept for the next start: VREF_CA_A(V)."}));
    EXPECT_EQ(Value(page, 1077), "I3:30");
    EXPECT_EQ(Value(page, 1078), "I7:36");
    EXPECT_EQ(Value(page, 1079), "I8:37");

    // Only a record that failed: the DRAM rows did land, and their notice follows.
    board.stuck.clear();
    page->SendCommand(3207);  // VREF_CA_A 36 -> 37
    page->SendCommand(1288);  // CAS latency 10 -> 11
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    const std::vector<std::string> messages = Messages();
    EXPECT_EQ(std::vector<std::string>(messages.begin() + 1, messages.end()),
              (std::vector<std::string>{
                  "These settings are in effect now but could not be kept for the next start: VREF_CA_A(V).",
                  COCWispEnable::kDramNotice}));
}

TEST_F(WispPageTest, SwitchHandsOverToTheSwitchPage)
{
    class Host : public CBitmapDialog {
    public:
        Host() : CBitmapDialog(102) {}
        std::vector<int> commands;

    protected:
        bool OnCommand(int id) override
        {
            commands.push_back(id);
            return true;
        }
    } mainWindow;
    g_pBoard = &board;
    auto* page = new COCWispEnable(nullptr);
    page->Create(&mainWindow);
    page->ClockWorker().StopAndJoin();
    page->setEnabled(true);

    // Off: item 39 := 1, shown as the switch page reads it, and the switch page next.
    page->WispSwitch()->click();
    EXPECT_FALSE(page->WispSwitch()->isChecked());
    EXPECT_TRUE(page->SwitchPicture().endsWith("Disable_Mouse On.bmp"));
    EXPECT_EQ(board.items[39], 1);
    EXPECT_EQ(mainWindow.commands, std::vector<int>{ID_SHOW_OC_WISP_DISABLE});

    page->WispSwitch()->click();  // on
    EXPECT_EQ(board.Calls().back(), (Call{"SetBiosItem39", 0, true, false}));
    EXPECT_TRUE(page->SwitchPicture().endsWith("Enable.bmp"));
    EXPECT_EQ(mainWindow.commands.size(), 1u);
    delete page;
}

TEST_F(WispPageTest, SaveWritesEveryRowAndMinusOneForHiddenOnes)
{
    board.boardId = 5112;
    board.items[36] = 0;
    auto* page = OpenPage();
    page->SendCommand(3204);
    host.QueueFile(files.File("mine.ocwisp"));
    page->SendCommand(CTimingPage::IDC_SAVE);
    EXPECT_EQ(files.Read("mine.ocwisp"),
              Lines({133, -1, -1, 21, 30, -1, 35, 36, 37, 38, 1000, 1000, 1000, -1, -1, 0, 1, 9, 9, 9, 24, 74, 10,
                     5, 4, 5, 20}));
    ASSERT_EQ(host.FileRequests().size(), 1u);
    const FileDialogRequest request = host.FileRequests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExt, "ocwisp");
    EXPECT_EQ(request.fileName, "*.ocwisp");
    EXPECT_EQ(request.filter, "*.ocwisp(OCWisp Config File)|*.ocwisp||");

    // Loaded back into a page that stands elsewhere, from the folder chosen.
    auto* other = OpenPage();
    other->SendCommand(3304);
    other->SendCommand(3211);
    host.QueueFile(files.File("mine.ocwisp"));
    other->SendCommand(CTimingPage::IDC_LOAD);
    Finish(other);
    EXPECT_FALSE(host.FileRequests()[1].save);
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetItem2", 21, false, true}, {"SetFanAlarmLimit0", 1000, false, true}}));
    EXPECT_EQ(other->Slider(2203)->GetPos(), 21);
    EXPECT_EQ(other->Slider(1034)->GetPos(), 1000);
    EXPECT_EQ(other->ValueDirty(), 0u);
    EXPECT_TRUE(Messages().empty());
}

// Lines that differ from the page, near enough, applied at once; everything
// else left alone (the board stands at the file's "same" values).
TEST_F(WispPageTest, LoadAppliesOnlyValuesWithinReachAndRange)
{
    struct Case {
        const char* what;
        std::map<int, std::string> lines;
        int count;
        std::vector<Call> calls;
    };
    const std::vector<Case> cases = {
        {"base clock 17 away", {{1, "150"}}, 27, {{"SetBaseClock", 150, false, true}}},
        {"base clock 20 away", {{1, "153"}}, 27, {}},
        {"base clock below 100", {{1, "99"}}, 27, {}},
        {"hidden display rows", {{2, "25"}, {3, "25"}, {6, "25"}}, 27, {}},
        {"voltage 39 steps away", {{4, "59"}}, 27, {{"SetItem2", 59, false, true}}},
        {"voltage 40 steps away", {{4, "60"}}, 27, {}},
        {"VREF rows", {{7, "40"}, {8, "41"}, {9, "42"}, {10, "43"}}, 27,
         {{"SetItem7", 40, false, true}, {"SetItem8", 41, false, true}, {"SetItem9", 42, false, true},
          {"SetItem10", 43, false, true}}},
        {"huge fan limit", {{11, "9000"}, {15, "0"}}, 27, {{"SetFanAlarmLimit4", 0, false, true}}},
        {"fan limit at the top", {{11, "5000"}}, 27, {{"SetFanAlarmLimit0", 5000, false, true}}},
        {"not numbers", {{4, "x"}, {5, "2 3"}, {12, "1e3"}, {13, "1200"}}, 27, {{"SetFanAlarmLimit2", 1200, false, true}}},
        {"negative lines", {{4, "-1"}, {17, "-1"}, {26, "-5"}}, 27, {}},
        {"timing beyond its range", {{19, "40"}}, 27, {}},
        {"timing at the top of its range", {{19, "15"}}, 27, {{"SetBiosItem15", 15, false, true}}},
        {"timing rows", {{17, "2"}, {27, "30"}}, 27, {{"SetBiosItem13", 2, false, true}, {"SetBiosItem23", 30, false, true}}},
        {"check unchanged", {{16, "1"}}, 27, {}},
        // The DRAM rows, drawn disabled under Auto, keep what they show.
        {"check to auto", {{16, "0"}, {18, "11"}}, 27, {{"SetBiosItem36", 0, true, true}}},
        {"file ends early", {{4, "25"}}, 4, {{"SetItem2", 25, false, true}}},
        {"empty file", {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WispBoard fresh;
        board.items = fresh.items;
        for (std::size_t i = 0; i < std::size(board.current); ++i) board.current[i] = fresh.current[i].load();
        auto* page = Open<COCWispEnable>(board);
        page->ClockWorker().StopAndJoin();
        const std::size_t before = board.Calls().size();
        files.Write("case.ocwisp", WispFile(c.lines, c.count));
        page->LoadWispFile(files.File("case.ocwisp"));
        Finish(page);
        const std::vector<Call> calls = board.Calls();
        EXPECT_EQ(std::vector<Call>(calls.begin() + static_cast<long>(before), calls.end()), c.calls);
        delete page;
    }
    // Values beyond their rows' ranges leave the rows as they were, and are named.
    auto* page = OpenPage();
    files.Write("fan.ocwisp", WispFile({{11, "9000"}, {19, "40"}}));
    page->LoadWispFile(files.File("fan.ocwisp"));
    Finish(page);
    EXPECT_EQ(Value(page, 1068), "1000 rpm");
    EXPECT_EQ(Value(page, 1163), "9");
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "These settings in the file are out of range and were left as they are: CPU FAN MIN, tRCD.");
    // A file that is not there changes nothing.
    const std::size_t calls = board.Calls().size();
    const std::size_t messages = Messages().size();
    page->LoadWispFile(files.File("missing.ocwisp"));
    Finish(page);
    EXPECT_EQ(board.Calls().size(), calls);
    EXPECT_EQ(Messages().size(), messages);
}

// An option beyond the board's list is never applied: the row is named; the
// list's last option itself is applied.
TEST_F(WispPageTest, LoadLeavesAnOptionBeyondTheListAndNamesIt)
{
    board.current[3] = 90;
    auto* page = OpenPage();
    files.Write("far.ocwisp", WispFile({{5, "100"}}));
    page->LoadWispFile(files.File("far.ocwisp"));
    Finish(page);
    EXPECT_EQ(board.Calls(), std::vector<Call>{});
    EXPECT_EQ(page->Slider(2204)->GetPos(), 90);
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "These settings in the file are out of range and were left as they are: PCH 1.05(V)."});

    host.QueueAnswer(kIdOk);  // 99 lies outside the recommended window
    files.Write("last.ocwisp", WispFile({{5, "99"}}));
    page->LoadWispFile(files.File("last.ocwisp"));
    Finish(page);
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetItem3", 99, false, true}}));
    EXPECT_EQ(page->Slider(2204)->GetPos(), 99);
}

TEST_F(WispPageTest, LoadAsksAboutNotRecommendedValuesFirst)
{
    auto* page = OpenPage();
    bool busy = true;
    host.onMessage = [&](const ScriptedHost::Shown&) { busy = frame::HardwareBusy().IsBusy(); };
    files.Write("risky.ocwisp", WispFile({{5, "65"}, {11, "2000"}}));
    host.QueueAnswer(kIdCancel);
    page->LoadWispFile(files.File("risky.ocwisp"));
    Finish(page);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Not recommended PCH 1.05(V).\nApply the setting?"});
    EXPECT_FALSE(busy);
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetFanAlarmLimit0", 2000, false, true}}));
    EXPECT_EQ(page->Slider(2204)->GetPos(), 30);

    host.QueueAnswer(kIdOk);
    page->LoadWispFile(files.File("risky.ocwisp"));
    Finish(page);
    EXPECT_EQ(board.Calls().back(), (Call{"SetItem3", 65, false, true}));
    EXPECT_EQ(Value(page, 1077), "now3:65");  // read back from the board after the load
}

// A load writes its own DRAM rows, tells the user after letting the hardware
// go, and keeps the user's other changes pending.
TEST_F(WispPageTest, LoadKeepsTheUsersPendingChanges)
{
    auto* page = OpenPage();
    page->SendCommand(1288);  // CAS latency 10, not applied yet
    page->SendCommand(3201);  // base clock 134, not applied yet
    page->SendCommand(3205);  // PCH 1.05 V 31, not applied yet
    bool busy = true;
    host.onMessage = [&](const ScriptedHost::Shown&) { busy = frame::HardwareBusy().IsBusy(); };
    files.Write("tras.ocwisp", WispFile({{1, "-1"}, {5, "-1"}, {18, "-1"}, {21, "25"}}));
    page->LoadWispFile(files.File("tras.ocwisp"));
    Finish(page);
    EXPECT_EQ(board.Calls(), (std::vector<Call>{{"SetBiosItem17", 25, false, true}}));
    EXPECT_EQ(Messages(), std::vector<std::string>{COCWispEnable::kDramNotice});
    EXPECT_FALSE(busy);
    EXPECT_EQ(page->TimingDirty(), 0x2u);
    EXPECT_EQ(Value(page, 1165), "25");
    EXPECT_EQ(Value(page, 1073), "134 MHz");
    EXPECT_EQ(Value(page, 1077), "I3:31");

    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(page);
    const std::vector<Call> calls = board.Calls();
    EXPECT_EQ(std::vector<Call>(calls.begin() + 1, calls.end()),
              (std::vector<Call>{{"SetBaseClock", 134, false, true}, {"SetItem3", 31, false, true},
                                 {"SetBiosItem14", 10, false, true}}));
}

// A load one of whose writes does not take shows what the board holds for
// the rows it wrote, and nothing else: the user's pending rows (a DRAM row,
// the check, or the failed row itself moved again while the load waited for
// the hardware) keep the user's values, and Apply writes them.
TEST_F(WispPageTest, ALoadsFailedWriteKeepsTheUsersPendingRows)
{
    board.stuck = {3};
    // PCH 1.05 V two options up; no line for the base clock, the check or CAS.
    files.Write("pch.ocwisp", WispFile({{1, "-1"}, {5, "32"}, {16, "-1"}, {18, "-1"}}));
    struct Pending {
        const char* what;
        bool whileLoading;  // touched while the load's pass waits for the hardware
        std::function<void(COCWispEnable*)> touch;
        std::function<void(COCWispEnable*)> expectShown;
        Call applied;
    };
    const std::vector<Pending> cases = {
        {"CAS latency 9 -> 10", false, [](COCWispEnable* page) { page->SendCommand(1288); },
         [](COCWispEnable* page) {
             EXPECT_EQ(page->Slider(1701)->GetPos(), 10);
             EXPECT_EQ(Value(page, 1162), "10");
             EXPECT_EQ(page->Slider(2204)->GetPos(), 30);  // as the board holds it
         },
         {"SetBiosItem14", 10, false, true}},
        {"the check to Auto", false, [](COCWispEnable* page) { page->Button(COCWispEnable::IDC_AUTO_TIMING)->click(); },
         [](COCWispEnable* page) {
             EXPECT_FALSE(page->AutoTimingChecked());
             EXPECT_FALSE(page->Slider(1701)->isEnabled());
             EXPECT_EQ(page->Slider(2204)->GetPos(), 30);
         },
         {"SetBiosItem36", 0, true, true}},
        {"PCH 1.05 V 32 -> 33 while loading", true, [](COCWispEnable* page) { page->SendCommand(3205); },
         [](COCWispEnable* page) {
             EXPECT_EQ(page->Slider(2204)->GetPos(), 33);
             EXPECT_EQ(Value(page, 1077), "I3:33");
         },
         {"SetItem3", 33, false, true}},
    };
    for (const Pending& c : cases) {
        SCOPED_TRACE(c.what);
        auto* page = OpenPage();
        if (!c.whileLoading) c.touch(page);
        const std::size_t told = Messages().size();
        ASSERT_TRUE(frame::HardwareBusy().TryClaim());
        page->LoadWispFile(files.File("pch.ocwisp"));
        if (c.whileLoading) c.touch(page);
        frame::HardwareBusy().Release();
        Finish(page);
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(std::vector<std::string>(messages.begin() + static_cast<std::ptrdiff_t>(told), messages.end()),
                  std::vector<std::string>{"These settings could not be written: PCH 1.05(V)."});
        c.expectShown(page);
        const std::size_t before = board.Calls().size();
        page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
        Finish(page);
        const std::vector<Call> calls = board.Calls();
        EXPECT_EQ(std::vector<Call>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
                  std::vector<Call>{c.applied});
    }
}

TEST_F(WispPageTest, ClearingTheAutoCheckRestoresAutoTiming)
{
    auto* page = OpenPage();
    // Without "auto.timing" only the check changes.
    page->Button(COCWispEnable::IDC_AUTO_TIMING)->click();
    EXPECT_FALSE(page->AutoTimingChecked());
    EXPECT_EQ(page->TimingDirty(), 0x800u);
    EXPECT_EQ(page->Slider(1701)->GetPos(), 9);
    EXPECT_FALSE(page->Slider(1701)->isEnabled());

    // Lines 1-12 of the Intel layout: the check, then items 13-23; a -1 leaves
    // its row alone, and the rest of the file is not read.
    home.Write("auto.timing", Lines({0, 2, 11, -1, 10, 30, 100, 12, 6, 5, 6, 30, 0, 5, 6}));
    auto* other = OpenPage();
    other->SendCommand(1298);  // CAS latency 8
    other->Button(COCWispEnable::IDC_AUTO_TIMING)->click();
    EXPECT_FALSE(other->AutoTimingChecked());
    const std::vector<std::pair<int, int>> positions = {{1700, 2}, {1701, 11}, {1702, 9}, {1703, 10}, {1704, 30},
                                                        {1705, 100}, {1706, 12}, {1707, 6}, {1708, 5}, {1709, 6},
                                                        {1710, 30}};
    for (const auto& [slider, position] : positions) EXPECT_EQ(other->Slider(slider)->GetPos(), position) << slider;
    EXPECT_EQ(Value(other, 1162), "11");
    EXPECT_EQ(Value(other, 1163), "9");
    EXPECT_EQ(other->TimingDirty(), 0x800u | 0x7FBu);
    EXPECT_TRUE(board.Calls().empty());

    other->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    Finish(other);
    const std::vector<Call> calls = board.Calls();
    ASSERT_EQ(calls.size(), 11u);
    EXPECT_EQ(calls[1], (Call{"SetBiosItem14", 11, false, true}));
    EXPECT_EQ(calls[2], (Call{"SetBiosItem16", 10, false, true}));
    EXPECT_EQ(calls[10], (Call{"SetBiosItem36", 0, true, true}));
}

}  // namespace
}  // namespace wisp_test
