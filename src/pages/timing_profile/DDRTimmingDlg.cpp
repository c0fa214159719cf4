/*
 * Builds the Intel memory-timing page from one row table, whose index is the page row number and
 * drives construction, BIOS display, Apply and the timing files alike. Two dirty masks, one per
 * group, record touched rows plus each group's Auto/Manual switch; Apply turns them into one batch
 * of BIOS writes and clears them. The row layout is picked from the north bridge each time the
 * BIOS values are shown, and offsets and shown rows read it, so ShowBiosValues must run before
 * rows are drawn, written or loaded. Switching a group to Auto drops pending rows and refills them
 * from the program's own "auto.timing" file.
 */
#include "pages/timing_profile/DDRTimmingDlg.h"

#include <QLineEdit>

#include <vector>

#include "frame/PageIds.h"
#include "board/Mainboard.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/ui/Ui.h"

namespace {

// Slider range of a row in one layout; a row whose range has shown false is hidden in that layout
// and never written or loaded.
struct Range {
    bool shown;
    int min;
    int max;
    int offset;  // position = BIOS value + offset
};
// Used where a row does not exist in a layout: hidden, with an empty 0-0 range.
constexpr Range kHidden{false, 0, 0, 0};

// One page row: its controls' places, the BIOS item it edits, and its range under each of the two
// layouts.
struct IntelRow {
    CTimingPage::RowPlace place;
    int biosItem;
    Range offsetLayout;  // "P55", "X58"
    Range directLayout;  // every other north bridge
};

// Columns of the template (dialog units): name, value, "-", slider, "+".
constexpr int kLeftName = 29, kLeftValue = 93, kLeftDown = 109, kLeftSlider = 122, kLeftUp = 180;
// kTimingRightName starts the right-hand timing-group names further right, giving them 49 units of
// width instead of 61.
constexpr int kRightName = 188, kTimingRightName = 200, kRightValue = 251, kRightDown = 267, kRightSlider = 281,
              kRightUp = 339;

// Places a row in the left column: the name spans 17-91, ending two units before the value at 93,
// as the Right builder does for its column.
constexpr CTimingPage::RowPlace Left(int nameId, const char* name, int valueId, int slider, int down, int up, int y)
{
    // The name is right-aligned against the value; it may start left of the
    // template's column so that a wider desktop font still fits.
    return {nameId, name, valueId, slider, down, up, y, kLeftName - 12, 74, kLeftValue, 15, kLeftDown, kLeftSlider,
            kLeftUp};
}

// Right-column row; nameX lets the timing group use a narrower name column while keeping the same
// value, button and slider columns.
constexpr CTimingPage::RowPlace Right(int nameId, const char* name, int valueId, int slider, int down, int up, int y,
                                      int nameX = kRightName)
{
    // Name width is derived so the name ends two units before the value: 251 - 2 - 188 = 61, or 49
    // when nameX is 200.
    return {nameId, name,        valueId,     slider,     down,        up,          y,
            nameX,  kRightValue - 2 - nameX, kRightValue, 15, kRightDown, kRightSlider, kRightUp};
}

// Both groups in row order: rows 0-10 "Advanced DRAM Configuration", then
// rows 0-14 of "Advanced DRAM Timing".
const std::vector<IntelRow>& Rows()
{
    // Function-local static, built once on first call; entry i is page row i, so BitOf, OffsetOf,
    // Shown and the file line order all depend on this order. The last row is placed by hand in
    // the left column, its name at 41 with width 50 so it still ends at 91.
    static const std::vector<IntelRow> rows = {
        {Left(1156, "Memory Timing", 1161, 1700, 1286, 1287, 34), 13, {true, 1, 3, 0}, {true, 1, 3, 0}},
        {Left(1157, "CAS Latency (CL)", 1162, 1701, 1298, 1288, 49), 14, {true, 4, 15, 0}, {true, 4, 15, 0}},
        {Left(1158, "tRCD", 1163, 1702, 1299, 1289, 64), 15, {true, 3, 15, 0}, {true, 3, 15, 0}},
        {Left(1159, "tRP", 1164, 1703, 1300, 1290, 79), 16, {true, 3, 15, 0}, {true, 3, 15, 0}},
        {Left(1160, "tRAS", 1165, 1704, 1301, 1291, 94), 17, {true, 9, 31, 0}, {true, 9, 31, 0}},
        {Left(1176, "tRFC", 1181, 1705, 1302, 1292, 109), 18, {true, 30, 255, 0}, {true, 30, 255, 0}},
        {Right(1177, "tWR", 1182, 1706, 1303, 1293, 34), 19, {true, 1, 15, 0}, {true, 1, 15, 0}},
        {Right(1178, "tWTR", 1183, 1707, 1304, 1294, 49), 20, {true, 1, 15, 0}, {true, 1, 15, 0}},
        {Right(1179, "tRRD", 1184, 1708, 1305, 1295, 64), 21, {true, 1, 7, 0}, {true, 1, 7, 0}},
        {Right(1180, "tRTP", 1185, 1709, 1306, 1296, 79), 22, {true, 1, 15, 0}, {true, 1, 15, 0}},
        {Right(1187, "tFAW", 1188, 1710, 1307, 1297, 94), 23, {true, 15, 63, 0}, {true, 15, 63, 0}},

        {Left(1222, "tdrRdTRd", 1227, 1711, 1308, 1309, 152), 24, {true, 3, 9, 2}, {true, 1, 15, 0}},
        {Left(1223, "tddRdTRd", 1255, 1712, 1310, 1314, 165), 25, {true, 3, 9, 2}, kHidden},
        {Left(1224, "tsrRdTWr", 1256, 1713, 1311, 1315, 178), 26, {true, 3, 17, 2}, {true, 1, 15, 0}},
        {Left(1225, "tdrRdTWr", 1257, 1714, 1312, 1317, 191), 27, {true, 3, 17, 2}, kHidden},
        {Left(1226, "tddRdTWr", 1258, 1715, 1313, 1318, 204), 28, {true, 3, 17, 2}, kHidden},
        {Left(1232, "tsrWrTRd", 1259, 1716, 1316, 1319, 217), 29, {true, 11, 25, 10}, {true, 1, 15, 0}},
        {Right(1233, "tdrWrTRd", 1260, 1717, 1324, 1320, 152, kTimingRightName), 30, {true, 2, 8, 1}, {true, 1, 15, 0}},
        {Right(1234, "tddWrTRd", 1261, 1718, 1325, 1321, 164, kTimingRightName), 31, {true, 2, 8, 1}, kHidden},
        {Right(1235, "tdrWrTWr", 1262, 1719, 1326, 1322, 176, kTimingRightName), 32, {true, 3, 9, 2}, {true, 1, 15, 0}},
        {Right(1236, "tddWrTWr", 1263, 1720, 1327, 1323, 188, kTimingRightName), 33, {true, 3, 9, 2}, kHidden},
        {Right(1242, "tsrRdTRd", 1264, 1721, 1333, 1335, 200, kTimingRightName), 34, {true, 0, 1, 0}, {true, 0, 1, 0}},
        {Right(1237, "tsrWrTWr", 1328, 1722, 1334, 1336, 212, kTimingRightName), 35, {true, 0, 1, 0}, {true, 0, 1, 0}},
        {Right(1238, "tRD_Nput", 1329, 1723, 1337, 1338, 224, kTimingRightName), 46, kHidden, {true, 1, 63, 0}},
        {Right(1239, "tRD_CI_Mb4", 1330, 1724, 1339, 1340, 236, kTimingRightName), 48, kHidden, {true, 1, 63, 0}},
        {{1240, "tRD_Mb4", 1331, 1725, 1341, 1342, 230, 41, 50, kLeftValue, 15, kLeftDown, kLeftSlider, kLeftUp}, 50,
         kHidden, {true, 1, 63, 0}},
    };
    return rows;
}

// Timing-group rows 10 and 11 ("tsrRdTRd", "tsrWrTWr") show 2 x position + 4.
constexpr int kFirstDoubledRow = CDDRTimmingDlg::kConfigRows + 10;

}  // namespace

