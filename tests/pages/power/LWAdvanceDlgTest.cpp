// The advanced power-saving page: a picture and one large text, nothing else.
#include "PowerFixture.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "pages/power/LWAdvanceDlg.h"

namespace power_test {
namespace {

using LWAdvancePage = PowerFixture;

TEST_F(LWAdvancePage, ShowsItsTextLargeAndBoldAndTouchesNoBoard)
{
    auto* page = Open<CLWAdvanceDlg>();
    ASSERT_NE(page->Label(), nullptr);
    EXPECT_EQ(page->Label()->text(), "Static");
    EXPECT_EQ(page->Label()->font().pointSize(), 20);
    EXPECT_TRUE(page->Label()->font().bold());
    EXPECT_TRUE(page->IdleTimerActive());
    EXPECT_TRUE(page->HasBackground());
    EXPECT_TRUE(board.Calls().empty());
}

// The factory builds the three pages of this section and the exit sequence
// calls their stop operations.
TEST(PowerPageSet, FactoryBuildsThePagesAndRegistersTheirStops)
{
    const std::vector<std::pair<unsigned, const char*>> pages = {
        {IDD_LW_ADVANCE_PAGE, "CLWAdvanceDlg"}, {IDD_HW_MONITOR_PAGE, "CHWMointorDlg"}, {IDD_LW_PAGE, "CLWDlg"}};
    for (const auto& [id, className] : pages) {
        std::unique_ptr<TStackedPage> page(CreatePageObject(id, nullptr));
        ASSERT_NE(page, nullptr) << className;
        EXPECT_EQ(page->TemplateId(), id);
        EXPECT_STREQ(page->metaObject()->className(), className);
    }
    std::map<std::string, void (*)()> stops;
    for (const StopOperation& op : ExitStopOperations()) stops[op.name] = op.stop;
    EXPECT_EQ(stops.at("CLWDlg::SuspendWorkerThreads"), &CLWDlg::SuspendWorkerThreads);
    EXPECT_EQ(stops.at("CHWMointorDlg::StopMonitorThread"), &CHWMointorDlg::StopMonitorThread);
}

}  // namespace
}  // namespace power_test
