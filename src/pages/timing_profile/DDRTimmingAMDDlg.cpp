/*
 * Runs the AMD DRAM timing page: one row per timing, each a slider whose position indexes the
 * option's codes and labels, plus a Manual/Auto switch that enables the rows. m_dwDirty holds one
 * bit per row and kSwitchBit for values the user changed but has not applied. ShowBiosValues
 * redraws clean rows from the board's items, and OnApply writes the dirty ones and clears the
 * mask. Timing files store the switch, then one slider position per row, and "auto.timing" is
 * loaded to put the rows' auto options in place.
 */
#include "pages/timing_profile/DDRTimmingAMDDlg.h"

#include <vector>

#include "frame/PageIds.h"
#include "board/Mainboard.h"
#include "platform/ui/Ui.h"

namespace {

// Control ids of one row: its name label, value label and down/up buttons.
struct AmdRowIds {
    int nameId;
    const char* name;
    int valueId;
    int downId;
    int upId;
};

// Entries are in row order; the ids are not consecutive (row 11's down and up buttons are 1309 and
// 1310).
constexpr AmdRowIds kRowIds[kAmdTimingRows] = {
    {1156, "Memory Timing", 1161, 1286, 1287}, {1157, "CAS Latency (CL)", 1162, 1298, 1288},
    {1158, "tRCD", 1163, 1299, 1289},          {1159, "tRP", 1164, 1300, 1290},
    {1160, "tRAS", 1165, 1301, 1291},          {1176, "tRFC0", 1181, 1302, 1292},
    {1177, "tWR", 1182, 1303, 1293},           {1178, "tWTR", 1183, 1304, 1294},
    {1179, "tRRD", 1184, 1305, 1295},          {1180, "tRTP", 1185, 1306, 1296},
    {1187, "tRC", 1188, 1307, 1297},           {1189, "TRFC1", 1190, 1309, 1310},
    {1191, "TRFC2", 1192, 1322, 1311},         {1193, "TRFC3", 1194, 1313, 1312},
    {1195, "tRWTT0", 1196, 1315, 1314},        {1197, "tWRRD", 1198, 1317, 1316},
    {1199, "tWRWR", 1200, 1319, 1318},         {1201, "tRDRD", 1202, 1321, 1320},
};

// Rows 0-8 in the left column, 9-17 in the right, 18 units apart from y 78.
CTimingPage::RowPlace PlaceOf(int row)
{
    // Row 10, for example, is in the right column at y = 78 + 18 * 1 = 96, with its name at x 162
    // and its value at x 231.
    const AmdRowIds& ids = kRowIds[row];
    const bool left = row < 9;
    const int y = 78 + 18 * (left ? row : row - 9);
    const int nameX = left ? 2 : 162;  // right-aligned names, room for a wide desktop font
    const int valueX = left ? 71 : 231;
    return {ids.nameId, ids.name, ids.valueId, CTimingPage::kFirstSlider + row, ids.downId, ids.upId, y,
            nameX,      67,       valueX,      36, left ? 109 : 267, left ? 122 : 281, left ? 180 : 339};
}

const AmdTimingOption& Option(int row)
{
    // The row must lie within the options table; rows and options share one index.
    return g_AmdTimingOptions[static_cast<std::size_t>(row)];
}

}  // namespace

CDDRTimmingAMDDlg::CDDRTimmingAMDDlg(QWidget* parent) : CTimingPage(IDD, parent)
{
    // Rows are created here, so InitSkins and InitTimingControls can style them later in
    // OnInitDialog.
    for (int row = 0; row < kAmdTimingRows; ++row) CreateRow(PlaceOf(row));
    CreateFileButtons();
    CreateCaption(IDC_CAPTION_CONFIG, "Advanced DRAM Configuration", 25, 16, 130);
    m_pSwitch = CreateSwitch(IDC_CONFIG_SWITCH, 158, 12);
}

CDDRTimmingAMDDlg::~CDDRTimmingAMDDlg() = default;

bool CDDRTimmingAMDDlg::OnInitDialog()
{
    TStackedPage::OnInitDialog();
    InitSkins();
    InitTimingControls();
    return true;
}

void CDDRTimmingAMDDlg::InitSkins()
{
    SkinPage({IDC_CONFIG_SWITCH});
    SetCaptionStyle(Label(IDC_CAPTION_CONFIG));
    for (int row = 0; row < kAmdTimingRows; ++row) SetValueStyle(Row(row).value);
}

