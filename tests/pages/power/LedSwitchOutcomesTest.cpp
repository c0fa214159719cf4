// Every switch of the LED page, on boards of several families on their
// simulated machines, clicked while its write does not land: refused by the
// helper (which serves on), the helper lost at the write (a request given up
// on), or the helper lost once it had carried the write out and before it
// answered (the outcome unknown). The switch shows the position the board is
// known to hold, the one it showed before the click, and the write is named
// as not written, or as possibly not written where its outcome is unknown;
// every other switch keeps its position. A write that lands shows the new one.
#include <QTest>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../info/InfoFixture.h"
#include "app/TunewrightApp.h"
#include "frame/FailedWrites.h"
#include "frame/Workers.h"
#include "pages/power/LedLayouts.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"

namespace {

using info_test::PageMachine;
using platform::driver::Handle;

enum class Outcome { Landed, Refused, Lost, Unknown };

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Landed: return "landed";
    case Outcome::Refused: return "refused";
    case Outcome::Lost: return "helper lost at the write";
    case Outcome::Unknown: return "helper lost before answering the write";
    }
    return "";
}

bool IsWrite(std::uint32_t code)
{
    using namespace platform::driver;
    return code == IOCTL_WRITE_IO_PORT_BYTE || code == IOCTL_WRITE_IO_PORT_BYTES || code == IOCTL_WRITE_PCI_CONFIG ||
           code == IOCTL_WRITE_MEMORY || code == IOCTL_WRITE_MSR;
}

// The simulated machine's channel, whose helper does with the writes made
// once it is armed what the outcome says: refuses each (serving on), is found
// gone at the n-th, or carries the n-th out and is gone before answering. It
// counts the writes made while armed.
class OutcomeChannel final : public platform::driver::DeviceChannel {
public:
    explicit OutcomeChannel(platform::driver::DeviceChannel& served) : m_served(served) {}

    Handle Open(const std::string& devicePath) override { return m_served.Open(devicePath); }
    void Close(Handle device) override { m_served.Close(device); }
    bool Lost() const override { return m_lost.load(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        using namespace platform::driver;
        bytesReturned = 0;
        if (m_lost.load()) return Fail(kErrorGenFailure);
        if (!m_armed.load() || !IsWrite(code))
            return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
        const int n = ++m_writes;
        if (m_outcome != Outcome::Refused && n != m_at)
            return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
        switch (m_outcome) {
        case Outcome::Landed: break;
        case Outcome::Refused: return Fail(kErrorAccessDenied);
        case Outcome::Lost:
            Lose();
            return Fail(kErrorGenFailure);
        case Outcome::Unknown:
            m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
            bytesReturned = 0;
            Lose();
            return Fail(kErrorNoAnswer);
        }
        return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
    }
    void Arm(Outcome outcome, int at = 1)
    {
        m_outcome = outcome;
        m_at = at;
        m_writes = 0;
        m_armed = true;
    }
    void Disarm() { m_armed = false; }
    int Writes() const { return m_writes.load(); }

private:
    static bool Fail(std::uint32_t error)
    {
        platform::driver::SetLastError(error);
        return false;
    }
    void Lose()
    {
        if (!m_lost.exchange(true))
            TellDriverLost("The driver has stopped (no answer within 5 seconds):\nnothing can be read from or written to the hardware any more.");
    }

    platform::driver::DeviceChannel& m_served;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_lost{false};
    Outcome m_outcome = Outcome::Landed;
    int m_at = 1;
    std::atomic<int> m_writes{0};
};

// A board's machine with the outcome channel between the board and its helper.
struct LedMachine {
    explicit LedMachine(const char* variant)
    {
        m = PageMachine::Profile(variant, [this](sim::Machine&) {
            const platform::driver::DriverPlatform served = platform::driver::CurrentDriverPlatform();
            channel.emplace(*served.device);
            scope.emplace(platform::driver::DriverPlatform{served.host, served.services, &*channel});
        });
    }
    ~LedMachine()
    {
        // The board and its pages go while the channel is still there.
        m->host.reset();
        scope.reset();
        m.reset();
    }
    LedMachine(const LedMachine&) = delete;
    LedMachine& operator=(const LedMachine&) = delete;

