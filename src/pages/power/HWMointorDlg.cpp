/*
 * Builds the hardware monitor page and runs its background reading loop. The constructor places
 * the labels and mode buttons. OnInitDialog styles them, starts the worker and then hides or
 * renames rows for the board. Each worker pass claims the hardware-busy flag, fills a Reading from
 * the board, releases the flag, judges the fans, drives the alarm sound and posts the Reading to
 * ShowPass on the GUI thread. A 500 ms timer keeps the mode buttons marked with the board's mode.
 * The static stop operation reaches the page through g_pMonitorPage and g_bStopMonitor.
 */
#include "pages/power/HWMointorDlg.h"

#include <QMetaObject>

#include "frame/ReadBack.h"
#include "frame/PageIds.h"
#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Sound.h"

// Read before the worker starts and at the top of each pass; the shown code sets it only in
// StopMonitorThread.
std::atomic<bool> g_bStopMonitor{false};
// Atomic because the worker reads it before every sleep while SetPassPause may write it from
// another thread.
std::atomic<std::uint32_t> CHWMointorDlg::s_passPauseMs{CHWMointorDlg::kPassPauseMs};

using lw_page::Align;
using lw_page::IDC_CONSUMPTION;
using lw_page::IDC_CURRENT_SAVING;
using lw_page::IDC_PERCENT;
using lw_page::IDC_TOTAL_SAVING;
using lw_page::kPhaseCaptions;
using lw_page::kAlarmRed;
using lw_page::kTitleGreen;
using lw_page::kUnavailableGrey;
using lw_page::kValueCyan;

namespace {

// Control ids used only in this file; the ITEMn pairs are a caption and its value label.
enum : int {
    IDC_TOTAL_SAVING_CAPTION = 1149,
    IDC_PERCENT_CAPTION = 1242,
    IDC_CURRENT_SAVING_CAPTION = 1241,
    IDC_CONSUMPTION_CAPTION = 1220,
    IDC_VOLTAGE_TITLE = 1099,
    IDC_PHASE_TITLE = 1102,
    IDC_TEMPERATURE_TITLE = 1100,
    IDC_FAN_TITLE = 1101,
    IDC_VCORE_CAPTION = 1406,
    IDC_VCORE = 1419,
    IDC_ITEM1_CAPTION = 1407,
    IDC_ITEM1 = 1420,
    IDC_ITEM2_CAPTION = 1408,
    IDC_ITEM2 = 1421,
    IDC_ITEM3_CAPTION = 1409,
    IDC_ITEM3 = 1422,
    IDC_ITEM4_CAPTION = 1429,
    IDC_ITEM4 = 1430,
    IDC_3V3 = 1423,
    IDC_5V_CAPTION = 1427,
    IDC_5V = 1424,
    IDC_12V = 1425,
    IDC_MONITOR_PHASE_ICON = 1315,
    IDC_CPU_TEMP = 1417,
    IDC_SYS_TEMP = 1418,
    IDC_NB_TEMP = 1432,
    IDC_CPU_FAN = 1410,
};

// Caption / value pairs of the rows, by row.
constexpr int kMonitorFanCaptions[5] = {1401, 1402, 1403, 1404, 1405};
// Index 0 is the CPU fan and 1-4 are system fans 1-4, the same order as Reading::fanSpeeds and
// FanColors::colors, so ShowPass indexes all three with one counter.
constexpr int kFanValues[5] = {1410, 1411, 1412, 1413, 1414};
// Ordered CPU, DDR, PCH, VTT, the same order as Reading::phases and captions 1620-1623.
constexpr int kPhaseValues[4] = {1624, 1625, 1626, 1627};
// Ordered CPU, system, NB, the same order as Reading::temperatures.
constexpr int kTemperatureCaptions[3] = {1415, 1416, 1431};
constexpr int kTemperatureValues[3] = {1417, 1418, 1432};
constexpr int kItemCaptions[4] = {IDC_ITEM1_CAPTION, IDC_ITEM2_CAPTION, IDC_ITEM3_CAPTION, IDC_ITEM4_CAPTION};
constexpr int kItemValues[4] = {IDC_ITEM1, IDC_ITEM2, IDC_ITEM3, IDC_ITEM4};
// The four power-saving captions and their four values, greyed or hidden as one group.
constexpr std::initializer_list<int> kMonitorFigures = {IDC_TOTAL_SAVING_CAPTION, IDC_CURRENT_SAVING_CAPTION,
                                                 IDC_PERCENT_CAPTION,      IDC_CONSUMPTION_CAPTION,
                                                 IDC_TOTAL_SAVING,         IDC_CURRENT_SAVING,
                                                 IDC_PERCENT,              IDC_CONSUMPTION};

// Base clocks above these leave the power-saving modes unavailable.
constexpr int kAmdModeLimitMHz = 201;
// Traced through ReadBoard's `<=`: an AMD board at 201 MHz keeps the modes and one at 202 loses
// them; any other board keeps them up to 134 MHz.
constexpr int kNonAmdModeLimitMHz = 134;

// The page that lives, for the static stop operation (GUI thread only).
CHWMointorDlg* g_pMonitorPage = nullptr;

}  // namespace

