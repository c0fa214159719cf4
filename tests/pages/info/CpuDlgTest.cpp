/*
 * Tests the CPU information page against simulated boards: a factory or profile board for the
 * table-driven texts, and a TestBoard whose texts, ratio and base clock the test sets directly.
 * Each test opens the page through PageMachine, which runs the page's initialisation and starts
 * its refresh worker, and then reads the labels by control id. The worker is checked through its
 * cycle count, its running state and the shared hardware-busy flag it claims for its reads. The
 * global pause flag is shared by all tests, so the fixture resets it around each one.
 */
#include "pages/info/CpuDlg.h"

#include "InfoFixture.h"
#include "board/CpuTable.h"
#include "frame/Workers.h"
#include "support/PagePicture.h"

namespace info_test {
namespace {

// Every test starts with the refresh allowed (the flag is never cleared in the program).
class CpuPage : public ::testing::Test {
protected:
    // Resetting in both places keeps a test that pauses the refresh from leaving the next test's
    // worker stopped.
    void SetUp() override { g_bPauseCpuRefresh = false; }
    void TearDown() override { g_bPauseCpuRefresh = false; }
};

// Polls the condition while processing Qt events, so queued text updates from the worker reach the
// labels; it returns false if the time runs out.
bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    return QTest::qWaitFor(condition, ms);
}

TEST_F(CpuPage, ShowsTheTableRowAndAClockThatFollowsTheBaseClock)
{
    auto m = PageMachine::Factory("QB5136");
    auto* page = m->Open<CCPUDlg>();

    // The Core i5-750 of the profile: CPUID 000106E5 and its row of the table.
    SystemInfo info;
    // A negative row means no table row matched the signature and brand, and the assertion stops
    // the test before StoredText is indexed with it.
    const int row = cpu_table::MatchRow(info.GetCpuSignature(), info.GetCpuBrandString());
    ASSERT_GE(row, 0);
    // Each pair links a page control id to a column of the table row; column 5 is checked
    // separately against control 1108.
    const std::vector<std::pair<int, int>> items = {{1117, 0}, {1120, 1}, {1118, 2}, {1119, 3},
                                                    {1113, 6}, {1114, 7}, {1115, 8}, {1116, 9}};
    for (const auto& [id, item] : items) {
        // The table text must not be empty, so that an empty label cannot pass by matching an
        // empty table cell.
        EXPECT_FALSE(cpu_table::StoredText(row, item).empty()) << item;
        EXPECT_EQ(TextOf(*page, id), cpu_table::StoredText(row, item)) << id;
    }
    EXPECT_EQ(TextOf(*page, 1101), m->identity.cpu.brand);
    // From signature 000106E5: family 6, model E, stepping 5; extended family 0 leaves the family
    // at 6, and extended model 1 placed before model E gives 1E.
    EXPECT_EQ(TextOf(*page, 1102), "6");
    EXPECT_EQ(TextOf(*page, 1103), "E");
    EXPECT_EQ(TextOf(*page, 1104), "5");
    EXPECT_EQ(TextOf(*page, 1105), "6");
    EXPECT_EQ(TextOf(*page, 1106), "1E");
    EXPECT_EQ(TextOf(*page, 1107), "B1");  // the uncore on bus 0xFF reads revision 04
    EXPECT_EQ(TextOf(*page, 1108), cpu_table::StoredText(row, 5));

    const float ratio = g_pBoard->GetCpuRatio();
    EXPECT_EQ(TextOf(*page, 3101), board::Format("x %.1f", static_cast<double>(ratio)));
    EXPECT_EQ(TextOf(*page, 3102), "133 MHz");
    EXPECT_EQ(TextOf(*page, 3100), board::Format("%d MHz", g_pBoard->GetCpuClock()));
    for (int id : {1101, 1108, 1117, 3100, 3101, 3102, 1116}) EXPECT_EQ(page->Label(id)->TextColor(), RGB(128, 255, 255));
    EXPECT_TRUE(page->Label(1145)->isHidden());
    EXPECT_TRUE(page->Label(3103)->isHidden());

    // After the worker's first cycle, a new base clock shows within one refresh.
    ASSERT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
    // This is set only after the first cycle, so the new value has to come from a later refresh
    // and not from the page's initial texts.
    g_pBoard->SetBaseClock(140);
    EXPECT_TRUE(WaitFor([&] { return TextOf(*page, 3102) == "140 MHz"; }, 2000));
    // The refreshed clock is the initial ratio times the new base clock, so a ratio of 20.0 would
    // give "2800 MHz".
    EXPECT_EQ(TextOf(*page, 3100), board::Format("%1.0f MHz", static_cast<double>(ratio) * 140.0));
}

// Real processors on the boards they sit in, through the page: the texts of
// each processor's own row. An i7 920 (106A5, 45 nm) is a Bloomfield, not the
// 32 nm six-core row whose low signature bits it shares.
TEST_F(CpuPage, RealProcessorsShowTheirOwnRow)
{
    // The l1d text is expected in both 1113 and 1114.
    struct Case {
        const char* boardClass;
        sim::CpuIdentity cpu;
        const char* model;
        const char* codeName;
        const char* socket;
        const char* process;
        const char* isa;
        const char* l1d;
        const char* l2;
        const char* l3;
    };
    const char* const kBloomfield = "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x";
    const char* const kGulftown = "MMX, SSE(1,2,3,3S,4.1,4.2), EM64T, VT-x, AES";
    const char* const kLynnfield = "MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, EM64T";
    const Case cases[] = {
        {"QB5134", {0x000106A5, "Intel(R) Core(TM) i7 CPU         920  @ 2.67GHz", 0x01006040, 0, false},
         "Intel Core i7 920", "Bloomfield", "Socket 1366 LGA", "45 nm", kBloomfield, "4 x 32 KBytes",
         "4 x 256 KBytes", "8 MBytes"},
        {"QB5134", {0x000206C2, "Intel(R) Core(TM) i7 CPU       X 980  @ 3.33GHz", 0x01006040, 0, false},
         "Intel Core i7 Extreme", "Gulftown", "Socket 1366 LGA", "32 nm", kGulftown, "6 x 32 KBytes",
         "6 x 256 KBytes", "12 MBytes"},
        {"QB5136", {0x000106E5, "Intel(R) Core(TM) i5 CPU         750  @ 2.67GHz", 0x01006040, 0, false},
         "Intel Core i5 750", "Lynnfield", "Socket 1156 LGA", "45 nm", kLynnfield, "4 x 32 KBytes",
         "4 x 256 KBytes", "8 MBytes"},
        {"QB5136", {0x00020652, "Intel(R) Core(TM) i3 CPU         530  @ 2.93GHz", 0x01006040, 0, false},
         "Intel Core i3 530", "Clarkdale", "Socket 1156 LGA", "32 nm", kLynnfield, "2 x 32 KBytes",
         "2 x 256 KBytes", "4 MBytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cpu.brand);
        // The prepare step sets the CPU identity before the board is created, so the page reads
        // this case's processor.
        auto m = PageMachine::Profile(c.boardClass, [&c](sim::Machine& machine) { sim::SetCpuIdentity(machine, c.cpu); });
        auto* page = m->Open<CCPUDlg>();
        EXPECT_EQ(TextOf(*page, 1101), c.cpu.brand);
        EXPECT_EQ(TextOf(*page, 1117), c.model);
        EXPECT_EQ(TextOf(*page, 1120), c.codeName);
        EXPECT_EQ(TextOf(*page, 1118), c.socket);
        EXPECT_EQ(TextOf(*page, 1119), c.process);
        EXPECT_EQ(TextOf(*page, 1108), c.isa);
        EXPECT_EQ(TextOf(*page, 1113), c.l1d);
        EXPECT_EQ(TextOf(*page, 1114), c.l1d);
        EXPECT_EQ(TextOf(*page, 1115), c.l2);
        EXPECT_EQ(TextOf(*page, 1116), c.l3);
        // Only the 920 case is shown and pictured, after one refresh cycle and a short wait so
        // that the refreshed texts are drawn.
        if (c.cpu.signature == 0x000106A5) {
            page->setEnabled(true);
            page->show();
            ASSERT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
            QTest::qWait(50);
            SavePagePicture(page->grab().toImage(), "cpu-page-QB5134.png");
        }
        // Each case deletes its page before its machine goes, which ends the page's worker while
        // the board still exists.
        delete page;
    }
}

// The texts go into TestBoard::texts, which GetInfoString looks up by key; uncoreRevision is the
// revision byte of the PCI function on bus 0xFF.
struct IdentityCase {
    const char* name;
    std::map<int, std::string> texts;
    std::uint8_t uncoreRevision;
    std::string revision;       // 1107
    bool revisionShown;         // 1137 and 1107
    bool amdV;                  // 1108 ends with ", AMD-V"
};

TEST_F(CpuPage, RevisionAndInstructionTextsByTheBoardsTexts)
{
    // Revision texts depend on info text 2 being exactly "P55", and the AMD-V suffix depends on
    // text 0 being exactly "AMD". With a trailing blank neither applies. Revision 02 shows the
    // labels but leaves the text empty.
    const std::vector<IdentityCase> cases = {
        {"P55, revision 04", {{2, "P55"}}, 0x04, "B1", true, false},
        {"P55, revision 01", {{2, "P55"}}, 0x01, "B0", true, false},
        {"P55, revision 02", {{2, "P55"}}, 0x02, "", true, false},
        {"not exactly P55", {{2, "P55 "}}, 0x04, "", false, false},
        {"AMD", {{0, "AMD"}}, 0x04, "", false, true},
        {"AMD with a blank", {{0, "AMD "}}, 0x04, "", false, false},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = PageMachine::Test(
            sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5105", "1.0"),
            [&c](sim::Machine& machine) {
                // This adds one function on bus 0xFF whose revision byte comes from the case.
                sim::AddPciFunctions(machine, {{0xFF, 0, 0, 0x8086, 0x2C51, 0x060000, c.uncoreRevision}});
            },
            [&c](TestBoard& b) { b.texts = c.texts; });
        auto* page = m->Open<CCPUDlg>();
        EXPECT_EQ(TextOf(*page, 1107), c.revision);
        EXPECT_EQ(page->Label(1137)->isHidden(), !c.revisionShown);
        EXPECT_EQ(page->Label(1107)->isHidden(), !c.revisionShown);
        const std::string instructions = TextOf(*page, 1108);
        EXPECT_FALSE(instructions.empty());
        EXPECT_EQ(instructions.ends_with(", AMD-V"), c.amdV) << instructions;
    }
}

TEST_F(CpuPage, SignatureDigitsOfAnAmdProcessorAndTheProductOfTheReadings)
{
    sim::BoardIdentity identity = sim::TypicalBoardIdentity(sim::Chipset::Amd870, "QB5122", "1.0");
    identity.cpu = sim::cpus::PhenomIIX4_955();  // 00100F42
    // The TestBoard's GetCpuClock truncates base clock times ratio: 133 × 20.0 = 2660, which is
    // shown as "2660 MHz".
    auto m = PageMachine::Test(identity, {}, [](TestBoard& b) {
        b.ratio = 20.0f;
        b.baseClock = 133;
    });
    auto* page = m->Open<CCPUDlg>();
    EXPECT_EQ(TextOf(*page, 1102), "F");
    EXPECT_EQ(TextOf(*page, 1103), "4");
    EXPECT_EQ(TextOf(*page, 1104), "2");
    EXPECT_EQ(TextOf(*page, 1105), "10");  // F + 01
    EXPECT_EQ(TextOf(*page, 1106), "4");   // extended model 0: the model alone
    EXPECT_EQ(TextOf(*page, 3100), "2660 MHz");
    EXPECT_EQ(TextOf(*page, 3101), "x 20.0");
    EXPECT_EQ(TextOf(*page, 3102), "133 MHz");

    // The worker's texts: the product of its two readings.
    ASSERT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
    // Both fields are atomics, so the test thread can change them while the worker thread reads
    // them.
    m->testBoard->ratio = 9.5f;
    m->testBoard->baseClock = 201;
    EXPECT_TRUE(WaitFor([&] { return TextOf(*page, 3100) == "1910 MHz"; }));  // 1909.5 rounds up
    EXPECT_EQ(TextOf(*page, 3101), "x 9.5");
    EXPECT_EQ(TextOf(*page, 3102), "201 MHz");
}

TEST_F(CpuPage, HexToNumber)
{
    // The digits are read as base 16: "1E" is 1×16 + 14 = 30, and an empty string gives 0.
    EXPECT_EQ(CCPUDlg::HexToNumber("F"), 15.0);
    EXPECT_EQ(CCPUDlg::HexToNumber("01"), 1.0);
    EXPECT_EQ(CCPUDlg::HexToNumber("1E"), 30.0);
    EXPECT_EQ(CCPUDlg::HexToNumber(""), 0.0);
}

TEST_F(CpuPage, WorkerWaitsForTheHardwareBusyFlag)
{
    auto m = PageMachine::Test(sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5105", "1.0"));
    // Holding the busy flag before the page opens keeps the worker from starting a cycle, and the
    // 400 ms wait with zero cycles shows that it waits.
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    auto* page = m->Open<CCPUDlg>();
    QTest::qWait(400);
    EXPECT_EQ(page->RefreshCycles(), 0u);
    frame::HardwareBusy().Release();
    EXPECT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
    // The worker gives the flag back after its two reads.
    EXPECT_TRUE(WaitFor([] { return !frame::HardwareBusy().IsBusy(); }));
}

TEST_F(CpuPage, PauseRefreshKeepsTheLastTextsAndEndsTheWorker)
{
    auto m = PageMachine::Test(sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5105", "1.0"));
    auto* page = m->Open<CCPUDlg>();
    ASSERT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
    QTest::qWait(50);
    // Pausing sets the global flag and stops the worker without leaving the busy flag claimed, as
    // the next three checks show.
    CCPUDlg::PauseRefresh();
    EXPECT_TRUE(g_bPauseCpuRefresh.load());
    EXPECT_FALSE(page->RefreshRunning());
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
    // This flushes text updates the last cycle may have queued, so the snapshot below is the final
    // text.
    QCoreApplication::processEvents();

    // The reads counter goes up on each ratio or base-clock read. An unchanged count after 1300 ms
    // shows that no refresh happened after the pause, and the new base clock of 150 is never
    // shown.
    const int reads = m->testBoard->reads.load();
    const std::string speed = TextOf(*page, 3100);
    m->testBoard->baseClock = 150;
    QTest::qWait(1300);
    EXPECT_EQ(m->testBoard->reads.load(), reads);
    EXPECT_EQ(TextOf(*page, 3100), speed);
    EXPECT_EQ(TextOf(*page, 3102), "133 MHz");
}

TEST_F(CpuPage, WorkerIsStoppedAndJoinedWhenThePagesGo)
{
    auto m = PageMachine::Test(sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5105", "1.0"));
    {
        // Shut-down by any path: every worker stops and is joined.
        auto* page = m->Open<CCPUDlg>();
        ASSERT_TRUE(page->RefreshRunning());
        // StopAll stops and joins every registered worker, including this page's.
        frame::WorkerRegistry::Instance().StopAll();
        EXPECT_FALSE(page->RefreshRunning());
        delete page;
    }
    {
        // The page closing on its own ends its worker before it goes.
        auto* page = m->Open<CCPUDlg>();
        ASSERT_TRUE(WaitFor([&] { return page->RefreshCycles() >= 1; }));
        // The count is 1 because the first page's worker was stopped and its page deleted.
        EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 1u);
        delete page;
        EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
        const int reads = m->testBoard->reads.load();
        // The read count stays unchanged over more than a second, which shows that the deleted
        // page's worker has stopped reading the board.
        QTest::qWait(1200);
        EXPECT_EQ(m->testBoard->reads.load(), reads);
    }
}

}  // namespace
}  // namespace info_test
