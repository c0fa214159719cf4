#include "pages/power/LWDlg.h"

#include <QLineEdit>
#include <QMetaObject>

#include <algorithm>
#include <optional>
#include <utility>

#include "frame/AskShowing.h"
#include "frame/FailedWrites.h"
#include "frame/GuiTurn.h"
#include "frame/ModeWrites.h"
#include "frame/OutOfRangeValues.h"
#include "frame/PageIds.h"
#include "frame/ReadBack.h"
#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWSettingsFile.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

std::atomic<bool> g_bStopLWThreads{false};
std::atomic<bool> g_bLWFollowBoard{true};
std::atomic<int> CLWDlg::s_hiddenRefreshMs{CLWDlg::kHiddenRefreshMs};

using lw_page::Align;
using lw_page::IDC_CONSUMPTION;
using lw_page::IDC_CURRENT_SAVING;
using lw_page::IDC_PERCENT;
using lw_page::IDC_TOTAL_SAVING;
using lw_page::kPhaseCaptions;
using lw_page::kTitleGreen;
using lw_page::kUnavailableGrey;
using lw_page::kValueCyan;

namespace {

enum : int {
    IDC_CPU_HEADER = 1099,
    IDC_PHASE_HEADER = 1100,
    IDC_FAN_HEADER = 1101,
    IDC_WISP_HEADER = 1120,
    IDC_WISP_ICON = 1311,
    IDC_CPU_ICON = 1312,
    IDC_SAVING_PHASE_ICON = 1314,
    IDC_CPU_POWER = 1103,
    IDC_SAVING = 1104,
    IDC_EFFICIENCY = 1105,
    IDC_RAIL_3V3 = 1108,
    IDC_RAIL_5V = 1106,
    IDC_RAIL_12V = 1107,
};

constexpr int kPhaseTexts[4] = {1624, 1625, 1626, 1627};
constexpr int kSavingFanCaptions[5] = {1501, 1502, 1503, 1504, 1505};
constexpr int kFanLevels[5] = {1506, 1507, 1508, 1509, 1510};
constexpr int kFanSpeeds[5] = {1514, 1515, 1516, 1517, 1518};

// The power-figures block: shown, hidden and greyed as one.
constexpr std::initializer_list<int> kSavingFigures = {1149, 1241, 1242, 1220, 1150, 1243, 1244, 1221, 1145, 1215,
                                                 1216, 1103, 1104, 1105, 1108, 1106, 1107, 1511, 1512, 1513};

// Base clocks above these leave the power-saving modes unavailable.
constexpr int kIntelModeLimitMHz = 134;
constexpr int kNonIntelModeLimitMHz = 200;

CLWDlg* g_pLWPage = nullptr;

std::string PhaseText(Mainboard& board, int row, int mode)
{
    switch (row) {
    case 0: return board.GetCpuPhaseModeText(mode);
    case 1: return board.GetDdrPhaseModeText(mode);
    case 2: return board.GetPchPhaseModeText(mode);
    default: return board.GetVttPhaseModeText(mode);
    }
}

std::array<std::string, 5> FanSpeedTexts(Mainboard& board)
{
    return {board.GetCpuFanSpeedText(), board.GetSystemFan1SpeedText(), board.GetSystemFan2SpeedText(),
            board.GetSystemFan3SpeedText(), board.GetSystemFan4SpeedText()};
}

}  // namespace

// What the init worker read for the sliders.
struct CLWDlg::InitReading {
    int cpuMax = 1;
    std::array<int, 4> phases{};
    std::array<std::string, 4> phaseTexts;
    std::string fanLevelText;
    std::array<std::string, 5> fanSpeeds;
    bool read = true;  // every chip read of it was carried out
};

// What one refresh pass read.
struct CLWDlg::RefreshReading {
    bool followed = false;
    int cpuPhase = 0, ddrPhase = 0;
    std::array<std::string, 4> phaseTexts;
    std::string savingText, cpuPowerText, efficiencyText;
    std::array<std::string, 3> railTexts;
    std::array<std::string, 5> fanSpeeds;
    double savedWatts = 0, totalSaving = 0, totalConsumption = 0;
    bool modesAvailable = true;
    bool read = true;  // every chip read of the pass was carried out
};

