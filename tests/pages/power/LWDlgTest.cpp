// The power-saving page on a scripted board: sliders and their ranges, the
// follow-board rule, mode handlers, Apply, the availability of the modes, the
// layout by board and the "*.lw" file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <set>

#include "PowerFixture.h"
#include "app/PageIds.h"
#include "frame/Workers.h"
#include "pages/power/LWSettingsFile.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"

namespace power_test {
namespace lw_page {
namespace {

using LWPage = PowerFixture;

constexpr COLORREF kGrey = RGB(170, 170, 170);  // unmeasured figures, readable on the skin
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The page with its init worker done and one refresh pass shown.
CLWDlg* Ready(CLWDlg* page)
{
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->ControlsReady(); }, 3000));
    return page;
}

std::vector<int> Positions(const CLWDlg& page)
{
    std::vector<int> positions;
    for (int id : CLWDlg::kSliders) positions.push_back(page.Slider(id)->GetPos());
    return positions;
}

std::vector<int> PhasePositions(const CLWDlg& page)
{
    std::vector<int> positions = Positions(page);
    positions.resize(4);
    return positions;
}

TEST(LWRanges, CpuPhaseSliderRangeByBoard)
{
    struct Case {
        int id, version, max;
    };
    const std::vector<Case> cases = {
        {5107, 1, 3}, {5108, 1, 3}, {5117, 1, 3}, {5109, 1, 8}, {5110, 1, 8}, {5111, 1, 8}, {5113, 1, 8},
        {5114, 1, 8}, {5136, 1, 8}, {5112, 1, 6}, {5112, 0, 1}, {5116, -1, 6}, {5116, 0, 1}, {5115, 1, 1},
        {5122, 1, 1}, {5104, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(CLWDlg::CpuPhaseMax(c.id, c.version), c.max) << c.id << " v" << c.version;
}

TEST_F(LWPage, InitReadsThePhasesAndPutsTheFansAtTheTop)
{
    board.Change([](BoardState& s) {
        s.phases = {12, 1, 0, 1};  // a CPU reading beyond the slider's range is clamped
        s.baseClock = 200;         // modes unavailable: 1253 stays disabled
    });
    auto* page = Ready(Open<CLWDlg>());
    EXPECT_EQ(page->Slider(1520)->GetRangeMax(), 8);
    EXPECT_EQ(Positions(*page), (std::vector<int>{8, 1, 0, 1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(TextOf(page->Label(1624)), "CPU 8");
    EXPECT_EQ(TextOf(page->Label(1626)), "PCH 0");
    for (int id = 1506; id <= 1510; ++id) EXPECT_EQ(TextOf(page->Label(id)), "100 %") << id;
    EXPECT_EQ(TextOf(page->Label(1515)), "1200 rpm");
    for (int id = 1521; id <= 1528; ++id) EXPECT_EQ(page->Slider(id)->GetRangeMax(), id < 1524 ? 1 : 2) << id;
    EXPECT_FALSE(page->Modes().Button(0)->isEnabledTo(page));
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_FALSE(page->Modes().Button(0)->isEnabledTo(page));

    // Modes available again: the next pass enables 1253.
    board.Change([](BoardState& s) { s.baseClock = 133; });
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_TRUE(page->Modes().Button(0)->isEnabledTo(page));
}

TEST_F(LWPage, AMovedSliderStaysTheUsersUntilApplyWhichWritesEveryVisibleSlider)
{
    auto* page = Ready(Open<CLWDlg>());
    ASSERT_TRUE(WaitRefreshes(*page, 1));
    board.Change([](BoardState& s) { s.phases = {4, 1, 0, 0}; });
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_EQ(page->Slider(1520)->GetPos(), 4);

    // The user drags the CPU slider to 6: the text follows, the board is not written.
    page->Slider(1520)->setFocus();
    page->Slider(1520)->SetPos(5);
    QTest::keyClick(page->Slider(1520), Qt::Key_Right);
    EXPECT_EQ(TextOf(page->Label(1624)), "CPU 6");
    EXPECT_FALSE(g_bLWFollowBoard.load());
    ASSERT_TRUE(WaitRefreshes(*page, 3));
    EXPECT_EQ(page->Slider(1520)->GetPos(), 6);
    EXPECT_TRUE(board.Calls().empty());

    // A hidden fan row is never written.
    page->Slider(1528)->hide();
    page->Slider(1525)->SetPos(0);
    page->OnApply();
    ASSERT_TRUE(SettleGuiTurns());  // written in the GUI thread's turn
    EXPECT_EQ(board.Calls(), (std::vector<std::string>{"SetCpuPhaseMode 6", "SetDdrPhaseMode 1", "SetPchPhaseMode 0",
                                                       "SetVttPhaseMode 0", "SetCpuFanLevel 2", "SetSystemFan1Level 0",
                                                       "SetSystemFan2Level 2", "SetSystemFan3Level 2"}));
    EXPECT_TRUE(g_bLWFollowBoard.load());
    // The next pass shows the board's reading again.
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_EQ(page->Slider(1520)->GetPos(), 4);
}

TEST_F(LWPage, ModeHandlersMoveThePhaseSlidersAndApplyTheMode)
{
    auto* page = Ready(Open<CLWDlg>());
    ASSERT_TRUE(WaitRefreshes(*page, 2));  // 1253 enabled by the first pass
    g_bLWFollowBoard = false;
    ASSERT_TRUE(page->SendCommand(ID_LW_MODE_DEFAULT));  // relayed while the page is not shown
    ASSERT_TRUE(SettleGuiTurns());
    EXPECT_EQ(PhasePositions(*page), (std::vector<int>{8, 1, 1, 1}));
    EXPECT_EQ(page->Modes().CheckedMode(), 0);
    EXPECT_EQ(board.Calls(), (std::vector<std::string>{"SetPowerSavingMode 0", "ApplyPowerSavingMode"}));
    EXPECT_TRUE(g_bLWFollowBoard.load());

    board.ClearCalls();
    ASSERT_TRUE(MouseClickSettled(page->Modes().Button(2)));
    EXPECT_EQ(PhasePositions(*page), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(page->Modes().CheckedMode(), 2);
    EXPECT_EQ(board.Calls(), (std::vector<std::string>{"SetPowerSavingMode 2", "ApplyPowerSavingMode"}));

    // Unavailable modes: a relayed command only sets the follow flag.
    board.Change([](BoardState& s) { s.baseClock = 135; });
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_FALSE(page->Slider(1520)->isEnabledTo(page));
    EXPECT_TRUE(page->Slider(1524)->isEnabledTo(page));
    EXPECT_TRUE(page->ModeSyncActive());
    board.ClearCalls();
    g_bLWFollowBoard = false;
    ASSERT_TRUE(CommandSettled(*page, ID_LW_MODE_OPTIMIZE));
    EXPECT_TRUE(board.Calls().empty());
    EXPECT_TRUE(g_bLWFollowBoard.load());
}

// Says only whether the driver's helper is gone; the scripted board needs no channel.
class LossOnlyChannel final : public platform::driver::DeviceChannel {
public:
    platform::driver::Handle Open(const std::string&) override { return platform::driver::Handle{}; }
    void Close(platform::driver::Handle) override {}
    bool Control(platform::driver::Handle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t,
                 std::uint32_t& bytesReturned) override
    {
        bytesReturned = 0;
        return false;
    }
    bool Lost() const override { return lost.load(); }
    std::atomic<bool> lost{false};
};

// A mode chosen while the page still waits to judge the modes is carried out
// once they are judged; when the driver is lost first, that reading never
// comes: the mode is not written, the page keeps its rows, and the mode is
// named as not written.
TEST_F(LWPage, AModeWaitingForTheRowsWhenTheDriverIsLostIsNamedAsNotWritten)
{
    LossOnlyChannel channel;
    platform::driver::ScopedDriverPlatform scope({nullptr, nullptr, &channel});
    platform::ui::ScriptedHost dialogs;
    platform::ui::ScopedHost dialogsScope(dialogs);
    // The hardware held by the GUI thread: the init worker cannot read the rows yet.
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    auto* page = Open<CLWDlg>();
    ASSERT_FALSE(page->ControlsReady());
    const std::vector<int> rows = PhasePositions(*page);
    ASSERT_TRUE(page->SendCommand(ID_LW_MODE_MAX));
    channel.lost = true;
    static_cast<TStackedPage*>(page)->OnDriverLost();
    const bool told = QTest::qWaitFor([&dialogs] { return !dialogs.Messages().empty(); }, 3000);
    frame::HardwareBusy().Release();
    ASSERT_TRUE(told);
    ASSERT_TRUE(SettleGuiTurns());
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text, "These settings could not be written: Max Power Saving.");
    for (const std::string& call : board.Calls()) EXPECT_FALSE(call.starts_with("SetPowerSavingMode")) << call;
    EXPECT_EQ(PhasePositions(*page), rows);
    // Told once: another notice of the loss names nothing again.
    static_cast<TStackedPage*>(page)->OnDriverLost();
    QTest::qWait(50);
    EXPECT_EQ(dialogs.Messages().size(), 1u);
}

TEST_F(LWPage, ModesAvailableByVendorLimitAndBoard)
{
    struct Case {
        const char* vendor;
        int id, clock;
        bool available;
    };
    const std::vector<Case> cases = {{"Intel", 5136, 134, true}, {"Intel", 5136, 135, false},
                                     {"INTEL", 5136, 200, true}, {"INTEL", 5136, 201, false},
                                     {"AMD", 5119, 260, true},   {"AMD", 51197, 260, true},
                                     {"Intel", 5119, 135, false}, {"AMD", 5122, 201, false}};
    for (const Case& c : cases) {
        board.Change([&c](BoardState& s) {
            s.texts[0] = c.vendor;
            s.boardId = c.id;
            s.baseClock = c.clock;
        });
        auto* page = Ready(Open<CLWDlg>());
        ASSERT_TRUE(WaitRefreshes(*page, 1));
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(page->Modes().Button(mode)->isEnabledTo(page), c.available) << c.vendor << " " << c.id << " " << c.clock;
        for (int id = 1520; id <= 1523; ++id) EXPECT_EQ(page->Slider(id)->isEnabledTo(page), c.available) << id;
        if (!c.available) {
            // The mode marks keep following the board.
            board.Change([](BoardState& s) { s.powerSavingMode = 1; });
            EXPECT_TRUE(QTest::qWaitFor([page] { return page->Modes().CheckedMode() == 1; }, 3000));
            board.Change([](BoardState& s) { s.powerSavingMode = 0; });
        }
        CLWDlg::SuspendWorkerThreads();
        delete page;
        g_bStopLWThreads = false;
    }
}

TEST_F(LWPage, RefreshShowsTheFiguresAndTheEnergyTotals)
{
    board.Change([](BoardState& s) {
        s.cpuPower = 64.0;
        s.savingPercent = 25.0;
    });
    auto* page = Ready(Open<CLWDlg>());
    ASSERT_TRUE(WaitRefreshes(*page, 2));
    EXPECT_EQ(TextOf(page->Label(1103)), "64.000 W");
    EXPECT_EQ(TextOf(page->Label(1104)), "25.0 %");
    EXPECT_EQ(TextOf(page->Label(1244)), "25.0 %");
    EXPECT_EQ(TextOf(page->Label(1108)), "rail 32");
    EXPECT_EQ(TextOf(page->Label(1107)), "rail 34");
    EXPECT_EQ(TextOf(page->Label(1243)), "16.0 W");
    // A board without a power meter keeps no totals.
    EXPECT_EQ(TextOf(page->Label(1150)), "0.0 Wh");
    EXPECT_EQ(TextOf(page->Label(1221)), "0.0 Wh");
}

// Shown, a pass starts at every 500 ms tick; hidden, after the longer pause.
// The pause is long beside the waits, so that a loaded machine's delays
// (a pass that takes long, a late look at the count) do not blur the two.
TEST_F(LWPage, RefreshesLessOftenWhileHidden)
{
    constexpr int kHiddenMs = 6000;
    CLWDlg::SetHiddenRefreshPeriod(kHiddenMs);
    auto* page = Ready(Open<CLWDlg>());
    ASSERT_TRUE(WaitRefreshes(*page, 1));
    unsigned passes = page->RefreshPasses();
    QTest::qWait(2000);
    EXPECT_EQ(page->RefreshPasses(), passes);
    // The pause is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->RefreshPasses() > passes; }, 3 * kHiddenMs));

    host->show();
    page->show();
    passes = page->RefreshPasses();
    // Two passes: shown, within about a second; hidden, not before two whole
    // pauses from the last.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->RefreshPasses() >= passes + 2; }, kHiddenMs + 2000));
}

TEST_F(LWPage, StopEndsBothWorkersAndLaterTicksStartNothing)
{
    auto* page = Open<CLWDlg>();
    CLWDlg::SuspendWorkerThreads();
    EXPECT_FALSE(page->WorkersRunning());
    const unsigned passes = page->RefreshPasses();
    QTest::qWait(1200);
    EXPECT_EQ(page->RefreshPasses(), passes);
    EXPECT_FALSE(page->WorkersRunning());
}

// --- layout by board ---

const std::map<std::string, std::vector<int>> kRows = {
    {"fan0", {1501, 1506, 1524, 1514}}, {"fan1", {1502, 1507, 1525, 1515}}, {"fan2", {1503, 1508, 1526, 1516}},
    {"fan3", {1504, 1509, 1527, 1517}}, {"fan4", {1505, 1510, 1528, 1518}}, {"phase0", {1620, 1624, 1520}},
    {"phase1", {1621, 1625, 1521}},     {"phase2", {1622, 1626, 1522}},     {"phase3", {1623, 1627, 1523}},
    {"modes", {1253, 1254, 1255}},      {"cpuHeader", {1099, 1312}},        {"wispHeader", {1120}},
    {"wispIcon", {1311}},               {"phaseHeader", {1100, 1314}},
    {"figures", {1149, 1241, 1242, 1220, 1150, 1243, 1244, 1221, 1145, 1215, 1216, 1103, 1104, 1105, 1108, 1106,
                 1107, 1511, 1512, 1513}},
};

struct LayoutCase {
    const char* name;
    std::function<void(BoardState&)> board;
    std::string wmiVersion;
    std::set<std::string> hidden;
    bool grey;
    bool railsBlack;
};

BoardState Named(const char* vendor, int id, int version)
{
    BoardState s;
    s.texts[0] = vendor;
    for (int n = 21; n <= 25; ++n) s.texts[n] = "F" + std::to_string(n);
    s.boardId = id;
    s.version = version;
    return s;
}

TEST_F(LWPage, LayoutByBoard)
{
    const std::set<std::string> fans34Phases = {"fan3", "fan4", "phase1", "phase2", "phase3"};
    const std::set<std::string> headers = {"cpuHeader", "wispHeader", "wispIcon"};
    auto with = [](std::set<std::string> a, const std::set<std::string>& more) {
        a.insert(more.begin(), more.end());
        return a;
    };
    auto is = [](BoardState s) { return [s](BoardState& state) { state = s; }; };
    const std::vector<LayoutCase> cases = {
        {"Intel 5109 keeps the template", is(Named("Intel", 5109, 1)), "1.0", {}, false, false},
        // No board's texts turn black on the dark skin (5104's rail figures and header included).
        {"5104 v1", is(Named("Intel", 5104, 1)), "1.0", with(fans34Phases, {"wispIcon"}), false, false},
        {"5104 v-1", is(Named("Intel", 5104, -1)), "1.0", with(fans34Phases, {"wispIcon", "phase0", "modes"}), false, false},
        {"5101 v-1", is(Named("Intel", 5101, -1)), "1.0", with(headers, {"modes"}), false, false},
        {"5105 v1", is(Named("Intel", 5105, 1)), "1.0", headers, false, false},
        {"5107 v1", is(Named("Intel", 5107, 1)), "1.0", headers, false, false},
        {"5108 v1", is(Named("Intel", 5108, 1)), "1.0", headers, false, false},
        {"5120 v-1", is(Named("Intel", 5120, -1)), "1.0", with(headers, {"modes"}), false, false},
        {"5133 v1", is(Named("Intel", 5133, 1)), "1.0", headers, false, false},
        {"51201", is(Named("AMD", 51201, 1)), "1.0", with(headers, {"modes"}), false, false},
        {"5112 v0", is(Named("Intel", 5112, 0)), "1.0", with(fans34Phases, {"modes"}), true, false},
        {"5112 v1", is(Named("Intel", 5112, 1)), "1.0", fans34Phases, false, false},
        {"5114", is(Named("Intel", 5114, 1)), "1.0", {"fan3", "fan4", "phase1", "phase2"}, false, false},
        {"5116", is(Named("Intel", 5116, 1)), "1.0", fans34Phases, false, false},
        {"5115 not Intel, with fan 3/4 texts", is(Named("INTEL", 5115, 1)), "1.0", fans34Phases, true, false},
        {"5118 v1", is(Named("Intel", 5118, 1)), "1.0", fans34Phases, true, false},
        {"5125 v1", is(Named("Intel", 5125, 1)), "1.0", fans34Phases, true, false},
        {"5127 v1", is(Named("Intel", 5127, 1)), "1.0", fans34Phases, true, false},
        {"5128 v1", is(Named("Intel", 5128, 1)), "1.0", fans34Phases, true, false},
        {"5132 v-1", is(Named("Intel", 5132, -1)), "1.0", with(fans34Phases, {"phase0", "modes"}), true, false},
        {"5135 v1", is(Named("Intel", 5135, 1)), "1.0", fans34Phases, true, false},
        {"5126 detected 2", [](BoardState& s) { s = Named("Intel", 5126, 1); s.detected = 2; }, "1.0",
         with(fans34Phases, {"modes"}), true, false},
        {"5126 detected 3", [](BoardState& s) { s = Named("Intel", 5126, 1); s.detected = 3; }, "1.0",
         with(fans34Phases, {"modes", "figures"}), true, false},
        {"5122 board version 3.x", is(Named("AMD", 5122, 1)), "3.0", {"fan2"}, false, false},
        {"5122 board version 5.x", is(Named("AMD", 5122, 1)), "5.0", headers, false, false},
        {"51022", is(Named("AMD", 51022, 1)), "1.0", {"fan1"}, false, false},
        {"51241", is(Named("AMD", 51241, 1)), "1.0", {"fan1"}, false, false},
        {"5138", is(Named("AMD", 5138, 1)), "1.0", {"fan2"}, false, false},
        {"51381", is(Named("AMD", 51381, 1)), "1.0", {"fan2"}, false, false},
        {"AMD without texts",
         [](BoardState& s) {
             s.texts = {{0, "AMD"}, {21, "CPU FAN"}};
             s.boardId = 5123;
         },
         "1.0",
         {"fan1", "fan2", "fan3", "fan4", "phase0", "phase1", "phase2", "phase3", "modes", "figures", "cpuHeader",
          "wispHeader", "wispIcon", "phaseHeader"},
         false, false},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_bStopLWThreads = true;  // the layout alone
        board.Change(c.board);
        UseBaseboardVersion(c.wmiVersion);
        auto* page = Open<CLWDlg>();
        for (const auto& [row, ids] : kRows) {
            for (int id : ids) {
                QWidget* control = page->Control(id);
                ASSERT_NE(control, nullptr) << id;
                EXPECT_EQ(control->isHidden(), c.hidden.count(row) == 1) << row << " " << id;
            }
        }
        EXPECT_EQ(page->Label(1103)->TextColor() == kGrey, c.grey);
        EXPECT_EQ(page->Label(1149)->TextColor() == kGrey, c.grey);
        for (int id : {1108, 1106, 1107, 1511, 1512, 1513, 1120})
            EXPECT_EQ(page->Label(id)->TextColor() == kBlack, c.railsBlack) << id;
        delete page;
    }
}

TEST_F(LWPage, RowCaptionsFromTheBoardTextsUnlessItSaysIntel)
{
    g_bStopLWThreads = true;
    board.Change([](BoardState& s) { s = Named("AMD", 5123, 1); s.texts[26] = "NB"; });
    auto* page = Open<CLWDlg>();
    EXPECT_EQ(TextOf(page->Label(1501)), "F21");
    EXPECT_EQ(TextOf(page->Label(1505)), "F25");
    EXPECT_EQ(TextOf(page->Label(1620)), "NB");
    delete page;
    board.Change([](BoardState& s) { s = Named("Intel", 5109, 1); });
    page = Open<CLWDlg>();
    EXPECT_EQ(TextOf(page->Label(1501)), "CPU Fan ");
    EXPECT_EQ(TextOf(page->Label(1502)), "System Fan1");
    EXPECT_EQ(TextOf(page->Label(1620)), "CPU");
}

// --- the "*.lw" file ---

class LWFile : public PowerFixture {
protected:
    std::string Path(const char* name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)).toStdString(); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(Path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const char* name) const
    {
        QFile file(QString::fromStdString(Path(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Loads name through the page's Load button with the dialog answering it.
    void Load(CLWDlg& page, const char* name)
    {
        platform::ui::ScriptedHost dialogs;
        platform::ui::ScopedHost scope(dialogs);
        dialogs.QueueFile(Path(name));
        page.SendCommand(CLWDlg::IDC_LOAD);
        ASSERT_EQ(dialogs.FileRequests().size(), 1u);
        EXPECT_FALSE(dialogs.FileRequests()[0].save);
        EXPECT_EQ(dialogs.FileRequests()[0].defaultExt, "lw");
        EXPECT_EQ(dialogs.FileRequests()[0].fileName, "*.lw");
        EXPECT_EQ(dialogs.FileRequests()[0].filter, "*.lw(Leafwatt Config File)|*.lw||");
    }
    void Save(CLWDlg& page, const char* name)
    {
        platform::ui::ScriptedHost dialogs;
        platform::ui::ScopedHost scope(dialogs);
        dialogs.QueueFile(Path(name));
        page.SendCommand(CLWDlg::IDC_SAVE);
        ASSERT_EQ(dialogs.FileRequests().size(), 1u);
        EXPECT_TRUE(dialogs.FileRequests()[0].save);
    }
    CLWDlg* OpenQuiet()
    {
        // The init worker's positions, then no refresh passes in the way.
        auto* page = Ready(Open<CLWDlg>());
        CLWDlg::SuspendWorkerThreads();
        board.ClearCalls();
        return page;
    }

    QTemporaryDir dir;
};

const std::vector<std::string> kAllWrites = {"SetCpuPhaseMode", "SetDdrPhaseMode", "SetPchPhaseMode",
                                             "SetVttPhaseMode", "SetCpuFanLevel",  "SetSystemFan1Level",
                                             "SetSystemFan2Level", "SetSystemFan3Level", "SetSystemFan4Level"};

std::vector<std::string> Writes(const std::vector<int>& values, const std::set<std::size_t>& skipped = {})
{
    std::vector<std::string> calls;
    for (std::size_t n = 0; n < values.size(); ++n)
        if (!skipped.count(n)) calls.push_back(kAllWrites[n] + " " + std::to_string(values[n]));
    return calls;
}

TEST_F(LWFile, SaveWritesHiddenRowsAsMinusOneAndLoadLeavesThemAlone)
{
    board.Change([](BoardState& s) { s.phases = {3, 1, 1, 0}; });
    auto* page = OpenQuiet();
    for (int id : {1521, 1522, 1523}) page->Slider(id)->hide();
    page->Slider(1526)->SetPos(1);
    Save(*page, "rails.lw");
    EXPECT_EQ(Read("rails.lw"), QByteArray("3\r\n-1\r\n-1\r\n-1\r\n2\r\n2\r\n1\r\n2\r\n2\r\n"));
    EXPECT_TRUE(board.Calls().empty());

    // On a board with the rows, their sliders stay where they are; all visible ones are applied.
    for (int id : {1521, 1522, 1523}) page->Slider(id)->show();
    page->Slider(1520)->SetPos(7);
    page->Slider(1526)->SetPos(2);
    page->Slider(1522)->SetPos(0);
    Load(*page, "rails.lw");
    EXPECT_EQ(Positions(*page), (std::vector<int>{3, 1, 0, 0, 2, 2, 1, 2, 2}));
    EXPECT_EQ(board.Calls(), Writes({3, 1, 0, 0, 2, 2, 1, 2, 2}));
    EXPECT_TRUE(g_bLWFollowBoard.load());
}

TEST_F(LWFile, RoundTripKeepsEveryVisibleSliderAndWritesThem)
{
    auto* page = OpenQuiet();
    const std::vector<int> set = {5, 0, 1, 1, 0, 1, 2, 0, 1};
    for (std::size_t n = 0; n < set.size(); ++n) page->Slider(CLWDlg::kSliders[n])->SetPos(set[n]);
    Save(*page, "round.lw");
    for (int id : CLWDlg::kSliders) page->Slider(id)->SetPos(0);
    Load(*page, "round.lw");
    EXPECT_EQ(Positions(*page), set);
    EXPECT_EQ(board.Calls(), Writes(set));
}

TEST_F(LWFile, LinesAreReadOneByOneLeftOutBeyondTheirSlidersAndNeverMoreThanNine)
{
    struct Case {
        const char* name;
        QByteArray content;
        std::vector<int> positions;  // from a start of {2, 0, 0, 0, 1, 1, 1, 1, 1}
    };
    const std::vector<Case> cases = {
        {"a single value", "3\r\n", {3, 0, 0, 0, 1, 1, 1, 1, 1}},
        // A position beyond its slider's range leaves the slider where it was.
        {"beyond the ranges", "9\n5\n-1\n7\n3\n99999999999\n99999999999999999999\n0\n0\n", {2, 0, 0, 0, 1, 1, 1, 0, 0}},
        {"ten values", "1\n1\n1\n1\n0\n0\n0\n0\n0\n2\n", {1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"bad lines skipped", "x\n1\n2 3\n\n-5\n0\n1.5\n0x2\n2\n", {2, 1, 0, 0, 1, 0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = OpenQuiet();
        const std::vector<int> start = {2, 0, 0, 0, 1, 1, 1, 1, 1};
        for (std::size_t n = 0; n < start.size(); ++n) page->Slider(CLWDlg::kSliders[n])->SetPos(start[n]);
        Write("case.lw", c.content);
        Load(*page, "case.lw");
        EXPECT_EQ(Positions(*page), c.positions);
        EXPECT_EQ(board.Calls(), Writes(c.positions));
        delete page;
        g_bStopLWThreads = false;
    }
}

// While the init worker waits for the hardware, the sliders hold no range of
// this board: Apply, Load and the modes send nothing (a relayed mode waits);
// once it is done, a file of 50s is left out: never 50, nor a row's top.
TEST_F(LWFile, NothingIsSentBeforeTheRangesAreSetAndNothingBeyondThemAfter)
{
    Write("fifty.lw", "50\n50\n50\n50\n50\n50\n50\n50\n50\n");
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    auto* page = Open<CLWDlg>();
    page->SendCommand(CLWDlg::IDC_APPLY);
    {
        platform::ui::ScriptedHost dialogs;
        platform::ui::ScopedHost scope(dialogs);
        dialogs.QueueFile(Path("fifty.lw"));
        page->SendCommand(CLWDlg::IDC_LOAD);
        EXPECT_TRUE(dialogs.FileRequests().empty());
    }
    page->SendCommand(ID_LW_MODE_OPTIMIZE);
    QTest::qWait(50);
    EXPECT_FALSE(page->ControlsReady());
    EXPECT_TRUE(board.Calls().empty());
    frame::HardwareBusy().Release();
    // Carried out once the rows are read and a refresh pass has set the buttons.
    EXPECT_TRUE(QTest::qWaitFor([page] { return page->ControlsReady() && page->ModesJudged(); }, 3000));
    EXPECT_EQ(board.Calls(), (std::vector<std::string>{"SetPowerSavingMode 1", "ApplyPowerSavingMode"}));

    CLWDlg::SuspendWorkerThreads();
    board.ClearCalls();
    const std::vector<int> before = Positions(*page);
    Load(*page, "fifty.lw");
    EXPECT_EQ(Positions(*page), before);
    EXPECT_EQ(board.Calls(), Writes(before));
}

// A file that cannot be read, or that sets no slider, must not force the
// fans to full speed and the phases to the page's positions.
TEST_F(LWFile, AFileThatSetsNothingAppliesNothing)
{
    Write("empty.lw", "");
    Write("text.lw", "Leafwatt settings\r\nfans: full\r\n");
    Write("negative.lw", "-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n");
    Write("binary.lw", QByteArray("\x00\xff\x01\x02\r\n\x80", 6));
    auto* page = OpenQuiet();
    const std::vector<int> before = Positions(*page);
    for (const char* name : {"missing.lw", "empty.lw", "text.lw", "negative.lw", "binary.lw"}) {
        SCOPED_TRACE(name);
        Load(*page, name);
        EXPECT_EQ(Positions(*page), before);
        EXPECT_TRUE(board.Calls().empty());
    }
    // Cancel does nothing either.
    platform::ui::ScriptedHost dialogs;
    platform::ui::ScopedHost scope(dialogs);
    dialogs.QueueFile(std::nullopt);
    page->SendCommand(CLWDlg::IDC_LOAD);
    page->SendCommand(CLWDlg::IDC_SAVE);
    EXPECT_TRUE(board.Calls().empty());
}

TEST_F(LWFile, LoadShowsTheFanLevelsOnlyOnBoards5104And5132)
{
    Write("fans.lw", "0\n0\n0\n0\n0\n1\n2\n0\n1\n");
    for (int id : {5104, 5132, 5136}) {
        SCOPED_TRACE(id);
        board.Change([id](BoardState& s) {
            s.boardId = id;
            s.fans[0] = 2100;
        });
        auto* page = OpenQuiet();
        Load(*page, "fans.lw");
        const bool shown = id != 5136;
        EXPECT_EQ(TextOf(page->Label(1506)), shown ? "50 %" : "100 %");
        EXPECT_EQ(TextOf(page->Label(1508)), shown ? "100 %" : "100 %");
        EXPECT_EQ(TextOf(page->Label(1510)), "100 %");  // fan 4's row: hidden on 5104 and 5132, never set from a file
        EXPECT_EQ(TextOf(page->Label(1514)), "2100 rpm");
        delete page;
        g_bStopLWThreads = false;
    }
}

}  // namespace
}  // namespace lw_page
}  // namespace power_test
