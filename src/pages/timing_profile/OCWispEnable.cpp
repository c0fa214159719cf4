#include "pages/timing_profile/OCWispEnable.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "frame/AskShowing.h"
#include "frame/PageIds.h"
#include "board/BoardText.h"
#include "board/Mainboard.h"
#include "frame/FailedWrites.h"
#include "frame/OutOfRangeValues.h"
#include "frame/ReadBack.h"
#include "pages/overclock/OcRows.h"
#include "pages/timing_profile/TimingFiles.h"
#include "pages/timing_profile/WispSettingsFile.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/GuiHandOver.h"
#include "platform/ui/Ui.h"

namespace {

constexpr COLORREF kWarningColor = kWarningTextColor;
constexpr int kClockFontPoints = 12;
constexpr int kFallbackBaseClock = 133;
constexpr int kFanMax = 5000;
constexpr int kFanStep = 100;

const QString kDisableFolder = QStringLiteral("Image\\Default\\OverClocking\\Disable\\");

enum class Kind { Clock, Display, Voltage, Fan, Timing };

struct WispRow {
    CTimingPage::RowPlace place;
    Kind kind;
    int target;  // the item (display and voltage rows), the fan, or the BIOS item (timing rows)
    int notRecommendedKind;
    std::uint32_t bit;
    int min, max;          // fixed ranges (clock, fans, timings)
};

// Columns of the template (dialog units): caption, value, "-", slider, "+".
constexpr CTimingPage::RowPlace WispLeft(int nameId, const char* name, int valueId, int slider, int down, int up, int y)
{
    return {nameId, name, valueId, slider, down, up, y, 2, 76, 79, 38, 117, 130, 188};
}

constexpr CTimingPage::RowPlace WispRight(int nameId, const char* name, int valueId, int slider, int down, int up, int y)
{
    return {nameId, name, valueId, slider, down, up, y, 200, 60, 261, 38, 299, 311, 369};
}

// The rows in the order of the settings file's lines (the auto check's line
// stands between the fans and the timings).
const std::vector<WispRow>& WispRows()
{
    static const std::vector<WispRow> rows = {
        {WispLeft(1023, "Base Clock", 1073, 2200, 3301, 3201, 45), Kind::Clock, 0, 0, 0x1, 100, 300},
        {WispLeft(1024, "CPU Vcore(V)", 1074, 2201, 3302, 3202, 56), Kind::Display, 0, 0, 0, 0, 0},
        {WispLeft(1025, "CPU VTT(V)", 1075, 2202, 3303, 3203, 67), Kind::Display, 1, 0, 0, 0, 0},
        {WispLeft(1026, "PCH 1.8(V)", 1076, 2203, 3304, 3204, 78), Kind::Voltage, 2, 3, 0x8, 0, 0},
        {WispLeft(1027, "PCH 1.05(V)", 1077, 2204, 3305, 3205, 89), Kind::Voltage, 3, 4, 0x10, 0, 0},
        {WispLeft(1053, "DRAM Voltage(V)", 1082, 2205, 3306, 3206, 100), Kind::Display, 4, 0, 0, 0, 0},
        {WispLeft(1038, "VREF_CA_A(V)", 1078, 1017, 3307, 3207, 130), Kind::Voltage, 7, 6, 0x40, 0, 0},
        {WispLeft(1039, "VREF_CA_B(V)", 1079, 1018, 3309, 3208, 141), Kind::Voltage, 8, 7, 0x80, 0, 0},
        {WispRight(1040, "VREF_DA_A(V)", 1080, 1019, 3310, 3209, 130), Kind::Voltage, 9, 8, 0x100, 0, 0},
        {WispRight(1041, "VREF_DA_B(V)", 1081, 1020, 3311, 3210, 141), Kind::Voltage, 10, 9, 0x200, 0, 0},
        {WispRight(1063, "CPU FAN MIN", 1068, 1034, 3312, 3211, 56), Kind::Fan, 0, 0, 0x400, 0, kFanMax},
        {WispRight(1064, "SYS FAN1 MIN", 1069, 1035, 3313, 3212, 67), Kind::Fan, 1, 0, 0x800, 0, kFanMax},
        {WispRight(1065, "SYS FAN2 MIN", 1070, 1036, 3314, 3213, 78), Kind::Fan, 2, 0, 0x1000, 0, kFanMax},
        {WispRight(1066, "SYS FAN3 MIN", 1071, 1037, 3315, 3214, 89), Kind::Fan, 3, 0, 0x2000, 0, kFanMax},
        {WispRight(1067, "SYS FAN4 MIN", 1072, 1042, 3316, 3215, 100), Kind::Fan, 4, 0, 0x4000, 0, kFanMax},
        {WispLeft(1156, "Memory Timing", 1161, 1700, 1286, 1287, 175), Kind::Timing, 13, 0, 0x1, 1, 3},
        {WispLeft(1157, "CAS Latency (CL)", 1162, 1701, 1298, 1288, 187), Kind::Timing, 14, 0, 0x2, 4, 15},
        {WispLeft(1158, "tRCD", 1163, 1702, 1299, 1310, 199), Kind::Timing, 15, 0, 0x4, 3, 15},
        {WispLeft(1159, "tRP", 1164, 1703, 1300, 1311, 211), Kind::Timing, 16, 0, 0x8, 3, 15},
        {WispLeft(1160, "tRAS", 1165, 1704, 1301, 1291, 223), Kind::Timing, 17, 0, 0x10, 9, 31},
        {WispLeft(1176, "tRFC", 1181, 1705, 1302, 1292, 235), Kind::Timing, 18, 0, 0x20, 30, 255},
        {WispRight(1177, "tWR", 1182, 1706, 1303, 1293, 178), Kind::Timing, 19, 0, 0x40, 1, 15},
        {WispRight(1178, "tWTR", 1183, 1707, 1304, 1294, 191), Kind::Timing, 20, 0, 0x80, 1, 15},
        {WispRight(1179, "tRRD", 1184, 1708, 1305, 1295, 204), Kind::Timing, 21, 0, 0x100, 1, 7},
        {WispRight(1180, "tRTP", 1185, 1709, 1306, 1296, 217), Kind::Timing, 22, 0, 0x200, 1, 15},
        {WispRight(1187, "tFAW", 1188, 1710, 1307, 1297, 230), Kind::Timing, 23, 0, 0x400, 15, 63},
    };
    return rows;
}

const WispRow& WispRowData(int row) { return WispRows()[static_cast<std::size_t>(row)]; }
int WispRowCount() { return static_cast<int>(WispRows().size()); }
constexpr int kFirstWispTimingRow = 15;
constexpr int kFirstWispFanRow = 10;

// Rows up to the fans stand on the line of their own number.
std::size_t LineOf(int row)
{
    static_assert(wisp_file::kFirstFanLine == kFirstWispFanRow && wisp_file::kAutoCheckLine == kFirstWispTimingRow);
    return row < kFirstWispTimingRow ? static_cast<std::size_t>(row)
                                 : wisp_file::kFirstTimingLine + static_cast<std::size_t>(row - kFirstWispTimingRow);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The board text that names the DDR VREF group.
constexpr int kVrefGroupText = 14;

// The board text that names a row, as on the over-clocking page (-1: none).
int BoardTextOf(const WispRow& row)
{
    using overclock::RowType;
    if (row.kind == Kind::Timing) return -1;
    const RowType type = row.kind == Kind::Clock ? RowType::BaseClock
                       : row.kind == Kind::Fan   ? RowType::Fan
                                                 : RowType::Item;
    for (const overclock::OcRow& oc : overclock::AllRows())
        if (oc.type == type && (type == RowType::BaseClock || oc.number == row.target)) return oc.text;
    return -1;
}

}  // namespace

COCWispEnable::COCWispEnable(QWidget* parent) : CTimingPage(IDD, parent)
{
    for (const WispRow& row : WispRows()) CreateRow(row.place);
    CreateFileButtons(IDC_WISP_APPLY);
    CreateCaption(IDC_CAPTION_OVERCLOCK, "OverClock/OverVoltage", 10, 33, 120);
    CreateCaption(IDC_CAPTION_THRESHOLD, "Threshold", 206, 44, 120);
    CreateCaption(IDC_CAPTION_VREF, "DDR VREF", 10, 118, 120);
    CreateCaption(IDC_CAPTION_DRAM, "Advanced DRAM Configuration", 10, 161, 140);
    CreateSwitch(IDC_AUTO_TIMING, 150, 157);
    for (const auto& [id, x, width] : {std::tuple{IDC_CORE_FREQ_CAPTION, 150, 62}, std::tuple{IDC_CORE_FREQ, 212, 62},
                                       std::tuple{IDC_RATIO_CAPTION, 282, 38}, std::tuple{IDC_RATIO, 320, 50}}) {
        CLabel* label = CreateCaption(id, "", x, 10, width);
        label->setGeometry(TemplateRect(x, 8, width, 14));
    }

    auto* wispSwitch = new CxSkinButton(this, IDC_WISP_SWITCH);
    wispSwitch->SetCheckButton(true);
    wispSwitch->setGeometry(10, 5, 92, 35);
    SetDlgItem(IDC_WISP_SWITCH, wispSwitch);
    ConnectCommand(wispSwitch, IDC_WISP_SWITCH);
    auto* picture = new QLabel(this);
    picture->setGeometry(110, 14, 92, 18);
    SetDlgItem(IDC_SWITCH_PICTURE, picture);

    resize(TemplateRect(0, 0, 390, 270).size());
}

COCWispEnable::~COCWispEnable()
{
    // The workers end before the controls they report to.
    m_clockWorker.StopAndJoin();
    for (auto& pass : m_passes) pass->StopAndJoin();
}

bool COCWispEnable::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    if (!g_pBoard) return true;
    LoadSkins();
    for (int row = 0; row < WispRowCount(); ++row) {
        const WispRow& data = WispRowData(row);
        CBitmapSlider* slider = Row(row).slider;
        if (data.kind == Kind::Clock) {
            slider->SetRange(data.min, data.max, false);
        } else if (data.kind == Kind::Display || data.kind == Kind::Voltage) {
            slider->SetRange(0, overclock::ItemMaxIndex(*g_pBoard, data.target), false);
            slider->SetPos(ReadItemIndex(row));
        } else if (data.kind == Kind::Fan) {
            slider->SetRange(data.min, data.max, false);
            slider->SetPos(1000);
        }
    }
    InitTimingRows();
    RefreshValues();
    InitClockDisplay();