// Controls are created in table order, followed by the file buttons, the two group captions and
// the two switches.
CDDRTimmingDlg::CDDRTimmingDlg(QWidget* parent) : CTimingPage(IDD, parent)
{
    for (const IntelRow& row : Rows()) CreateRow(row.place);
    CreateFileButtons();
    CreateCaption(IDC_CAPTION_CONFIG, "Advanced DRAM Configuration", 25, 16, 130);
    CreateCaption(IDC_CAPTION_TIMING, "Advanced DRAM Timing", 25, 135, 130);
    m_pConfigSwitch = CreateSwitch(IDC_CONFIG_SWITCH, 158, 12);
    m_pTimingSwitch = CreateSwitch(IDC_TIMING_SWITCH, 158, 131);

    // The extra edit and its button begin hidden; the button's command hides both again.
    m_pHiddenEdit = new QLineEdit(this);
    m_pHiddenEdit->setGeometry(TemplateRect(98, 261, 60, 12));
    m_pHiddenEdit->hide();
    SetDlgItem(IDC_HIDDEN_EDIT, m_pHiddenEdit);
    CreatePushButton(IDC_HIDDEN_BUTTON, 178, 261, 43, 12)->hide();
}

CDDRTimmingDlg::~CDDRTimmingDlg() = default;

