// The one-button settings page on every simulated board that offers it: a row
// the user moved and has not applied keeps the user's value and colour when
// the page comes forward again (after another page wrote the board) and when a
// Load's question about that row is cancelled; Apply then writes it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Mainboard.h"
#include "frame/Workers.h"
#include "pages/info/InfoFixture.h"
#include "pages/overclock/OcRows.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace wisp_pending_test {
namespace {

using info_test::PageMachine;

constexpr COLORREF kCyan = RGB(128, 255, 255);     // a value inside the recommended window
constexpr COLORREF kWarning = RGB(255, 112, 112);  // a value outside it
constexpr int kAutoCheckId = 1044;
constexpr int kAutoCheckItem = 36;
constexpr int kFileLines = 27;

enum class Holds { Clock, Item, Fan, Timing };

// A row the user can move, as the page's template places it: what the board
// keeps it in, its controls, and its line in the settings file (0-based).
struct UserRow {
    const char* name;
    Holds holds;
    int target;  // the item, the fan or the BIOS item
    int kind;    // the recommended window the item's value is judged by (0: none)
    int slider, value, plus, minus;
    int line;
};

const UserRow kUserRows[] = {
    {"Base Clock", Holds::Clock, 0, 0, 2200, 1073, 3201, 3301, 0},
    {"PCH 1.8", Holds::Item, 2, 3, 2203, 1076, 3204, 3304, 3},
    {"PCH 1.05", Holds::Item, 3, 4, 2204, 1077, 3205, 3305, 4},
    {"VREF_CA_A", Holds::Item, 7, 6, 1017, 1078, 3207, 3307, 6},
    {"VREF_CA_B", Holds::Item, 8, 7, 1018, 1079, 3208, 3309, 7},
    {"VREF_DA_A", Holds::Item, 9, 8, 1019, 1080, 3209, 3310, 8},
    {"VREF_DA_B", Holds::Item, 10, 9, 1020, 1081, 3210, 3311, 9},
    {"CPU FAN MIN", Holds::Fan, 0, 0, 1034, 1068, 3211, 3312, 10},
    {"SYS FAN1 MIN", Holds::Fan, 1, 0, 1035, 1069, 3212, 3313, 11},
    {"SYS FAN2 MIN", Holds::Fan, 2, 0, 1036, 1070, 3213, 3314, 12},
    {"SYS FAN3 MIN", Holds::Fan, 3, 0, 1037, 1071, 3214, 3315, 13},
    {"SYS FAN4 MIN", Holds::Fan, 4, 0, 1042, 1072, 3215, 3316, 14},
    {"Memory Timing", Holds::Timing, 13, 0, 1700, 1161, 1287, 1286, 16},
    {"CAS Latency", Holds::Timing, 14, 0, 1701, 1162, 1288, 1298, 17},
    {"tRCD", Holds::Timing, 15, 0, 1702, 1163, 1310, 1299, 18},
    {"tRP", Holds::Timing, 16, 0, 1703, 1164, 1311, 1300, 19},
    {"tRAS", Holds::Timing, 17, 0, 1704, 1165, 1291, 1301, 20},
    {"tRFC", Holds::Timing, 18, 0, 1705, 1181, 1292, 1302, 21},
    {"tWR", Holds::Timing, 19, 0, 1706, 1182, 1293, 1303, 22},
    {"tWTR", Holds::Timing, 20, 0, 1707, 1183, 1294, 1304, 23},
    {"tRRD", Holds::Timing, 21, 0, 1708, 1184, 1295, 1305, 24},
    {"tRTP", Holds::Timing, 22, 0, 1709, 1185, 1296, 1306, 25},
    {"tFAW", Holds::Timing, 23, 0, 1710, 1188, 1297, 1307, 26},
};

// The rows the page shows only (CPU Vcore, CPU VTT, DRAM): item and value label.
struct ShownRow {
    int item;
    int value;
};
const ShownRow kShownRows[] = {{0, 1074}, {1, 1075}, {4, 1082}};

// What a row shows.
struct Showing {
    int position;
    std::string text;
    COLORREF colour;
    bool operator==(const Showing&) const = default;
};

Showing ShowingOf(COCWispEnable& page, const UserRow& row)
{
    return {page.Slider(row.slider)->GetPos(), page.Label(row.value)->text().toStdString(),
            page.Label(row.value)->TextColor()};
}

// What the board keeps for a row, read in the GUI thread's hardware turn.
int BoardHolds(const UserRow& row)
{
    frame::HardwareTurn turn(10);
    switch (row.holds) {
    case Holds::Clock: return g_pBoard->GetBaseClock();
    case Holds::Item: return ItemCurrentIndex(*g_pBoard, row.target);
    case Holds::Fan: return g_pBoard->GetFanAlarmLimit(row.target);
    case Holds::Timing: return g_pBoard->GetBiosItem(row.target) & 0xFF;
    }
    return -1;
}

bool OutsideWindow(const UserRow& row, int position)
{
    frame::HardwareTurn turn(10);
    return g_pBoard->IsNotRecommended(position, row.kind);
}

// A simulated board with the page open on it and its clock worker stopped;
// closeDramRows puts the check on Auto first (item 36 := 0), so that the
// DRAM rows open only when the user clicks it.
struct WispOnBoard {
    explicit WispOnBoard(const char* variant) : m(PageMachine::Profile(variant)) {}