    m_vecSwitchPicture = {kDisableFolder + "Enable.bmp", kDisableFolder + "Disable_Mouse On.bmp"};
    ShowSwitchState();
    return true;
}

void COCWispEnable::ShowSwitchState()
{
    // As the switch page reads it, so that the two pages agree.
    DrawSwitch(timing_profile::WispSwitchSet(*g_pBoard));
}

void COCWispEnable::DrawSwitch(bool on)
{
    WispSwitch()->setChecked(on);
    ShowSwitchPicture(IDC_SWITCH_PICTURE, m_vecSwitchPicture[on ? 0 : 1]);
}

void COCWispEnable::ShowHeldValues()
{
    if (!g_pBoard || m_vecSwitchPicture.empty()) return;
    // The switch page may have moved the switch meanwhile.
    ShowSwitchState();
    for (int row = 0; row < kFirstWispTimingRow; ++row) {
        const WispRow& data = WispRowData(row);
        if (WordOf(row) & data.bit) {
            // The user's value waits for Apply; the board's is known all the same.
            if (data.kind == Kind::Voltage) ReadItemIndex(row);
            continue;
        }
        CBitmapSlider* slider = Row(row).slider;
        switch (data.kind) {
        case Kind::Clock: break;  // with the texts below
        case Kind::Display: slider->SetPos(ReadItemIndex(row)); break;
        case Kind::Voltage:
            slider->SetPos(ReadItemIndex(row));
            ShowRowValue(row);
            break;
        case Kind::Fan: slider->SetPos(g_pBoard->GetFanAlarmLimit(data.target)); break;
        case Kind::Timing: break;  // with the BIOS items below
        }
    }
    ShowBiosValues();
    RefreshValues();
}