CHWMointorDlg::CHWMointorDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    lw_page::SizePage(*this);
    m_modes.Create(*this);
    // Each entry gives an id, four geometry numbers, an alignment and the starting text; the value
    // labels start empty and are filled by ShowPass.
    m_labels.Create(*this, {
        {IDC_TOTAL_SAVING_CAPTION, 0, 26, 124, 12, Align::Right, "Total Power Saving"},
        {IDC_TOTAL_SAVING, 135, 26, 54, 12, Align::Left, ""},
        {IDC_PERCENT_CAPTION, 163, 26, 163, 12, Align::Right, "Power Saving Percentage"},
        {IDC_PERCENT, 333, 26, 54, 12, Align::Left, ""},
        {IDC_CURRENT_SAVING_CAPTION, 0, 46, 124, 12, Align::Right, "Current Power Saving"},
        {IDC_CURRENT_SAVING, 135, 46, 54, 12, Align::Left, ""},
        {IDC_CONSUMPTION_CAPTION, 163, 46, 163, 12, Align::Right, "Total Power Consumption"},
        {IDC_CONSUMPTION, 333, 46, 54, 12, Align::Left, ""},
        {IDC_VOLTAGE_TITLE, 25, 70, 47, 8, Align::Left, "Voltage"},
        {IDC_PHASE_TITLE, 25, 128, 47, 8, Align::Left, "Phase"},
        {IDC_TEMPERATURE_TITLE, 25, 177, 67, 8, Align::Left, "Temperature"},
        {IDC_FAN_TITLE, 25, 218, 47, 8, Align::Left, "Fan"},
        {IDC_VCORE_CAPTION, 42, 79, 44, 8, Align::Right, "VCore"},
        {IDC_VCORE, 100, 79, 37, 8, Align::Left, ""},
        {IDC_ITEM1_CAPTION, 140, 79, 53, 8, Align::Right, "CPU VTT"},
        {IDC_ITEM1, 209, 79, 37, 8, Align::Left, ""},
        {IDC_ITEM2_CAPTION, 251, 79, 31, 8, Align::Right, "CPU PLL"},
        {IDC_ITEM2, 306, 79, 37, 8, Align::Left, ""},
        {IDC_ITEM3_CAPTION, 8, 92, 78, 8, Align::Right, "PCH"},
        {IDC_ITEM3, 100, 92, 37, 8, Align::Left, ""},
        {IDC_ITEM4_CAPTION, 140, 92, 53, 8, Align::Right, "DDR"},
        {IDC_ITEM4, 209, 92, 37, 8, Align::Left, ""},
        {1426, 55, 106, 31, 8, Align::Right, "3.3V"},
        {IDC_3V3, 100, 106, 37, 8, Align::Left, ""},
        {IDC_5V_CAPTION, 140, 106, 53, 8, Align::Right, "5  V"},
        {IDC_5V, 209, 106, 37, 8, Align::Left, ""},
        {1428, 252, 106, 31, 8, Align::Right, "12 V"},
        {IDC_12V, 306, 106, 37, 8, Align::Left, ""},
        {1620, 53, 138, 33, 8, Align::Right, "CPU"},
        {1624, 101, 138, 51, 10, Align::Left, "Static"},
        {1621, 151, 138, 33, 8, Align::Right, "DDR"},
        {1625, 202, 138, 51, 10, Align::Left, "Static"},
        {1622, 258, 138, 25, 8, Align::Right, "PCH"},
        {1626, 306, 138, 51, 10, Align::Left, "Static"},
        {1623, 61, 153, 25, 8, Align::Right, "VTT"},
        {1627, 101, 153, 51, 10, Align::Left, "Static"},
        {1415, 55, 194, 31, 8, Align::Right, "CPU"},
        {IDC_CPU_TEMP, 101, 194, 49, 8, Align::Left, ""},
        {1416, 153, 194, 31, 8, Align::Right, "System"},
        {IDC_SYS_TEMP, 202, 194, 49, 8, Align::Left, ""},
        {1431, 257, 194, 31, 8, Align::Right, "NB"},
        {IDC_NB_TEMP, 304, 194, 49, 8, Align::Left, ""},
        {1401, 55, 232, 31, 8, Align::Right, "CPU Fan"},
        {1410, 101, 232, 49, 8, Align::Left, ""},
        {1402, 142, 232, 42, 8, Align::Right, "System Fan1"},
        {1411, 202, 232, 52, 8, Align::Left, ""},
        {1403, 241, 231, 42, 8, Align::Right, "System Fan2"},
        {1412, 306, 231, 52, 8, Align::Left, ""},
        {1404, 44, 246, 42, 8, Align::Right, "System Fan3"},
        {1413, 101, 246, 49, 8, Align::Left, ""},
        {1405, 142, 246, 42, 8, Align::Right, "System Fan4"},
        {1414, 202, 246, 52, 8, Align::Left, ""},
    });
    // The phase section's icon, known by its id only.
    m_phaseIcon = new QWidget(this);
    m_phaseIcon->setGeometry(lw_page::Place(0, 123, 21, 20));
    // Registering the icon under its id lets id-based lookups in the page find it.
    SetDlgItem(IDC_MONITOR_PHASE_ICON, m_phaseIcon);

    // Each button sends its command id, and OnCommand turns it back into OnModeButton(0..2).
    for (int mode = 0; mode < 3; ++mode) ConnectCommand(m_modes.Button(mode), lw_page::kModeButtons[static_cast<std::size_t>(mode)]);
    m_modeTimer.setInterval(kModePollMs);
    // The timer only gets its interval here; InitMonitor starts it.
    ConnectPollTimer(m_modeTimer, [this] { UpdateModeButtons(); });
    // The most recently constructed page is the one the static operations reach.
    g_pMonitorPage = this;
}

