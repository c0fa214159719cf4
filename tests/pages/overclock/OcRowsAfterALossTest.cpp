// The over-clocking pages on simulated boards of every family that has them,
// with the driver's helper lost at a chosen write of an action (Apply, the
// Game preset, a settings file loaded, "Load default"), or carrying out that
// write and lost before answering it: every row shows the value the board is
// known to hold. Compared with the chips, read here past the loss: a row
// whose write was answered as done, or never made, shows what its chip holds;
// one whose answer never came shows what it showed before the action and is
// named "may not have been written". The base clock's Core Freq. follows the
// clock shown.
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../info/InfoFixture.h"
#include "OcFixture.h"
#include "../../support/GuiTurns.h"
#include "../../support/TempFolder.h"
#include "support/LosableChannel.h"
#include "app/PageIds.h"
#include "frame/Workers.h"
#include "hw/HardwareLock.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/overclock/TierdeckAMDDlg.h"
#include "pages/overclock/TierdeckDlg.h"
#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"

namespace oc_test {
namespace {

using info_test::PageMachine;
using platform::driver::Handle;

constexpr const char* kNotWritten = "These settings could not be written: ";
constexpr const char* kUnknown = "These settings may not have been written: ";

bool OnGuiThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

bool IsWrite(std::uint32_t code)
{
    using namespace platform::driver;
    return code == IOCTL_WRITE_IO_PORT_BYTE || code == IOCTL_WRITE_IO_PORT_BYTES || code == IOCTL_WRITE_PCI_CONFIG ||
           code == IOCTL_WRITE_MEMORY || code == IOCTL_WRITE_MSR;
}

// The machine's channel with a helper that is lost at a chosen write request
// of the action (counted in the thread that makes the action's writes), or
// that carries it out and is lost before answering. The test's own reads of
// the chips go past the loss, to the machine itself.
class LossAtAWrite final : public platform::driver::DeviceChannel {
public:
    enum class Loss { None, Lost, Unanswered };

    explicit LossAtAWrite(platform::driver::DeviceChannel& served) : m_served(served), m_losable(served) {}

    Handle Open(const std::string& devicePath) override { return m_served.Open(devicePath); }
    void Close(Handle device) override { m_served.Close(device); }
    bool Lost() const override { return m_losable.Lost(); }
    bool Control(Handle device, std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                 std::uint32_t outputLength, std::uint32_t& bytesReturned) override
    {
        if (t_pastTheLoss) return m_served.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
        if (m_armed.load() && m_refuseGroups && code == platform::driver::IOCTL_WRITE_IO_PORT_BYTES &&
            OnGuiThread() == m_onGui) {
            // The BIOS records (CMOS bytes and their checksum, one group) refused.
            bytesReturned = 0;
            platform::driver::SetLastError(m_refuseGroups);
            return false;
        }
        if (m_armed.load() && IsWrite(code) && OnGuiThread() == m_onGui) {
            const int write = m_writes++;
            if (write == m_at) {
                if (m_loss == Loss::Lost) m_losable.LoseNow();
                if (m_loss == Loss::Unanswered) m_losable.LoseBeforeAnswering();
            }
        }
        return m_losable.Control(device, code, input, inputLength, output, outputLength, bytesReturned);
    }

    // From now on the action's writes (made on the GUI thread, or elsewhere) count; loss comes at write at.
    void Arm(bool onGui, Loss loss, int at, std::uint32_t refuseGroups = 0)
    {
        m_refuseGroups = refuseGroups;
        m_onGui = onGui;
        m_loss = loss;
        m_at = at;
        m_writes = 0;
        m_armed = true;
    }
    int Writes() const { return m_writes.load(); }

