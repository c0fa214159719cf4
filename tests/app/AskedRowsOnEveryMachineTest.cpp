// While a question about a row is open, every row of the page that asks shows
// what Apply (or the Load that asks) then writes, and the question's box stands
// beside the row it asks about: on every machine variant, through the whole
// program, on each page that asks ("Not recommended ...") where the board
// offers it: the over-clocking page (Intel or AMD) and the one-button
// settings page. The memory-timing, profile and power-saving pages ask no
// question about a row.
//
// While each question is open, the test lets the pages' live readings arrive
// (more than a refresh period), notes every visible row's value and where the
// box and the asked row stand, and answers OK; once the writes are done it
// reads the board: each noted value is what the board then holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "board/Mainboard.h"
#include "frame/BitmapSlider.h"
#include "frame/Workers.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/TierdeckPage.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "ProgramRun.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace {

using app_test::RunProgram;
using app_test::Select;

constexpr const char* kQuestion = "Not recommended ";
constexpr const char* kNotWritten = "These settings could not be written: ";
// A value outside the board's recommended window is drawn in this red.
constexpr COLORREF kWarningRed = RGB(255, 112, 112);
constexpr const char* kInRed = " (red)";

// The controls of one row: slider, value, caption, "-", "+".
struct RowIds {
    int slider, value, caption, minus, plus;
};

// What the board holds for a row, as the row writes it.
enum class Holds { Clock, Item, Fan, BiosItem, Nothing };

struct PageRow {
    RowIds ids;
    Holds holds;
    int number;  // item, fan or BIOS item
    int kind;    // recommended-window kind (0: none)
    int order = 0;  // where Apply takes the row (its questions come in this order)
};

// The one-button settings page's rows.
const std::vector<PageRow>& WispRows()
{
    static const std::vector<PageRow> rows = {
        {{2200, 1073, 1023, 3301, 3201}, Holds::Clock, 0, 0},
        {{2201, 1074, 1024, 3302, 3202}, Holds::Item, 0, 0},
        {{2202, 1075, 1025, 3303, 3203}, Holds::Item, 1, 0},
        {{2203, 1076, 1026, 3304, 3204}, Holds::Item, 2, 3},
        {{2204, 1077, 1027, 3305, 3205}, Holds::Item, 3, 4},
        {{2205, 1082, 1053, 3306, 3206}, Holds::Item, 4, 0},
        {{1017, 1078, 1038, 3307, 3207}, Holds::Item, 7, 6},
        {{1018, 1079, 1039, 3309, 3208}, Holds::Item, 8, 7},
        {{1019, 1080, 1040, 3310, 3209}, Holds::Item, 9, 8},
        {{1020, 1081, 1041, 3311, 3210}, Holds::Item, 10, 9},
        {{1034, 1068, 1063, 3312, 3211}, Holds::Fan, 0, 0},
        {{1035, 1069, 1064, 3313, 3212}, Holds::Fan, 1, 0},
        {{1036, 1070, 1065, 3314, 3213}, Holds::Fan, 2, 0},
        {{1037, 1071, 1066, 3315, 3214}, Holds::Fan, 3, 0},
        {{1042, 1072, 1067, 3316, 3215}, Holds::Fan, 4, 0},
        {{1700, 1161, 1156, 1286, 1287}, Holds::BiosItem, 13, 0},
        {{1701, 1162, 1157, 1298, 1288}, Holds::BiosItem, 14, 0},
        {{1702, 1163, 1158, 1299, 1310}, Holds::BiosItem, 15, 0},
        {{1703, 1164, 1159, 1300, 1311}, Holds::BiosItem, 16, 0},
        {{1704, 1165, 1160, 1301, 1291}, Holds::BiosItem, 17, 0},
        {{1705, 1181, 1176, 1302, 1292}, Holds::BiosItem, 18, 0},
        {{1706, 1182, 1177, 1303, 1293}, Holds::BiosItem, 19, 0},
        {{1707, 1183, 1178, 1304, 1294}, Holds::BiosItem, 20, 0},
        {{1708, 1184, 1179, 1305, 1295}, Holds::BiosItem, 21, 0},
        {{1709, 1185, 1180, 1306, 1296}, Holds::BiosItem, 22, 0},
        {{1710, 1188, 1187, 1307, 1297}, Holds::BiosItem, 23, 0},
    };
    return rows;
}

