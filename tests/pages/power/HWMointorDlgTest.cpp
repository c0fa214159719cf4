// The hardware monitor page on a scripted board: the monitor pass, the fan
// alarm and its sound, the mode buttons and their limits, the layout by board.
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>

#include "PowerFixture.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "app/WaitCursorHooks.h"
#include "boards/BoardRegistry.h"
#include "boards/shared/BoardHooks.h"
#include "frame/WaitCursor.h"
#include "frame/Workers.h"
#include "sim/chips/MonitorSensors.h"
#include "sim/profiles/DigitalPwmProfiles.h"
#include "support/GuiTurns.h"

namespace power_test {
namespace {

constexpr COLORREF kRed = RGB(255, 112, 112);  // alarms, readable on the skin
constexpr COLORREF kCyan = RGB(128, 255, 255);
constexpr COLORREF kGrey = RGB(170, 170, 170);  // unmeasured figures, readable on the skin

using MonitorPage = PowerFixture;

TEST(MonitorTexts, TemperaturesInCelsiusAndFahrenheitTruncatedTowardZero)
{
    const std::vector<std::pair<int, std::string>> cases = {
        {45, "45 \xC2\xB0" "C / 113 \xC2\xB0" "F"}, {-1, "-1 \xC2\xB0" "C / 31 \xC2\xB0" "F"},
        {0, "0 \xC2\xB0" "C / 32 \xC2\xB0" "F"},    {-40, "-40 \xC2\xB0" "C / -40 \xC2\xB0" "F"},
        {37, "37 \xC2\xB0" "C / 98 \xC2\xB0" "F"},
    };
    for (const auto& [celsius, text] : cases) EXPECT_EQ(CHWMointorDlg::TemperatureText(celsius), text) << celsius;
}

// The presence rule of the system fans, pass by pass: a fan is watched from
// the pass after the one that first saw it turning; a speed equal to its limit
// is no alarm; the CPU fan is always watched.
TEST(MonitorFans, SystemFansAreWatchedOnceSeenTurning)
{
    std::array<bool, 4> present{false, false, false, true};
    CHWMointorDlg::Reading r;
    r.fanLimits = {1000, 1000, 1000, 1000, 700};
    struct Pass {
        std::array<int, 5> speeds;
        std::array<std::optional<COLORREF>, 5> colors;
        bool cpuAlarm;
    };
    const std::vector<Pass> passes = {
        // fan 2 never turns; fan 3 starts at 900 (unchanged colour in that pass); fan 4 present at start.
        {{0, 1200, 0, 0, 700}, {kRed, std::nullopt, std::nullopt, std::nullopt, kCyan}, true},
        {{1000, 1200, 0, 900, 699}, {kCyan, kCyan, std::nullopt, std::nullopt, kRed}, false},
        {{1500, 999, 0, 900, 800}, {kCyan, kRed, std::nullopt, kRed, kCyan}, false},
        {{1500, 1000, 0, 0, 800}, {kCyan, kCyan, std::nullopt, kRed, kCyan}, false},
    };
    // Fan 1 was seen at 1200 in the first pass: watched from the second on.
    for (std::size_t n = 0; n < passes.size(); ++n) {
        r.fanSpeeds = passes[n].speeds;
        const auto judged = CHWMointorDlg::JudgeFans(r, present);
        EXPECT_EQ(judged.cpuAlarm, passes[n].cpuAlarm) << "pass " << n;
        for (std::size_t fan = 0; fan < 5; ++fan) EXPECT_EQ(judged.colors[fan], passes[n].colors[fan]) << "pass " << n << " fan " << fan;
    }
    EXPECT_EQ(present, (std::array<bool, 4>{true, false, true, true}));
}

TEST_F(MonitorPage, CpuFanAlarmSoundsWhileThePageIsHiddenAndRecoveryStopsIt)
{
    board.Change([](BoardState& s) { s.fans = {1500, 1200, 0, 0, 0}; });
    auto* page = Open<CHWMointorDlg>();
    ASSERT_TRUE(page->isHidden());  // never shown
    ASSERT_TRUE(WaitPasses(*page, 1));
    EXPECT_EQ(TextOf(page->Label(1410)), "1500 rpm");
    EXPECT_EQ(page->Label(1410)->TextColor(), kCyan);
    EXPECT_FALSE(sound.Playing());

    board.Change([](BoardState& s) { s.fans[0] = 0; });
    ASSERT_TRUE(WaitPasses(*page, 2));
    EXPECT_EQ(TextOf(page->Label(1410)), "0 rpm");
    EXPECT_EQ(page->Label(1410)->TextColor(), kRed);
    EXPECT_TRUE(sound.Playing());
    EXPECT_EQ(sound.Name(), "SOUND.wav");
    // Started anew in every pass while the alarm holds.
    const int starts = sound.Starts();
    ASSERT_TRUE(WaitPasses(*page, 2));
    EXPECT_GE(sound.Starts(), starts + 2);

    board.Change([](BoardState& s) { s.fans[0] = 1000; });  // equal to the limit: no alarm
    ASSERT_TRUE(WaitPasses(*page, 2));
    EXPECT_EQ(page->Label(1410)->TextColor(), kCyan);
    EXPECT_FALSE(sound.Playing());
    // A system fan that never turned is never red and makes no sound.
    EXPECT_EQ(page->Label(1412)->TextColor(), kCyan);

    board.Change([](BoardState& s) { s.fans[0] = 0; });
    ASSERT_TRUE(WaitPasses(*page, 2));
    ASSERT_TRUE(sound.Playing());
    // The stop operation ends the worker, and no alarm outlives it.
    CHWMointorDlg::StopMonitorThread();
    EXPECT_FALSE(page->WorkerRunning());
    EXPECT_FALSE(sound.Playing());
}

TEST_F(MonitorPage, PassShowsEveryFigureAndHidesThe5VRowForGoodOnceItReadsZero)
{
    board.Change([](BoardState& s) {
        s.temperatures = {45, -1, 0};
        s.v5 = 0.0f;
        s.phases = {3, 1, 0, 1};
        s.cpuPower = 80.0;
        s.savingPercent = 12.5;
    });
    auto* page = Open<CHWMointorDlg>();
    ASSERT_TRUE(WaitPasses(*page, 1));
    EXPECT_EQ(TextOf(page->Label(1417)), "45 \xC2\xB0" "C / 113 \xC2\xB0" "F");
    EXPECT_EQ(TextOf(page->Label(1418)), "-1 \xC2\xB0" "C / 31 \xC2\xB0" "F");
    EXPECT_EQ(TextOf(page->Label(1432)), "0 \xC2\xB0" "C / 32 \xC2\xB0" "F");
    EXPECT_EQ(TextOf(page->Label(1419)), "1.200 V");
    EXPECT_EQ(TextOf(page->Label(1423)), "3.300 V");
    EXPECT_EQ(TextOf(page->Label(1425)), "12.000 V");
    EXPECT_EQ(TextOf(page->Label(1420)), "1.100 V");
    EXPECT_EQ(TextOf(page->Label(1430)), "1.500 V");
    EXPECT_EQ(TextOf(page->Label(1624)), "CPU 3");
    EXPECT_EQ(TextOf(page->Label(1625)), "DDR 1");
    EXPECT_EQ(TextOf(page->Label(1627)), "VTT 1");
    EXPECT_EQ(page->Label(1626)->TextColor(), kCyan);
    EXPECT_EQ(TextOf(page->Label(1244)), "12.5 %");
    // The power the present saving spares: 12.5 % of 80 W.
    EXPECT_EQ(TextOf(page->Label(1243)), "10.0 W");
    EXPECT_EQ(TextOf(page->Label(1150)), "0.0 Wh");
    EXPECT_TRUE(page->Label(1424)->isHidden());
    EXPECT_TRUE(page->Label(1427)->isHidden());

    board.Change([](BoardState& s) { s.v5 = 5.0f; });
    ASSERT_TRUE(WaitPasses(*page, 2));
    EXPECT_TRUE(page->Label(1424)->isHidden());
    EXPECT_TRUE(page->Label(1427)->isHidden());
}

// The modes are available up to 201 MHz on "AMD" boards and 134 MHz on all
// others; the mark timer keeps running either way.
TEST_F(MonitorPage, ModeButtonsFollowTheBaseClockLimitAndTheMarkTimerKeepsRunning)
{
    struct Case {
        const char* vendor;
        int clock;
        bool enabled;
    };
    const std::vector<Case> cases = {{"AMD", 201, true}, {"AMD", 202, false}, {"AMD", 200, true},
                                     {"Intel", 134, true}, {"Intel", 135, false}, {"INTEL", 134, true},
                                     {"INTEL", 135, false}, {"Nvidia", 135, false}};
    auto* page = Open<CHWMointorDlg>();
    for (const Case& c : cases) {
        board.Change([&c](BoardState& s) {
            s.texts[0] = c.vendor;
            s.baseClock = c.clock;
        });
        ASSERT_TRUE(WaitPasses(*page, 2));
        for (int mode = 0; mode < 3; ++mode)
            EXPECT_EQ(page->Modes().Button(mode)->isEnabledTo(page), c.enabled) << c.vendor << " " << c.clock;
        EXPECT_TRUE(page->ModeTimerActive()) << c.vendor << " " << c.clock;
    }
    // After the clock came back, the marks still follow the board's mode.
    board.Change([](BoardState& s) { s.powerSavingMode = 2; });
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Modes().CheckedMode() == 2; }, 2000));
}

