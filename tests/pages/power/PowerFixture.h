#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../support/CallLog.h"
#include "../../support/GuiTurns.h"
#include "board/BoardBase.h"
#include "board/BoardText.h"
#include "frame/BitmapDialog.h"
#include "frame/Statics.h"
#include "frame/Workers.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "platform/ui/Sound.h"
#include "platform/ui/Ui.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace power_test {

// What a scripted board answers; tests change it while workers read it.
struct BoardState {
    // Texts are looked up by index; an index missing from this map makes GetInfoString return an
    // empty string.
    std::map<int, std::string> texts{{0, "Intel"}, {26, "CPU"}, {27, "DDR"}, {28, "PCH"}, {29, "VTT"},
                                     {30, "meter"}, {31, "modes"}};
    int boardId = 5136;
    int version = 1;
    int detected = 1;
    std::array<int, 3> temperatures{45, 38, 0};
    std::array<int, 5> fans{1500, 1200, 1100, 900, 800};
    float vcore = 1.2f, v3v3 = 3.3f, v5 = 5.0f, v12 = 12.0f;
    std::array<std::string, 4> items{"1.100 V", "1.800 V", "1.050 V", "1.500 V"};
    // The four phase modes are kept in this order, as the comment names them; the getters below
    // index them the same way.
    std::array<int, 4> phases{0, 0, 0, 0};  // CPU, DDR, PCH, VTT
    int baseClock = 133;
    int powerSavingMode = 0;
    double cpuPower = 50.0;
    double savingPercent = 8.0;
};

// A board without hardware: answers from BoardState and logs every call that
// writes ("SetCpuPhaseMode 3", "ApplyPowerSavingMode", ...).
class PowerTestBoard final : public BoardBase {
public:
    PowerTestBoard() : BoardBase(nullptr) { InitFanAlarmLimits(); }

    // A copy is returned under the lock. Each getter takes its own snapshot, so two getters called
    // one after another can see different states if a test changes the board between them.
    BoardState State() const
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    // The edit runs under the same lock, so no getter ever reads a half-applied change.
    void Change(const std::function<void(BoardState&)>& change)
    {
        std::lock_guard lock(m_mutex);
        change(m_state);
    }
    std::vector<std::string> Calls() const { return m_calls.Entries(); }
    void ClearCalls() { m_calls.Clear(); }

    std::string GetInfoString(int n) override
    {
        const BoardState s = State();
        const auto it = s.texts.find(n);
        return it == s.texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return State().boardId; }
    int GetBoardVersion() override { return State().version; }
    int DetectBoardVersion() override { return State().detected; }
    int GetCpuTemperature() override { return State().temperatures[0]; }
    int GetSystemTemperature() override { return State().temperatures[1]; }
    int GetTemperature3() override { return State().temperatures[2]; }
    int GetCpuFanSpeed() override { return State().fans[0]; }
    int GetSystemFan1Speed() override { return State().fans[1]; }
    int GetSystemFan2Speed() override { return State().fans[2]; }
    int GetSystemFan3Speed() override { return State().fans[3]; }
    int GetSystemFan4Speed() override { return State().fans[4]; }
    // The text getters format the same numbers as the plain getters, so fans[0] at 1500 reads
    // "1500 rpm".
    std::string GetCpuFanSpeedText() override { return board::Format("%d rpm", State().fans[0]); }
    std::string GetSystemFan1SpeedText() override { return board::Format("%d rpm", State().fans[1]); }
    std::string GetSystemFan2SpeedText() override { return board::Format("%d rpm", State().fans[2]); }
    std::string GetSystemFan3SpeedText() override { return board::Format("%d rpm", State().fans[3]); }
    std::string GetSystemFan4SpeedText() override { return board::Format("%d rpm", State().fans[4]); }
    float GetMonitorVcore() override { return State().vcore; }
    float GetMonitor3V3() override { return State().v3v3; }
    float GetMonitor5V() override { return State().v5; }
    float GetMonitor12V() override { return State().v12; }
    std::string GetItem1CurrentText() override { return State().items[0]; }
    std::string GetItem2CurrentText() override { return State().items[1]; }
    std::string GetItem3CurrentText() override { return State().items[2]; }
    std::string GetItem4CurrentText() override { return State().items[3]; }
    int GetBaseClock() override { return State().baseClock; }
    double GetCpuPower() override { return State().cpuPower; }
    double GetPowerSavingPercent() override { return State().savingPercent; }
    // The channel number itself is formatted; nothing here comes from BoardState.
    std::string GetRailPowerText(int channel) override { return board::Format("rail %d", channel); }