CLWDlg::CLWDlg(QWidget* parent) : TStackedPage(IDD, parent)
{
    lw_page::SizePage(*this);
    m_modes.Create(*this);
    m_labels.Create(*this, {
        {1149, 0, 23, 124, 12, Align::Right, "Total Power Saving"},
        {IDC_TOTAL_SAVING, 135, 23, 54, 12, Align::Left, ""},
        {1242, 163, 23, 163, 12, Align::Right, "Power Saving Percentage"},
        {IDC_PERCENT, 333, 23, 54, 12, Align::Left, ""},
        {1241, 0, 43, 124, 12, Align::Right, "Current Power Saving"},
        {IDC_CURRENT_SAVING, 135, 43, 54, 12, Align::Left, ""},
        {1220, 163, 43, 163, 12, Align::Right, "Total Power Consumption"},
        {IDC_CONSUMPTION, 333, 43, 54, 12, Align::Left, ""},
        {IDC_CPU_HEADER, 24, 68, 47, 8, Align::Left, "CPU"},
        {IDC_WISP_HEADER, 203, 68, 79, 8, Align::Left, "Leafwatt Wisp"},
        {1145, 48, 81, 67, 8, Align::Right, "Power Consumption"},
        {1215, 48, 97, 67, 8, Align::Right, "Power Saving"},
        {1216, 48, 113, 67, 8, Align::Right, "Efficiency"},
        {IDC_CPU_POWER, 123, 81, 52, 10, Align::Left, "0 w"},
        {IDC_SAVING, 123, 97, 52, 10, Align::Left, "0 w"},
        {IDC_EFFICIENCY, 123, 113, 52, 10, Align::Left, "0 w"},
        {1511, 239, 81, 83, 8, Align::Right, "3.3 V Power Consumption"},
        {1512, 239, 97, 83, 8, Align::Right, "5 V Power Consumption"},
        {1513, 239, 113, 83, 8, Align::Right, "12 V Power Consumption"},
        {IDC_RAIL_3V3, 330, 81, 52, 10, Align::Left, "0 w"},
        {IDC_RAIL_5V, 330, 97, 52, 10, Align::Left, "0 w"},
        {IDC_RAIL_12V, 330, 113, 52, 10, Align::Left, "0 w"},
        {IDC_PHASE_HEADER, 24, 136, 47, 8, Align::Left, "Phase"},
        {1620, 32, 146, 33, 8, Align::Right, "CPU"},
        {1624, 73, 146, 51, 10, Align::Left, "Static"},
        {1621, 32, 162, 33, 8, Align::Right, "DDR"},
        {1625, 73, 162, 51, 10, Align::Left, "Static"},
        {1622, 206, 146, 25, 8, Align::Right, "PCH"},
        {1626, 239, 146, 51, 10, Align::Left, "Static"},
        {1623, 206, 162, 25, 8, Align::Right, "VTT"},
        {1627, 239, 162, 51, 10, Align::Left, "Static"},
        {IDC_FAN_HEADER, 24, 184, 60, 8, Align::Left, "Fan control"},
        {1501, 18, 200, 41, 8, Align::Right, "CPU Fan "},
        {1506, 67, 202, 25, 10, Align::Left, "Static"},
        {1514, 153, 202, 43, 10, Align::Left, "Static"},
        {1502, 205, 201, 41, 8, Align::Right, "System Fan1"},
        {1507, 254, 201, 25, 10, Align::Left, "Static"},
        {1515, 339, 201, 43, 10, Align::Left, "Static"},
        {1503, 18, 215, 41, 8, Align::Right, "System Fan2"},
        {1508, 67, 216, 25, 10, Align::Left, "Static"},
        {1516, 153, 216, 43, 10, Align::Left, "Static"},
        {1504, 205, 215, 41, 8, Align::Right, "System Fan3"},
        {1509, 254, 216, 25, 10, Align::Left, "Static"},
        {1517, 339, 216, 43, 10, Align::Left, "Static"},
        {1505, 18, 229, 41, 8, Align::Right, "System Fan4"},
        {1510, 67, 231, 25, 10, Align::Left, "Static"},
        {1518, 153, 231, 43, 10, Align::Left, "Static"},
    });
    // Header icons, known by id only.
    const std::pair<int, QRect> icons[] = {{IDC_CPU_ICON, lw_page::Place(0, 62, 21, 20)},
                                           {IDC_WISP_ICON, lw_page::Place(178, 62, 21, 20)},
                                           {IDC_SAVING_PHASE_ICON, lw_page::Place(0, 129, 21, 20)}};
    for (const auto& [id, where] : icons) {
        auto* icon = new QWidget(this);
        icon->setGeometry(where);
        SetDlgItem(id, icon);
    }
    // Sliders: phase rows (x, y), then fan rows.
    const std::array<std::pair<int, int>, 9> at = {{{125, 146}, {125, 162}, {297, 146}, {297, 162},
                                                    {94, 201}, {279, 201}, {94, 215}, {279, 215}, {94, 229}}};
    for (std::size_t n = 0; n < kSliders.size(); ++n) {
        auto* slider = new CBitmapSlider(this, kSliders[n]);
        slider->setGeometry(lw_page::Place(at[n].first, at[n].second, 57, 9).adjusted(0, -2, 0, 2));
        slider->setCursor(Qt::PointingHandCursor);
        SetDlgItem(kSliders[n], slider);
        m_sliders[n] = slider;
        connect(slider, &CBitmapSlider::notify, this, [this](int, int id, int) { OnSliderMoving(id); });
    }
    auto* edit = new QLineEdit(this);
    edit->setGeometry(lw_page::Place(102, 248, 65, 14));
    edit->hide();
    SetDlgItem(IDC_HIDDEN_EDIT, edit);

    for (int mode = 0; mode < 3; ++mode)
        ConnectCommand(m_modes.Button(mode), lw_page::kModeButtons[static_cast<std::size_t>(mode)]);
    m_refreshTimer.setInterval(kRefreshMs);
    ConnectPollTimer(m_refreshTimer, [this] { StartRefreshThread(); });
    m_modeSync.setInterval(kModeSyncMs);
    ConnectPollTimer(m_modeSync, [this] { UpdateModeButtons(); });
    g_pLWPage = this;
}