// Skinning runs before InitTimingControls, which fills the sliders from the BIOS.
bool CDDRTimmingDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    InitSkins();
    InitTimingControls();
    return true;
}

void CDDRTimmingDlg::InitSkins()
{
    SkinPage({IDC_CONFIG_SWITCH, IDC_TIMING_SWITCH});
    SetCaptionStyle(Label(IDC_CAPTION_CONFIG));
    SetCaptionStyle(Label(IDC_CAPTION_TIMING));
    for (int row = 0; row < kRows; ++row) SetValueStyle(Row(row).value);
    Button(IDC_HIDDEN_BUTTON)->SetSkin(QStringLiteral("Image\\Default\\BN_Cancel\\Cancel_Default.bmp"),
                                       QStringLiteral("Image\\Default\\BN_Cancel\\Cancel_Down.bmp"),
                                       QStringLiteral("Image\\Default\\BN_Cancel\\Cancel_Over.bmp"),
                                       QStringLiteral("Image\\Default\\BN_Cancel\\Cancel_Disable.bmp"));
    // Replaces the template placement given at creation with a fixed pixel rectangle.
    Button(IDC_HIDDEN_BUTTON)->setGeometry(260, 400, 76, 34);
}

void CDDRTimmingDlg::InitTimingControls()
{
    for (int row = 0; row < kRows; ++row) SkinRow(Row(row));
    ShowBiosValues();
}

void CDDRTimmingDlg::ShowBiosValues()
{
    // Refreshed on every showing, like the layout below.
    m_bX58 = g_pBoard->GetInfoString(2) == "X58";
    // A switch the user set and has not applied keeps the user's state (its
    // item is read all the same: the board's value is known for every row).
    const bool configManual = DramConfigManual(*g_pBoard, HeldBiosItem(kConfigSwitchItem));
    if (!(m_dwConfigDirty & kConfigSwitchBit)) m_pConfigSwitch->setChecked(configManual);
    EnableConfigControls(ConfigSwitch());
    const bool timingManual = HeldBiosItem(kTimingSwitchItem) != 0;
    if (!(m_dwTimingDirty & kTimingSwitchBit)) m_pTimingSwitch->setChecked(timingManual);
    // Timing rows are editable only when both groups are in Manual mode.
    EnableTimingControls(ConfigSwitch() && TimingSwitch());

    const std::string northBridge = g_pBoard->GetInfoString(2);
    // Set before the loop because OffsetOf, IsTimingRowShown and ShowBiosRow all read m_layout;
    // until the first call it stays Direct.
    m_layout = northBridge == "P55" || northBridge == "X58" ? Layout::Offset : Layout::Direct;
    for (int row = 0; row < kRows; ++row) {
        const IntelRow& data = Rows()[static_cast<std::size_t>(row)];
        const RowControls& controls = Row(row);
        const Range& range = m_layout == Layout::Offset ? data.offsetLayout : data.directLayout;
        if (!range.shown) {
            ShowRow(controls, false);
            continue;
        }
        // The range is set before any position so that the BIOS value fits the slider.
        controls.slider->SetRange(range.min, range.max, false);
        // A row with a pending change keeps the user's position; only its item is read.
        if (!(MaskOf(row) & BitOf(row))) ShowBiosRow(row);
        else HeldBiosItem(data.biosItem);
    }
    // Runs after both switches are settled, so rows now drawn disabled lose their pending marks.
    UnmarkClosedRows();
}

void CDDRTimmingDlg::ShowBiosRow(int row)
{
    // Position = BIOS value + offset, reduced modulo 256 by the byte cast: in the offset layout
    // tsrWrTRd with BIOS value 5 shows 5 + 10 = 15.
    const int value = static_cast<std::uint8_t>(HeldBiosItem(Rows()[static_cast<std::size_t>(row)].biosItem) + OffsetOf(row));
    Row(row).slider->SetPos(value);
    ShowValue(row, value);
}