// The over-clocking page's rows, as the page has them.
std::vector<PageRow> OcRows(const CTierdeckPage& page)
{
    using overclock::RowType;
    std::vector<PageRow> rows;
    for (const overclock::OcRow* row : page.Rows()) {
        const Holds holds = row->type == RowType::BaseClock ? Holds::Clock
                          : row->type == RowType::Item      ? Holds::Item
                          : row->type == RowType::Fan       ? Holds::Fan
                                                            : Holds::Nothing;  // the ratio: never written
        // Apply takes the rows by their change bits.
        rows.push_back({{row->slider, row->value, row->caption, row->minus, row->plus}, holds, row->number, row->kind, row->bit});
    }
    return rows;
}

// A page that asks, seen through its controls.
struct Asking {
    std::vector<PageRow> rows;
    std::function<QWidget*(int)> control;
    std::function<void()> finish;  // waits until the writes are done and shown
    // Whether the board moves row when it writes asked (items that move together).
    std::function<bool(const PageRow& asked, const PageRow& row)> movesWith = [](const PageRow&, const PageRow&) { return false; };

    CBitmapSlider* Slider(const PageRow& row) const { return qobject_cast<CBitmapSlider*>(control(row.ids.slider)); }
    QString Text(int id) const
    {
        auto* label = qobject_cast<QLabel*>(control(id));
        return label ? label->text() : QString();
    }
    // A value as shown: its text, and whether it is drawn in the warning red.
    std::string Value(int id) const
    {
        auto* label = qobject_cast<CLabel*>(control(id));
        const bool red = label && label->TextColor() == kWarningRed;
        return Text(id).toStdString() + (red ? kInRed : "");
    }
    bool Shown(const PageRow& row) const
    {
        QWidget* value = control(row.ids.value);
        return value && value->isVisible() && Slider(row) && Slider(row)->isVisible();
    }
    bool Open(const PageRow& row) const { return Shown(row) && Slider(row)->isEnabled(); }
    QRect Area(const PageRow& row) const
    {
        QRect area;
        for (int id : {row.ids.slider, row.ids.value, row.ids.caption, row.ids.minus, row.ids.plus})
            if (QWidget* w = id ? control(id) : nullptr; w && w->isVisible()) area |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        return area;
    }
};

void Drag(const Asking& page, const PageRow& row, int position)
{
    CBitmapSlider* slider = page.Slider(row);
    slider->SetPos(position);
    emit slider->notify(CBitmapSlider::kMovedMessage, row.ids.slider, position);
}

// The rows' values as shown, by caption.
using Picture = std::map<std::string, std::string>;

Picture Shown(const Asking& page)
{
    Picture shown;
    for (const PageRow& row : page.rows)
        if (row.holds != Holds::Nothing && page.Shown(row))
            shown[page.Text(row.ids.caption).toStdString()] = page.Value(row.ids.value);
    return shown;
}

// The rows' values as the board holds them, as each row shows a value.
Picture Held(const Asking& page)
{
    Picture held;
    Mainboard& board = *g_pBoard;
    frame::HardwareTurn turn(10);
    for (const PageRow& row : page.rows) {
        if (row.holds == Holds::Nothing || !page.Shown(row)) continue;
        std::string text;
        switch (row.holds) {
        case Holds::Clock: text = std::to_string(board.GetBaseClock()) + " MHz"; break;
        case Holds::Item:
            text = ItemCurrentText(board, row.number);
            if (row.kind != 0 && board.IsNotRecommended(ItemCurrentIndex(board, row.number), row.kind)) text += kInRed;
            break;
        case Holds::Fan: text = std::to_string(board.GetFanAlarmLimit(row.number)) + " rpm"; break;
        case Holds::BiosItem: text = std::to_string(board.GetBiosItem(row.number)); break;
        case Holds::Nothing: break;
        }
        held[page.Text(row.ids.caption).toStdString()] = text;
    }
    return held;
}

// A base clock read back may differ from the one set by the clock chip's step.
bool SameValue(const std::string& shown, const std::string& held)
{
    auto red = [](const std::string& text) {
        return text.size() >= std::string(kInRed).size() && text.compare(text.size() - std::string(kInRed).size(), std::string::npos, kInRed) == 0;
    };
    const auto mhz = [](const std::string& text) -> std::optional<long> {
        if (text.size() < 5 || text.compare(text.size() - 4, 4, " MHz") != 0) return std::nullopt;
        return std::strtol(text.c_str(), nullptr, 10);
    };
    if (red(shown) != red(held)) return false;
    if (mhz(shown) && mhz(held)) return std::abs(*mhz(shown) - *mhz(held)) <= 2;
    return shown == held;
}