void COCWispEnable::ShowBiosValues()
{
    for (int row = kFirstWispTimingRow; row < WispRowCount(); ++row)
        if (!(m_nTimingDirty & BitOf(row))) ShowBiosTiming(row);
        else HeldBiosItem(WispRowData(row).target);
    const bool manual = DramConfigManual(*g_pBoard, HeldBiosItem(kAutoCheckItem));
    if (!(m_nTimingDirty & kAutoCheckBit)) {
        Button(IDC_AUTO_TIMING)->setChecked(manual);
        EnableTimingRows(AutoTimingChecked());
    }
    UnmarkClosedRows();
}

void COCWispEnable::LoadSkins()
{
    SkinPage({IDC_AUTO_TIMING}, 405);
    const QString wisp = QStringLiteral("Image\\Default\\OverClocking\\BN_OC Wisp\\");
    WispSwitch()->SetSkin(wisp + "BN_Default.bmp", wisp + "BN_down.bmp", wisp + "BN_Over.bmp", wisp + "BN_Default.bmp");
    WispSwitch()->setGeometry(10, 5, 92, 35);
    for (int id : {IDC_CAPTION_OVERCLOCK, IDC_CAPTION_THRESHOLD, IDC_CAPTION_VREF, IDC_CAPTION_DRAM})
        SetCaptionStyle(Label(id));
    for (int row = 0; row < WispRowCount(); ++row) {
        SkinRow(Row(row));
        SetValueStyle(Row(row).value);
    }
}

void COCWispEnable::InitTimingRows()
{
    Button(IDC_AUTO_TIMING)->setChecked(DramConfigManual(*g_pBoard, HeldBiosItem(kAutoCheckItem)));
    EnableTimingRows(AutoTimingChecked());
    for (int row = kFirstWispTimingRow; row < WispRowCount(); ++row) {
        const WispRow& data = WispRowData(row);
        Row(row).slider->SetRange(data.min, data.max, false);
        ShowBiosTiming(row);
    }
}

void COCWispEnable::ShowBiosTiming(int row)
{
    const int value = HeldBiosItem(WispRowData(row).target) & 0xFF;
    Row(row).slider->SetPos(value);
    // The value read, also where the slider had to clamp it.
    Row(row).value->SetText(QString::number(value));
}