CLWDlg::~CLWDlg()
{
    m_refreshTimer.stop();
    m_init.StopAndJoin();
    m_refresh.StopAndJoin();
    if (g_pLWPage == this) g_pLWPage = nullptr;
}

CBitmapSlider* CLWDlg::Slider(int id) const
{
    const auto it = std::find(kSliders.begin(), kSliders.end(), id);
    return it == kSliders.end() ? nullptr : m_sliders[static_cast<std::size_t>(it - kSliders.begin())];
}

bool CLWDlg::Visible(int id) const
{
    const QWidget* control = GetDlgItem(id);
    return control && !control->isHidden();
}

int CLWDlg::CpuPhaseMax(int boardId, int boardVersion)
{
    switch (boardId) {
    case 5107: case 5108: case 5117: return 3;
    case 5109: case 5110: case 5111: case 5113: case 5114: case 5136: return 8;
    case 5112: case 5116: return boardVersion != 0 ? 6 : 1;
    default: return 1;
    }
}

bool CLWDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    if (!g_bStopLWThreads) m_init.Start([this](frame::WorkerThread& worker) { InitThreadProc(worker); });
    InitSkins();
    UpdateModeButtons();
    ArrangeControls();
    m_refreshTimer.start();
    m_modeSync.start();
    g_bLWFollowBoard = true;
    return true;
}

bool CLWDlg::OnCommand(int id)
{
    switch (id) {
    case lw_page::IDC_MODE_DEFAULT: case ID_LW_MODE_DEFAULT: OnModeDefault(); return true;
    case lw_page::IDC_MODE_OPTIMIZE: case ID_LW_MODE_OPTIMIZE: OnModeOptimize(); return true;
    case lw_page::IDC_MODE_MAX: case ID_LW_MODE_MAX: OnModeMax(); return true;
    case IDC_APPLY: OnApply(); return true;
    case IDC_SAVE: SaveLWFile(); return true;
    case IDC_LOAD: LoadLWFile(); return true;
    case IDC_CANCEL:
        GetDlgItem(IDC_HIDDEN_EDIT)->hide();
        GetDlgItem(IDC_CANCEL)->hide();
        return true;
    default: return TStackedPage::OnCommand(id);
    }
}

// --- set-up on the GUI thread ---

void CLWDlg::InitSkins()
{
    Mainboard* board = g_pBoard;
    LoadBackground(nullptr, QString::fromLatin1(lw_page::kPageBackground));
    const std::pair<int, const char*> buttons[] = {{IDC_CANCEL, "BN_Cancel\\Cancel"}, {IDC_SAVE, "BN_Save\\Save"},
                                                   {IDC_LOAD, "BN_Load\\Load"}, {IDC_APPLY, "BN_Apply\\Apply"}};
    int x = 260;
    for (const auto& [id, skin] : buttons) {
        CxSkinButton* button = lw_page::CreateButton(*this, id, lw_page::PlacePixels(x, 400, 76, 34),
                                                     QStringLiteral("Image\\Default\\") + QString::fromLatin1(skin));
        ConnectCommand(button, id);
        x += 80;
    }
    GetDlgItem(IDC_CANCEL)->hide();

    lw_page::StyleEnergyFigures(m_labels);

    m_labels.SetText(IDC_CPU_POWER, board->GetCpuPowerText());
    m_labels.SetText(IDC_EFFICIENCY, board->GetEfficiencyText());
    m_labels.SetText(IDC_SAVING, board->GetPowerSavingText());
    m_labels.SetText(IDC_RAIL_3V3, board->GetRailPowerText(32));
    m_labels.SetText(IDC_RAIL_5V, board->GetRailPowerText(33));
    m_labels.SetText(IDC_RAIL_12V, board->GetRailPowerText(34));

    m_labels.SetColor({IDC_CPU_HEADER, IDC_PHASE_HEADER, IDC_FAN_HEADER, IDC_WISP_HEADER}, kTitleGreen);
    // Headers with nothing under them go.
    if (board->GetInfoString(30).empty()) {
        m_labels.Show({IDC_CPU_HEADER, IDC_WISP_HEADER}, false);
        GetDlgItem(IDC_CPU_ICON)->hide();
        GetDlgItem(IDC_WISP_ICON)->hide();
    }
    bool anyPhase = false;
    for (int n = 26; n <= 29; ++n) anyPhase = anyPhase || !board->GetInfoString(n).empty();
    if (!anyPhase) {
        m_labels.Show({IDC_PHASE_HEADER}, false);
        GetDlgItem(IDC_SAVING_PHASE_ICON)->hide();
    }
    for (int id : {IDC_CPU_HEADER, IDC_PHASE_HEADER, IDC_FAN_HEADER, IDC_WISP_HEADER}) m_labels[id].SetFontBold(true);

    m_labels.SetColor({IDC_CPU_POWER, IDC_SAVING, IDC_EFFICIENCY, IDC_RAIL_3V3, IDC_RAIL_5V, IDC_RAIL_12V, 1624, 1625,
                       1626, 1627, 1506, 1507, 1508, 1509, 1510, 1514, 1515, 1516, 1517, 1518},
                      kValueCyan);
}

