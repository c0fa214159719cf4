// The over-clocking presets over many runs of the program on one machine that
// keeps running: each preset is measured from the base clock the board ran at
// when the machine started ("default.oc" holds it in every run), so a preset
// gives the same clock and voltages in every run and is shown chosen at the
// next start while the board holds it.
#include <QTest>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

#include "../info/InfoFixture.h"
#include "../../support/GuiTurns.h"
#include "../../support/TempFolder.h"
#include "OcFixture.h"
#include "app/PageIds.h"
#include "frame/Workers.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "platform/driver/BoardWrites.h"
#include "platform/ui/Ui.h"
#include "sim/chips/F71889.h"
#include "sim/profiles/Amd8xxProfiles.h"
#include "sim/profiles/AmdSb7xxProfiles.h"

namespace oc_test {
namespace {

using info_test::PageMachine;

constexpr int kGame = CTierdeckPage::IDC_PRESET_GAME;
constexpr int kCooling = CTierdeckPage::IDC_PRESET_COOLING;

int PresetSlot(int id) { return id == kGame ? CTierdeckPage::kGameSlot : CTierdeckPage::kCoolingSlot; }

// What a preset leaves on the board: the base clock and the item options.
struct PresetResult {
    int clock = 0;
    std::map<int, int> items;
    bool operator==(const PresetResult&) const = default;
};

void PrintTo(const PresetResult& result, std::ostream* out)
{
    *out << result.clock << " MHz, items";
    for (const auto& [item, index] : result.items) *out << ' ' << item << ':' << index;
}

// One run of the program: the board on the machine kept in a state folder,
// the over-clocking page of its kind entered as the menu enters it.
class ProgramRunWithPresets {
public:
    ProgramRunWithPresets(const std::string& variant, const std::string& stateFolder, int storedMode)
        : ProgramRunWithPresets([&] { return PageMachine::Profile(variant, {}, stateFolder); }, storedMode)
    {
    }
    ProgramRunWithPresets(const std::function<std::unique_ptr<PageMachine>()>& machine, int storedMode)
    {
        // A new program: the page has not written "default.oc" in this run.
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
        m_machine = machine();
        g_pBoard->SetOCMode(storedMode);  // as "OCMode.conf" holds it
        // One-button over-clocking set in the BIOS: the presets are free.
        g_pBoard->SetBiosItem(39, 1, true);
        std::string vendor = g_pBoard->GetInfoString(0);
        std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
        if (vendor == "AMD") m_page = m_machine->Open<CTierdeckAMDDlg>();
        else m_page = m_machine->Open<CTierdeckDlg>();
        m_page->setEnabled(true);
        m_page->SendCommand(ID_PAGE_ENTERED);
        EXPECT_TRUE(SettleGuiTurns());  // "default.oc" is written in the GUI thread's turn
        m_page->OnSetActive();
    }
    ~ProgramRunWithPresets()
    {
        delete m_page;
        m_machine.reset();
    }

    std::set<int> Chosen() const
    {
        std::set<int> chosen;
        for (int id : {int{CTierdeckPage::IDC_PRESET_DEFAULT}, int{CTierdeckPage::IDC_PRESET_CINEMA}, kCooling, kGame})
            if (m_page->Button(id)->isChecked()) chosen.insert(id);
        return chosen;
    }
    PresetResult Choose(int preset)
    {
        EXPECT_TRUE(ClickSettled(m_page->Button(preset)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_page->Worker(PresetSlot(preset)).Running(); }, 30000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(SettleGuiTurns());
        frame::HardwareTurn turn(10000);  // the page's refresh reads the board meanwhile
        PresetResult result;
        result.clock = g_pBoard->GetBaseClock();
        for (int item : {0, 1, 2, 3, 4, 7, 8, 9, 10}) result.items[item] = ItemCurrentIndex(*g_pBoard, item);
        return result;
    }

private:
    std::unique_ptr<PageMachine> m_machine;
    CTierdeckPage* m_page = nullptr;
};

class PresetRunsTest : public ::testing::Test {
protected:
    void SetUp() override { CTierdeckPage::SetRefreshPeriod(20); }
    void TearDown() override { CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs); }

    // The base clock line of "default.oc".
    std::string DefaultOcClock() const
    {
        const std::string text = home.Read("default.oc");
        return text.substr(0, text.find_first_of("\r\n"));
    }

    TempFolder home{true};
    TempFolder machineFolder;
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost scope{ui};
};

// QB5102 runs at 200 MHz when the machine starts: Game is 7 MHz above it,
// Cooling 3 MHz below, whichever preset the run before chose. Cooling's
// 197 MHz lies below the page's 200-300 MHz clock range, whose end it takes.
TEST_F(PresetRunsTest, EachPresetGivesTheSameClockAndVoltagesInEveryRun)
{
    const struct {
        int preset;
        int clock;
    } runs[] = {{kGame, 207}, {kCooling, 200}, {kGame, 207}, {kCooling, 200}, {kGame, 207}};
    std::map<int, PresetResult> first;
    for (std::size_t run = 0; run < std::size(runs); ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        ProgramRunWithPresets program("QB5102", machineFolder.Path(), 1);
        EXPECT_EQ(DefaultOcClock(), "200");
        const PresetResult result = program.Choose(runs[run].preset);
        EXPECT_EQ(result.clock, runs[run].clock);
        EXPECT_EQ(DefaultOcClock(), "200");
        if (!first.count(runs[run].preset)) first[runs[run].preset] = result;
        EXPECT_EQ(result, first[runs[run].preset]);
    }
}

// QB5122 at version 5.00 with its one-button switch (GPIO port 0 pin 2) on:
// Game, the program ends and starts again. The board still holds Game's
// 207 MHz, so Game is shown chosen, and Game again keeps it.
TEST_F(PresetRunsTest, APresetHeldAtTheNextStartIsShownAndGivesTheSameClock)
{
    const auto switchedOn = [this] {
        return PageMachine::Built([this](sim::Machine& machine) {
            machine.SetStateFolder(machineFolder.Path());
            sim::AmdSb7xxMachine parts;
            ASSERT_TRUE(sim::BuildAmd8xxMachine(machine, "QB5122", "5.00", &parts));
            parts.superIo->SetStrap(0, 0x01);
            machine.SetBoardClass(platform::driver::ServedBoard("QB5122", machine.Property("Win32_BaseBoard.Version")));
            machine.KeepChipState("QB5122@5.00");
        });
    };
    PresetResult game;
    {
        ProgramRunWithPresets program(switchedOn, 1);
        game = program.Choose(kGame);
        EXPECT_EQ(game.clock, 207);
    }
    ProgramRunWithPresets program(switchedOn, 3);
    EXPECT_EQ(DefaultOcClock(), "200");
    EXPECT_EQ(program.Chosen(), std::set<int>{kGame});
    EXPECT_EQ(program.Choose(kGame), game);
    EXPECT_EQ(program.Chosen(), std::set<int>{kGame});
}

}  // namespace
}  // namespace oc_test