void COCWispEnable::InitClockDisplay()
{
    for (int row = 0; row < WispRowCount(); ++row)
        if (WispRowData(row).kind == Kind::Display) {
            Row(row).slider->hide();
            Row(row).down->hide();
            Row(row).up->hide();
        }
    const int board = g_pBoard->GetBoardId();
    const bool twoFansLess = board == 5104 || board == 5112 || board == 5115 || board == 5116 || board == 5117 ||
                             board == 5118;
    if (twoFansLess)
        for (int row : {kFirstWispFanRow + 3, kFirstWispFanRow + 4}) ShowRow(Row(row), false);
    if (board == 5115) ShowRow(Row(2), false);  // CPU VTT
    if (g_pBoard->GetInfoString(0) != "Intel") CaptionRowsByBoardTexts();
    HideUnrecordedRows();

    // The two captions in the rows' caption colour, readable on the background.
    for (int id : {IDC_CORE_FREQ_CAPTION, IDC_RATIO_CAPTION}) Label(id)->SetTextColor(RGB(255, 255, 255));
    Label(IDC_CORE_FREQ_CAPTION)->SetText(QStringLiteral("Core Freq.")).SetFontSize(kClockFontPoints).SetFontBold(true);
    Label(IDC_CORE_FREQ)->SetTextColor(kSkinGreen).SetFontSize(kClockFontPoints).SetFontBold(true);
    Label(IDC_CORE_FREQ)->SetText(Text(board::Format("%d MHz", g_pBoard->GetCpuClock())));
    Label(IDC_RATIO_CAPTION)->SetText(QStringLiteral("Ratio")).SetFontSize(kClockFontPoints).SetFontBold(true);
    float ratio = 0.0f;
    {
        const frame::ReadCheck check;
        ratio = g_pBoard->GetCpuRatio();
        if (check.Read() && ratio >= 1.0f) m_knownRatio = static_cast<int>(ratio);
    }
    Label(IDC_RATIO)->SetText(Text(board::Format("x %0.1f", static_cast<double>(ratio))));
    Label(IDC_RATIO)->SetTextColor(kSkinGreen).SetFontSize(kClockFontPoints).SetFontBold(true);
    m_clockWorker.Start([this](frame::WorkerThread& worker) { ClockThreadProc(worker); });
}

void COCWispEnable::CaptionRowsByBoardTexts()
{
    // Boards other than "Intel" name their rows in their own texts, as the
    // over-clocking page does (the fans keep their captions), and have only
    // the rows they name.
    for (int row = 0; row < kFirstWispTimingRow; ++row) {
        const int index = BoardTextOf(WispRowData(row));
        if (index < 0) continue;
        const std::string text = g_pBoard->GetInfoString(index);
        if (text.empty()) ShowRow(Row(row), false);
        else if (WispRowData(row).kind != Kind::Fan) Row(row).name->SetText(Text(text));  // drawn smaller where it is long
    }
    Label(IDC_CAPTION_VREF)->SetText(Text(g_pBoard->GetInfoString(kVrefGroupText)));
}

void COCWispEnable::HideUnrecordedRows()
{
    // A DRAM row whose BIOS item the board's BIOS map does not record would
    // only read 0 (the AMD boards keep their timings elsewhere): it is hidden,
    // so Save, Load and Apply leave it out; so is the check without its item
    // or without a row to switch.
    bool anyTiming = false;
    for (int row = kFirstWispTimingRow; row < WispRowCount(); ++row) {
        const bool recorded = timing_profile::HasBiosItem(*g_pBoard, WispRowData(row).target);
        if (!recorded) ShowRow(Row(row), false);
        anyTiming = anyTiming || recorded;
    }
    if (!anyTiming || !timing_profile::HasBiosItem(*g_pBoard, kAutoCheckItem)) Button(IDC_AUTO_TIMING)->hide();
    // A group caption with no row left under it goes too.
    static constexpr struct {
        int caption, firstRow, endRow;
    } kGroups[] = {{IDC_CAPTION_OVERCLOCK, 0, 6},
                   {IDC_CAPTION_VREF, 6, kFirstWispFanRow},
                   {IDC_CAPTION_THRESHOLD, kFirstWispFanRow, kFirstWispTimingRow},
                   {IDC_CAPTION_DRAM, kFirstWispTimingRow, kFirstWispTimingRow + kTimingRows}};
    for (const auto& group : kGroups) {
        bool any = group.caption == IDC_CAPTION_DRAM && !Button(IDC_AUTO_TIMING)->isHidden();
        for (int row = group.firstRow; row < group.endRow; ++row) any = any || !Row(row).name->isHidden();
        if (!any) Label(group.caption)->hide();
    }
}

bool COCWispEnable::AutoTimingChecked() const
{
    return Button(IDC_AUTO_TIMING)->isChecked();
}

void COCWispEnable::EnableTimingRows(bool enable)
{
    for (int row = kFirstWispTimingRow; row < WispRowCount(); ++row) EnableRow(Row(row), enable);
}

std::uint32_t& COCWispEnable::WordOf(int row)
{
    return WispRowData(row).kind == Kind::Timing ? m_nTimingDirty : m_nValueDirty;
}

std::uint32_t COCWispEnable::BitOf(int row) const
{
    return WispRowData(row).bit;
}

bool COCWispEnable::RowShown(int row) const
{
    return !Row(row).slider->isHidden();
}

void COCWispEnable::ShowRowValue(int row)
{
    const WispRow& data = WispRowData(row);
    CLabel* value = Row(row).value;
    const int position = Row(row).slider->GetPos();
    switch (data.kind) {
    case Kind::Clock: value->SetText(Text(board::Format("%d MHz", position))); break;
    case Kind::Display: break;
    case Kind::Voltage:
        value->SetTextColor(g_pBoard->IsNotRecommended(position, data.notRecommendedKind) ? kWarningColor : kSkinCyan);
        value->SetText(Text(overclock::ItemOptionText(*g_pBoard, data.target, position)));
        break;
    case Kind::Fan: value->SetText(Text(board::Format("%d rpm", position))); break;
    case Kind::Timing: value->SetText(QString::number(position)); break;
    }
}

