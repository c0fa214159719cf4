/*
 * Tests the stacked-page dialog through a host whose pages log every lifecycle callback and whose
 * page-change notice logs too, so each test compares one vector of strings with the exact expected
 * order. The fixture builds the host when it is constructed, then points the global log at its own
 * vector in SetUp. In TearDown it destroys the host before clearing that pointer, so teardown
 * entries still land in a live vector. The host places pages against a hidden placeholder item and
 * calls Create in its own constructor, so every test starts with a created dialog that has no
 * pages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/StackedDialog.h"

namespace {

// Null outside a fixture's SetUp and TearDown, so a page destroyed then logs nothing instead of
// writing through a stale pointer.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& entry)
{
    if (g_log) g_log->push_back(entry);
}

// Turns each callback into an entry of the form "verb id", using the page's template id, so the
// order of calls across several pages can be compared as plain strings.
class LoggingPage : public TStackedPage {
public:
    explicit LoggingPage(unsigned id) : TStackedPage(id) {}
    ~LoggingPage() override { Log("delete " + std::to_string(TemplateId())); }
    void OnSetActive() override { Log("set " + std::to_string(TemplateId())); }
    void OnKillActive() override { Log("kill " + std::to_string(TemplateId())); }
    void OnCreatePage() override { Log("create " + std::to_string(TemplateId())); }
    void OnDestroyPage() override { Log("destroy " + std::to_string(TemplateId())); }
};

class Host : public TStackedDialog {
public:
    // 1002 is also the id under which the placeholder is registered below; the second number is
    // passed on to the base as given.
    Host() : TStackedDialog(1002, 102)
    {
        resize(400, 300);
        // The hidden placeholder marks where pages go: the first test expects an added page at its
        // top-left corner, (60, 40).
        auto* placeholder = new QWidget(this);
        placeholder->setGeometry(60, 40, 300, 200);
        placeholder->hide();
        SetDlgItem(1002, placeholder);
        // Runs before SetUp points g_log at the fixture's vector, so nothing logged during Create
        // is recorded.
        Create(nullptr);
    }

protected:
    // Id 999 yields no page, which lets a test check that AddPage then returns null and adds no
    // record.
    TStackedPage* CreatePage(unsigned id) override { return id == 999 ? nullptr : new LoggingPage(id); }
    void OnPageChanged(unsigned id, bool activated) override
    {
        Log("changed " + std::to_string(id) + (activated ? " on" : " off"));
    }
};

class StackedDialogTest : public ::testing::Test {
protected:
    void SetUp() override { g_log = &log; }
    void TearDown() override
    {
        // The host goes first, so its pages log kill, destroy and delete while g_log still points
        // at this fixture's vector.
        host.reset();
        g_log = nullptr;
    }
    std::vector<std::string> log;
    // Initialised when the fixture is constructed, before SetUp runs.
    std::unique_ptr<Host> host = std::make_unique<Host>();
};

}  // namespace

TEST_F(StackedDialogTest, AddedPageIsHiddenEnabledAtThePlaceholderCorner)
{
    TStackedPageHelper* helper = host->AddPage(130);
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->m_bCreated);
    EXPECT_FALSE(helper->m_bActive);
    EXPECT_EQ(helper->m_pOwner, host.get());
    TStackedPage* page = helper->GetPage();
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->isWindow());
    EXPECT_EQ(page->parentWidget(), host.get());
    EXPECT_EQ(page->pos(), QPoint(60, 40));
    EXPECT_EQ(log, (std::vector<std::string>{"create 130"}));
    EXPECT_EQ(host->AddPage(999), nullptr);  // no page class for the id
    EXPECT_EQ(host->PageCount(), 1u);
}

TEST_F(StackedDialogTest, SwitchingPagesRunsTheCallbacksInOrder)
{
    host->AddPage(130);
    host->AddPage(131);
    host->show();
    // Cleared after show, so only the entries caused by the switches below are compared.
    log.clear();
    host->SetActivePage(130);
    host->SetActivePage(131);
    host->SetActivePage(131);  // the shown page again: hidden and shown again
    EXPECT_EQ(log, (std::vector<std::string>{"set 130", "changed 130 on", "kill 130", "changed 130 off", "set 131",
                                             "changed 131 on", "kill 131", "changed 131 off", "set 131",
                                             "changed 131 on"}));
    EXPECT_TRUE(host->FindPage(131)->GetPage()->isVisible());
    EXPECT_FALSE(host->FindPage(130)->GetPage()->isVisible());

    log.clear();
    host->SetActivePage(555);  // no record: the shown page is hidden, nothing shown
    EXPECT_EQ(log, (std::vector<std::string>{"kill 131", "changed 131 off"}));
    EXPECT_EQ(host->ActivePage(), nullptr);
    EXPECT_FALSE(host->FindPage(131)->GetPage()->isVisible());
}

TEST_F(StackedDialogTest, DuplicateIdsMakeTwoRecordsAndLookupsUseTheFirst)
{
    TStackedPageHelper* first = host->AddPage(133);
    TStackedPageHelper* second = host->AddPage(133);
    ASSERT_NE(first->GetPage(), second->GetPage());
    EXPECT_EQ(host->FindPage(133), first);
    host->SetActivePage(133);
    EXPECT_TRUE(first->m_bActive);
    EXPECT_FALSE(second->m_bActive);

    log.clear();
    // Each record is torn down in full, kill, destroy, then delete, before the next record starts,
    // and the records go in the order they were added.
    host->DestroyAllPages();
    EXPECT_EQ(log, (std::vector<std::string>{"kill 133", "destroy 133", "delete 133", "kill 133", "destroy 133",
                                             "delete 133"}));
    EXPECT_EQ(host->FindPage(133), nullptr);
    EXPECT_EQ(host->FindPage(777), nullptr);
    EXPECT_EQ(host->PageCount(), 0u);
}

TEST_F(StackedDialogTest, RecordCopiesEverythingButTheOwner)
{
    TStackedPageHelper* helper = host->AddPage(136, 1, 2, 3);
    TStackedPageHelper copy;
    // The copy shares the page pointer and the user fields but leaves the owner null, so a copied
    // record is not tied to the dialog.
    copy = *helper;
    EXPECT_EQ(copy.m_nId, 136u);
    EXPECT_EQ(copy.GetPage(), helper->GetPage());
    EXPECT_EQ(copy.m_nUser3, 3);
    EXPECT_TRUE(copy.m_bCreated);
    EXPECT_EQ(copy.m_pOwner, nullptr);
}

TEST_F(StackedDialogTest, HostWindowGoingDestroysItsPages)
{
    host->AddPage(135);
    log.clear();
    // Destroying the host tears down its remaining pages with the same kill, destroy, delete
    // sequence that DestroyAllPages produces.
    host.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"kill 135", "destroy 135", "delete 135"}));
}