bool CDDRTimmingDlg::IsTimingRowShown(int row) const
{
    // row counts within the timing group (0-14), not the page.
    const IntelRow& data = Rows()[static_cast<std::size_t>(kConfigRows + row)];
    return (m_layout == Layout::Offset ? data.offsetLayout : data.directLayout).shown;
}

int CDDRTimmingDlg::OffsetOf(int row) const
{
    const IntelRow& data = Rows()[static_cast<std::size_t>(row)];
    // The direct layout never offsets; configuration rows have offset 0 in both layouts.
    return m_layout == Layout::Offset ? data.offsetLayout.offset : 0;
}

// Configuration rows 0-10 use bits 0-10, leaving bit 11 for kConfigSwitchBit. Timing rows 0-11 use
// bits 0-11 of the timing mask and rows 12-14 move up one, so page row 23 (timing row 12) gets bit
// 13.
std::uint32_t CDDRTimmingDlg::BitOf(int row)
{
    if (!IsTimingRow(row)) return 1u << row;
    const int timingRow = row - kConfigRows;
    return timingRow < 12 ? 1u << timingRow : 1u << (timingRow + 1);  // bit 12 is the switch
}

int CDDRTimmingDlg::Shown(int row, int position)
{
    // Those two rows range over 0-1 in both layouts, so their labels read 4 or 6.
    return row == kFirstDoubledRow || row == kFirstDoubledRow + 1 ? 2 * position + 4 : position;
}

void CDDRTimmingDlg::ShowValue(int row, int value)
{
    Row(row).value->SetText(QString::number(Shown(row, value)));
}

void CDDRTimmingDlg::ShowPositions(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) ShowValue(row, Row(row).slider->GetPos());
}

bool CDDRTimmingDlg::ConfigSwitch() const
{
    return m_pConfigSwitch->isChecked();
}

bool CDDRTimmingDlg::TimingSwitch() const
{
    return m_pTimingSwitch->isChecked();
}

// The timing switch itself can be used only while the configuration group is in Manual mode.
void CDDRTimmingDlg::EnableConfigControls(bool enable)
{
    m_pTimingSwitch->setEnabled(enable);
    EnableTimingControls(TimingSwitch() && enable);
    for (int row = 0; row < kConfigRows; ++row) EnableRow(Row(row), enable);
}

void CDDRTimmingDlg::EnableTimingControls(bool enable)
{
    for (int row = kConfigRows; row < kRows; ++row) EnableRow(Row(row), enable);
}

bool CDDRTimmingDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_CONFIG_SWITCH: OnConfigAutoCheck(); return true;
    case IDC_TIMING_SWITCH: OnTimingAutoCheck(); return true;
    // Hides the hidden edit and then the button itself.
    case IDC_HIDDEN_BUTTON:
        m_pHiddenEdit->hide();
        Button(IDC_HIDDEN_BUTTON)->hide();
        return true;
    default: return CTimingPage::OnCommand(id);
    }
}

void CDDRTimmingDlg::OnRowTouched(int row)
{
    // The label follows the slider, then the row is marked so Apply writes it.
    ShowValue(row, Row(row).slider->GetPos());
    Mark(row);
}

void CDDRTimmingDlg::OnApply()
{
    // Snapshots of both masks, taken before they are cleared below.
    const std::uint32_t configDirty = m_dwConfigDirty;
    const std::uint32_t timingDirty = m_dwTimingDirty;
    if (configDirty == 0 && timingDirty == 0) return;

    // What to write, taken from the controls before the hardware is touched.
    std::vector<BiosWrite> writes;
    for (int row = 0; row < kRows; ++row) {
        // The switch writes are placed in the batch just before the first timing row and before
        // timing row 12, so each group's switch precedes the rows after it.
        if (row == kConfigRows && (configDirty & kConfigSwitchBit))
            writes.push_back({kConfigSwitchItem, DramConfigBiosValue(*g_pBoard, ConfigSwitch()), true,
                              CaptionText(IDC_CAPTION_CONFIG)});
        if (row == kConfigRows + 12 && (timingDirty & kTimingSwitchBit))
            writes.push_back({kTimingSwitchItem, TimingSwitch() ? 1 : 0, true, CaptionText(IDC_CAPTION_TIMING)});
        // Each row is tested against its own group's mask.
        const std::uint32_t mask = IsTimingRow(row) ? timingDirty : configDirty;
        // A row this board does not show is never written: its item may not be
        // what this BIOS keeps there.
        if (!(mask & BitOf(row)) || !IsRowShown(row)) continue;
        // Writes position - offset, the inverse of ShowBiosRow: position 3 in a row with offset 2
        // is written as BIOS value 1.
        writes.push_back(
            {Rows()[static_cast<std::size_t>(row)].biosItem, Row(row).slider->GetPos() - OffsetOf(row), false, RowName(row)});
    }
    // Both masks are cleared before WriteBiosItems runs.
    m_dwConfigDirty = 0;
    m_dwTimingDirty = 0;
    WriteBiosItems(writes);
}