// Linear search; a value not among the codes gives count, one past the last position (codes
// {5,6,7} and value 9 give 3).
std::uint8_t CDDRTimmingAMDDlg::FindCodeIndex(const int* codes, int count, std::uint8_t value)
{
    for (int position = 0; position < count; ++position)
        if (codes[position] == value) return static_cast<std::uint8_t>(position);
    return static_cast<std::uint8_t>(count);
}

void CDDRTimmingAMDDlg::InitTimingControls()
{
    for (int row = 0; row < kAmdTimingRows; ++row) SkinRow(Row(row));
    ShowBiosValues();
}

void CDDRTimmingAMDDlg::ShowBiosValues()
{
    // A switch or row the user set and has not applied keeps the user's value.
    // (Its item is read all the same: the board's value is known for every row.)
    const bool manual = HeldBiosItem(kAmdTimingSwitchItem) != 0;
    // An unapplied switch change keeps the user's check; otherwise the board's item decides it.
    if (!(m_dwDirty & kSwitchBit)) m_pSwitch->setChecked(manual);
    EnableTimingControls(ManualChecked());
    for (int row = 0; row < kAmdTimingRows; ++row) {
        const AmdTimingOption& option = Option(row);
        CBitmapSlider* slider = Row(row).slider;
        // The range is reset on every show: an option with 4 codes gives positions 0 to 3.
        slider->SetRange(0, option.Count() - 1, false);
        if (!(m_dwDirty & (1u << row))) ShowBiosRow(row);
        else HeldBiosItem(option.biosItem);
    }
    // Runs last, so dirty rows that the switch now leaves closed fall back to the board's values.
    UnmarkClosedRows();
}

void CDDRTimmingAMDDlg::ShowBiosRow(int row)
{
    const AmdTimingOption& option = Option(row);
    // The board's byte is mapped back to the slider position of the matching code.
    Row(row).slider->SetPos(FindCodeIndex(option.codes.data(), option.Count(), static_cast<std::uint8_t>(HeldBiosItem(option.biosItem))));
    ShowPosition(row);
}

bool CDDRTimmingAMDDlg::ManualChecked() const
{
    return m_pSwitch->isChecked();
}

void CDDRTimmingAMDDlg::EnableTimingControls(bool enable)
{
    for (int row = 0; row < kAmdTimingRows; ++row) EnableRow(Row(row), enable);
}

void CDDRTimmingAMDDlg::ShowPosition(int row)
{
    const RowControls& controls = Row(row);
    const AmdTimingOption& option = Option(row);
    const int position = controls.slider->GetPos();
    // The position must lie within the option's labels.
    controls.value->SetText(QString::fromStdString(option.labels[static_cast<std::size_t>(position)]));
}

bool CDDRTimmingAMDDlg::OnCommand(int id)
{
    if (id == IDC_CONFIG_SWITCH) {
        OnAutoCheck();
        return true;
    }
    return CTimingPage::OnCommand(id);
}

void CDDRTimmingAMDDlg::OnRowTouched(int row)
{
    ShowPosition(row);
    // Marks the row for the next Apply.
    m_dwDirty |= 1u << row;
}

// To Auto: the rows drawn disabled drop what was pending for them, then show
// (and Apply keeps) their "auto" options.
void CDDRTimmingAMDDlg::OnAutoCheck()
{
    EnableTimingControls(ManualChecked());
    if (!ManualChecked()) {
        UnmarkClosedRows();
        // The auto path takes LoadTimingFile's auto branch, which fills the closed rows and marks
        // them dirty.
        LoadTimingFile(timing_file::AutoTimingPath());
        // Enabled again because the auto file's switch line may have changed the switch.
        EnableTimingControls(ManualChecked());
    }
    // The switch is marked even when it is turned to Manual, so Apply writes either position.
    m_dwDirty |= kSwitchBit;
}

void CDDRTimmingAMDDlg::UnmarkClosedRows()
{
    for (int row = 0; row < kAmdTimingRows; ++row) {
        // Only rows that are dirty and not open are reverted.
        if (RowOpen(row) || !(m_dwDirty & (1u << row))) continue;
        m_dwDirty &= ~(1u << row);
        ShowBiosRow(row);
    }
}