// The worker posts to this page and reads its members, so it has to end before the page does.
CHWMointorDlg::~CHWMointorDlg()
{
    // The worker posts to this page: it ends before the page does.
    m_worker.StopAndJoin();
    // Clears the pointer only if it still names this page, so a newer page's registration
    // survives.
    if (g_pMonitorPage == this) g_pMonitorPage = nullptr;
}

// InitMonitor starts the worker before LayoutForBoard runs. The layout hides rows, but it does not
// stop ShowPass from writing text into them.
bool CHWMointorDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    InitMonitor();
    LayoutForBoard();
    return true;
}

// Only the three mode ids are handled here; any other id goes to the base page.
bool CHWMointorDlg::OnCommand(int id)
{
    switch (id) {
    case lw_page::IDC_MODE_DEFAULT: OnModeDefault(); return true;
    case lw_page::IDC_MODE_OPTIMIZE: OnModeOptimize(); return true;
    case lw_page::IDC_MODE_MAX: OnModeMax(); return true;
    default: return TStackedPage::OnCommand(id);
    }
}

void CHWMointorDlg::InitMonitor()
{
    LoadBackground(nullptr, QString::fromLatin1(lw_page::kPageBackground));

    for (int id : {IDC_VOLTAGE_TITLE, IDC_TEMPERATURE_TITLE, IDC_FAN_TITLE, IDC_PHASE_TITLE})
        m_labels[id].SetTextColor(kTitleGreen).SetFontBold(true);
    lw_page::StyleEnergyFigures(m_labels);
    m_labels.SetColor({IDC_VCORE, IDC_CPU_TEMP, IDC_SYS_TEMP, IDC_NB_TEMP, IDC_3V3, IDC_5V, IDC_12V}, kValueCyan);

    // System fans seen turning now are watched from the first pass on.
    Mainboard* board = g_pBoard;
    // A system fan at 0 rpm now is not lost: JudgeFans marks it present on the first pass in which
    // it turns.
    m_bFanPresent = {board->GetSystemFan1Speed() > 0, board->GetSystemFan2Speed() > 0,
                     board->GetSystemFan3Speed() > 0, board->GetSystemFan4Speed() > 0};

    m_labels.SetColor({1410, 1411, 1412, 1413, 1414, IDC_ITEM1, IDC_ITEM2, IDC_ITEM3, IDC_ITEM4}, kValueCyan);

    // Once StopMonitorThread has run, a page initialised later never starts a worker.
    if (!g_bStopMonitor) m_worker.Start([this](frame::WorkerThread& worker) { MonitorThreadProc(worker); });
    // Marks the board's mode right away instead of waiting for the first timer tick.
    UpdateModeButtons();
    m_modeTimer.start();
}