void CLWDlg::ShowFanRow(int row, bool show)
{
    const auto n = static_cast<std::size_t>(row);
    m_labels.Show({kSavingFanCaptions[n], kFanLevels[n], kFanSpeeds[n]}, show);
    m_sliders[4 + n]->setVisible(show);
}

void CLWDlg::ShowPhaseRow(int row, bool show)
{
    const auto n = static_cast<std::size_t>(row);
    m_labels.Show({kPhaseCaptions[n], kPhaseTexts[n]}, show);
    m_sliders[n]->setVisible(show);
}

void CLWDlg::ShowFigures(bool show) { m_labels.Show(kSavingFigures, show); }

void CLWDlg::GreyFigures(COLORREF color) { m_labels.SetColor(kSavingFigures, color); }

void CLWDlg::ArrangeControls()
{
    Mainboard* board = g_pBoard;
    const int id = board->GetBoardId();

    // Step A: boards that name their own rows.
    if (board->GetInfoString(0) != "Intel") {
        for (int k = 0; k < 5; ++k) {
            const std::string caption = board->GetInfoString(21 + k);
            m_labels.SetText(kSavingFanCaptions[k], caption);
            bool show = !caption.empty();
            if (k == 1 && (id == 51022 || id == 51241)) show = false;
            if (k == 2 && (id == 5138 || id == 51381)) show = false;
            if (k == 2 && id == 5122 && SystemInfo().GetBaseboardVersion().find("3.") != std::string::npos)
                show = false;
            ShowFanRow(k, show);
        }
        for (int k = 0; k < 4; ++k) {
            const std::string caption = board->GetInfoString(26 + k);
            m_labels.SetText(kPhaseCaptions[k], caption);
            ShowPhaseRow(k, !caption.empty());
        }
        m_modes.Show(!board->GetInfoString(31).empty());
        if (board->GetInfoString(30).empty()) ShowFigures(false);
    }

    // Step B: by board.
    const std::string wmiVersion = SystemInfo().GetBaseboardVersion();
    const bool byVersion = board->GetBoardVersion() >= 0;
    auto hideFans34 = [this] {
        ShowFanRow(3, false);
        ShowFanRow(4, false);
    };
    auto hidePhases = [this](bool vtt) {
        ShowPhaseRow(1, false);
        ShowPhaseRow(2, false);
        if (vtt) ShowPhaseRow(3, false);
    };
    auto hideCpuHeaders = [this] {
        m_labels.Show({IDC_CPU_HEADER, IDC_WISP_HEADER}, false);
        GetDlgItem(IDC_CPU_ICON)->hide();
        GetDlgItem(IDC_WISP_ICON)->hide();
    };
    switch (id) {
    case 5104:
        hideFans34();
        hidePhases(true);
        ShowPhaseRow(0, byVersion);
        m_modes.Show(byVersion);
        // The rail figures and the Leafwatt Wisp header keep the page's own
        // colours: black would not read on this skin's dark background.
        GetDlgItem(IDC_WISP_ICON)->hide();
        break;
    case 5101: case 5105: case 5107: case 5108: case 5120: case 5133:
        m_modes.Show(byVersion);
        hideCpuHeaders();
        break;
    case 51201:
        m_modes.Show(false);
        hideCpuHeaders();
        break;
    case 5112:
        hideFans34();
        hidePhases(true);
        if (board->GetBoardVersion() == 0) {
            m_modes.Show(false);
            GreyFigures(kUnavailableGrey);
        }
        break;
    case 5114:
        hidePhases(false);
        hideFans34();
        break;
    case 5116:
        hidePhases(true);
        hideFans34();
        break;
    case 5115: case 5118: case 5125: case 5127: case 5128: case 5132: case 5135: case 5126:
        hideFans34();
        hidePhases(true);
        ShowPhaseRow(0, byVersion);
        m_modes.Show(byVersion);
        GreyFigures(kUnavailableGrey);
        if (id == 5126) {
            const int detected = board->DetectBoardVersion();
            if (detected == 2) {
                m_modes.Show(false);
            } else if (detected == 3) {
                ShowFigures(false);
                m_modes.Show(false);
            }
        }
        break;
    case 5122:
        if (wmiVersion.find("5.") != std::string::npos) hideCpuHeaders();
        break;
    default:
        break;
    }
}

void CLWDlg::UpdateModeButtons() { m_modes.ShowMode(g_pBoard->GetPowerSavingMode()); }

// --- the init worker ---