TEST_F(MonitorPage, ModeButtonsActAsOneRadioGroupAndSendTheirCommands)
{
    board.Change([](BoardState& s) { s.powerSavingMode = 1; });
    auto* page = Open<CHWMointorDlg>();
    EXPECT_EQ(page->Modes().CheckedMode(), 1);

    QTest::mouseClick(page->Modes().Button(1), Qt::LeftButton);  // the marked one
    EXPECT_EQ(page->Modes().CheckedMode(), 1);
    EXPECT_TRUE(host->commands.empty());

    QTest::mouseClick(page->Modes().Button(2), Qt::LeftButton);
    EXPECT_EQ(page->Modes().CheckedMode(), 2);
    EXPECT_FALSE(page->Modes().Button(1)->isChecked());
    EXPECT_EQ(host->commands, std::vector<int>{ID_LW_MODE_MAX});
    QTest::mouseClick(page->Modes().Button(0), Qt::LeftButton);
    EXPECT_EQ(host->commands, (std::vector<int>{ID_LW_MODE_MAX, ID_LW_MODE_DEFAULT}));

    // Nobody changed the board's mode (no power-saving page): the timer marks it again.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Modes().CheckedMode() == 1; }, 2000));
    // A mode outside 0-2 leaves the marks alone.
    board.Change([](BoardState& s) { s.powerSavingMode = 3; });
    QTest::qWait(700);
    EXPECT_EQ(page->Modes().CheckedMode(), 1);
}