void CHWMointorDlg::UpdateModeButtons() { m_modes.ShowMode(g_pBoard->GetPowerSavingMode()); }

// By the time this runs, the click has already changed the button's checked state.
void CHWMointorDlg::OnModeButton(int mode)
{
    CxSkinButton* button = m_modes.Button(mode);
    // The buttons act as one radio group: clicking the marked one keeps it marked.
    if (!button->isChecked()) {
        // When the button reads unchecked, the click was on the button that was already marked, so
        // it is marked again and no command is sent.
        button->setChecked(true);
        return;
    }
    for (int other = 0; other < 3; ++other)
        if (other != mode) m_modes.Button(other)->setChecked(false);
    // The command ids follow the mode order; for example, mode 2 sends ID_LW_MODE_DEFAULT + 2.
    SendCommandToParent(ID_LW_MODE_DEFAULT + mode);
}

// --- the monitor worker ---

std::string CHWMointorDlg::TemperatureText(int celsius)
{
    // Worked with integers: 37 °C gives 37*9 = 333, /5 = 66, +32 = 98 °F; -1 °C gives -9/5 = -1,
    // +32 = 31 °F.
    return board::Format("%d \xC2\xB0" "C / %d \xC2\xB0" "F", celsius, celsius * 9 / 5 + 32);
}

CHWMointorDlg::FanColors CHWMointorDlg::JudgeFans(const Reading& reading, std::array<bool, 4>& present)
{
    FanColors result;
    // A limit strictly above the speed raises the alarm: with a limit of 600, 600 rpm stays cyan
    // and 599 rpm turns red.
    result.cpuAlarm = reading.fanLimits[0] > reading.fanSpeeds[0];
    result.colors[0] = result.cpuAlarm ? kAlarmRed : kValueCyan;
    // System fan `fan` (1-4) uses present[fan - 1].
    for (std::size_t fan = 1; fan < 5; ++fan) {
        bool& seen = present[fan - 1];
        // A fan not yet seen gets no colour, even in the pass that marks it seen. For example, a
        // fan that first reads 800 rpm is only judged against its limit from the next pass on.
        if (seen) result.colors[fan] = reading.fanLimits[fan] > reading.fanSpeeds[fan] ? kAlarmRed : kValueCyan;
        else if (reading.fanSpeeds[fan] > 0) seen = true;
    }
    return result;
}