void CLWDlg::InitThreadProc(frame::WorkerThread& worker)
{
    if (!lw_page::ClaimHardware(kInitWaitMs, worker, g_bStopLWThreads)) return;
    Mainboard& board = *g_pBoard;
    InitReading r;
    const frame::ReadCheck read;
    r.cpuMax = CpuPhaseMax(board.GetBoardId(), board.GetBoardVersion());
    r.phases = {std::clamp(board.GetCpuPhaseMode(), 0, r.cpuMax), std::clamp(board.GetDdrPhaseMode(), 0, 1),
                std::clamp(board.GetPchPhaseMode(), 0, 1), std::clamp(board.GetVttPhaseMode(), 0, 1)};
    // Board 5115 numbers its CPU phase texts from one lower.
    const int cpuTextMode = board.GetBoardId() == 5115 ? r.phases[0] - 1 : r.phases[0];
    r.phaseTexts[0] = board.GetCpuPhaseModeText(cpuTextMode);
    for (int row = 1; row < 4; ++row) r.phaseTexts[static_cast<std::size_t>(row)] = PhaseText(board, row, r.phases[static_cast<std::size_t>(row)]);
    r.fanLevelText = board.GetFanLevelText(2);
    r.fanSpeeds = FanSpeedTexts(board);
    r.read = read.Read();
    platform::ui::PostToGui(this, [this, r] { InitControls(r); });
    frame::HardwareBusy().Release();
}

void CLWDlg::InitControls(const InitReading& r)
{
    m_rowMax = {r.cpuMax, 1, 1, 1, 2, 2, 2, 2, 2};
    for (std::size_t n = 0; n < m_sliders.size(); ++n) {
        CBitmapSlider* slider = m_sliders[n];
        slider->DrawFocusRect(false);
        slider->SetRange(0, m_rowMax[n]);
        // A phase the chips did not give keeps the row where it was.
        if (n >= 4 || r.read) slider->SetPos(n < 4 ? r.phases[n] : 2);
    }
    if (r.read) {
        for (std::size_t row = 0; row < 4; ++row) m_labels.SetText(kPhaseTexts[row], r.phaseTexts[row]);
        m_phasesKnown = {r.phases, r.phaseTexts};
        ShowFanSpeeds(r.fanSpeeds);
    }
    for (int id : kFanLevels) m_labels.SetText(id, r.fanLevelText);
    // The first refresh pass enables it again when the modes are available.
    m_modes.Button(0)->setEnabled(false);
    m_bControlsReady = true;
    m_bModesJudged = false;
}

void CLWDlg::ShowFanSpeeds(const std::array<std::string, 5>& texts)
{
    for (std::size_t fan = 0; fan < 5; ++fan) m_labels.SetText(kFanSpeeds[fan], texts[fan]);
}

// --- the refresh passes ---

void CLWDlg::StartRefreshThread()
{
    if (g_bStopLWThreads || m_refresh.Running()) return;
    if (!isVisible() && m_sinceLastPass.isValid() && m_sinceLastPass.elapsed() < s_hiddenRefreshMs) return;
    m_sinceLastPass.start();
    // The PCH and VTT texts follow their sliders, whose positions are this thread's.
    const int pch = m_sliders[2]->GetPos();
    const int vtt = m_sliders[3]->GetPos();
    m_refresh.Start([this, pch, vtt](frame::WorkerThread& worker) {
        if (!lw_page::ClaimHardware(kRefreshWaitMs, worker, g_bStopLWThreads)) return;
        Mainboard& board = *g_pBoard;
        RefreshReading r;
        const frame::ReadCheck read;
        std::optional<MonitorPass> pass(std::in_place, board);
        if (g_bLWFollowBoard) {
            r.followed = true;
            r.cpuPhase = board.GetCpuPhaseMode();
            r.ddrPhase = board.GetDdrPhaseMode();
            r.phaseTexts = {board.GetCpuPhaseModeText(r.cpuPhase), board.GetDdrPhaseModeText(r.ddrPhase),
                            board.GetPchPhaseModeText(pch), board.GetVttPhaseModeText(vtt)};
        }
        r.savingText = board.GetPowerSavingText();
        r.cpuPowerText = board.GetCpuPowerText();
        r.efficiencyText = board.GetEfficiencyText();
        r.railTexts = {board.GetRailPowerText(32), board.GetRailPowerText(33), board.GetRailPowerText(34)};
        r.fanSpeeds = FanSpeedTexts(board);

        // Energy: the power saved and drawn now, integrated by the board over
        // time; a power the chips did not give is not added.
        const double cpuPower = board.GetCpuPower();
        r.savedWatts = cpuPower * board.GetPowerSavingPercent() / 100.0;
        const std::string vendor = board.GetInfoString(0);
        const int limit = vendor == "Intel" ? kIntelModeLimitMHz : kNonIntelModeLimitMHz;
        const int id = board.GetBoardId();
        r.modesAvailable = board.GetBaseClock() <= limit || (vendor != "Intel" && (id == 5119 || id == 51197));
        r.read = read.Read();
        if (r.read) {
            board.AddPowerSaving(r.savedWatts);
            board.AddPowerConsumption(cpuPower);
        }
        r.totalSaving = board.GetTotalPowerSaving();
        r.totalConsumption = board.GetTotalPowerConsumption();
        pass.reset();
        // Posted before the flag is let go (a write after this reading posts
        // behind it) and before it is counted, so whoever waits for the count
        // finds the pass queued.
        platform::ui::PostToGui(this, [this, r] { ShowRefresh(r); });
        frame::HardwareBusy().Release();
        ++m_passes;
    });
}

