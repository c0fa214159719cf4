/*
 * Over-clocking page for non-AMD boards, built on CTierdeckPage. ShowRowsByBoard takes one of two
 * paths. Boards whose text 0 is exactly "Intel" are laid out by board id with fixed captions, and
 * every other board by its texts. Board 5126 then uses a table keyed by board version to hide rows
 * and to hold rows and presets. The static SuspendWorkerThreads reaches the live page through a
 * file-scope pointer that the constructor sets and the destructor clears.
 */
#include "pages/overclock/TierdeckDlg.h"

#include <algorithm>
#include <cctype>

#include "board/Mainboard.h"

using overclock::OcRow;
using overclock::RowType;

// Cleared by each new page, so a stop from an earlier suspend does not end its workers.
std::atomic<bool> g_bStopTierdeckThreads{false};
bool g_bWriteDefaultOc = true;

namespace {

// The page that lives, for the static stop operation (GUI thread only).
CTierdeckDlg* g_pTierdeckPage = nullptr;

// Has no rows for slider ids 2207 and 2208, which the AMD layout adds.
CTierdeckPage::Layout IntelLayout()
{
    // matrix y, status y, separators' y, icons' y (clock, then DDR VREF and fans), captions' y
    // (clock, then DDR VREF and fans), Apply's x; then each row's slider, slider y, label y, step-button y
    return {18, 30, {40, 145, 241}, 47, 152, 52, 158, 349,
            {
            {2200, 76, 76, 76},   {2201, 89, 89, 89},   {2202, 101, 101, 101}, {2203, 112, 112, 112},
            {2204, 124, 124, 124}, {2205, 136, 136, 136}, {2206, 64, 64, 64},   {1017, 177, 177, 177},
            {1018, 192, 191, 192}, {1019, 207, 206, 207}, {1020, 221, 220, 221}, {1034, 175, 175, 175},
            {1035, 188, 189, 188}, {1036, 202, 203, 202}, {1037, 216, 216, 216}, {1038, 230, 229, 230},
            }};
}

// Which rows the board-5126 versions show (true) or hide.
struct VersionRows {
    // The rows of items 7 to 10.
    bool vref;
    bool item2;
    bool item1;
    // The DDR VREF group caption.
    bool vrefCaption;
    bool locked;  // the base-clock, item-0 and item-3 rows and the presets cannot be used
};

// Version 0 shows only the VREF caption, and a negative version shows item 1 as well. Version 2
// hides these rows and locks. Version 3 shows item 1, and 11 shows item 1 plus the caption. Every
// other positive version, such as 1 or 4, shows everything.
VersionRows RowsOfVersion5126(int version)
{
    if (version <= 0) return {false, false, version < 0, true, false};
    switch (version) {
    case 2: return {false, false, false, false, true};
    case 3: return {false, false, true, false, false};
    case 11: return {false, false, true, true, false};
    default: return {true, true, true, true, false};
    }
}

}  // namespace

CTierdeckDlg::CTierdeckDlg(QWidget* parent) : CTierdeckPage(IDD, IntelLayout(), parent)
{
    // Registers this page before any worker starts, so SuspendWorkerThreads can stop it.
    g_bStopTierdeckThreads = false;
    g_pTierdeckPage = this;
}

CTierdeckDlg::~CTierdeckDlg()
{
    StopWorkers();
    // Clears the pointer only if it still names this page, so a newer page's registration
    // survives.
    if (g_pTierdeckPage == this) g_pTierdeckPage = nullptr;
}

void CTierdeckDlg::SuspendWorkerThreads()
{
    // The flag is set before the join, so workers checking Stopped() stop making board calls while
    // StopWorkers waits.
    g_bStopTierdeckThreads = true;
    if (g_pTierdeckPage) g_pTierdeckPage->StopWorkers();
}

std::pair<int, int> CTierdeckDlg::BaseClockRange()
{
    std::string vendor = BoardText(0);
    // The comparison ignores case, so "intel" and "INTEL" get 100-350 MHz; any other vendor gets
    // 200-300. IntelTexts, by contrast, matches "Intel" exactly.
    std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
    return vendor == "INTEL" ? std::pair{100, 350} : std::pair{200, 300};
}

bool CTierdeckDlg::ReadOneButtonLock()
{
    // The same test InitPresetChecks uses to offer only the Default preset.
    return Board().IsOCWispButtonOff() && Board().GetBiosItem(39) == 0;
}

bool CTierdeckDlg::HeldByOneButtonLock(const OcRow& row) const
{
    return row.IsItem() && (row.number == 0 || row.number == 1 || row.number == 4);
}

bool CTierdeckDlg::TakesLiveItem0(const std::string& text) const
{
    // Item 0's live text is shown only when it contains '-' and is not "0.000". For example
    // "-0.050" is shown and "0.050" is not; ShowLiveValues skips item 0 otherwise.
    return text != "0.000" && text.find('-') != std::string::npos;
}