    // Runs read on a thread of its own whose requests reach the machine past the loss.
    template <typename Read>
    static auto ReadPast(Read read)
    {
        decltype(read()) value{};
        std::thread reader([&] {
            t_pastTheLoss = true;
            value = read();
        });
        reader.join();
        return value;
    }

private:
    static inline thread_local bool t_pastTheLoss = false;
    platform::driver::DeviceChannel& m_served;
    LosableChannel m_losable;
    std::atomic<bool> m_armed{false};
    std::atomic<bool> m_onGui{false};
    std::atomic<int> m_writes{0};
    Loss m_loss = Loss::None;
    int m_at = -1;
    std::uint32_t m_refuseGroups = 0;
};

// An action on the page: what the user sets first, then the click; whether its writes run on the GUI thread.
struct Action {
    const char* what;
    std::function<void(CTierdeckPage&, const TempFolder&, platform::ui::ScriptedHost&)> prepare;
    std::function<void(CTierdeckPage&)> click;
    bool onGui;
};

// Every line of a settings file as numbers.
std::vector<long> FileNumbers(const std::string& path)
{
    std::ifstream file(path);
    std::vector<long> numbers;
    for (std::string line; std::getline(file, line);) numbers.push_back(std::stol(line));
    return numbers;
}

void WriteNumbers(const std::string& path, const std::vector<long>& numbers)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (long n : numbers) file << n << "\r\n";
}

const std::vector<Action>& Actions()
{
    static const std::vector<Action> actions = {
        {"Apply: base clock +3, CPU Vcore +1, DRAM +1",
         [](CTierdeckPage& page, const TempFolder&, platform::ui::ScriptedHost&) {
             for (int id : {3201, 3201, 3201, 3202, 3206}) page.SendCommand(id);
         },
         [](CTierdeckPage& page) { page.Button(CTierdeckPage::IDC_APPLY)->click(); }, false},
        {"Game preset", [](CTierdeckPage&, const TempFolder&, platform::ui::ScriptedHost&) {},
         [](CTierdeckPage& page) { page.Button(CTierdeckPage::IDC_PRESET_GAME)->click(); }, false},
        {"Load: a file of base clock +3, CPU Vcore +1, DRAM +2",
         [](CTierdeckPage& page, const TempFolder& home, platform::ui::ScriptedHost& ui) {
             const std::string path = home.File("mine.oc");
             ui.QueueFile(path);
             page.SaveOcFile();
             std::vector<long> lines = FileNumbers(path);
             for (const auto& [line, by] : {std::pair{0, 3}, {1, 1}, {5, 2}})
                 if (lines.at(line) >= 0) lines.at(line) += by;
             WriteNumbers(path, lines);
             ui.QueueFile(path);
         },
         [](CTierdeckPage& page) { page.OnLoadSettings(); }, false},
        {"Load default after an Apply of base clock +3, CPU Vcore +1, DRAM +1",
         [](CTierdeckPage& page, const TempFolder&, platform::ui::ScriptedHost&) {
             g_pBoard->SetOCMode(1);  // Default stored: "default.oc" as it stands
             for (int id : {3201, 3201, 3201, 3202, 3206}) page.SendCommand(id);
             page.Button(CTierdeckPage::IDC_APPLY)->click();
             EXPECT_TRUE(QTest::qWaitFor([&page] { return !page.Worker(CTierdeckPage::kApplySlot).Running(); }, 30000));
             SettleGuiTurns();
         },
         [](CTierdeckPage& page) { page.SendCommand(CTierdeckPage::ID_LOAD_DEFAULT_SETTINGS); }, true},
    };
    return actions;
}

// What one run showed and what the chips held afterwards.
struct Seen {
    std::vector<std::string> boxes;
    std::map<int, int> before;      // slider positions when the click came, by slider
    std::map<int, int> shown;       // afterwards
    std::map<int, int> chips;       // what the chips hold, by slider (the base clock and every item row)
    std::map<int, bool> sameAsChips;  // the row shows the value the chips hold (an item: the option of one value)
    std::map<int, std::string> names;  // row names, by slider
    std::string clockText, coreFreqText;
    int ratio = 0;
    int writes = 0;
    bool namedClock = false;  // Base Clock named as not written or possibly not
};

class OcRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One pass when the page opens; the test's own reads are the only ones afterwards.
        CTierdeckPage::SetRefreshPeriod(600000);
    }
    void TearDown() override { CTierdeckPage::SetRefreshPeriod(CTierdeckPage::kRefreshMs); }

    Seen Run(const char* board, const Action& action, LossAtAWrite::Loss loss, int at, std::uint32_t refuseGroups = 0)
    {
        Seen seen;
        g_bWriteDefaultOc = true;
        g_bWriteDefaultOcAMD = true;
        TempFolder home(true);
        platform::ui::ScriptedHost ui;
        platform::ui::ScopedHost uiScope(ui);
        std::unique_ptr<LossAtAWrite> channel;
        std::unique_ptr<platform::driver::ScopedDriverPlatform> scope;
        std::unique_ptr<PageMachine> m = PageMachine::Profile(board, [&](sim::Machine&) {
            const platform::driver::DriverPlatform served = platform::driver::CurrentDriverPlatform();
            channel = std::make_unique<LossAtAWrite>(*served.device);
            scope = std::make_unique<platform::driver::ScopedDriverPlatform>(
                platform::driver::DriverPlatform{served.host, served.services, channel.get()});
        });
        // The presets free: the BIOS setting that allows them on.
        const bool amd = g_pBoard->GetInfoString(0) == "AMD";
        g_pBoard->SetBiosItem(amd ? (g_pBoard->GetInfoString(1) == "AMD7s" ? 206 : 278) : 39, 1, true);
        CTierdeckPage* page = nullptr;
        if (amd) page = m->Open<CTierdeckAMDDlg>();
        else page = m->Open<CTierdeckDlg>();
        page->setEnabled(true);
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->RefreshPasses() >= 1; }, 10000));
        page->SendCommand(ID_PAGE_ENTERED);  // "default.oc"
        SettleGuiTurns();
        action.prepare(*page, home, ui);
        SettleGuiTurns();
        const std::size_t boxesBefore = ui.Messages().size();

        std::vector<const overclock::OcRow*> rows;
        for (const overclock::OcRow* row : page->Rows())
            if ((row->IsItem() || row->type == overclock::RowType::BaseClock) && page->RowShown(*row)) rows.push_back(row);
        for (const overclock::OcRow* row : rows) {
            seen.before[row->slider] = page->Slider(row->slider)->GetPos();
            seen.names[row->slider] = page->Label(row->caption)->text().toStdString();
        }
        // Apply's rows show the user's values: before it, the board's.
        if (std::string(action.what).starts_with("Apply")) seen.before = ReadChips(rows);

        channel->Arm(action.onGui, loss, at, refuseGroups);
        action.click(*page);
        EXPECT_TRUE(SettleGuiTurns());
        EXPECT_TRUE(QTest::qWaitFor(
            [page] {
                for (int slot = CTierdeckPage::kApplySlot; slot < CTierdeckPage::kSlotCount; ++slot)
                    if (page->Worker(slot).Running()) return false;
                return true;
            },
            60000));
        SettleGuiTurns();
        QCoreApplication::processEvents();
        seen.writes = channel->Writes();
        for (std::size_t i = boxesBefore; i < ui.Messages().size(); ++i) seen.boxes.push_back(ui.Messages()[i].text);
        for (const overclock::OcRow* row : rows) seen.shown[row->slider] = page->Slider(row->slider)->GetPos();
        seen.clockText = page->Label(1073)->text().toStdString();
        seen.coreFreqText = page->Label(CTierdeckPage::IDC_CPU_CLOCK)->text().toStdString();
        seen.ratio = page->Slider(2206)->GetPos();
        seen.chips = ReadChips(rows);
        for (const overclock::OcRow* row : rows) {
            if (!seen.chips.count(row->slider)) continue;
            const int shown = seen.shown.at(row->slider);
            const int chip = seen.chips.at(row->slider);
            seen.sameAsChips[row->slider] =
                shown == chip || (row->IsItem() && LossAtAWrite::ReadPast([&] { return overclock::SameOption(*g_pBoard, row->number, shown, chip); }));
        }
        for (const std::string& box : seen.boxes)
            if (box.starts_with(kNotWritten) || box.starts_with(kUnknown)) seen.namedClock = seen.namedClock || box.find("Base Clock") != std::string::npos;

        page->StopWorkers();
        delete page;
        m->host.reset();
        m->app.reset();
        scope.reset();
        channel.reset();
        m.reset();
        return seen;
    }

    // What the chips hold of rows, read past the loss (not through the page).
    static std::map<int, int> ReadChips(const std::vector<const overclock::OcRow*>& rows)
    {
        frame::HardwareTurn turn(10);
        return LossAtAWrite::ReadPast([&rows] {
            // A chip left mid-transfer by the loss (an SMBus host never
            // cleared) cannot be read: its row is not judged.
            std::map<int, int> chips;
            for (const overclock::OcRow* row : rows) {
                const std::uint64_t failed = hw::FailedChipRequests();
                const int value = row->IsItem() ? overclock::ItemCurrentIndex(*g_pBoard, row->number) : g_pBoard->GetBaseClock();
                if (hw::FailedChipRequests() == failed) chips[row->slider] = value;
            }
            return chips;
        });
    }

    // Names the box gives after opening, or nothing.
    static std::string NamedAfter(const Seen& seen, const char* opening)
    {
        for (const std::string& box : seen.boxes) {
            const auto at = box.find(opening);
            if (at == std::string::npos) continue;
            const std::size_t start = at + std::string(opening).size();
            const std::size_t end = box.find('\n', start);
            return box.substr(start, end == std::string::npos ? std::string::npos : end - start);
        }
        return {};
    }

    // Every row shows the board's value: the chip's for a write answered or
    // never made; for one unanswered, the value before the action (a clock
    // ramp: a step the chip ran at before it); and Core Freq. = clock x ratio.
    static void ExpectKnownValues(const Seen& seen, const std::string& where)
    {
        SCOPED_TRACE(where + " boxes " + ::testing::PrintToString(seen.boxes));
        const std::string unknown = NamedAfter(seen, kUnknown);
        for (const auto& [slider, shown] : seen.shown) {
            if (!seen.chips.count(slider) || !seen.before.count(slider)) continue;
            const std::string& name = seen.names.at(slider);
            const bool unanswered = !name.empty() && unknown.find(name) != std::string::npos;
            SCOPED_TRACE("row " + name + (unanswered ? " (unanswered)" : ""));
            if (!unanswered) {
                EXPECT_TRUE(seen.sameAsChips.at(slider)) << "shows " << shown << ", the chip holds " << seen.chips.at(slider);
            } else if (slider == 2200) {
                // Before the action, or a ramp step between it and the chip's clock.
                const int low = std::min(seen.before.at(slider), seen.chips.at(slider));
                const int high = std::max(seen.before.at(slider), seen.chips.at(slider));
                EXPECT_TRUE(shown >= low && shown <= high && (shown != seen.chips.at(slider) || shown == seen.before.at(slider)))
                    << "shows " << shown << ", before " << seen.before.at(slider) << ", the chip " << seen.chips.at(slider);
            } else {
                EXPECT_EQ(shown, seen.before.at(slider));
            }
        }
        const int clock = seen.shown.at(2200);
        EXPECT_EQ(seen.clockText, board::Format("%d MHz", clock));
        // Core Freq.: the clock times the ratio (a half ratio shown whole or not).
        const double coreFreq = std::atof(seen.coreFreqText.c_str());
        EXPECT_TRUE(seen.coreFreqText.ends_with(" MHz") && coreFreq >= clock * seen.ratio - 0.01 &&
                    coreFreq <= clock * (seen.ratio + 0.5) + 0.01)
            << seen.coreFreqText << " for " << clock << " MHz x " << seen.ratio;
    }
};