    bool Offered()
    {
        frame::HardwareTurn turn(10);
        return g_pBoard->IsOCWispButtonOff();
    }
    COCWispEnable& Open(bool closeDramRows)
    {
        if (closeDramRows) {
            frame::HardwareTurn turn(10);
            if (timing_profile::HasBiosItem(*g_pBoard, kAutoCheckItem)) g_pBoard->SetBiosItem(kAutoCheckItem, 0, true);
        }
        page = m->Show<COCWispEnable>();
        page->ClockWorker().StopAndJoin();
        return *page;
    }
    bool Shown(const UserRow& row) const
    {
        return !page->Slider(row.slider)->isHidden() &&
               (row.holds != Holds::Timing || page->Slider(row.slider)->isEnabled());
    }
    void Press(int id) const { page->SendCommand(id); }
    // The slider let go at position, as a drag ends.
    void Drag(const UserRow& row, int position) const
    {
        page->Slider(row.slider)->SetPos(position);
        emit page->Slider(row.slider)->notify(CBitmapSlider::kMovedMessage, row.slider, position);
    }
    void Finish() const
    {
        page->JoinPasses();
        QCoreApplication::processEvents();
        SettleGuiTurns();
    }

    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    std::unique_ptr<PageMachine> m;
    COCWispEnable* page = nullptr;
};

// Every row moved one step, the DRAM rows opened by the check first; the
// board's shown-only rows changed by another page meanwhile; the page comes
// forward: the moved rows and the check show what the user set, the
// shown-only rows what the board holds; Apply writes the user's values.
void ComesForwardAfterAnotherPage(const char* variant)
{
    WispOnBoard env(variant);
    if (!env.Offered()) GTEST_SKIP() << "no one-button settings page on this board";
    COCWispEnable& page = env.Open(true);
    const bool check = !page.Button(kAutoCheckId)->isHidden();
    if (check) {
        ASSERT_FALSE(page.AutoTimingChecked());
        page.Button(kAutoCheckId)->click();  // to manual: the DRAM rows open
        ASSERT_TRUE(page.AutoTimingChecked());
    }
    std::vector<std::pair<const UserRow*, Showing>> moved;
    for (const UserRow& row : kUserRows) {
        if (!env.Shown(row)) continue;
        CBitmapSlider* slider = page.Slider(row.slider);
        const int before = slider->GetPos();
        env.Press(slider->GetPos() < slider->GetRangeMax() ? row.plus : row.minus);
        EXPECT_NE(slider->GetPos(), before) << row.name;
        moved.emplace_back(&row, ShowingOf(page, row));
    }
    ASSERT_FALSE(moved.empty());

    // Another page's Apply: the shown-only rows' items one option over.
    {
        frame::HardwareTurn turn(10);
        for (const ShownRow& row : kShownRows) {
            if (page.Label(row.value)->isHidden()) continue;
            const int index = ItemCurrentIndex(*g_pBoard, row.item);
            overclock::SetItemChecked(*g_pBoard, row.item, index < ItemMaxIndex(*g_pBoard, row.item) ? index + 1 : index - 1);
        }
    }
    page.ComeForward();
    SettleGuiTurns();

    for (const auto& [row, showing] : moved) EXPECT_EQ(ShowingOf(page, *row), showing) << row->name << " comes forward";
    if (check) {
        EXPECT_TRUE(page.AutoTimingChecked()) << "the check comes forward";
        EXPECT_TRUE(page.Slider(1700)->isEnabled());
    }
    for (const ShownRow& row : kShownRows) {
        if (page.Label(row.value)->isHidden()) continue;
        frame::HardwareTurn turn(10);
        EXPECT_EQ(page.Label(row.value)->text().toStdString(), ItemCurrentText(*g_pBoard, row.item)) << "item " << row.item;
    }

    page.SendCommand(COCWispEnable::IDC_WISP_APPLY);  // any question takes OK
    env.Finish();
    for (const auto& [row, showing] : moved) EXPECT_EQ(BoardHolds(*row), showing.position) << row->name << " applied";
    if (check) {
        frame::HardwareTurn turn(10);
        // Manual as the board's BIOS keeps it: 2 on the X58 boards, 1 elsewhere.
        const int manual = g_pBoard->GetInfoString(2) == "X58" ? 2 : 1;
        EXPECT_EQ(g_pBoard->GetBiosItem(kAutoCheckItem) & 0xFF, manual) << "the check applied";
    }
}

// Each voltage row moved to a value just beside an option outside its
// window (inside the window, or outside it too), then a file loaded that sets
// the row to that option: the question is cancelled, the row shows the
// user's value in its colour again, and Apply writes it.
void LoadQuestionCancelled(const char* variant, bool userOutside)
{
    WispOnBoard env(variant);
    if (!env.Offered()) GTEST_SKIP() << "no one-button settings page on this board";
    COCWispEnable& page = env.Open(false);
    struct Asked {
        const UserRow* row;
        Showing user;
    };
    std::vector<Asked> asked;
    std::vector<long> lines(kFileLines, -1);  // the settings file: no value but for the asked rows
    for (const UserRow& row : kUserRows) {
        if (row.holds != Holds::Item || !env.Shown(row)) continue;
        CBitmapSlider* slider = page.Slider(row.slider);
        const int held = slider->GetPos();
        // The user's value u and the file's f, one option apart, f outside
        // the window and u inside or outside as the case asks.
        std::optional<std::pair<int, int>> pick;
        for (int distance = 1; distance <= slider->GetRangeMax() && !pick; ++distance)
            for (int way : {1, -1}) {
                const int f = held + way * distance;
                const int u = userOutside ? f + way : f - way;
                if (pick || f < 0 || f > slider->GetRangeMax() || u < 0 || u > slider->GetRangeMax() || u == held) continue;
                if (OutsideWindow(row, f) && OutsideWindow(row, u) == userOutside) pick = {u, f};
            }
        if (!pick) continue;
        env.Drag(row, pick->first);
        asked.push_back({&row, ShowingOf(page, row)});
        lines[static_cast<std::size_t>(row.line)] = pick->second;
        EXPECT_EQ(asked.back().user.colour, userOutside ? kWarning : kCyan) << row.name;
    }
    if (asked.empty()) GTEST_SKIP() << "no voltage row of this board has a window";

    std::string text;
    for (long value : lines) text += std::to_string(value) + "\r\n";
    env.home.Write("near.ocwisp", text);
    for (std::size_t k = 0; k < asked.size(); ++k) env.host.QueueAnswer(platform::ui::kIdCancel);
    env.host.QueueFile(env.home.File("near.ocwisp"));
    page.SendCommand(COCWispEnable::IDC_LOAD);
    env.Finish();
    EXPECT_EQ(env.host.Messages().size(), asked.size()) << "one question a row";
    for (const Asked& a : asked) EXPECT_EQ(ShowingOf(page, *a.row), a.user) << a.row->name << " after Cancel";

    // Apply: questions about the user's own values take OK.
    page.SendCommand(COCWispEnable::IDC_WISP_APPLY);
    env.Finish();
    for (const Asked& a : asked) EXPECT_EQ(BoardHolds(*a.row), a.user.position) << a.row->name << " applied";
}

class WispPendingRows : public ::testing::TestWithParam<const char*> {};

TEST_P(WispPendingRows, KeepTheUsersValueWhenThePageComesForward) { ComesForwardAfterAnotherPage(GetParam()); }

TEST_P(WispPendingRows, KeepTheUsersValueWhenALoadsQuestionIsCancelled)
{
    for (bool userOutside : {false, true}) {
        SCOPED_TRACE(userOutside ? "the user's value outside the window" : "the user's value inside the window");
        LoadQuestionCancelled(GetParam(), userOutside);
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, WispPendingRows, ::testing::ValuesIn(kMachineVariants));

}  // namespace
}  // namespace wisp_pending_test