void CTierdeckDlg::SetCaptions()
{
    for (const OcRow* row : Rows()) {
        // Runs after ShowRowsByBoard. Fan rows always get their fixed captions, and on "Intel"
        // boards every row except the ratio does too.
        const bool fixed = row->type == RowType::Fan || (IntelTexts() && row->type != RowType::Ratio);
        if (fixed) SetCaption(row->caption, row->fixedCaption);
    }
}

void CTierdeckDlg::ShowRowsByBoard()
{
    // The clock group caption shows if any of the texts 8 to 13, 15 or 16 is non-empty.
    ShowControl(IDC_GROUP_CLOCK, !TextsEmpty({8, 9, 10, 11, 12, 13, 15, 16}));
    const bool presets = !BoardText(8).empty();
    for (int id : {IDC_PRESET_GAME, IDC_PRESET_CINEMA, IDC_PRESET_DEFAULT, IDC_PRESET_COOLING}) ShowControl(id, presets);
    if (IntelTexts()) ShowRowsById();
    else ShowRowsByText();
}

void CTierdeckDlg::ShowRowsByText()
{
    for (const OcRow* row : Rows()) {
        // The ratio row's visibility follows its text, but its caption keeps the template's.
        if (row->type == RowType::Ratio) {
            ShowRow(*row, !BoardText(row->text).empty());
            continue;
        }
        if (row->number == 7) {
            SetCaption(IDC_GROUP_VREF, BoardText(14));
            ShowControl(IDC_VREF_ICON, !TextsEmpty({17, 18, 19, 20}));
        }
        const std::string text = BoardText(row->text);
        ShowRow(*row, !text.empty());
        // Fan captions are left to SetCaptions.
        if (row->type != RowType::Fan) SetCaption(row->caption, text);
    }
    // Two boards have a shorter clock group: the DRAM voltage moves up.
    const int id = Board().GetBoardId();
    int y = 0;
    // For board 5102, for example, the slider goes to y 140 and its step buttons to y 143.
    if (id == 5102 || id == 51022) y = 140;
    if (id == 5123 || id == 51232) y = 185;
    if (y)
        MoveRow(*ItemRow(4), QRect(246, y, 172, 9), QRect(228, y + 3, 24, 18), QRect(506, y + 3, 24, 18),
                QRect(170, y, 76, 34), QRect(74, y, 76, 34));
}

void CTierdeckDlg::ShowRowsById()
{
    // The ratio slider row is hidden, while the ratio caption and value in the status line are
    // shown.
    ShowRow(*RowOfSlider(2206), false);
    ShowControl(IDC_RATIO_CAPTION, true);
    ShowControl(IDC_RATIO, true);
    const int id = Board().GetBoardId();
    static const int kFourFans[] = {5112, 5114, 5115, 5116, 5117, 5118, 5125, 5126, 5127, 5132};
    // Boards not in this list keep all their rows.
    if (std::find(std::begin(kFourFans), std::end(kFourFans), id) == std::end(kFourFans)) return;
    ShowRow(*FanRow(3), false);
    ShowRow(*FanRow(4), false);
    if (id == 5115) ShowRow(*ItemRow(1), false);
    if (id != 5126) return;

    const VersionRows rows = RowsOfVersion5126(Board().GetBoardVersion());
    for (int item : {7, 8, 9, 10}) ShowRow(*ItemRow(item), rows.vref);
    ShowRow(*ItemRow(2), rows.item2);
    ShowRow(*ItemRow(1), rows.item1);
    ShowControl(IDC_GROUP_VREF, rows.vrefCaption);
    if (rows.locked) {
        // HoldRow records each of these rows, so ShowLock never re-enables them. The repaint shows
        // the disabled state at once.
        for (const OcRow* row : {RowOfSlider(2200), ItemRow(0), ItemRow(3)}) {
            HoldRow(*row);
            for (int control : {row->slider, row->minus, row->plus}) GetDlgItem(control)->repaint();
        }
        DisablePresets();
    }
}

void CTierdeckDlg::DisablePresets()
{
    for (int id : {IDC_PRESET_COOLING, IDC_PRESET_DEFAULT, IDC_PRESET_CINEMA, IDC_PRESET_GAME}) EnableControl(id, false);
}

bool CTierdeckDlg::ReadsVersionAfterLoad() const
{
    // Only on board 5126 does the load job read the board version, which AfterLoad receives.
    return Board().GetBoardId() == 5126;
}

void CTierdeckDlg::AfterLoad(int version)
{
    // The load callback enables every preset before calling this, so version 2 has to disable them
    // again here.
    if (Board().GetBoardId() == 5126 && version == 2) DisablePresets();
}