void COCWispEnable::RefreshValues()
{
    for (int row = 0; row < kFirstWispFanRow; ++row) {
        const WispRow& data = WispRowData(row);
        if (data.kind == Kind::Clock || (m_nValueDirty & data.bit)) continue;
        Row(row).value->SetText(Text(overclock::ItemCurrentText(*g_pBoard, data.target)));
    }
    for (int row = kFirstWispFanRow; row < kFirstWispTimingRow; ++row) ShowRowValue(row);
    const frame::ReadCheck check;
    const int clock = g_pBoard->GetBaseClock();
    if (check.Read() && clock >= 100) m_knownClock = clock;
    if (m_nValueDirty & kBaseClockBit) return;  // the user's base clock waits for Apply
    Slider(IDC_BASE_CLOCK_SLIDER)->SetPos(clock < 100 ? kFallbackBaseClock : clock);
    ShowRowValue(0);
    Label(IDC_BASE_CLOCK_VALUE)->repaint();
}

bool COCWispEnable::ShowSwitchPicture(int id, const QString& path)
{
    if (!ShowSkinPicture(Item<QLabel>(id), path)) return false;
    m_shownPicture = path;
    return true;
}

bool COCWispEnable::OnCommand(int id)
{
    switch (id) {
    case IDC_WISP_SWITCH: OnWispSwitch(); return true;
    case IDC_AUTO_TIMING: OnAutoTimingCheck(); return true;
    default: return CTimingPage::OnCommand(id);
    }
}

int COCWispEnable::StepTo(int row, int position, int step) const
{
    switch (WispRowData(row).kind) {
    case Kind::Display: return position;
    case Kind::Fan: return position / kFanStep * kFanStep + step * kFanStep;
    default: return position + step;
    }
}

void COCWispEnable::OnRowTouched(int row)
{
    const WispRow& data = WispRowData(row);
    if (data.kind == Kind::Display) return;
    ShowRowValue(row);
    WordOf(row) |= data.bit;
    if (data.kind == Kind::Clock) {
        Row(row).value->SetTextColor(kSkinCyan);
        m_bLiveClock = false;
    }
}

void COCWispEnable::OnWispSwitch()
{
    // The same questions and writes as the switch page's switch.
    const bool set = WispSwitch()->isChecked();
    const auto click = timing_profile::ClickWispSwitch(set, *WispSwitch(), [this, set] { DrawSwitch(set); });
    // The switch as CMOS holds it, read as the switch page reads it; where
    // that cannot be read, as the board is known to hold it.
    if (!frame::ReadAndShow(*this, [this] { ShowSwitchState(); })) DrawSwitch(timing_profile::WispSwitchHeld(click, set));
    // Switched off, the settings lead on to the switch page.
    if (click == timing_profile::WispSwitchClick::Written && !set) SendCommandToParent(ID_SHOW_OC_WISP_DISABLE);
}

// To Auto: the DRAM rows, drawn disabled, drop what was pending for them and
// show what the BIOS holds, then the values the BIOS chose by itself.
void COCWispEnable::OnAutoTimingCheck()
{
    EnableTimingRows(AutoTimingChecked());
    if (!AutoTimingChecked()) {
        UnmarkClosedRows();
        RestoreAutoTimings();
        EnableTimingRows(AutoTimingChecked());
    }
    m_nTimingDirty |= kAutoCheckBit;
}

void COCWispEnable::UnmarkClosedRows()
{
    for (int row = kFirstWispTimingRow; row < WispRowCount(); ++row) {
        if (RowOpen(row) || !(m_nTimingDirty & BitOf(row))) continue;
        m_nTimingDirty &= ~BitOf(row);
        ShowBiosTiming(row);
    }
}

void COCWispEnable::RestoreAutoTimings()
{
    namespace layout = timing_file::intel;
    const std::optional<timing_file::TimingFile> file = timing_file::TimingFile::LoadAuto();
    if (!file) return;
    if (const std::optional<bool> manual = file->Switch(layout::kConfigSwitchLine)) {
        Button(IDC_AUTO_TIMING)->setChecked(*manual);
        EnableTimingRows(*manual);
        m_nTimingDirty |= kAutoCheckBit;
    }
    for (int k = 0; k < kTimingRows; ++k) {
        const int row = kFirstWispTimingRow + k;
        // A line the file holds no value for (-1: hidden when it was written) leaves its row alone.
        if (const std::optional<int> value = file->Value(layout::kFirstConfigRowLine + static_cast<std::size_t>(k))) {
            Row(row).slider->SetPos(*value);
            m_nTimingDirty |= BitOf(row);
        }
        ShowRowValue(row);
    }
}

void COCWispEnable::RestoreItemRow(int kind)
{
    for (int row = 0; row < WispRowCount(); ++row) {
        const WispRow& data = WispRowData(row);
        if (data.kind != Kind::Voltage || data.notRecommendedKind != kind) continue;
        Row(row).slider->SetPos(ReadItemIndex(row));
        ShowRowValue(row);
    }
}