void CLWDlg::ShowRefresh(const RefreshReading& r)
{
    // A pass in which a chip did not answer draws nothing: the page keeps what it shows.
    if (!r.read) return;
    // A slider the user moved meanwhile keeps the user's position.
    if (r.followed && g_bLWFollowBoard) {
        m_sliders[0]->SetPos(r.cpuPhase);
        m_sliders[1]->SetPos(r.ddrPhase);
        for (std::size_t row = 0; row < 4; ++row) m_labels.SetText(kPhaseTexts[row], r.phaseTexts[row]);
    }
    m_labels.SetText(IDC_CPU_POWER, r.cpuPowerText);
    m_labels.SetText(IDC_EFFICIENCY, r.efficiencyText);
    m_labels.SetText(IDC_SAVING, r.savingText);
    m_labels.SetText(IDC_PERCENT, r.savingText);
    m_labels.SetText(IDC_RAIL_3V3, r.railTexts[0]);
    m_labels.SetText(IDC_RAIL_5V, r.railTexts[1]);
    m_labels.SetText(IDC_RAIL_12V, r.railTexts[2]);
    ShowFanSpeeds(r.fanSpeeds);
    m_labels.SetText(IDC_CURRENT_SAVING, lw_page::SavedPowerText(r.savedWatts));
    m_labels.SetText(IDC_TOTAL_SAVING, lw_page::WattHours(r.totalSaving));
    m_labels.SetText(IDC_CONSUMPTION, lw_page::WattHours(r.totalConsumption));
    CheckModeAvailability(r.modesAvailable);
    // A mode chosen before the rows and the buttons were known is carried out now.
    if (m_bControlsReady && !std::exchange(m_bModesJudged, true))
        if (const std::optional<int> mode = std::exchange(m_pendingMode, std::nullopt)) OnMode(*mode);
}

void CLWDlg::CheckModeAvailability(bool available)
{
    // The mode-mark timer keeps running: only the controls follow the clock.
    for (std::size_t row = 0; row < 4; ++row) m_sliders[row]->setEnabled(available);
    m_modes.SetEnabled(available);
}

// --- the user's actions (GUI thread) ---

void CLWDlg::OnSliderMoving(int sliderId)
{
    Mainboard& board = *g_pBoard;
    CBitmapSlider* slider = Slider(sliderId);
    if (!slider) return;
    const int pos = slider->GetPos();
    const auto n = static_cast<std::size_t>(std::find(kSliders.begin(), kSliders.end(), sliderId) - kSliders.begin());
    if (n < 4) m_labels.SetText(kPhaseTexts[n], PhaseText(board, static_cast<int>(n), pos));
    else m_labels.SetText(kFanLevels[n - 4], board.GetFanLevelText(pos));
    g_bLWFollowBoard = false;
}

void CLWDlg::OnMode(int mode)
{
    // Once the driver is lost nothing reaches the chips: a mode chosen then
    // changes nothing, neither the rows nor the board's mode (the monitor
    // page's buttons show it again), and it is named as not written.
    if (platform::driver::DriverLost()) {
        frame::PostWriteOutcome(this, frame::HoldWriteOutcome(), [mode] {
            CHWMointorDlg::ShowBoardMode();
            frame::FailedWrites failed;
            failed.Add(lw_page::kModeNames[static_cast<std::size_t>(mode)]);
            failed.Report();
        });
        return;
    }
    // Until the init worker has read the board, the rows hold no position of
    // it, and until a refresh pass has judged the clock the buttons are not
    // set: a mode chosen meanwhile (relayed from the monitor page) waits.
    if (!m_bControlsReady || !m_bModesJudged) {
        m_pendingMode = mode;
        return;
    }
    CxSkinButton* own = m_modes.Button(mode);
    if (own->isEnabledTo(this)) {
        m_modes.ShowMode(mode);
        std::array<int, 4> asked{};
        for (std::size_t row = 0; row < 4; ++row) {
            asked[row] = mode == 0 ? m_sliders[row]->GetRangeMax() : 0;
            m_sliders[row]->SetPos(asked[row]);
        }
        // The monitor's and this page's workers read what these set: in the
        // GUI thread's turn, now or once the hardware is free; until then the
        // rows keep what the mode shows.
        g_bLWFollowBoard = false;
        // An ending of the run waits for the mode's writes, from the click on.
        frame::RunInGuiTurn(this, [this, mode, asked, writes = frame::HoldModeWrites(), told = frame::HoldWriteOutcome()] {
            Mainboard& board = *g_pBoard;
            const int previous = board.GetPowerSavingMode();
            HeldPhases known = PhasesBeforeWriting();
            const std::array<std::string, 4> askedTexts = PhaseTexts(asked);
            const WriteCheck check;
            board.SetPowerSavingMode(mode);
            board.ApplyPowerSavingMode();
            g_bLWFollowBoard = true;
            const std::array<bool, 4> landed = board.ModePhasesLanded();
            for (std::size_t row = 0; row < 4; ++row) {
                if (!landed[row]) continue;
                known.positions[row] = asked[row];
                known.texts[row] = askedTexts[row];
            }
            if (check.Landed()) {
                // The rows with the texts of the phases written (this turn is the GUI thread's).
                m_phasesKnown = {asked, askedTexts};
                ShowHeldPhases(m_phasesKnown);
                // The mark timer may have marked the board's mode while the
                // click waited for its turn; the monitor page's buttons mark it too.
                UpdateModeButtons();
                CHWMointorDlg::ShowBoardMode();
                return;
            }
            // A mode whose writes did not all land is not the board's mode:
            // the one before it stays (on the monitor page too), and each
            // phase row shows what the board holds: as read once the turn is
            // over, else the mode's phase where its write landed and the one
            // before it where it did not. The mode is named, after the
            // driver's loss too, as possibly written where its answer never came.
            board.SetPowerSavingMode(previous);
            const bool unknown = check.Unknown();
            const frame::ReadCheck read;
            HeldPhases held = ReadHeldPhases();
            if (!read.Read()) held = known;
            m_phasesKnown = held;
            frame::PostWriteOutcome(this, told, [this, mode, held, unknown] {
                UpdateModeButtons();
                CHWMointorDlg::ShowBoardMode();
                ShowHeldPhases(held);
                frame::FailedWrites failed;
                failed.AddFailed(lw_page::kModeNames[static_cast<std::size_t>(mode)], unknown);
                failed.Report();
            });
        });
        return;
    }
    g_bLWFollowBoard = true;
}