    std::optional<OutcomeChannel> channel;
    std::optional<platform::driver::ScopedDriverPlatform> scope;
    std::unique_ptr<PageMachine> m;
};

void Settle(CMainBoardLEDDlg& page)
{
    ASSERT_TRUE(SettleGuiTurns());
    ASSERT_TRUE(QTest::qWaitFor([&page] { return !page.AnyWorkerRunning(); }, 10000));
    QCoreApplication::processEvents();
    ASSERT_TRUE(SettleGuiTurns());
    QCoreApplication::processEvents();
}

std::vector<int> SwitchesShown(CMainBoardLEDDlg& page)
{
    std::vector<int> shown;
    for (const led_layout::SwitchRow& row : led_layout::kRows)
        if (page.Button(row.sw)->isVisibleTo(&page) && page.Button(row.sw)->isEnabled()) shown.push_back(row.sw);
    if (page.Button(led_layout::IDC_QUICKPAD)->isVisibleTo(&page)) shown.push_back(led_layout::IDC_QUICKPAD);
    return shown;
}

std::string Caption(CMainBoardLEDDlg& page, int sw)
{
    for (const led_layout::SwitchRow& row : led_layout::kRows)
        if (row.sw == sw) return page.Label(row.label)->text().trimmed().toStdString();
    return "Quickpad II";
}

std::map<int, bool> Positions(CMainBoardLEDDlg& page, const std::vector<int>& switches)
{
    std::map<int, bool> positions;
    for (int sw : switches) positions[sw] = page.Button(sw)->isChecked();
    return positions;
}

// The boards, one of each family with the LED page.
const char* const kBoards[] = {"QB5136", "QB5129", "QB5109", "QB5122@5"};

// One click of switch sw on a fresh machine of the board, the writes of its
// set operation meeting outcome (the helper lost at the first of them): the
// switches before and after, the boxes shown, and the writes the click made.
struct Click {
    std::map<int, bool> before, after;
    std::vector<std::string> boxes;
    std::string name;
    int writes = 0;
};

Click ClickOn(const char* board, const std::vector<int>& switches, int sw, Outcome outcome)
{
    Click click;
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost uiScope(ui);
    LedMachine machine(board);
    auto* page = machine.m->Show<CMainBoardLEDDlg>();
    page->StopTimers();
    page->ComeForward();  // the switches as the board holds them
    Settle(*page);
    click.before = Positions(*page, switches);
    click.name = Caption(*page, sw);

    // HD and Quickpad read their group's state before they set it: the
    // writes of that reading come first.
    int at = 1;
    machine.channel->Arm(Outcome::Landed);
    if (sw == led_layout::IDC_HD) g_pBoard->GetHdLed();
    if (sw == led_layout::IDC_QUICKPAD) g_pBoard->GetQuickpadSwitch();
    at += machine.channel->Writes();
    machine.channel->Arm(outcome, at);
    page->Button(sw)->click();
    Settle(*page);
    machine.channel->Disarm();
    click.writes = machine.channel->Writes();
    if (outcome == Outcome::Lost || outcome == Outcome::Unknown) {  // the loss, told after the write
        EXPECT_TRUE(QTest::qWaitFor(
            [&ui] { return !ui.Messages().empty() && ui.Messages().back().text.starts_with("The driver has stopped"); },
            10000));
    }
    click.after = Positions(*page, switches);
    for (const auto& shown : ui.Messages()) click.boxes.push_back(shown.text.substr(0, shown.text.find('\n')));
    return click;
}

TEST(LedSwitchOutcomes, ASwitchWhoseWriteDidNotLandShowsThePositionTheBoardHolds)
{
    g_bStopLedThreads = false;
    for (const char* board : kBoards) {
        unsigned failing = 0;
        std::vector<int> switches;
        {
            platform::ui::ScriptedHost ui;
            platform::ui::ScopedHost uiScope(ui);
            LedMachine probe(board);
            ASSERT_NE(g_pBoard, nullptr) << board;
            auto* page = probe.m->Show<CMainBoardLEDDlg>();
            page->StopTimers();
            Settle(*page);
            switches = SwitchesShown(*page);
        }
        ASSERT_FALSE(switches.empty()) << board;
        // The switches whose groups this board writes nothing for: their
        // writes land whatever the helper does.
        std::map<int, bool> writesNothing;
        for (int sw : switches) {
            SCOPED_TRACE(std::string(board) + ", switch " + std::to_string(sw) + ", landed");
            const Click landed = ClickOn(board, switches, sw, Outcome::Landed);
            std::map<int, bool> expected = landed.before;
            expected[sw] = !landed.before.at(sw);
            if (sw == led_layout::IDC_ALL)
                for (int other : switches)
                    if (other != led_layout::IDC_QUICKPAD) expected[other] = !landed.before.at(sw);
            EXPECT_EQ(landed.after, expected);
            EXPECT_EQ(landed.boxes, std::vector<std::string>{});
            writesNothing[sw] = landed.writes == 0;
        }
        for (int sw : switches) {
            if (writesNothing[sw]) continue;
            for (Outcome outcome : {Outcome::Refused, Outcome::Lost, Outcome::Unknown}) {
                SCOPED_TRACE(std::string(board) + ", switch " + std::to_string(sw) + ", " + OutcomeName(outcome));
                const Click click = ClickOn(board, switches, sw, outcome);
                std::map<int, bool> expected = click.before;
                // ALL's groups that take no write hold its new position.
                if (sw == led_layout::IDC_ALL)
                    for (int other : switches)
                        if (other != led_layout::IDC_ALL && other != led_layout::IDC_QUICKPAD && writesNothing[other])
                            expected[other] = !click.before.at(sw);
                EXPECT_EQ(click.after, expected);
                ASSERT_FALSE(click.boxes.empty());
                const std::string opening = outcome == Outcome::Unknown ? "These settings may not have been written: "
                                                                        : "These settings could not be written: ";
                EXPECT_EQ(click.boxes.front(), opening + click.name + ".");
                if (outcome != Outcome::Refused) {
                    EXPECT_EQ(click.boxes.size(), 2u) << ::testing::PrintToString(click.boxes);
                    EXPECT_TRUE(click.boxes.back().starts_with("The driver has stopped"));
                } else {
                    EXPECT_EQ(click.boxes.size(), 1u) << ::testing::PrintToString(click.boxes);
                }
                ++failing;
            }
        }
        EXPECT_GT(failing, 0u) << board << ": no switch writes";
    }
}

}  // namespace