bool COCWispEnable::ConfirmValue(int row, int position, bool apply)
{
    const WispRow& data = WispRowData(row);
    if (data.kind != Kind::Voltage || !g_pBoard->IsNotRecommended(position, data.notRecommendedKind)) return true;
    // The row shows the value asked about while the question is open; Apply's
    // Cancel drops the row's change, and the row shows the board's option at once.
    const RowControls& controls = Row(row);
    // The row by the name its caption shows.
    const std::string question = frame::NotRecommendedQuestion(*controls.name);
    std::function<int()> held;
    if (apply) held = [&data] { return overclock::ItemCurrentIndex(*g_pBoard, data.target); };
    return frame::AskShowing(
        *controls.slider, *controls.value, position, [&] { ShowRowValue(row); },
        [&] { return platform::ui::MessageBox(question, platform::ui::kOkCancel) == platform::ui::kIdOk; },
        frame::RowArea({controls.name, controls.value, controls.down, controls.slider, controls.up}), held);
}

void COCWispEnable::OnApply()
{
    // What to write, taken now. The base clock row keeps the clock Apply
    // writes, while its questions are open too, until the pass has written it.
    std::vector<RowWrite> writes;
    for (int row = 0; row < WispRowCount(); ++row)
        if ((WordOf(row) & BitOf(row)) && WispRowData(row).kind != Kind::Display && RowShown(row))
            writes.push_back({row, Row(row).slider->GetPos()});
    if (m_nTimingDirty & kAutoCheckBit) writes.push_back({kAutoCheckRow, AutoTimingChecked() ? 1 : 0});
    const bool dram = m_nTimingDirty != 0;
    m_nValueDirty = 0;
    m_nTimingDirty = 0;

    // Values outside the recommended window are asked about before any
    // worker claims the hardware; Cancel puts the row back and writes nothing.
    std::vector<RowWrite> confirmed;
    for (const RowWrite& write : writes) {
        if (write.row != kAutoCheckRow && !ConfirmValue(write.row, write.value, true)) continue;
        confirmed.push_back(write);
    }
    StartPass(std::move(confirmed), kApplyWaitMs, [this, dram](const PassResult& result) {
        KnowLanded(result);
        FollowLiveClock();
        ReportPass(result, dram);
    });
}

void COCWispEnable::FollowLiveClock() { m_bLiveClock = !(m_nValueDirty & kBaseClockBit); }

void COCWispEnable::ReportPass(const PassResult& result, bool dram)
{
    ReportFailedRows(result);
    // The DRAM notice holds unless a write did not take.
    if (!result.Failed() && dram) platform::ui::MessageBox(kDramNotice);
}

void COCWispEnable::KnowLanded(const PassResult& result)
{
    for (const RowWrite& write : result.landed) {
        if (write.row == kAutoCheckRow) {
            KnowBiosItem(kAutoCheckItem, DramConfigBiosValue(*g_pBoard, write.value != 0));
            continue;
        }
        const WispRow& data = WispRowData(write.row);
        switch (data.kind) {
        case Kind::Clock:
            m_knownClock = write.value;
            // The CPU clock follows at once, unless the user's next clock waits.
            if (!(m_nValueDirty & kBaseClockBit)) DrawClock(write.value);
            break;
        case Kind::Display:
        case Kind::Voltage: m_knownIndex[write.row] = write.value; break;
        case Kind::Timing: KnowBiosItem(data.target, write.value); break;
        case Kind::Fan: break;
        }
    }
}

void COCWispEnable::ReportFailedRows(const PassResult& result)
{
    if (!result.Failed() && result.notKeptRows.empty()) return;
    auto name = [this](int row) { return row == kAutoCheckRow ? CaptionText(IDC_CAPTION_DRAM) : RowName(row); };
    frame::FailedWrites failed;
    for (int row : result.failedRows) failed.Add(name(row));
    for (int row : result.unknownRows) failed.AddUnknown(name(row));
    for (int row : result.notKeptRows) failed.AddNotKept(name(row));
    failed.Report();
    // The rows as the board and CMOS now hold them, but those the user has
    // changed again since.
    std::vector<int> notWritten = result.failedRows;
    notWritten.insert(notWritten.end(), result.unknownRows.begin(), result.unknownRows.end());
    auto clockNotWritten = [&] {
        return !(m_nValueDirty & kBaseClockBit) &&
               std::any_of(notWritten.begin(), notWritten.end(),
                           [](int row) { return row != kAutoCheckRow && WispRowData(row).kind == Kind::Clock; });
    };
    const bool read = frame::ReadAndShow(*this, [&] {
        if (result.Failed()) ShowBiosValues();
        for (const std::vector<int>* rows : {static_cast<const std::vector<int>*>(&notWritten), &result.notKeptRows})
            for (int row : *rows)
                if (row != kAutoCheckRow && WispRowData(row).kind == Kind::Voltage && !(WordOf(row) & BitOf(row)))
                    RestoreItemRow(WispRowData(row).notRecommendedKind);
        if (clockNotWritten()) {
            const frame::ReadCheck check;
            const int clock = g_pBoard->GetBaseClock();
            if (check.Read() && clock >= 100) {
                m_knownClock = clock;
                DrawClock(clock);
            }
        }
    });
    if (read) return;
    // Where that cannot be read (the driver lost): a row not written shows
    // what the board is known to hold, one written what it wrote.
    if (result.Failed()) ShowKnownValues();
    for (int row : notWritten) {
        if (row == kAutoCheckRow || WispRowData(row).kind != Kind::Voltage || (WordOf(row) & BitOf(row))) continue;
        const auto known = m_knownIndex.find(row);
        if (known == m_knownIndex.end()) continue;
        Row(row).slider->SetPos(known->second);
        ShowRowValue(row);
    }
    if (clockNotWritten() && m_knownClock >= 100) DrawClock(m_knownClock);
}