class OcRowsAfterALoss : public OcRows, public ::testing::WithParamInterface<std::pair<int, int>> {};

const char* const kBoards[] = {"QB5136", "QB5128", "QB5102", "QB5129"};

// The loss at the first write, in the middle of the action's writes, after
// the base clock's step, and a write carried out but never answered.
TEST_P(OcRowsAfterALoss, EveryRowShowsWhatTheBoardIsKnownToHold)
{
    using Loss = LossAtAWrite::Loss;
    {
        const char* board = kBoards[GetParam().first];
        {
            const Action& action = Actions()[static_cast<std::size_t>(GetParam().second)];
            const std::string what = std::string(board) + ", " + action.what;
            SCOPED_TRACE(what);
            // Written whole: every row as the chips hold it.
            const Seen whole = Run(board, action, Loss::None, -1);
            ExpectKnownValues(whole, "written");
            ASSERT_GT(whole.writes, 0);
            // The first write at which a loss leaves the clock in effect: right after the clock's step.
            int afterClock = -1;
            if (!Run(board, action, Loss::Lost, whole.writes - 1).namedClock) {
                int low = 0, high = whole.writes - 1;  // high: not named
                while (low < high) {
                    const int mid = (low + high) / 2;
                    if (Run(board, action, Loss::Lost, mid).namedClock) low = mid + 1;
                    else high = mid;
                }
                afterClock = low;
            }
            std::vector<std::pair<Loss, int>> placements = {
                {Loss::Lost, 0}, {Loss::Lost, whole.writes / 2}, {Loss::Unanswered, 0}, {Loss::Unanswered, whole.writes / 2},
                {Loss::Unanswered, whole.writes - 1}};
            if (afterClock > 0) {
                placements.push_back({Loss::Lost, afterClock});
                placements.push_back({Loss::Unanswered, afterClock - 1});
            }
            for (const auto& [loss, at] : placements) {
                const Seen seen = Run(board, action, loss, at);
                const std::string where = what + (loss == Loss::Lost ? ", lost at write " : ", unanswered write ") +
                                          std::to_string(at) + " of " + std::to_string(whole.writes);
                ExpectKnownValues(seen, where);
                // Lost before its first write, the action wrote nothing: every row it writes is named.
                if (loss == Loss::Lost && at == 0) {
                    EXPECT_FALSE(NamedAfter(seen, kNotWritten).empty()) << where;
                    EXPECT_EQ(seen.shown, seen.before) << where;
                }
            }
        }
    }
}