TEST_F(MonitorPage, StopReturnsWhileTheWorkerWaitsForTheBusyFlagAndNoBoardCallFollows)
{
    auto* page = Open<CHWMointorDlg>();
    ASSERT_TRUE(WaitPasses(*page, 1));
    // Another page's worker holds the flag and never gives it back.
    ASSERT_TRUE(QTest::qWaitFor([] { return frame::HardwareBusy().TryClaim(); }, 2000));
    // A pass that let the flag go just before the claim counts itself after
    // it, however late a loaded machine lets it; no other pass starts.
    const unsigned atClaim = page->Passes();
    QTest::qWait(60);
    EXPECT_LE(page->Passes(), atClaim + 1);
    CHWMointorDlg::StopMonitorThread();
    EXPECT_FALSE(page->WorkerRunning());
    const unsigned passes = page->Passes();
    EXPECT_LE(passes, atClaim + 1);
    frame::HardwareBusy().Release();
    QTest::qWait(60);
    EXPECT_EQ(page->Passes(), passes);
}

// --- layout by board ---

// A row of the page by name, and the controls it stands for.
const std::map<std::string, std::vector<int>> kRows = {
    {"item1", {1407, 1420}}, {"item2", {1408, 1421}}, {"item3", {1409, 1422}}, {"item4", {1429, 1430}},
    {"fan0", {1401, 1410}},  {"fan1", {1402, 1411}},  {"fan2", {1403, 1412}},  {"fan3", {1404, 1413}},
    {"fan4", {1405, 1414}},  {"phase0", {1620, 1624}}, {"phase1", {1621, 1625}}, {"phase2", {1622, 1626}},
    {"phase3", {1623, 1627}}, {"temp0", {1415, 1417}}, {"temp1", {1416, 1418}}, {"temp2", {1431, 1432}},
    {"phaseHeader", {1102, 1315}}, {"modes", {1253, 1254, 1255}},
    {"figures", {1149, 1241, 1242, 1220, 1150, 1243, 1244, 1221}},
};

