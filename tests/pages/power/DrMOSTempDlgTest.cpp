// The MOSFET temperature page: its pass over the ten chips, the unit switch,
// the chip buttons and the stop operation, on a scripted board.
#include "PowerPageFixture.h"

#include <chrono>
#include <ctime>

#include "app/PageIds.h"
#include "pages/power/DrMOSTempDlg.h"

namespace power_test {
namespace {

// Tests CDrMOSTempDlg on a scripted board whose temperatures array supplies the ten chip readings
// and whose temperatureReads counter counts reads. OpenPage waits for the page's worker to finish
// one pass before anything is checked. Digits collects the ten digit texts in chip order. The
// tests cover the shown text and bar for each reading, switching units, chip button state, CPU use
// while the hardware busy flag is held, and how quickly the stop call ends a pausing worker.
class MosfetPageTest : public PowerPageTest {
protected:
    // The page after its first pass has been shown.
    CDrMOSTempDlg* OpenPage()
    {
        auto* page = Open<CDrMOSTempDlg>();
        // EXPECT_TRUE does not stop the test, so a pass that never arrives is recorded while the
        // page is still returned.
        EXPECT_TRUE(WaitFor([page] { return page->Passes() >= 1; }));
        QCoreApplication::processEvents();
        return page;
    }
    std::vector<QString> Digits(CDrMOSTempDlg* page)
    {
        std::vector<QString> texts;
        for (int k = 0; k < 10; ++k) texts.push_back(page->Digits(k)->Text());
        return texts;
    }
};

TEST_F(MosfetPageTest, APassShowsEveryChipAndPutsItsBar)
{
    const int readings[10] = {95, -5, 39, 0, 100, 101, 45, 90, 60, 70};
    for (int k = 0; k < 10; ++k) board.temperatures[static_cast<std::size_t>(k)] = readings[k];
    auto* page = OpenPage();
    // One read per chip, so a single pass gives ten.
    EXPECT_EQ(board.temperatureReads.load(), 10);
    EXPECT_EQ(Digits(page), (std::vector<QString>{" 95", "-", " 39", "  0", "100", "-", " 45", " 90", " 60", " 70"}));
    // Each bar is 70 minus the reading, held to the range -20..70: 39 gives 31, 95 gives -25 and
    // is held at -20, and -5 gives 75 and is held at 70.
    const int bars[10] = {-20, 70, 31, 70, -20, -20, 25, -20, 10, 0};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(page->Bar(k)->GetPos(), bars[k]) << k;
        EXPECT_EQ(page->Bar(k)->GetRangeMin(), -20);
        EXPECT_EQ(page->Bar(k)->GetRangeMax(), 70);
    }
    // Box 8 carries the VTT caption while box 0 starts the DrMOS captions.
    EXPECT_EQ(page->Box(8)->Caption(), QStringLiteral("VTT Temp. 1"));
    EXPECT_EQ(page->Box(0)->Caption(), QStringLiteral("DrMOS Temp. 1"));
}

TEST_F(MosfetPageTest, FahrenheitIsConvertedFromTheLastReadingsAndJudgedInCelsius)
{
    const int readings[10] = {95, -5, 39, 0, 100, 101, 45, 90, 37, 1};
    for (int k = 0; k < 10; ++k) board.temperatures[static_cast<std::size_t>(k)] = readings[k];
    auto* page = OpenPage();
    // The switch converts the readings already held. -5 and 101 are still judged in Celsius and
    // stay "-", while 100 becomes 212.
    page->Button(CDrMOSTempDlg::IDC_UNIT_SWITCH)->click();
    EXPECT_TRUE(page->Fahrenheit());
    EXPECT_TRUE(page->Button(CDrMOSTempDlg::IDC_UNIT_SWITCH)->isChecked());
    // 95 °C is 203 °F (not 194 from the bar's limit); 39 °C shows; 37 * 9 / 5 truncates.
    EXPECT_EQ(Digits(page), (std::vector<QString>{"203", "-", "102", " 32", "212", "-", "113", "194", " 98", " 33"}));
    // A unit picture toggles like the switch.
    page->Button(CDrMOSTempDlg::UnitPictureId(4))->click();
    // Picture 4 toggles back to Celsius and unchecks the switch with it.
    EXPECT_FALSE(page->Fahrenheit());
    EXPECT_FALSE(page->Button(CDrMOSTempDlg::IDC_UNIT_SWITCH)->isChecked());
    EXPECT_EQ(page->Digits(0)->Text(), QStringLiteral(" 95"));
}

TEST_F(MosfetPageTest, DigitTextRule)
{
    struct Case {
        int celsius;
        bool fahrenheit;
        const char* text;
    };
    // -1 and 101 sit just outside 0..100, so both show "-" in either unit.
    const Case cases[] = {{-1, false, "-"}, {0, false, "  0"}, {7, false, "  7"}, {100, false, "100"},
                          {101, false, "-"}, {-1, true, "-"},  {0, true, " 32"},  {39, true, "102"},
                          {100, true, "212"}, {101, true, "-"}, {95, true, "203"}};
    for (const Case& c : cases)
        EXPECT_EQ(CDrMOSTempDlg::DigitText(c.celsius, c.fahrenheit), QString::fromLatin1(c.text))
            << c.celsius << (c.fahrenheit ? " F" : " C");
}

TEST_F(MosfetPageTest, ChipButtonsUncheckThemselvesAndTheLedPagesMarkerChecksOne)
{
    auto* page = OpenPage();
    page->Button(CDrMOSTempDlg::ChipButtonId(3))->click();
    // Clicking chip 3 leaves every chip button unchecked.
    for (int k = 0; k < 10; ++k) EXPECT_FALSE(page->Button(CDrMOSTempDlg::ChipButtonId(k))->isChecked()) << k;
    page->SendCommand(ID_MOSFET_CLEAR_FIRST + 6);
    // The second command moves the check from chip 6 to chip 2, so only one chip stays marked.
    page->SendCommand(ID_MOSFET_CLEAR_FIRST + 2);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(page->Button(CDrMOSTempDlg::ChipButtonId(k))->isChecked(), k == 2) << k;
}

TEST_F(MosfetPageTest, AWaitingWorkerSleepsBetweenLooksAtTheBusyFlag)
{
    // Holding the busy flag keeps the worker waiting before its first read.
    ASSERT_TRUE(frame::HardwareBusy().TryClaim());
    auto* page = Open<CDrMOSTempDlg>();
    ASSERT_TRUE(WaitFor([page] { return page->WorkerRunning(); }));
    const std::clock_t cpuBefore = std::clock();
    const auto wallBefore = std::chrono::steady_clock::now();
    QTest::qWait(400);
    // This counts process CPU time, which is compared with the wall time spent waiting.
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count();
    // A worker that only yielded would burn a whole core for the wait.
    EXPECT_LT(cpuMs, wallMs / 2) << "cpu " << cpuMs << " ms in " << wallMs << " ms";
    // No reads happen while the flag is held.
    EXPECT_EQ(board.temperatureReads.load(), 0);
    frame::HardwareBusy().Release();
    // Once the flag is released, the waiting worker goes on to a full pass.
    EXPECT_TRUE(WaitFor([page] { return page->Passes() >= 1; }));
}

TEST_F(MosfetPageTest, TheStopOperationEndsTheWorkerInItsPause)
{
    auto* page = OpenPage();
    ASSERT_TRUE(page->WorkerRunning());  // in its ten-second pause
    const auto before = std::chrono::steady_clock::now();
    CDrMOSTempDlg::SuspendWorkerThreads();
    // The pause lasts ten seconds, so returning within two means the stop cut the pause short.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(page->WorkerRunning());
    EXPECT_TRUE(g_bStopDrMOSThread.load());
    // Stopping adds no reads beyond the first pass.
    EXPECT_EQ(board.temperatureReads.load(), 10);
}

}  // namespace
}  // namespace power_test