// The base clock's chip set while the helper refuses its BIOS record (the
// CMOS group answered 31, put back, or 299, cut part-way): the clock is in
// effect until the next start, named so and never as not written, and the
// row shows it with its Core Freq.
TEST_F(OcRows, TheClockInEffectWithoutItsRecordIsNamedNotKept)
{
    constexpr const char* kNotKept = "These settings are in effect now but could not be kept for the next start: ";
    for (const char* board : {"QB5136", "QB5128", "QB5129"}) {
        for (std::size_t action : {0u, 1u}) {  // Apply, Game
            for (std::uint32_t error : {platform::driver::kErrorGenFailure, platform::driver::kErrorPartialCopy}) {
                const std::string what = std::string(board) + ", " + Actions()[action].what + ", record answered " + std::to_string(error);
                SCOPED_TRACE(what);
                const Seen seen = Run(board, Actions()[action], LossAtAWrite::Loss::None, -1, error);
                ExpectKnownValues(seen, what);
                EXPECT_NE(seen.chips.at(2200), seen.before.at(2200)) << "the clock's chip was not set";
                if (action == 0) {
                    EXPECT_EQ(seen.chips.at(2200), seen.before.at(2200) + 3);
                }
                EXPECT_NE(NamedAfter(seen, kNotKept).find("Base Clock"), std::string::npos);
                EXPECT_EQ(NamedAfter(seen, kNotWritten).find("Base Clock"), std::string::npos);
                EXPECT_EQ(NamedAfter(seen, kUnknown).find("Base Clock"), std::string::npos);
            }
        }
    }
}

std::vector<std::pair<int, int>> BoardsAndActions()
{
    std::vector<std::pair<int, int>> cases;
    for (int board = 0; board < static_cast<int>(std::size(kBoards)); ++board)
        for (int action = 0; action < static_cast<int>(Actions().size()); ++action) cases.emplace_back(board, action);
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<std::pair<int, int>>& info)
{
    static const char* const actions[] = {"Apply", "Game", "Load", "LoadDefault"};
    return std::string(kBoards[info.param.first]) + actions[info.param.second];
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, OcRowsAfterALoss, ::testing::ValuesIn(BoardsAndActions()), CaseName);

}  // namespace
}  // namespace oc_test