struct LayoutCase {
    const char* name;
    std::function<void(BoardState&)> board;
    std::set<std::string> hidden;
    bool grey;
};

const BoardState kFullTexts = [] {
    BoardState s;
    for (int n : {10, 11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 34, 35, 36})
        s.texts[n] = "T" + std::to_string(n);
    return s;
}();

LayoutCase Fixed(const char* name, int id, int version, int detected, std::set<std::string> hidden, bool grey)
{
    return {name, [=](BoardState& s) {
                s.texts[0] = "Intel";
                s.boardId = id;
                s.version = version;
                s.detected = detected;
            },
            std::move(hidden), grey};
}

TEST_F(MonitorPage, LayoutByBoard)
{
    const std::set<std::string> fans34Phases = {"fan3", "fan4", "phase1", "phase2", "phase3"};
    auto with = [](std::set<std::string> a, std::initializer_list<const char*> more) {
        for (const char* m : more) a.insert(m);
        return a;
    };
    const std::vector<LayoutCase> cases = {
        Fixed("5109", 5109, 1, 1, {}, false),
        Fixed("5115 v1", 5115, 1, 1, with(fans34Phases, {"item1"}), true),
        Fixed("5117 v0", 5117, 0, 0, with(fans34Phases, {"modes", "phase0"}), true),
        Fixed("5118 v1", 5118, 1, 1, fans34Phases, true),
        Fixed("5125 v1", 5125, 1, 1, with(fans34Phases, {"item1"}), true),
        Fixed("5127 v0", 5127, 0, 0, with(fans34Phases, {"modes", "phase0"}), true),
        Fixed("5132 v1", 5132, 1, 1, with(fans34Phases, {"item1"}), true),
        Fixed("5112 v0", 5112, 0, 0, with(fans34Phases, {"modes"}), true),
        Fixed("5112 v1", 5112, 1, 1, fans34Phases, false),
        Fixed("5114", 5114, 1, 1, {"fan3", "fan4", "phase1", "phase2"}, true),
        Fixed("5116", 5116, 1, 1, fans34Phases, true),
        Fixed("5126 v-1", 5126, -1, -1, with(fans34Phases, {"phase0", "modes"}), true),
        Fixed("5126 v0", 5126, 0, 0, with(fans34Phases, {"item1", "item2"}), true),
        Fixed("5126 v2", 5126, 2, 2, with(fans34Phases, {"item1", "item2", "modes"}), true),
        Fixed("5126 v3", 5126, 3, 3, with(fans34Phases, {"item2", "temp2", "modes", "figures"}), true),
        {"Intel without phase texts: the header goes, the rows stay",
         [](BoardState& s) {
             s.boardId = 5109;
             for (int n : {26, 27, 28, 29}) s.texts.erase(n);
         },
         {"phaseHeader"}, false},
        {"INTEL takes the texts", [](BoardState& s) { s = kFullTexts; s.texts[0] = "INTEL"; s.boardId = 5117; s.version = 0; }, {}, false},
        {"AMD with few texts",
         [](BoardState& s) {
             s.texts = {{0, "AMD"}, {10, "CPU NB"}, {21, "CPU FAN"}, {22, "SYS FAN"}, {34, "CPU Temp"}};
             s.boardId = 5122;
         },
         {"item2", "item3", "item4", "fan2", "fan3", "fan4", "phase0", "phase1", "phase2", "phase3", "phaseHeader",
          "modes", "temp1", "temp2", "figures"},
         true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_bStopMonitor = true;  // the layout alone
        // A board that measures a north-bridge temperature; one that reads 0
        // there loses the row (the machine pages' test).
        board.Change([](BoardState& s) { s = BoardState(); });
        board.Change(c.board);
        board.Change([](BoardState& s) { s.temperatures[2] = 40; });
        auto* page = Open<CHWMointorDlg>();
        for (const auto& [row, ids] : kRows) {
            for (int id : ids) {
                QWidget* control = page->GetDlgItem(id);
                ASSERT_NE(control, nullptr) << id;
                EXPECT_EQ(control->isHidden(), c.hidden.count(row) == 1) << row << " " << id;
            }
        }
        for (int id : kRows.at("figures")) EXPECT_EQ(page->Label(id)->TextColor() == kGrey, c.grey) << id;
        delete page;
    }
}

TEST_F(MonitorPage, CaptionsComeFromTheTextsOrAreFixedForIntel)
{
    g_bStopMonitor = true;
    board.Change([](BoardState& s) { s = kFullTexts; s.texts[0] = "AMD"; });
    auto* page = Open<CHWMointorDlg>();
    EXPECT_EQ(TextOf(page->Label(1406)), "CPU Vcore");
    const std::vector<std::pair<int, const char*>> byText = {
        {1407, "T10"}, {1408, "T11"}, {1409, "T12"}, {1429, "T13"}, {1401, "T21"}, {1405, "T25"},
        {1620, "T26"}, {1623, "T29"}, {1415, "T34"}, {1416, "T35"}, {1431, "T36"}};
    for (const auto& [id, text] : byText) EXPECT_EQ(TextOf(page->Label(id)), text) << id;
    delete page;

    board.Change([](BoardState& s) { s = kFullTexts; });  // "Intel": nothing from the table
    page = Open<CHWMointorDlg>();
    const std::vector<std::pair<int, const char*>> fixed = {
        {1406, "VCore"}, {1407, "CPU VTT"}, {1408, "CPU PLL"}, {1409, "PCH 1.05V"}, {1429, "DDR"},
        {1401, "CPU Fan"}, {1405, "System Fan4"}, {1620, "CPU"}, {1431, "NB"}};
    for (const auto& [id, text] : fixed) EXPECT_EQ(TextOf(page->Label(id)), text) << id;
}

}  // namespace
}  // namespace power_test