void CLWDlg::OnDriverLost()
{
    // A mode chosen before the loss that waited for the rows to be read will
    // never be written: the mode before it stays, and the mode is named.
    const std::optional<int> mode = std::exchange(m_pendingMode, std::nullopt);
    if (!mode) return;
    frame::PostWriteOutcome(this, frame::HoldWriteOutcome(), [mode = *mode] {
        CHWMointorDlg::ShowBoardMode();
        frame::FailedWrites failed;
        failed.Add(lw_page::kModeNames[static_cast<std::size_t>(mode)]);
        failed.Report();
    });
}

CLWDlg::HeldPhases CLWDlg::ReadHeldPhases()
{
    Mainboard& board = *g_pBoard;
    HeldPhases held;
    held.positions = {std::clamp(board.GetCpuPhaseMode(), 0, m_rowMax[0]), std::clamp(board.GetDdrPhaseMode(), 0, m_rowMax[1]),
                      std::clamp(board.GetPchPhaseMode(), 0, m_rowMax[2]), std::clamp(board.GetVttPhaseMode(), 0, m_rowMax[3])};
    for (std::size_t row = 0; row < 4; ++row) held.texts[row] = PhaseText(board, static_cast<int>(row), held.positions[row]);
    return held;
}

CLWDlg::HeldPhases CLWDlg::PhasesBeforeWriting()
{
    const frame::ReadCheck read;
    HeldPhases held = ReadHeldPhases();
    if (read.Read()) m_phasesKnown = held;
    return m_phasesKnown;
}

std::array<std::string, 4> CLWDlg::PhaseTexts(const std::array<int, 4>& positions)
{
    std::array<std::string, 4> texts;
    for (std::size_t row = 0; row < 4; ++row) texts[row] = PhaseText(*g_pBoard, static_cast<int>(row), positions[row]);
    return texts;
}

void CLWDlg::ShowHeldPhases(const HeldPhases& held)
{
    for (std::size_t row = 0; row < 4; ++row) {
        m_sliders[row]->SetPos(held.positions[row]);
        m_labels.SetText(kPhaseTexts[row], held.texts[row]);
    }
}

void CLWDlg::OnApply() { Apply(false); }