void CDDRTimmingAMDDlg::OnApply()
{
    const std::uint32_t dirty = m_dwDirty;
    // Nothing pending means no write at all.
    if (dirty == 0) return;
    std::vector<BiosWrite> writes;
    for (int row = 0; row < kAmdTimingRows; ++row) {
        if (!(dirty & (1u << row))) continue;
        const AmdTimingOption& option = Option(row);
        // The code at the slider's position is written, e.g. position 2 writes codes[2].
        writes.push_back(
            {option.biosItem, option.codes[static_cast<std::size_t>(Row(row).slider->GetPos())], true, RowName(row)});
    }
    // The switch goes after the rows, as 1 for Manual and 0 for Auto.
    if (dirty & kSwitchBit)
        writes.push_back({kAmdTimingSwitchItem, ManualChecked() ? 1 : 0, true, CaptionText(IDC_CAPTION_CONFIG)});
    // The mask is cleared before the writes are handed on.
    m_dwDirty = 0;
    WriteBiosItems(writes);
}

void CDDRTimmingAMDDlg::SaveTimingFile()
{
    const std::optional<std::string> path = AskTimingFile(true);
    if (!path) return;
    std::vector<long> values;
    // The file holds slider positions, not codes: the switch first, then one line per row.
    values.push_back(ManualChecked() ? 1 : 0);
    for (int row = 0; row < kAmdTimingRows; ++row) values.push_back(Row(row).slider->GetPos());
    if (!timing_file::Save(*path, values)) platform::ui::ReportUnsavedFile(*path);
}

void CDDRTimmingAMDDlg::OnLoad()
{
    const std::optional<std::string> path = AskTimingFile(false);
    // A cancelled dialog gives no path, and nothing is reported.
    if (path && !LoadTimingFile(*path)) platform::ui::ReportUnreadableFile(*path);
}

bool CDDRTimmingAMDDlg::LoadTimingFile(const std::string& path)
{
    namespace layout = timing_file::amd;
    const std::optional<timing_file::TimingFile> file = timing_file::TimingFile::Load(path);
    // An unreadable file returns false, which OnLoad reports.
    if (!file) return false;
    // A value the switch or a row cannot take is left out and named.
    frame::OutOfRangeValues outOfRange;
    bool fileAuto = false;  // the file's own switch put the rows under Auto: their values are not in use
    // A switch line sets the switch, re-enables the rows and marks the switch for Apply.
    if (const std::optional<bool> manual = file->Switch(layout::kSwitchLine, CaptionText(IDC_CAPTION_CONFIG), outOfRange)) {
        m_pSwitch->setChecked(*manual);
        EnableTimingControls(ManualChecked());
        m_dwDirty |= kSwitchBit;
        fileAuto = !*manual;
    }
    // From a user's file, a row the switch now draws disabled keeps what it
    // shows; only the rows' own "auto" options fill such rows.
    const bool autoValues = path == timing_file::AutoTimingPath();
    if (!autoValues) UnmarkClosedRows();
    for (int row = 0; row < kAmdTimingRows; ++row) {
        const CBitmapSlider& slider = *Row(row).slider;
        // Row lines follow the switch line from kFirstRowLine on.
        const std::size_t line = layout::kFirstRowLine + static_cast<std::size_t>(row);
        // A closed row in a user's file is skipped and keeps its value.
        if (!autoValues && !RowOpen(row)) {
            // A value the row under Auto does not take is named, unless the row shows it already.
            const std::optional<int> value = file->Value(line);
            if (!fileAuto && value && *value != slider.GetPos()) outOfRange.NotApplied(RowName(row), "under Auto");
            continue;
        }
        // The value must lie within the slider's range; one outside it is named through outOfRange
        // and leaves the row untouched.
        if (const std::optional<int> position = file->Value(line,
                                                            slider.GetRangeMin(), slider.GetRangeMax(), RowName(row), outOfRange)) {
            Row(row).slider->SetPos(*position);
            m_dwDirty |= 1u << row;
        }
    }
    // All labels are redrawn, so rows the file did not change show their positions too.
    for (int row = 0; row < kAmdTimingRows; ++row) ShowPosition(row);
    // "auto.timing" is the program's own, written from the rows' "auto" options.
    if (!autoValues) outOfRange.Report();
    return true;
}

void CDDRTimmingAMDDlg::WriteAutoTimingFile()
{
    // The auto file is written only while the board's switch reads Auto (0).
    if (g_pBoard->GetBiosItem(kAmdTimingSwitchItem) != 0) return;
    // The first value is the switch line, fixed to the range {0,0}; each row then gets its auto
    // position and its slider's range.
    std::vector<long> values{0};
    timing_file::Ranges ranges{{0, 0}};
    for (int row = 0; row < kAmdTimingRows; ++row) {
        values.push_back(g_AmdTimingOptions[static_cast<std::size_t>(row)].autoPosition);
        ranges.emplace_back(Row(row).slider->GetRangeMin(), Row(row).slider->GetRangeMax());
    }
    timing_file::SaveAuto(values, ranges);
}