// The host: "Not recommended" questions on Qt's own boxes (the driver answers
// them), every other box answered at once and noted, files from a queue.
class QuestionHost final : public platform::ui::Host {
public:
    int MessageBox(const std::string& text, const std::string& caption, unsigned style) override
    {
        if (text.rfind(kQuestion, 0) == 0) return platform::ui::WidgetsHost().MessageBox(text, caption, style);
        notices.push_back(text);
        return (style & 0x0F) == platform::ui::kYesNo || (style & 0x0F) == platform::ui::kYesNoCancel ? platform::ui::kIdYes
                                                                                                     : platform::ui::kIdOk;
    }
    std::optional<std::string> FileDialog(const platform::ui::FileDialogRequest&) override { return file; }
    void OpenUrl(const std::string&) override {}

    std::vector<std::string> notices;
    std::string file;
};

// One question, as it stood while open.
struct Seen {
    std::string question;
    std::string cancelled;  // the row asked about, when its question was cancelled
    Picture rows;
    std::vector<std::string> movedByTheBoard;  // rows the asked row's write moves too
    QRect box;
    QRect row;
    QRect screen;
};

// What a question and its writes showed: a difference per row that showed
// another value than the board then held, or a box over its row.
std::vector<std::string> Judge(const std::string& act, const std::vector<Seen>& seen, const Picture& held,
                               const std::vector<std::string>& notices)
{
    std::vector<std::string> found;
    for (const Seen& question : seen) {
        const std::string where = act + ", \"" + question.question.substr(0, question.question.find('\n')) + "\" open: ";
        for (const auto& [name, text] : question.rows) {
            // A write that did not land is told, and the page then shows the board's value.
            bool told = false;
            for (const std::string& notice : notices)
                told = told || (notice.rfind(kNotWritten, 0) == 0 && notice.find(name) != std::string::npos);
            const auto it = held.find(name);
            const auto& moved = question.movedByTheBoard;
            // The row of a cancelled question shows the value asked about while asked.
            if (told || it == held.end() || name == question.cancelled ||
                std::find(moved.begin(), moved.end(), name) != moved.end())
                continue;
            if (!SameValue(text, it->second)) found.push_back(where + name + " shows " + text + ", the board then holds " + it->second);
        }
        if (question.box.intersects(question.row)) found.push_back(where + "the box covers the row asked about");
        if (!question.screen.contains(question.box)) found.push_back(where + "the box leaves the screen");
    }
    return found;
}

class AskedRows : public ::testing::TestWithParam<const char*> {};

