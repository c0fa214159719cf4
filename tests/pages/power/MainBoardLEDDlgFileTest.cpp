// The LED page's "*.led" file: Save writes the seven switch states (-1 for a
// hidden switch); Load applies a line only where it differs from the switch.
#include "PowerPageFixture.h"

#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "support/TempFolder.h"

namespace power_test {
namespace {

constexpr int kSwitches[7] = {1015, 3010, 3012, 1019, 1035, 3013, 1025};

class LedFileTest : public LedPageFixture {
protected:
    static unsigned Starts(CMainBoardLEDDlg* page)
    {
        unsigned starts = 0;
        for (int w = 0; w < CMainBoardLEDDlg::kWorkerCount; ++w)
            starts += page->StartCount(static_cast<CMainBoardLEDDlg::Worker>(w));
        return starts;
    }
    static std::vector<bool> Checks(CMainBoardLEDDlg* page)
    {
        std::vector<bool> checks;
        for (int id : kSwitches) checks.push_back(page->Button(id)->isChecked());
        return checks;
    }
    void Load(CMainBoardLEDDlg* page, const std::string& content)
    {
        folder.Write("board.led", content);
        ui.QueueFile(folder.File("board.led"));
        page->SendCommand(3000);
    }

    TempFolder folder;
};

TEST_F(LedFileTest, SaveWritesTheSevenSwitchStatesThroughTheDialog)
{
    auto* page = OpenPage();
    const bool states[7] = {false, true, false, true, false, true, false};
    for (int i = 0; i < 7; ++i) page->SetCheck(kSwitches[i], states[i]);
    ui.QueueFile(folder.File("mine.led"));
    page->SendCommand(1026);
    EXPECT_EQ(folder.Read("mine.led"), "0\r\n1\r\n0\r\n1\r\n0\r\n1\r\n0\r\n");
    ASSERT_EQ(ui.FileRequests().size(), 1u);
    const auto request = ui.FileRequests()[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExt, "led");
    EXPECT_EQ(request.fileName, "*.led");
    EXPECT_EQ(request.filter, "*.led(LED Config File)|*.led||");
    // Cancel writes nothing.
    ui.QueueFile(std::nullopt);
    page->SendCommand(1026);
    EXPECT_EQ(Starts(page), 0u);
}

TEST_F(LedFileTest, HiddenSwitchesSaveAsMinusOneAndLoadLeavesThemAlone)
{
    board.boardId = 5136;  // only the CPU row
    auto* page = OpenPage();
    page->SetCheck(3010, true);
    ui.QueueFile(folder.File("cpu.led"));
    page->SendCommand(1026);
    EXPECT_EQ(folder.Read("cpu.led"), "-1\r\n1\r\n-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n");
    // Loaded again with no change in between: no worker starts.
    ui.QueueFile(folder.File("cpu.led"));
    page->SendCommand(3000);
    EXPECT_EQ(Starts(page), 0u);
    EXPECT_EQ(Checks(page), (std::vector<bool>{false, true, false, false, false, false, false}));

    // A file from a board that shows every switch sets only the ones shown here.
    Load(page, "1\n0\n1\n1\n1\n1\n1\n");
    Settle(page);
    EXPECT_EQ(board.Writes(), (std::vector<std::string>{"Cpu 1"}));
    EXPECT_EQ(Checks(page), std::vector<bool>(7, false));
}

TEST_F(LedFileTest, LoadAppliesTheLinesThatDifferThroughTheSwitchHandlers)
{
    auto* page = OpenPage();  // every switch unchecked
    board.hdLed = 1;
    Load(page, "0\n1\n0\n1\n0\n1\n1\n");
    Settle(page);
    EXPECT_EQ(Checks(page), (std::vector<bool>{false, true, false, true, false, true, true}));
    auto writes = board.Writes();
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(writes, (std::vector<std::string>{"Cpu 0", "Ddr 0", "Hd 0", "Slot 0"}));
    EXPECT_EQ(Starts(page), 4u);

    // ALL differs: its worker copies the file's ALL state to the six switches;
    // the other lines were compared with the switches before that copy.
    board.ClearWrites();
    Load(page, "1\n1\n0\n1\n0\n1\n1\n");
    Settle(page);
    EXPECT_EQ(page->StartCount(CMainBoardLEDDlg::kAll), 1u);
    EXPECT_EQ(Checks(page), std::vector<bool>(7, true));
    EXPECT_EQ(board.Writes().size(), 6u);
}

TEST_F(LedFileTest, UnreadableLinesAreSkippedAndValuesBeyondOneAreLeftOutAndNamed)
{
    auto* page = OpenPage();
    // ALL unreadable, CPU 1, VTT hidden, DDR 2, PCH negative, Slot and HD missing.
    Load(page, "x\n1\n-1\n2\n-7\n");
    Settle(page);
    EXPECT_EQ(Checks(page), (std::vector<bool>{false, true, false, false, false, false, false}));
    auto writes = board.Writes();
    std::sort(writes.begin(), writes.end());
    EXPECT_EQ(writes, (std::vector<std::string>{"Cpu 0"}));
    // A switch is off or on: 2 is neither, so DDR is left as it is and named.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "These settings in the file are out of range and were left as they are: " +
                                         page->Label(led_layout::IDC_DDR_LABEL)->text().toStdString() + ".");
    // Loading it again changes nothing more.
    board.ClearWrites();
    Load(page, "x\n1\n-1\n2\n-7\n");
    Settle(page);
    EXPECT_TRUE(board.Writes().empty());
}

TEST_F(LedFileTest, AFileThatCannotBeOpenedChangesNothing)
{
    auto* page = OpenPage();
    ui.QueueFile(folder.File("missing.led"));
    page->SendCommand(3000);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "The file " + folder.File("missing.led") + " can not be opened.");
    ui.QueueFile(std::nullopt);
    page->SendCommand(3000);
    EXPECT_EQ(Starts(page), 0u);
    EXPECT_EQ(Checks(page), std::vector<bool>(7, false));
}

}  // namespace
}  // namespace power_test
