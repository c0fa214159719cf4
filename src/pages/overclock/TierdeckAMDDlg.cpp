/*
 * Over-clocking page for AMD boards, built on CTierdeckPage with its own layout and hooks that the
 * base page calls. ShowRowsByBoard sets captions and visibility from the board's texts and board
 * id. Handles, FileItemIndex and ComparesOnLoad decide whether items 5 and 6 are applied from
 * Apply and from files, based on board id and the baseboard version text. RestoresAfter names
 * which rows Apply reads back after a write, and ReadPresetGate picks the BIOS item and clock
 * limit that enable the presets.
 */
#include "pages/overclock/TierdeckAMDDlg.h"

#include "board/Mainboard.h"
#include "board/SystemInfo.h"

using overclock::OcRow;
using overclock::RowType;

// The stop flag read by Stopped(); the base page's workers check it before each board call.
std::atomic<bool> g_bStopTierdeckAMDThreads{false};
// Returned by WriteDefaultOnce; WriteDefaultOcFile writes "default.oc" only while it is true, then
// clears it.
bool g_bWriteDefaultOcAMD = true;

namespace {

// BuildControls matches each row to overclock::AllRows() by slider id. A slider id missing there
// gets no row.
CTierdeckPage::Layout AmdLayout()
{
    // matrix y, status y, separators' y, icons' y (clock, then DDR VREF and fans), captions' y
    // (clock, then DDR VREF and fans), Apply's x; then each row's slider, slider y, label y, step-button y
    return {12, 24, {34, 159, 241}, 41, 164, 46, 170, 350,
            {
            {2200, 69, 69, 70},    {2201, 80, 80, 81},    {2202, 91, 91, 92},    {2203, 102, 102, 103},
            {2204, 113, 113, 114}, {2205, 124, 124, 125}, {2206, 58, 58, 58},    {2207, 135, 135, 136},
            {2208, 146, 146, 147}, {1017, 191, 191, 191}, {1018, 204, 204, 204}, {1019, 217, 217, 217},
            {1020, 230, 230, 230}, {1034, 184, 184, 184}, {1035, 195, 195, 195}, {1036, 206, 206, 206},
            {1037, 217, 217, 217}, {1038, 228, 228, 228},
            }};
}

}  // namespace

CTierdeckAMDDlg::CTierdeckAMDDlg(QWidget* parent) : CTierdeckPage(IDD, AmdLayout(), parent) {}

CTierdeckAMDDlg::~CTierdeckAMDDlg()
{
    // The workers call this class's overrides (Stopped, ReadPresetGate, LiveClockMax), so they are
    // joined before those overrides go away.
    StopWorkers();
}

std::string CTierdeckAMDDlg::BaseboardVersion()
{
    SystemInfo info;
    return info.GetBaseboardVersion();
}

void CTierdeckAMDDlg::ShowRowsByBoard()
{
    for (const OcRow* row : Rows()) {
        if (row->number == 5) SetCaption(IDC_GROUP_VREF, BoardText(14));
        const std::string text = BoardText(row->text);
        ShowRow(*row, !text.empty());
        if (row->type != RowType::Ratio) SetCaption(row->caption, text);
    }
    // The VREF icon is hidden when the board's texts 17 to 20 are all empty.
    if (TextsEmpty({17, 18, 19, 20})) ShowControl(IDC_VREF_ICON, false);
    switch (Board().GetBoardId()) {
    case 5122:
        if (Has(BaseboardVersion(), "5.")) ShowControl(IDC_VREF_ICON, false);
        break;
    case 5101:
        ShowControl(IDC_VREF_ICON, false);
        // Puts item 4's slider at (246, 165), with its value at x 170 and caption at x 74. MoveRow
        // pushes the step buttons just outside the slider's ends where their given places would
        // overlap it.
        MoveRow(*ItemRow(4), QRect(246, 165, 172, 9), QRect(228, 168, 24, 18), QRect(506, 168, 24, 18),
                QRect(170, 165, 76, 34), QRect(74, 165, 76, 34));
        break;
    case 5107:
        ShowControl(IDC_VREF_ICON, false);
        break;
    default:
        break;
    }
}

// Any row other than items 5 and 6 is handled. For items 5 and 6: boards 5107 and 5108 handle
// both. Board 5122 with version "5.x" handles both, and with version "3.x" only item 6. Every
// other board handles neither.
bool CTierdeckAMDDlg::Handles(const OcRow& row)
{
    if (!row.IsItem() || (row.number != 5 && row.number != 6)) return true;
    const int id = Board().GetBoardId();
    if (id == 5107 || id == 5108) return true;
    if (id != 5122) return false;
    const std::string version = BaseboardVersion();
    return Has(version, "5.") || (row.number == 6 && Has(version, "3."));
}

// Works on kinds, not item numbers. OnApply goes through rows in bit order, adds a Restore step
// for each kind listed here, and then shows those rows' board values instead of writing them.
std::vector<int> CTierdeckAMDDlg::RestoresAfter(int kind)
{
    // Items 2 and 3 (and item 6 on QB5122) move together: after one of them
    // the others are read back from the board.
    switch (kind) {
    case 3: return {4, 19};
    case 4: return {3};
    case 19: return Board().GetBoardId() == 5122 ? std::vector<int>{3} : std::vector<int>{};
    default: return {};
    }
}

CTierdeckPage::PresetGate CTierdeckAMDDlg::ReadPresetGate()
{
    // Boards whose text 0 is not "AMD" use the base gate: BIOS item 39 and a 150 MHz limit.
    if (BoardText(0) != "AMD") return CTierdeckPage::ReadPresetGate();
    PresetGate gate;
    gate.settingOn = Board().GetBiosItem(BoardText(1) == "AMD7s" ? 206 : 278) != 0;
    if (!gate.settingOn) gate.switchOff = Board().IsOCWispButtonOff();
    // While the setting is on, ApplyPresetGate enables the presets only below 220 MHz. At 230 MHz
    // all four are disabled.
    gate.limit = 220;
    return gate;
}

std::optional<int> CTierdeckAMDDlg::FileItemIndex(const OcRow& row, long value,
                                                  const overclock::OcSettingsFile::Shift& shift)
{
    // Only items 5 and 6 differ from the base mapping, which returns nothing for them.
    if (row.number != 5 && row.number != 6) return CTierdeckPage::FileItemIndex(row, value, shift);
    const int id = Board().GetBoardId();
    const bool board5107 = id == 5107 || id == 5108;
    // Returning nothing makes PlanLines skip the row. For a user's file it names the row as "not
    // set from a file" when its value differs from the row's position.
    if (!board5107 && !(id == 5122 && Has(BaseboardVersion(), "5."))) return std::nullopt;
    // PlanLines passes only non-negative values. The cap keeps the addition of the shift from
    // overflowing int.
    const int stored = static_cast<int>(std::min<long>(value, 1 << 20));
    if (row.number == 5) return stored + shift.item5;
    return stored + (board5107 ? shift.item6Board5107 : shift.item6Board5122);
}

bool CTierdeckAMDDlg::ComparesOnLoad(const OcRow& row) const
{
    // Items 5 and 6 are written from a file even when the slider already shows the target.
    return !(row.IsItem() && (row.number == 5 || row.number == 6));
}