// To Auto: the rows drawn disabled drop what was pending for them, then show
// (and Apply keeps) the values the BIOS chose by itself.
void CDDRTimmingDlg::OnConfigAutoCheck()
{
    // Enables for the new switch state first, so the unmarking below sees the configuration rows
    // closed. The loader in mode 0 can set both switches from the file, so enabling is repeated
    // afterwards. The switch bit is set in either direction.
    EnableConfigControls(ConfigSwitch());
    if (!ConfigSwitch()) {
        UnmarkClosedRows();
        LoadTimingFile(0, timing_file::AutoTimingPath());
        EnableConfigControls(ConfigSwitch());
    }
    m_dwConfigDirty |= kConfigSwitchBit;
}

void CDDRTimmingDlg::OnTimingAutoCheck()
{
    // Mode 1 loads only the timing group and its switch, leaving the configuration switch as it
    // is.
    EnableTimingControls(TimingSwitch());
    if (!TimingSwitch()) {
        UnmarkClosedRows();
        LoadTimingFile(1, timing_file::AutoTimingPath());
        EnableTimingControls(TimingSwitch());
    }
    m_dwTimingDirty |= kTimingSwitchBit;
}

void CDDRTimmingDlg::UnmarkClosedRows()
{
    for (int row = 0; row < kRows; ++row) {
        // Only rows both closed and marked are reset; open rows keep pending edits.
        if (RowOpen(row) || !(MaskOf(row) & BitOf(row))) continue;
        MaskOf(row) &= ~BitOf(row);
        ShowBiosRow(row);
    }
}

// Line order is the configuration switch, 11 configuration positions, the timing switch, then 15
// timing positions: 28 values, all slider positions, with hidden rows saving their untouched
// sliders.
void CDDRTimmingDlg::SaveTimingFile()
{
    const std::optional<std::string> path = AskTimingFile(true);
    if (!path) return;
    std::vector<long> values;
    values.push_back(ConfigSwitch() ? 1 : 0);
    for (int row = 0; row < kConfigRows; ++row) values.push_back(Row(row).slider->GetPos());
    values.push_back(TimingSwitch() ? 1 : 0);
    for (int row = kConfigRows; row < kRows; ++row) values.push_back(Row(row).slider->GetPos());
    if (!timing_file::Save(*path, values)) platform::ui::ReportUnsavedFile(*path);
}

void CDDRTimmingDlg::OnLoad()
{
    const std::optional<std::string> path = AskTimingFile(false);
    // A cancelled dialog does nothing; a file that cannot be read is reported.
    if (path && !LoadTimingFile(0, *path)) platform::ui::ReportUnreadableFile(*path);
}