CHWMointorDlg::Reading CHWMointorDlg::ReadBoard()
{
    Mainboard* board = g_pBoard;
    // Stays alive until every getter below has been called.
    const MonitorPass pass(*board);
    Reading r;
    r.temperatures = {board->GetCpuTemperature(), board->GetSystemTemperature(), board->GetTemperature3()};
    r.fanSpeeds = {board->GetCpuFanSpeed(), board->GetSystemFan1Speed(), board->GetSystemFan2Speed(),
                   board->GetSystemFan3Speed(), board->GetSystemFan4Speed()};
    for (int fan = 0; fan < 5; ++fan) r.fanLimits[static_cast<std::size_t>(fan)] = board->GetFanAlarmLimit(fan);
    r.vcore = board->GetMonitorVcore();
    r.v3v3 = board->GetMonitor3V3();
    r.v5 = board->GetMonitor5V();
    r.v12 = board->GetMonitor12V();
    r.items = {board->GetItem1CurrentText(), board->GetItem2CurrentText(), board->GetItem3CurrentText(),
               board->GetItem4CurrentText()};
    r.totalSaving = board->GetTotalPowerSaving();
    // For example, 80 W at 25 % gives 20.0 W; dividing by 100.0 keeps the result fractional.
    r.savedWatts = board->GetCpuPower() * board->GetPowerSavingPercent() / 100.0;
    r.savingText = board->GetPowerSavingText();
    r.totalConsumption = board->GetTotalPowerConsumption();
    r.phases = {board->GetCpuPhaseModeText(board->GetCpuPhaseMode()),
                board->GetDdrPhaseModeText(board->GetDdrPhaseMode()),
                board->GetPchPhaseModeText(board->GetPchPhaseMode()),
                board->GetVttPhaseModeText(board->GetVttPhaseMode())};
    // The modes' availability by base clock; a clock equal to the limit is within it.
    const int limit = board->GetInfoString(0) == "AMD" ? kAmdModeLimitMHz : kNonAmdModeLimitMHz;
    r.modesAvailable = board->GetBaseClock() <= limit;
    return r;
}

void CHWMointorDlg::MonitorThreadProc(frame::WorkerThread& worker)
{
    // Fetched once for the whole loop; the same player stops the alarm after the loop.
    platform::ui::SoundPlayer& sound = platform::ui::CurrentSoundPlayer();
    // The loop ends on either the global stop or this worker's own stop request.
    while (!g_bStopMonitor && !worker.StopRequested()) {
        // If the hardware cannot be claimed, the loop ends and no further pass runs.
        if (!lw_page::ClaimHardware(kBusyWaitMs, worker, g_bStopMonitor)) break;
        // Created before ReadBoard and asked after it, so its answer covers this pass's reads.
        const frame::ReadCheck read;
        const Reading reading = ReadBoard();
        const bool readAll = read.Read();
        // Released before judging, before any sound call and before the post, so the flag is freed
        // on the failed-read path as well.
        frame::HardwareBusy().Release();
        // A pass in which a chip did not answer judges and draws nothing: the
        // page keeps what it shows and the alarm what it was.
        if (!readAll) {
            // Failed passes are counted too, so Passes() counts attempts, not displayed passes.
            ++m_passes;
            worker.SleepFor(s_passPauseMs.load());
            continue;
        }

        // Also updates m_bFanPresent, on this worker thread.
        const FanColors colors = JudgeFans(reading, m_bFanPresent);
        // The alarm follows the CPU fan alone, page shown or not; a lost
        // driver read no fan at all.
        if (colors.cpuAlarm && !platform::driver::DriverLost()) {
            // Called again on every alarming pass while the alarm continues; m_bSoundPlaying tells
            // the exit path whether to stop it.
            sound.PlayLoop(kAlarmSound);
            m_bSoundPlaying = true;
        } else {
            sound.Stop();
            m_bSoundPlaying = false;
        }
        // The labels are the GUI thread's; a post to a page that is gone is dropped.
        platform::ui::PostToGui(this, [this, reading, colors] { ShowPass(reading, colors); });
        ++m_passes;
        worker.SleepFor(s_passPauseMs.load());
    }
    // No alarm outlives the monitor.
    if (m_bSoundPlaying) sound.Stop();
    m_bSoundPlaying = false;
}

