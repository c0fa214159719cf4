// The one-button lock of the over-clocking page on every simulated Intel-page
// board that can hold it (the board's button off, BIOS item 39 recorded): it
// follows the mode as the one-button settings page switches it, and a row it
// draws disabled is moved neither by a preset nor by a Load.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "../info/InfoFixture.h"
#include "frame/PageIds.h"
#include "frame/Workers.h"
#include "pages/overclock/TierdeckDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "pages/timing_profile/WispSwitch.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace {

using info_test::PageMachine;
using overclock::OcRow;

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The over-clocking page's worker reads the board meanwhile: the test reads and
// writes it in the hardware turn, as the pages do.
template <class Access>
auto InTurn(Access access)
{
    frame::HardwareTurn turn(10000);
    return access();
}

TEST(OneButtonLock, FollowsTheModeSwitchedOnTheSettingsPageAndNoPresetOrLoadMovesALockedRow)
{
    std::vector<std::string> covered;
    for (const char* variant : kMachineVariants) {
        SCOPED_TRACE(variant);
        TempFolder home(true);
        platform::ui::ScriptedHost ui;
        platform::ui::ScopedHost scope(ui);
        g_bWriteDefaultOc = true;
        auto m = PageMachine::Profile(variant);
        Mainboard& board = *g_pBoard;
        if (Upper(board.GetInfoString(0)) == "AMD" || !board.IsOCWispButtonOff() ||
            !timing_profile::HasBiosItem(board, 39))
            continue;
        covered.push_back(variant);

        auto* oc = m->Open<CTierdeckDlg>();
        oc->setEnabled(true);
        oc->SendCommand(ID_PAGE_ENTERED);  // "default.oc", which the presets read
        SettleGuiTurns();  // "default.oc" is written in the GUI thread's turn
        auto* wisp = m->Open<COCWispEnable>();
        wisp->ClockWorker().StopAndJoin();
        // The rows of items 0, 1 and 4 that this board shows.
        std::vector<const OcRow*> held;
        for (int item : {0, 1, 4})
            if (const OcRow* row = oc->ItemRow(item); row && oc->RowShown(*row)) held.push_back(row);
        auto drawnEnabled = [&](bool enabled) {
            for (const OcRow* row : held) EXPECT_EQ(oc->RowEnabled(*row), enabled) << "item " << row->number;
        };
        auto setMode = [&](bool on) {
            wisp->WispSwitch()->setChecked(on);
            wisp->OnWispSwitch();
            ASSERT_EQ(InTurn([&] { return board.GetBiosItem(39); }) == 0, on);
            oc->OnSetActive();  // the over-clocking page shown again
        };

        // Off from the settings page: the rows come alive.
        setMode(false);
        drawnEnabled(true);

        // The rows away from their defaults, then the mode on again: drawn
        // disabled, and neither the Default preset nor a Load moves them.
        std::map<int, int> before;
        for (const OcRow* row : held) {
            const int item = row->number;
            before[item] = InTurn([&] {
                SetItem(board, item, ItemDefaultIndex(board, item) == 0 ? 1 : ItemDefaultIndex(board, item) - 1);
                return ItemCurrentIndex(board, item);
            });
        }
        setMode(true);
        drawnEnabled(false);

        oc->Button(CTierdeckPage::IDC_PRESET_DEFAULT)->setChecked(true);
        oc->OnPreset(CTierdeckPage::IDC_PRESET_DEFAULT);
        ASSERT_TRUE(QTest::qWaitFor([oc] { return !oc->Worker(CTierdeckPage::kDefaultSlot).Running(); }, 10000));
        QCoreApplication::processEvents();
        for (const OcRow* row : held)
            EXPECT_EQ(InTurn([&] { return ItemCurrentIndex(board, row->number); }), before[row->number]) << "item " << row->number;

        // A file with other options for them, and a fan threshold, which is taken.
        std::vector<long> lines(16, -1);
        for (const OcRow* row : held) lines[static_cast<std::size_t>(row->line - 1)] = before[row->number] == 0 ? 1 : before[row->number] - 1;
        lines[11] = 1200;  // CPU FAN MIN
        std::string text;
        for (long value : lines) text += std::to_string(value) + "\r\n";
        home.Write("locked.oc", text);
        ui.QueueFile(home.File("locked.oc"));
        oc->SendCommand(CTierdeckPage::IDC_LOAD);
        ASSERT_TRUE(QTest::qWaitFor([oc] { return !oc->Worker(CTierdeckPage::kLoadSlot).Running(); }, 10000));
        QCoreApplication::processEvents();
        for (const OcRow* row : held)
            EXPECT_EQ(InTurn([&] { return ItemCurrentIndex(board, row->number); }), before[row->number]) << "item " << row->number;
        EXPECT_EQ(oc->Slider(oc->FanRow(0)->slider)->GetPos(), 1200);
        drawnEnabled(false);
    }
    // The board the report came from is among them.
    EXPECT_NE(std::find(covered.begin(), covered.end(), "QB5134"), covered.end());
}

}  // namespace
