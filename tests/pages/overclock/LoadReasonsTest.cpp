// A Load on the over-clocking pages names every value of the user's file it
// leaves out, each with its own reason, on every simulated machine and every
// row the page shows: the ratio line is never set from a file, nor are the
// lines of items 5 and 6 but on the AMD page of boards 5107, 5108 and 5122
// version 5; a row drawn disabled is locked; a value beyond a row's range is
// out of range.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "../info/InfoFixture.h"
#include "OcFixture.h"
#include "frame/PageIds.h"
#include "pages/overclock/OcRows.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace oc_load_reasons {
namespace {

using info_test::PageMachine;
using overclock::OcRow;
using overclock::RowType;

constexpr const char* kOutOfRange = "These settings in the file are out of range and were left as they are: ";
constexpr const char* kNotApplied = "These settings in the file were not applied and were left as they are: ";
constexpr int kFileLines = 18;

enum class Reason { OutOfRange, Locked, NotFromFile };

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

using Covered = std::map<std::pair<RowType, Reason>, int>;

// Whether the page sets items 5 and 6 from a user's file: the AMD page on
// boards 5107 and 5108, and on board 5122 whose version text holds "5.".
bool SetsItems5And6(bool amdPage, int boardId, const std::string& versionText)
{
    return amdPage && (boardId == 5107 || boardId == 5108 ||
                       (boardId == 5122 && versionText.find("5.") != std::string::npos));
}

// A Load of a file with a line for every row the page shows: a value the
// row does not show where the row cannot take it, one past its range where it
// can. Returns the messages the user read about the file's values, and what
// they should have been.
struct LoadRun {
    std::vector<std::string> told;
    std::string expected;
};
LoadRun LoadEveryRow(CTierdeckPage& page, platform::ui::ScriptedHost& ui, TempFolder& home, bool items5And6,
                     Covered& covered)
{
    std::vector<const OcRow*> rows = page.Rows();
    std::sort(rows.begin(), rows.end(), [](const OcRow* a, const OcRow* b) { return a->line < b->line; });
    std::vector<long> lines(kFileLines, -1);
    std::vector<std::string> outOfRange, notApplied;
    for (const OcRow* row : rows) {
        if (!page.RowShown(*row)) continue;
        const CBitmapSlider& slider = *page.Slider(row->slider);
        const std::string name = page.Label(row->caption)->text().toStdString();
        const int shown = slider.GetPos();
        const int other = shown == slider.GetRangeMin() ? shown + 1 : shown - 1;
        Reason reason;
        long value;
        const bool item5or6 = row->type == RowType::Item && (row->number == 5 || row->number == 6);
        if (row->type == RowType::Ratio || (item5or6 && !items5And6)) {
            // The ratio line records the ratio the file was saved at.
            reason = Reason::NotFromFile;
            value = other;
        } else if (!page.RowEnabled(*row)) {
            reason = Reason::Locked;
            value = other;
        } else {
            reason = Reason::OutOfRange;
            value = slider.GetRangeMax() + 1L;
        }
        lines[static_cast<std::size_t>(row->line - 1)] = value;
        ++covered[{row->type, reason}];
        if (reason == Reason::OutOfRange) outOfRange.push_back(name);
        else notApplied.push_back(name + (reason == Reason::Locked ? " (locked)" : " (not set from a file)"));
    }
    std::string text;
    for (long value : lines) text += std::to_string(value) + "\r\n";
    home.Write("every-row.oc", text);
    ui.QueueFile(home.File("every-row.oc"));
    page.SendCommand(CTierdeckPage::IDC_LOAD);
    EXPECT_TRUE(SettleGuiTurns());
    EXPECT_TRUE(QTest::qWaitFor([&page] { return !page.Worker(CTierdeckPage::kLoadSlot).Running(); }, 10000));
    QCoreApplication::processEvents();

    LoadRun run;
    if (!outOfRange.empty()) run.expected = kOutOfRange + Joined(outOfRange) + ".";
    if (!notApplied.empty()) run.expected += (run.expected.empty() ? "" : "\n") + (kNotApplied + Joined(notApplied)) + ".";
    for (const auto& shown : ui.Messages())
        if (shown.text.rfind("These settings in the file", 0) == 0) run.told.push_back(shown.text);
    return run;
}

// Every machine variant's over-clocking page (the AMD page on the AMD boards).
TEST(OcLoadReasons, EveryRowLeftOutIsNamedWithItsReasonOnEveryMachine)
{
    Covered covered;
    for (const char* variant : kMachineVariants) {
        SCOPED_TRACE(variant);
        TempFolder home(true);
        platform::ui::ScriptedHost ui;
        platform::ui::ScopedHost scope(ui);
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
        auto m = PageMachine::Profile(variant);
        std::string vendor = g_pBoard->GetInfoString(0);
        std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
        const bool amd = vendor == "AMD";
        CTierdeckPage* page = nullptr;
        if (amd)
            page = m->Show<CTierdeckAMDDlg>();
        else
            page = m->Show<CTierdeckDlg>();
        page->SendCommand(ID_PAGE_ENTERED);
        SettleGuiTurns();
        const std::string name = variant;
        const auto at = name.find('@');
        const bool items5And6 = SetsItems5And6(amd, g_pBoard->GetBoardId(), at == std::string::npos ? "" : name.substr(at + 1));
        const LoadRun run = LoadEveryRow(*page, ui, home, items5And6, covered);
        EXPECT_EQ(run.told, std::vector<std::string>{run.expected});
    }
    // Every kind of row the machines show met each reason it can have.
    const std::pair<RowType, Reason> kinds[] = {
        {RowType::Item, Reason::NotFromFile},   {RowType::BaseClock, Reason::OutOfRange},
        {RowType::Item, Reason::OutOfRange},    {RowType::Fan, Reason::OutOfRange},
        {RowType::Item, Reason::Locked},
    };
    for (const auto& kind : kinds)
        EXPECT_GT(covered[kind], 0) << "row type " << static_cast<int>(kind.first) << " reason "
                                    << static_cast<int>(kind.second);
}

// A board whose texts name every row, the ratio's too (no simulated board
// names it, so no machine shows the ratio row), on both pages.
template <class Page>
class OcLoadReasonsOnANamedBoard : public oc_test::PageTest<Page> {};
using BothPages = ::testing::Types<CTierdeckDlg, CTierdeckAMDDlg>;
TYPED_TEST_SUITE(OcLoadReasonsOnANamedBoard, BothPages);

TYPED_TEST(OcLoadReasonsOnANamedBoard, TheRatioAndEveryOtherRowLeftOutAreNamedWithTheirReasons)
{
    const bool amd = std::is_same_v<TypeParam, CTierdeckAMDDlg>;
    std::map<int, std::string> texts = {{0, amd ? "AMD" : "Other"}, {7, "Ratio"}, {8, "Base Clock"}};
    for (int text = 9; text <= 25; ++text) texts[text] = "Row " + std::to_string(text);
    this->board.SetTexts(texts);
    this->board.boardId = amd ? 5133 : 5136;
    auto& page = this->Open();
    ASSERT_TRUE(SettleGuiTurns());
    Covered covered;
    const LoadRun run = LoadEveryRow(page, this->host_ui, this->home, false, covered);
    EXPECT_EQ(run.told, std::vector<std::string>{run.expected});
    EXPECT_EQ((covered[{RowType::Ratio, Reason::NotFromFile}]), 1) << "the ratio row is shown";
}

}  // namespace
}  // namespace oc_load_reasons