    int GetCpuPhaseMode() override { return State().phases[0]; }
    int GetDdrPhaseMode() override { return State().phases[1]; }
    int GetPchPhaseMode() override { return State().phases[2]; }
    int GetVttPhaseMode() override { return State().phases[3]; }
    std::string GetCpuPhaseModeText(int mode) override { return board::Format("CPU %d", mode); }
    std::string GetDdrPhaseModeText(int mode) override { return board::Format("DDR %d", mode); }
    std::string GetPchPhaseModeText(int mode) override { return board::Format("PCH %d", mode); }
    std::string GetVttPhaseModeText(int mode) override { return board::Format("VTT %d", mode); }
    // The phase setters only log; the state keeps its old mode, so a later get still returns the
    // previous value.
    void SetCpuPhaseMode(int mode) override { Log("SetCpuPhaseMode", mode); }
    void SetDdrPhaseMode(int mode) override { Log("SetDdrPhaseMode", mode); }
    void SetPchPhaseMode(int mode) override { Log("SetPchPhaseMode", mode); }
    void SetVttPhaseMode(int mode) override { Log("SetVttPhaseMode", mode); }
    void SetCpuFanLevel(int level) override { Log("SetCpuFanLevel", level); }
    void SetSystemFan1Level(int level) override { Log("SetSystemFan1Level", level); }
    void SetSystemFan2Level(int level) override { Log("SetSystemFan2Level", level); }
    void SetSystemFan3Level(int level) override { Log("SetSystemFan3Level", level); }
    void SetSystemFan4Level(int level) override { Log("SetSystemFan4Level", level); }
    int GetPowerSavingMode() override { return State().powerSavingMode; }
    // Unlike the other setters, this one both logs and stores the mode, so GetPowerSavingMode
    // returns what was last set.
    void SetPowerSavingMode(int mode) override
    {
        Log("SetPowerSavingMode", mode);
        Change([mode](BoardState& s) { s.powerSavingMode = mode; });
    }
    // This call is logged without a value.
    void ApplyPowerSavingMode() override { m_calls.Add("ApplyPowerSavingMode"); }

private:
    void Log(const char* what, int value)
    {
        // Entries take the form of name, space, value, for example "SetCpuFanLevel 2".
        m_calls.Add(std::string(what) + " " + std::to_string(value));
    }

    mutable std::mutex m_mutex;
    BoardState m_state;
    CallLog<std::string> m_calls;
};

// The main window's stand-in: records the commands its pages send.
class CommandHost final : public CBitmapDialog {
public:
    CommandHost() : CBitmapDialog(102) { resize(800, 600); }
    std::vector<int> commands;

protected:
    // Every command id is recorded in arrival order, and true is returned so the command counts as
    // handled.
    bool OnCommand(int id) override
    {
        commands.push_back(id);
        return true;
    }
};

// A scripted board as g_pBoard on a simulated machine with the given baseboard
// version text, a recording sound player, fast monitor passes, and the host
// window for pages. Pages go before the board.
class PowerFixture : public ::testing::Test {
protected:
    PowerFixture() : m_soundScope(sound)
    {
        // The stop flags are cleared so a stop left by an earlier test does not keep this test's
        // workers from starting.
        g_bStopMonitor = false;
        g_bStopLWThreads = false;
        g_bLWFollowBoard = true;
        // The hardware-busy token is released in case an earlier test left it claimed.
        frame::HardwareBusy().Release();
        // Monitor passes pause only kFastPassMs; the destructor restores kPassPauseMs.
        CHWMointorDlg::SetPassPause(kFastPassMs);
        CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kRefreshMs);
        UseBaseboardVersion("1.0");
        // The board is installed last, once the machine identity and timings are in place.
        g_pBoard = &board;
    }
    ~PowerFixture() override
    {
        // The host goes first so the pages go before the board; only then is g_pBoard cleared.
        host.reset();
        g_pBoard = nullptr;
        CHWMointorDlg::SetPassPause(CHWMointorDlg::kPassPauseMs);
        CLWDlg::SetHiddenRefreshPeriod(CLWDlg::kHiddenRefreshMs);
        g_bStopMonitor = false;
        g_bStopLWThreads = false;
    }

    void UseBaseboardVersion(const std::string& version)
    {
        // Every fixture starts as the same P55 board identity, which tests can rebuild with
        // another baseboard version text.
        sim::FillBoardIdentity(system.GetMachine(), sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5136", version));
    }

    template <class Page>
    Page* Open()
    {
        // The page is constructed without a parent, created on the host window, and enabled before
        // it is returned.
        auto* page = new Page(nullptr);
        page->Create(host.get());
        page->setEnabled(true);
        return page;
    }

    static constexpr std::uint32_t kFastPassMs = 20;

    sim::SimulatedSystem system;
    platform::ui::RecordingSoundPlayer sound;
    PowerTestBoard board;
    std::unique_ptr<CommandHost> host = std::make_unique<CommandHost>();

private:
    // Declared after sound, so sound exists when the scope takes it and is still alive when the
    // scope is destroyed.
    platform::ui::ScopedSoundPlayer m_soundScope;
};

// Waits for what the GUI thread's turns were asked (a click carried out in
// one), then for count more monitor passes, and lets the page show them.
inline bool WaitPasses(const CHWMointorDlg& page, unsigned count)
{
    // If the GUI turns fail to settle, the helper returns false without waiting for any passes.
    if (!SettleGuiTurns()) return false;
    // The target counts from the passes made so far, so only passes after this call count.
    const unsigned target = page.Passes() + count;
    const bool done = QTest::qWaitFor([&] { return page.Passes() >= target; }, 5000);
    // Events are processed even after a timeout, so the page shows whatever passes did finish.
    QCoreApplication::processEvents();
    return done;
}

inline bool WaitRefreshes(const CLWDlg& page, unsigned count)
{
    if (!SettleGuiTurns()) return false;
    // As with WaitPasses, the target counts only hidden refreshes made after this call, with the
    // same 5 s limit.
    const unsigned target = page.RefreshPasses() + count;
    const bool done = QTest::qWaitFor([&] { return page.RefreshPasses() >= target; }, 5000);
    QCoreApplication::processEvents();
    return done;
}

inline std::string TextOf(CLabel* label) { return label ? label->text().toStdString() : std::string("<none>"); }

}  // namespace power_test