int COCWispEnable::ReadItemIndex(int row)
{
    const frame::ReadCheck check;
    const int index = overclock::ItemCurrentIndex(*g_pBoard, WispRowData(row).target);
    if (check.Read()) m_knownIndex[row] = index;
    return index;
}

void COCWispEnable::DrawClock(int baseClock)
{
    Slider(IDC_BASE_CLOCK_SLIDER)->SetPos(baseClock);
    ShowRowValue(0);
    if (m_knownRatio > 0) Label(IDC_CORE_FREQ)->SetText(Text(board::Format("%d MHz", baseClock * m_knownRatio)));
}

COCWispEnable::Written COCWispEnable::Write(const RowWrite& write)
{
    // A BIOS item's write: one request (the byte with its checksum).
    auto bios = [](const WriteCheck& check, int done) {
        if (done != 0 && check.Landed()) return Written::Yes;
        return check.Unknown() ? Written::Unknown : Written::No;
    };
    // The clock and the voltages land on the chips; the board records them in
    // the BIOS as well, and without that record they last until the next
    // start. A chip write that did not take is not written, whatever its record.
    auto chip = [](const WriteCheck& check, bool took) {
        const bool recorded = g_pBoard->TakeUnrecordedBiosItems().empty();
        if (took && check.ChipLanded()) return recorded ? Written::Yes : Written::NotKept;
        return check.Unknown() ? Written::Unknown : Written::No;
    };
    const WriteCheck check;
    if (write.row == kAutoCheckRow)
        return bios(check, g_pBoard->SetBiosItem(kAutoCheckItem, DramConfigBiosValue(*g_pBoard, write.value != 0), true));
    const WispRow& data = WispRowData(write.row);
    switch (data.kind) {
    case Kind::Clock:
        g_pBoard->SetBaseClock(write.value);
        return chip(check, true);
    case Kind::Display:
    case Kind::Voltage: return chip(check, overclock::SetItemChecked(*g_pBoard, data.target, write.value));
    case Kind::Fan: g_pBoard->SetFanAlarmLimit(data.target, write.value); break;
    // The BIOS keeps the DRAM timings in bytes no CMOS checksum covers.
    case Kind::Timing: return bios(check, g_pBoard->SetBiosItem(data.target, write.value, false));
    }
    return Written::Yes;
}

void COCWispEnable::StartPass(std::vector<RowWrite> writes, std::uint32_t waitMs, PassDone done)
{
    std::erase_if(m_passes, [](const std::unique_ptr<frame::WorkerThread>& pass) { return !pass->Running(); });
    auto pass = std::make_unique<frame::WorkerThread>("COCWispEnable pass");
    pass->Start([this, writes = std::move(writes), waitMs, done = std::move(done),
                 told = frame::HoldWriteOutcome()](frame::WorkerThread& worker) {
        PassResult result;
        {
            frame::HardwareTurn turn(waitMs, &worker);
            if (!turn) return;
            g_pBoard->TakeUnrecordedBiosItems();  // only this pass's records count
            for (const RowWrite& write : writes) {
                switch (Write(write)) {
                case Written::No: result.failedRows.push_back(write.row); break;
                case Written::Unknown: result.unknownRows.push_back(write.row); break;
                case Written::NotKept:
                    result.notKeptRows.push_back(write.row);
                    result.landed.push_back(write);
                    break;
                case Written::Yes: result.landed.push_back(write); break;
                }
            }
        }
        // Results and notices come after the flag is let go, and after the
        // answer to a question about a row that is open meanwhile; after the
        // driver's loss too (what was not written is named).
        if (done) frame::PostWriteOutcome(this, told, [done, result] { done(result); });
    });
    m_passes.push_back(std::move(pass));
}

void COCWispEnable::JoinPasses()
{
    for (auto& pass : m_passes) pass->Join();
}

void COCWispEnable::ClockThreadProc(frame::WorkerThread& worker)
{
    while (!worker.StopRequested()) {
        int clock = 0;
        float ratio = 0.0f;
        {
            // Another holder's turn: look again shortly, not a whole period later.
            frame::HardwareTurn turn(kBusyRetryMs, &worker);
            if (!turn) return;
            clock = g_pBoard->GetBaseClock();
            ratio = g_pBoard->GetCpuRatio();
        }
        const int wholeRatio = static_cast<int>(ratio);
        // A reading that arrives after the worker was stopped is stale: the
        // page may have written a new clock since.
        platform::ui::PostToGui(this, [this, clock, wholeRatio] {
            if (!m_clockWorker.StopRequested()) ShowClock(clock, wholeRatio);
        });
        worker.SleepFor(kClockMs);
    }
}