// --- end to end on a simulated QB5136 ---

namespace power_test {
namespace {

// The whole program on a simulated QB5136: a CPU fan that stops on the machine
// raises the alarm within one pass, and the monitor's mode buttons, relayed to
// the power-saving page, switch the PWM controller's phase registers under the
// wait cursor. With TUNEWRIGHT_PAGE_PICTURES set, the two pages are saved as
// pictures there.
TEST(MonitorEndToEnd, FanStoppedOnTheMachineAndModeButtonsOnQB5136)
{
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    g_bLWFollowBoard = true;
    CHWMointorDlg::SetPassPause(50);
    CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kRefreshMs);
    InstallWaitCursorHooks();  // as the program does at start
    platform::ui::RecordingSoundPlayer sound;
    platform::ui::ScopedSoundPlayer soundScope(sound);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("TUNEWRIGHT_HOME", home.path().toLocal8Bit());
    sim::SimulatedSystem system;
    sim::DigitalPwmMachine parts;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5136", "", &parts));
    sim::FillBoardIdentity(system.GetMachine(), sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5136", "1.0"));
    sim::MonitorSensors sensors(system.GetMachine(), *parts.superIo, parts.fanController);
    std::vector<bool> waitCursorAtThresholds;
    parts.pwm->OnWrite(0x01, [&](std::uint8_t, std::uint8_t) {
        waitCursorAtThresholds.push_back(CPersistentWaitCursor::IsWaiting());
    });
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");

    // The test reads the board as a page would: in a hardware turn, as the pages' workers run.
    auto inTurn = [](auto read) {
        frame::HardwareTurn turn(10);
        return read();
    };
    bool ran = false;
    CTunewrightApp::Services services;
    services.lockPath = QDir(home.path()).filePath(QStringLiteral("tunewright.lock")).toStdString();
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        ran = true;
        auto* monitor = dynamic_cast<CHWMointorDlg*>(window.FindPage(IDD_HW_MONITOR_PAGE)->GetPage());
        ASSERT_NE(monitor, nullptr);
        ASSERT_NE(window.FindPage(IDD_LW_PAGE), nullptr);
        auto* lw = dynamic_cast<CLWDlg*>(window.FindPage(IDD_LW_PAGE)->GetPage());
        ASSERT_NE(lw, nullptr);

        ASSERT_TRUE(WaitPasses(*monitor, 1));
        EXPECT_EQ(monitor->Label(1410)->TextColor(), RGB(128, 255, 255));
        EXPECT_FALSE(sound.Playing());
        sensors.SetTemperature(0x76, 45);
        sensors.SetPinVolts(0x24, 1.0);  // behind the 12 V divider of 220 / 20
        sensors.SetFanRpm(0, 0);
        // The pass under way may have read the fan before; the next one sees it stopped.
        ASSERT_TRUE(WaitPasses(*monitor, 2));
        EXPECT_EQ(TextOf(monitor->Label(1418)), "45 \xC2\xB0" "C / 113 \xC2\xB0" "F");
        EXPECT_EQ(TextOf(monitor->Label(1425)), "11.000 V");
        EXPECT_EQ(TextOf(monitor->Label(1410)), "0 rpm");
        EXPECT_EQ(monitor->Label(1410)->TextColor(), kRed);
        EXPECT_TRUE(sound.Playing());
        sensors.SetFanRpm(0, 1500);
        ASSERT_TRUE(WaitPasses(*monitor, 2));
        EXPECT_EQ(TextOf(monitor->Label(1410)), "1500 rpm");
        EXPECT_FALSE(sound.Playing());

        // Max power saving from the monitor page: automatic phases with the stored thresholds.
        ASSERT_TRUE(WaitRefreshes(*lw, 1));
        const std::size_t before = parts.pwm->Writes().size();
        QTest::mouseClick(monitor->Modes().Button(2), Qt::LeftButton);
        SettleGuiTurns();
        EXPECT_EQ(inTurn([] { return g_pBoard->GetPowerSavingMode(); }), 2);
        std::set<int> written;
        for (std::size_t n = before; n < parts.pwm->Writes().size(); ++n) written.insert(parts.pwm->Writes()[n].first);
        for (int reg : {0x01, 0x08, 0x13, 0x16}) EXPECT_EQ(written.count(reg), 1u) << reg;
        ASSERT_FALSE(waitCursorAtThresholds.empty());
        for (bool waiting : waitCursorAtThresholds) EXPECT_TRUE(waiting);
        EXPECT_FALSE(CPersistentWaitCursor::IsWaiting());
        EXPECT_EQ(lw->Modes().CheckedMode(), 2);
        // Default: every CPU phase fixed on, one fixed count in all four control registers.
        ASSERT_TRUE(WaitRefreshes(*lw, 1));
        QTest::mouseClick(monitor->Modes().Button(0), Qt::LeftButton);
        SettleGuiTurns();
        EXPECT_EQ(inTurn([] { return g_pBoard->GetPowerSavingMode(); }), 0);
        const std::uint8_t fixed = parts.pwm->Reg(0x13);
        for (std::uint8_t reg = 0x14; reg <= 0x16; ++reg) EXPECT_EQ(parts.pwm->Reg(reg), fixed) << int(reg);
        EXPECT_GT(inTurn([] { return g_pBoard->GetCpuPhaseMode(); }), 0);
        EXPECT_EQ(lw->Slider(1520)->GetPos(), 8);

        ASSERT_TRUE(WaitPasses(*monitor, 1));
        ASSERT_TRUE(WaitRefreshes(*lw, 2));
        if (folder) {
            const QDir out(QString::fromLocal8Bit(folder));
            for (auto [page, menu, name] : {std::tuple<TStackedPage*, int, const char*>{lw, IDC_MENU_LW_MAINBOARD, "power-saving-page.png"},
                                            std::tuple<TStackedPage*, int, const char*>{monitor, IDC_MENU_LW_BASIC, "monitor-page.png"}}) {
                window.SendCommand(menu);
                SettleGuiTurns();
                EXPECT_TRUE(page->isVisible()) << name;
                EXPECT_TRUE(page->grab().toImage().save(out.filePath(QString::fromLatin1(name)), "PNG"));
            }
            window.grab().toImage().save(out.filePath(QStringLiteral("main-window-monitor-page.png")), "PNG");
        }
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
    }
    EXPECT_TRUE(ran);
    // The exit stopped both pages' workers before the board went.
    EXPECT_TRUE(g_bStopMonitor.load());
    EXPECT_TRUE(g_bStopLWThreads.load());
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
    EXPECT_FALSE(sound.Playing());
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    CHWMointorDlg::SetPassPause(CHWMointorDlg::kPassPauseMs);
    CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kHiddenRefreshMs);
    boards::SetWaitCursor({});
    qunsetenv("TUNEWRIGHT_HOME");
}

}  // namespace
}  // namespace power_test