void CLWDlg::Apply(bool fromFile)
{
    // Until the init worker has set the sliders' ranges, their positions are
    // no settings of this board.
    if (!m_bControlsReady) return;
    // The rows as shown at the click, written in the GUI thread's turn, now
    // or once the hardware is free.
    std::array<std::optional<int>, kSliders.size()> rows;
    for (std::size_t n = 0; n < kSliders.size(); ++n)
        // Never a phase count or fan level the board does not have.
        if (Visible(kSliders[n])) rows[n] = std::clamp(m_sliders[n]->GetPos(), 0, m_rowMax[n]);
    g_bLWFollowBoard = false;
    frame::RunInGuiTurn(this, [this, rows, fromFile, told = frame::HoldWriteOutcome()] {
        Mainboard& board = *g_pBoard;
        using Setter = void (Mainboard::*)(int);
        static constexpr Setter kSetters[9] = {&Mainboard::SetCpuPhaseMode,    &Mainboard::SetDdrPhaseMode,
                                               &Mainboard::SetPchPhaseMode,    &Mainboard::SetVttPhaseMode,
                                               &Mainboard::SetCpuFanLevel,     &Mainboard::SetSystemFan1Level,
                                               &Mainboard::SetSystemFan2Level, &Mainboard::SetSystemFan3Level,
                                               &Mainboard::SetSystemFan4Level};
        // What the phase rows are known to hold before the writes, and the
        // texts of the positions about to be written.
        HeldPhases known = PhasesBeforeWriting();
        std::array<int, 4> asked = known.positions;
        for (std::size_t row = 0; row < 4; ++row)
            if (rows[row]) asked[row] = *rows[row];
        const std::array<std::string, 4> askedTexts = PhaseTexts(asked);
        // A row whose write did not land is named (as possibly written where
        // its answer never came), and each row shows what the board holds:
        // a phase row as read once the writes are over, else its new phase
        // where its write landed and the one before where it did not; a fan
        // row the last level that landed on it.
        frame::FailedWrites failed;
        for (std::size_t n = 0; n < rows.size(); ++n) {
            if (!rows[n]) continue;
            const WriteCheck check;
            (board.*kSetters[n])(*rows[n]);
            if (!check.Landed()) {
                failed.AddFailed(RowName(n), check.Unknown());
            } else if (n < 4) {
                known.positions[n] = asked[n];
                known.texts[n] = askedTexts[n];
            } else {
                m_fanLanded[n - 4] = *rows[n];
            }
        }
        m_phasesKnown = known;
        g_bLWFollowBoard = true;
        // A file's rows show the fans' speeds they give, where the chips give them.
        std::optional<std::array<std::string, 5>> speeds;
        if (fromFile) {
            const frame::ReadCheck read;
            std::array<std::string, 5> texts = FanSpeedTexts(board);
            if (read.Read()) speeds = texts;
        }
        if (failed.Empty()) {
            if (speeds) platform::ui::PostToGui(this, [this, texts = *speeds] { ShowFanSpeeds(texts); });
            return;
        }
        // The phase rows as the board holds them; the rows not written are
        // named, after the driver's loss too.
        const frame::ReadCheck read;
        HeldPhases held = ReadHeldPhases();
        if (!read.Read()) held = known;
        m_phasesKnown = held;
        frame::PostWriteOutcome(this, told, [this, failed, held, speeds] {
            ShowHeldPhases(held);
            if (speeds) ShowFanSpeeds(*speeds);
            for (std::size_t fan = 0; fan < 5; ++fan) {
                m_sliders[4 + fan]->SetPos(m_fanLanded[fan]);
                m_labels.SetText(kFanLevels[fan], g_pBoard->GetFanLevelText(m_fanLanded[fan]));
            }
            failed.Report();
        });
    });
}

std::string CLWDlg::RowName(std::size_t row) const
{
    const int caption = row < 4 ? kPhaseCaptions[row] : kSavingFanCaptions[row - 4];
    const std::string text = frame::ShownName(*Label(caption));
    return row < 4 ? text + " Phase" : text;
}

void CLWDlg::SaveLWFile()
{
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(true, lw_file::kFilter, lw_file::kExtension, "*.lw"));
    if (!path) return;
    lw_file::Positions positions{};
    for (std::size_t n = 0; n < kSliders.size(); ++n) positions[n] = Visible(kSliders[n]) ? m_sliders[n]->GetPos() : -1;
    if (!lw_file::Save(*path, positions)) platform::ui::ReportUnsavedFile(*path);
}

void CLWDlg::LoadLWFile()
{
    if (!m_bControlsReady) return;
    const auto path = platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(false, lw_file::kFilter, lw_file::kExtension, "*.lw"));
    if (!path) return;
    // A file that cannot be read, or sets nothing, changes nothing.
    const auto loaded = lw_file::Load(*path);
    if (!loaded) {
        platform::ui::ReportUnreadableFile(*path);
        return;
    }
    if (!lw_file::SetsAny(*loaded)) return;
    // A row this board hides is never set from a file; a position the row
    // cannot take, and one for a row drawn disabled, is left out and named.
    frame::OutOfRangeValues outOfRange;
    for (std::size_t n = 0; n < kSliders.size(); ++n) {
        CBitmapSlider* slider = m_sliders[n];
        if (!(*loaded)[n] || !Visible(kSliders[n])) continue;
        const int caption = n < 4 ? kPhaseCaptions[n] : kSavingFanCaptions[n - 4];
        const std::string name = Label(caption)->text().toStdString();
        const int position = *(*loaded)[n];
        if (!outOfRange.Check(position, slider->GetRangeMin(), slider->GetRangeMax(), name)) continue;
        if (!slider->isEnabledTo(this)) {
            if (position != slider->GetPos()) outOfRange.NotApplied(name, "locked");
            continue;
        }
        slider->SetPos(position);
    }
    outOfRange.Report();
    Apply(true);

    const int id = g_pBoard->GetBoardId();
    if (id == 5104 || id == 5132)
        for (std::size_t fan = 0; fan < 5; ++fan) m_labels.SetText(kFanLevels[fan], g_pBoard->GetFanLevelText(m_sliders[4 + fan]->GetPos()));
}

void CLWDlg::SuspendWorkerThreads()
{
    g_bStopLWThreads = true;
    if (!g_pLWPage) return;
    g_pLWPage->m_refreshTimer.stop();
    g_pLWPage->m_init.StopAndJoin();
    g_pLWPage->m_refresh.StopAndJoin();
}