// Over each page that asks: Apply with the base clock and a row outside its
// recommended window changed (after a Load that keeps them), then a Load of
// a file that moves them back (its values saved from the board) -- each row
// shows, while every question is open, what the board holds once written.
TEST_P(AskedRows, ShowWhatIsWrittenWhileAQuestionIsOpenBesideTheBox)
{
    TempFolder home(true);
    QuestionHost host;
    platform::ui::ScopedHost scope(host);
    auto selection = Select(GetParam());
    ASSERT_NE(selection, nullptr);

    std::vector<Seen> seen;
    // The rows an act asks about, in the order it asks; the first question of
    // two or more is cancelled, the others answered OK.
    std::vector<PageRow> askedInOrder;
    const Asking* current = nullptr;
    platform::ui::SetMessageBoxDriver([&](QMessageBox& box) {
        const std::size_t number = seen.size();
        const bool cancel = number == 0 && askedInOrder.size() > 1;
        // The live readings of more than one period arrive meanwhile (while
        // the question that is answered OK is open).
        if (!cancel) QTest::qWait(1200);
        Seen question;
        question.question = box.text().toStdString();
        question.rows = Shown(*current);
        question.box = box.frameGeometry();
        if (!askedInOrder.empty()) {
            const PageRow* asked = &askedInOrder[std::min(number, askedInOrder.size() - 1)];
            if (cancel) question.cancelled = current->Text(asked->ids.caption).toStdString();
            question.row = current->Area(*asked);
            for (const PageRow& row : current->rows)
                if (current->movesWith(*asked, row) && current->Shown(row))
                    question.movedByTheBoard.push_back(current->Text(row.ids.caption).toStdString());
        }
        QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
        question.screen = screen->availableGeometry();
        seen.push_back(question);
        box.button(cancel ? QMessageBox::Cancel : QMessageBox::Ok)->click();
    });

    std::vector<std::string> found;
    int pagesAsking = 0;
    // On one page: Apply of the base clock (15 MHz up, or up to clockTo where
    // its range allows) and of a row outside its recommended window (PCH 1.05V where the
    // board has it), after a Load that keeps them on the one-button page; then
    // a Load of a file that sets the base clock again and a memory reference
    // row outside its window (any such row where the board has none).
    auto walk = [&](Asking& page, const std::string& name, int apply, int save, int load, bool loadKeeps,
                    int clockTo) {
        current = &page;
        const PageRow* clock = nullptr;
        for (const PageRow& row : page.rows)
            if (row.holds == Holds::Clock && page.Open(row)) clock = &row;
        // The open row outside its window of those preferred (else of any) and
        // its option outside the window nearest to its position.
        // A settings file moves a row by fewer than 40 options (the one-button page's reach).
        auto outside = [&](std::initializer_list<int> preferred, int other,
                           bool anyRow = true) -> std::optional<std::pair<PageRow, int>> {
            std::optional<std::pair<PageRow, int>> found, fallback;
            frame::HardwareTurn turn(10);
            for (const PageRow& row : page.rows) {
                if (row.holds != Holds::Item || row.kind == 0 || row.number == other || !page.Open(row)) continue;
                CBitmapSlider* slider = page.Slider(row);
                std::optional<int> best;
                for (int index = slider->GetRangeMin(); index <= slider->GetRangeMax(); ++index)
                    if (index != slider->GetPos() && g_pBoard->IsNotRecommended(index, row.kind) &&
                        (!best || std::abs(index - slider->GetPos()) < std::abs(*best - slider->GetPos())))
                        best = index;
                if (!best || std::abs(*best - slider->GetPos()) >= 40) continue;
                const bool wanted = std::find(preferred.begin(), preferred.end(), row.number) != preferred.end();
                if (wanted && !found) found = std::pair{row, *best};
                if (!fallback) fallback = std::pair{row, *best};
            }
            return found || !anyRow ? found : fallback;
        };
        auto act = [&](const std::string& what, const std::function<void()>& click) {
            seen.clear();
            host.notices.clear();
            click();
            SettleGuiTurns();
            page.finish();
            const Picture held = Held(page);
            for (const std::string& slip : Judge(name + ": " + what, seen, held, host.notices)) found.push_back(slip);
            if (seen.empty() || seen.size() > askedInOrder.size()) {
                std::string told;
                for (const std::string& notice : host.notices) told += " [" + notice + "]";
                found.push_back(name + ": " + what + " asked " + std::to_string(seen.size()) + " questions, not " +
                                std::to_string(askedInOrder.size()) + "; told" + told);
            }
        };
        auto clickId = [&](int id) { qobject_cast<QAbstractButton*>(page.control(id))->click(); };
        auto settle = [&] {
            SettleGuiTurns();
            page.finish();
        };

        const auto applied = outside({3}, -1);
        if (!applied) return;
        ++pagesAsking;
        // A memory reference row outside its window, where the board has one
        // (no row whose write moves another): Apply asks about both, and the
        // first question is cancelled.
        const auto second = outside({7, 8, 9, 10}, applied->first.number, false);
        askedInOrder = {applied->first};
        if (second) askedInOrder.push_back(second->first);
        std::sort(askedInOrder.begin(), askedInOrder.end(), [](const PageRow& a, const PageRow& b) { return a.order < b.order; });
        if (clock) {
            CBitmapSlider* slider = page.Slider(*clock);
            Drag(page, *clock, std::min(slider->GetRangeMax(), std::max(slider->GetPos() + 15, clockTo)));
        }
        Drag(page, applied->first, applied->second);
        if (second) Drag(page, second->first, second->second);
        if (loadKeeps) {
            host.file = home.File("kept." + name);
            clickId(save);
            clickId(load);
            settle();
        }
        act("Apply", [&] { clickId(apply); });

        // The file holds what was applied and another row outside its window;
        // the page shows that row as before and the base clock 10 MHz lower.
        const auto loaded = outside({7, 8, 9, 10}, applied->first.number);
        if (!loaded) return;
        const int loadedBefore = page.Slider(loaded->first)->GetPos();
        Drag(page, loaded->first, loaded->second);
        host.file = home.File("loaded." + name);
        clickId(save);
        Drag(page, loaded->first, loadedBefore);
        if (clock) Drag(page, *clock, page.Slider(*clock)->GetPos() - 10);
        clickId(apply);
        settle();
        askedInOrder = {loaded->first};
        act("Load", [&] { clickId(load); });
    };

    // A page that comes forward shows what the board holds on every row (the
    // other page may have written meanwhile).
    auto comesForward = [&](const Asking& page, const std::string& name) {
        page.finish();
        const Picture held = Held(page);
        for (const auto& [caption, text] : Shown(page)) {
            const auto it = held.find(caption);
            if (it != held.end() && !SameValue(text, it->second))
                found.push_back(name + " shown: " + caption + " shows " + text + ", the board holds " + it->second);
        }
    };

    RunProgram(home.File("Tunewright.lock"), [&](CTunewrightDlg& window) {
        // The over-clocking page of the board's kind.
        window.SendCommand(IDC_MENU_OC_BASIC);
        SettleGuiTurns();
        std::optional<Asking> ocPage;
        if (auto* oc = window.ActivePage() ? qobject_cast<CTierdeckPage*>(window.ActivePage()->GetPage()) : nullptr) {
            Asking& page = ocPage.emplace();
            page.rows = OcRows(*oc);
            page.control = [oc](int id) { return oc->GetDlgItem(id); };
            // On AMD boards items 2 and 3 move together, and item 6 with them.
            if (window.ActivePage()->m_nId == IDD_TIERDECK_AMD_PAGE)
                page.movesWith = [](const PageRow& asked, const PageRow& row) {
                    auto linked = [](const PageRow& r) { return r.holds == Holds::Item && (r.number == 2 || r.number == 3 || r.number == 6); };
                    return linked(asked) && linked(row);
                };
            page.finish = [oc] {
                EXPECT_TRUE(QTest::qWaitFor([oc] {
                    for (int slot = CTierdeckPage::kApplySlot; slot < CTierdeckPage::kSlotCount; ++slot)
                        if (oc->Worker(slot).Running()) return false;
                    return true;
                }, 60000));
                QCoreApplication::processEvents();
                SettleGuiTurns();
            };
            comesForward(page, "over-clocking page");
            walk(page, "over-clocking page", CTierdeckPage::IDC_APPLY, CTierdeckPage::IDC_SAVE, CTierdeckPage::IDC_LOAD, false, 0);
        }
        // The one-button settings page, where the board offers it.
        QTest::mouseClick(window.MenuButton(IDC_MENU_OVERCLOCKING), Qt::LeftButton);
        SettleGuiTurns();
        if (!window.MenuButton(IDC_MENU_OC_WISP)->isVisibleTo(&window) || !window.MenuButton(IDC_MENU_OC_WISP)->isEnabled())
            return;
        window.SendCommand(ID_SHOW_OC_WISP_ENABLE);
        SettleGuiTurns();
        auto* wisp = window.ActivePage() ? qobject_cast<COCWispEnable*>(window.ActivePage()->GetPage()) : nullptr;
        if (!wisp) return;
        Asking page;
        page.rows = WispRows();
        for (std::size_t i = 0; i < page.rows.size(); ++i) page.rows[i].order = static_cast<int>(i);
        page.control = [wisp](int id) { return wisp->GetDlgItem(id); };
        page.finish = [wisp] {
            wisp->JoinPasses();
            QCoreApplication::processEvents();
            SettleGuiTurns();
        };
        // Shown after the over-clocking page's writes.
        comesForward(page, "one-button settings page");
        walk(page, "one-button settings page", COCWispEnable::IDC_WISP_APPLY, COCWispEnable::IDC_SAVE, COCWispEnable::IDC_LOAD, true, 300);
        // The over-clocking page again, after this page's writes.
        if (!ocPage) return;
        window.SendCommand(IDC_MENU_OC_BASIC);
        SettleGuiTurns();
        comesForward(*ocPage, "over-clocking page, again,");
    });
    platform::ui::SetMessageBoxDriver(nullptr);
    EXPECT_TRUE(found.empty()) << [&] {
        std::string all;
        for (const std::string& slip : found) all += slip + "\n";
        return all;
    }();
    if (pagesAsking == 0) GTEST_SKIP() << "no page asks about a row on this board";
}

INSTANTIATE_TEST_SUITE_P(Machines, AskedRows, ::testing::ValuesIn(kMachineVariants));

}  // namespace