void CHWMointorDlg::ShowPass(const Reading& r, const FanColors& colors)
{
    for (std::size_t n = 0; n < 3; ++n) m_labels.SetText(kTemperatureValues[n], TemperatureText(r.temperatures[n]));
    for (std::size_t fan = 0; fan < 5; ++fan) {
        // An empty colour keeps the label's current colour; the text is updated either way.
        if (colors.colors[fan]) m_labels[kFanValues[fan]].SetTextColor(*colors.colors[fan]);
        m_labels.SetText(kFanValues[fan], board::Format("%d rpm", r.fanSpeeds[fan]));
    }
    m_labels.SetText(IDC_VCORE, board::Format("%1.3f V", static_cast<double>(r.vcore)));
    m_labels.SetText(IDC_3V3, board::Format("%1.3f V", static_cast<double>(r.v3v3)));
    // A board without a 5 V reading loses the row for the rest of the run.
    if (r.v5 == 0.0f) {
        m_labels.Show({IDC_5V, IDC_5V_CAPTION}, false);
    } else {
        m_labels.SetText(IDC_5V, board::Format("%1.3f V", static_cast<double>(r.v5)));
    }
    m_labels.SetText(IDC_12V, board::Format("%1.3f V", static_cast<double>(r.v12)));
    for (std::size_t n = 0; n < 4; ++n) m_labels.SetText(kItemValues[n], r.items[n]);

    m_labels.SetText(IDC_TOTAL_SAVING, lw_page::WattHours(r.totalSaving));
    m_labels.SetText(IDC_CURRENT_SAVING, lw_page::SavedPowerText(r.savedWatts));
    m_labels.SetText(IDC_PERCENT, r.savingText);
    m_labels.SetText(IDC_CONSUMPTION, lw_page::WattHours(r.totalConsumption));

    for (std::size_t n = 0; n < 4; ++n) m_labels.SetText(kPhaseValues[n], r.phases[n]);
    // The phase values are set to cyan again on every pass.
    m_labels.SetColor({1624, 1625, 1626, 1627}, kValueCyan);
    CheckModeAvailability(r.modesAvailable);
}

void CHWMointorDlg::CheckModeAvailability(bool available)
{
    // The check-mark timer keeps running: only the buttons follow the clock.
    m_modes.SetEnabled(available);
}

// With no page registered, this does nothing.
void CHWMointorDlg::ShowBoardMode()
{
    if (g_pMonitorPage) g_pMonitorPage->UpdateModeButtons();
}

void CHWMointorDlg::StopMonitorThread()
{
    // The flag is set before the join, and also when no page exists, so no later InitMonitor
    // starts a worker.
    g_bStopMonitor = true;
    // The pass under way finishes and releases the flag; then the worker ends.
    if (g_pMonitorPage) g_pMonitorPage->m_worker.StopAndJoin();
}

// --- the layout by board ---

void CHWMointorDlg::ShowRow(int caption, int value, bool show) { m_labels.Show({caption, value}, show); }

void CHWMointorDlg::GreyFigures() { m_labels.SetColor(kMonitorFigures, kUnavailableGrey); }

void CHWMointorDlg::LayoutForBoard()
{
    Mainboard* board = g_pBoard;
    bool anyPhase = false;
    // Info strings 26-29 are the phase captions; the icon and title stay only if at least one of
    // them is non-empty.
    for (int n = 26; n <= 29; ++n) anyPhase = anyPhase || !board->GetInfoString(n).empty();
    m_phaseIcon->setVisible(anyPhase);
    m_labels[IDC_PHASE_TITLE].setVisible(anyPhase);

    // Any vendor string other than exactly "Intel", including "AMD" or an empty one, takes the
    // text-driven layout.
    if (board->GetInfoString(0) != "Intel") LayoutFromTexts();
    else LayoutFixed();
    // A board that measures no north-bridge temperature reads 0 there: the row
    // would show 0 °C, so it goes, as the 5 V row does without its reading.
    if (board->GetTemperature3() == 0) ShowRow(1431, IDC_NB_TEMP, false);
}