bool CDDRTimmingDlg::LoadTimingFile(int mode, const std::string& path)
{
    namespace layout = timing_file::intel;
    const std::optional<timing_file::TimingFile> file = timing_file::TimingFile::Load(path);
    if (!file) return false;
    // A value a switch or row cannot take is left out and named.
    frame::OutOfRangeValues outOfRange;
    // Each value is checked against the row's current slider range; one outside it is recorded in
    // outOfRange and not returned.
    auto rowValue = [&](int row, std::size_t line) {
        const CBitmapSlider& slider = *Row(row).slider;
        return file->Value(line, slider.GetRangeMin(), slider.GetRangeMax(), RowName(row), outOfRange);
    };
    // Rows the file's own switches put under Auto: their values are not in use.
    bool configAuto = false;
    bool timingAuto = false;
    // Only mode 0 reads the configuration switch; mode 1 leaves that group alone.
    if (mode == 0) {
        if (const std::optional<bool> manual = file->Switch(layout::kConfigSwitchLine, CaptionText(IDC_CAPTION_CONFIG), outOfRange)) {
            m_pConfigSwitch->setChecked(*manual);
            EnableConfigControls(ConfigSwitch());
            m_dwConfigDirty |= kConfigSwitchBit;
            configAuto = !*manual;
        }
    }
    if (const std::optional<bool> manual = file->Switch(layout::kTimingSwitchLine, CaptionText(IDC_CAPTION_TIMING), outOfRange)) {
        m_pTimingSwitch->setChecked(*manual);
        EnableTimingControls(TimingSwitch());
        m_dwTimingDirty |= kTimingSwitchBit;
        timingAuto = !*manual;
    }
    // From a user's file, a row the switches now draw disabled keeps what it
    // shows; only the BIOS's own Auto values fill such rows.
    const bool autoValues = path == timing_file::AutoTimingPath();
    if (!autoValues) UnmarkClosedRows();
    // A value a row under Auto does not take is named, unless the file
    // itself put the row under Auto or the row shows it already.
    auto takes = [&](int row, std::size_t line) {
        // Under Auto a row takes no user value. Example: the file sets tRP to 7 while tRP shows 5
        // under Auto and the file's switches leave it Manual, so tRP is named as not applied. A
        // file that itself selects Auto is not blamed.
        if (autoValues || RowOpen(row)) return true;
        const bool fileAuto = configAuto || (IsTimingRow(row) && timingAuto);
        const std::optional<int> value = file->Value(line);
        if (!fileAuto && value && *value != Row(row).slider->GetPos()) outOfRange.NotApplied(RowName(row), "under Auto");
        return false;
    };
    if (mode == 0) {
        for (int row = 0; row < kConfigRows; ++row) {
            const std::size_t line = layout::kFirstConfigRowLine + static_cast<std::size_t>(row);
            if (!takes(row, line)) continue;
            if (const std::optional<int> value = rowValue(row, line)) {
                Row(row).slider->SetPos(*value);
                Mark(row);
            }
        }
    }
    for (int timingRow = 0; timingRow < kTimingRows; ++timingRow) {
        const int row = kConfigRows + timingRow;
        // A row this board does not show keeps its untouched slider.
        const std::size_t line = layout::kFirstTimingRowLine + static_cast<std::size_t>(timingRow);
        // The hidden-row test comes first, so takes never names a row that does not exist here.
        if (!IsTimingRowShown(timingRow) || !takes(row, line)) continue;
        if (const std::optional<int> value = rowValue(row, line)) {
            Row(row).slider->SetPos(*value);
            Mark(row);
        }
    }
    // Labels are refreshed from the sliders only for the groups this mode may have changed.
    if (mode == 0) ShowPositions(0, kConfigRows - 1);
    ShowPositions(kConfigRows, kRows - 1);
    // "auto.timing" is the program's own, written from what the BIOS chose.
    if (!autoValues) outOfRange.Report();
    return true;
}

void CDDRTimmingDlg::WriteAutoTimingFile()
{
    // Written only while both groups are in Auto mode, so the values are the ones the BIOS chose.
    const int timingItem = g_pBoard->GetBiosItem(kTimingSwitchItem);
    if (DramConfigManual(*g_pBoard) || timingItem != 0) return;

    // The values the BIOS chose by itself, as positions; -1 for a row this
    // board does not show. What each line can hold: the row's range.
    std::vector<long> values;
    timing_file::Ranges ranges;
    auto add = [&](long value, long low, long high) {
        values.push_back(value);
        ranges.emplace_back(low, high);
    };
    auto addRow = [&](int row, long value) { add(value, Row(row).slider->GetRangeMin(), Row(row).slider->GetRangeMax()); };
    // Switch lines hold 0 (Auto) with a 0-0 range, keeping the 28-line order of SaveTimingFile.
    add(0, 0, 0);
    // Configuration rows have no offset, so their raw BIOS values are already positions.
    for (int row = 0; row < kConfigRows; ++row) addRow(row, g_pBoard->GetBiosItem(Rows()[static_cast<std::size_t>(row)].biosItem));
    add(0, 0, 0);
    for (int row = kConfigRows; row < kRows; ++row) {
        if (!IsRowShown(row)) {
            // A hidden row is written as -1, with -1 as its only allowed value.
            add(-1, -1, -1);
            continue;
        }
        // Offset and byte cast as in ShowBiosRow, so the file holds positions the sliders accept.
        addRow(row, static_cast<std::uint8_t>(g_pBoard->GetBiosItem(Rows()[static_cast<std::size_t>(row)].biosItem) + OffsetOf(row)));
    }
    timing_file::SaveAuto(values, ranges);
}