void COCWispEnable::ShowClock(int baseClock, int ratio)
{
    if (baseClock < 100) return;
    m_knownClock = baseClock;
    if (ratio > 0) m_knownRatio = ratio;
    if (!m_bLiveClock || frame::QuestionOpen()) return;
    Slider(IDC_BASE_CLOCK_SLIDER)->SetPos(baseClock);
    Label(IDC_BASE_CLOCK_VALUE)->SetText(Text(board::Format("%d MHz", baseClock)));
    Label(IDC_RATIO)->SetText(Text(board::Format("x %d", ratio)));
    Label(IDC_CORE_FREQ)->SetText(Text(board::Format("%d MHz", baseClock * ratio)));
}

std::optional<std::string> COCWispEnable::AskWispFile(bool save)
{
    return platform::ui::FileDialog(
        platform::ui::SettingsFileRequest(save, wisp_file::kFilter, wisp_file::kExtension, wisp_file::kInitialName));
}

void COCWispEnable::SaveWispFile()
{
    const std::optional<std::string> path = AskWispFile(true);
    if (!path) return;
    std::vector<long> values;
    for (int row = 0; row < WispRowCount(); ++row) {
        if (row == kFirstWispTimingRow) values.push_back(Button(IDC_AUTO_TIMING)->isHidden() ? -1 : AutoTimingChecked() ? 1 : 0);
        values.push_back(RowShown(row) ? Row(row).slider->GetPos() : -1);
    }
    if (!timing_file::Save(*path, values)) platform::ui::ReportUnsavedFile(*path);
}

void COCWispEnable::OnLoad()
{
    const std::optional<std::string> path = AskWispFile(false);
    if (path && !LoadWispFile(*path)) platform::ui::ReportUnreadableFile(*path);
}

bool COCWispEnable::LoadWispFile(const std::string& path)
{
    const std::optional<timing_file::TimingFile> file = timing_file::TimingFile::Load(path);
    if (!file) return false;

    // Every value that differs from its row and lies near enough to it. A
    // row hidden on this board is never written; every other value the page
    // does not apply is named: outside its row's range, too far from the
    // current setting, on a DRAM row under Auto (unless
    // the file's own check put it there: then its values are not in use).
    std::vector<RowWrite> writes;
    bool dram = false;
    bool autoFromFile = false;
    frame::OutOfRangeValues outOfRange;
    for (int row = 0; row < WispRowCount(); ++row) {
        if (row == kFirstWispTimingRow && !Button(IDC_AUTO_TIMING)->isHidden()) {
            const std::optional<bool> manual = file->Switch(wisp_file::kAutoCheckLine, CaptionText(IDC_CAPTION_DRAM), outOfRange);
            autoFromFile = manual && !*manual;
            if (manual && *manual != AutoTimingChecked()) {
                Button(IDC_AUTO_TIMING)->setChecked(*manual);
                EnableTimingRows(*manual);
                // Under Auto the DRAM rows drop what was pending for them.
                UnmarkClosedRows();
                m_nTimingDirty &= ~kAutoCheckBit;
                writes.push_back({kAutoCheckRow, *manual ? 1 : 0});
                dram = true;
            }
        }
        const std::optional<int> value = file->Value(LineOf(row));
        if (!value || !RowShown(row)) continue;
        const WispRow& data = WispRowData(row);
        CBitmapSlider* slider = Row(row).slider;
        const int position = slider->GetPos();
        auto notApplied = [&](const std::string& reason) {
            if (*value != position) outOfRange.NotApplied(RowName(row), reason);
        };
        if (!outOfRange.Check(*value, slider->GetRangeMin(), slider->GetRangeMax(), RowName(row))) continue;
        // A DRAM row drawn disabled under Auto keeps what it shows.
        if (data.kind == Kind::Timing && !RowOpen(row)) {
            if (!autoFromFile) notApplied("under Auto");
            continue;
        }
        const int distance = std::abs(position - *value);
        if (data.kind == Kind::Clock && distance >= wisp_file::kBaseClockReach) {
            notApplied(board::Format("%d MHz or more from the current setting", wisp_file::kBaseClockReach));
            continue;
        }
        if (data.kind == Kind::Voltage && distance >= wisp_file::kItemReach) {
            notApplied(board::Format("%d steps or more from the current setting", wisp_file::kItemReach));
            continue;
        }
        const int target = *value;
        if (target == position || !ConfirmValue(row, target, false)) continue;
        slider->SetPos(target);
        ShowRowValue(row);
        WordOf(row) &= ~data.bit;
        // The file's clock stays on its row until the pass has written it.
        if (data.kind == Kind::Clock) m_bLiveClock = false;
        writes.push_back({row, target});
        dram = dram || data.kind == Kind::Timing;
    }
    outOfRange.Report();
    StartPass(std::move(writes), kLoadWaitMs, [this, dram](const PassResult& result) {
        KnowLanded(result);
        FollowLiveClock();
        ReportPass(result, dram);
        frame::ReadAndShow(*this, [this] { RefreshValues(); });
    });
    return true;
}