void CHWMointorDlg::LayoutFromTexts()
{
    Mainboard* board = g_pBoard;
    m_labels.SetText(IDC_VCORE_CAPTION, "CPU Vcore");
    // The caption takes the info string's text, and the row is hidden when that text is empty.
    auto byText = [&](int entry, int caption, int value) {
        const std::string text = board->GetInfoString(entry);
        m_labels.SetText(caption, text);
        ShowRow(caption, value, !text.empty());
    };
    // Entries 10-13 are the items, 21-25 the fans, 26-29 the phases, 31 the mode buttons, 34-36
    // the temperatures and 30 the power-saving figures.
    for (int n = 0; n < 4; ++n) byText(10 + n, kItemCaptions[n], kItemValues[n]);
    for (int n = 0; n < 5; ++n) byText(21 + n, kMonitorFanCaptions[n], kFanValues[n]);
    for (int n = 0; n < 4; ++n) byText(26 + n, kPhaseCaptions[n], kPhaseValues[n]);
    m_modes.Show(!board->GetInfoString(31).empty());
    for (int n = 0; n < 3; ++n) byText(34 + n, kTemperatureCaptions[n], kTemperatureValues[n]);
    // The figures are greyed before they are hidden, so they stay grey if a later call shows them.
    if (board->GetInfoString(30).empty()) {
        GreyFigures();
        m_labels.Show(kMonitorFigures, false);
    }
}

void CHWMointorDlg::LayoutFixed()
{
    Mainboard* board = g_pBoard;
    m_labels.SetText(IDC_ITEM1_CAPTION, "CPU VTT");
    m_labels.SetText(IDC_ITEM2_CAPTION, "CPU PLL");
    m_labels.SetText(IDC_ITEM3_CAPTION, "PCH 1.05V");
    m_labels.SetText(IDC_ITEM4_CAPTION, "DDR");

    const int id = board->GetBoardId();
    const int version = board->GetBoardVersion();
    // Always hides the DDR and PCH phase rows and keeps the CPU row; the VTT row goes only when
    // `vtt` is true.
    auto hidePhases = [&](bool vtt) {
        ShowRow(1621, 1625, false);
        ShowRow(1622, 1626, false);
        if (vtt) ShowRow(1623, 1627, false);
    };
    // Hides system fans 3 and 4; every listed board id loses them.
    auto hideFans34 = [&] {
        ShowRow(1404, 1413, false);
        ShowRow(1405, 1414, false);
    };
    // An id not listed here leaves every row as the constructor made it.
    switch (id) {
    // Item 1 shows only on 5117, 5118 and 5127. Version 0 also hides the mode buttons and the CPU
    // phase row.
    case 5115: case 5117: case 5118: case 5125: case 5127: case 5132: {
        hideFans34();
        hidePhases(true);
        ShowRow(IDC_ITEM1_CAPTION, IDC_ITEM1, id == 5117 || id == 5118 || id == 5127);
        m_modes.Show(version != 0);
        ShowRow(1620, 1624, version != 0);
        GreyFigures();
        break;
    }
    // On 5112, the figures are greyed and the modes hidden only for version 0.
    case 5112:
        hideFans34();
        hidePhases(true);
        if (version == 0) {
            m_modes.Show(false);
            GreyFigures();
        }
        break;
    // 5114 is the only listed board that keeps the VTT phase row.
    case 5114:
        hideFans34();
        hidePhases(false);
        GreyFigures();
        break;
    case 5116:
        hideFans34();
        hidePhases(true);
        GreyFigures();
        break;
    case 5126: {
        hideFans34();
        hidePhases(true);
        ShowRow(IDC_ITEM1_CAPTION, IDC_ITEM1, version != 0);
        ShowRow(IDC_ITEM2_CAPTION, IDC_ITEM2, version != 0);
        ShowRow(1620, 1624, version >= 0);
        m_modes.Show(version >= 0);
        GreyFigures();
        // The detected version overrides the rows set above. A result of 2 hides items 1 and 2 and
        // the modes. A result of 3 hides the modes, the figures, item 2 and the NB row, and shows
        // item 1 again.
        const int detected = board->DetectBoardVersion();
        if (detected == 2) {
            ShowRow(IDC_ITEM2_CAPTION, IDC_ITEM2, false);
            ShowRow(IDC_ITEM1_CAPTION, IDC_ITEM1, false);
            m_modes.Show(false);
        } else if (detected == 3) {
            m_modes.Show(false);
            m_labels.Show(kMonitorFigures, false);
            ShowRow(IDC_ITEM2_CAPTION, IDC_ITEM2, false);
            ShowRow(1431, IDC_NB_TEMP, false);
            ShowRow(IDC_ITEM1_CAPTION, IDC_ITEM1, true);
        }
        break;
    }
    default:
        break;
    }
}
