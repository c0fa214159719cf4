#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../support/CallLog.h"
#include "../../support/GuiTurns.h"
#include "board/BoardBase.h"
#include "frame/Workers.h"
#include "pages/power/MainBoardLEDDlg.h"
#include "platform/ui/Ui.h"

namespace power_test {

// A board without hardware for the LED and MOSFET pages: the LED outputs,
// phase readings, identity and temperatures as the test sets them, and a log
// of every LED write. Outputs hold the value the page passes (1 = off), so
// the gets report them back in the board's sense.
class LedTestBoard final : public BoardBase {
public:
    LedTestBoard() : BoardBase(nullptr) {}

    std::map<int, std::string> texts{{0, "INTEL"}};
    std::atomic<int> boardId{5113};
    std::atomic<int> detectedVersion{1};
    std::atomic<int> cpuLed{1}, vttLed{1}, ddrLed{1}, pchLed{1}, slotLed{1}, hdLed{1}, quickpad{0};
    std::atomic<int> cpuMode{0}, ddrMode{0}, pchMode{0}, vttMode{0}, phaseCount{4};
    std::atomic<bool> wispOff{false};
    std::array<std::atomic<int>, 10> temperatures{};
    std::atomic<int> temperatureReads{0};

    std::vector<std::string> Writes() const { return m_writes.Entries(); }
    void ClearWrites() { m_writes.Clear(); }

    std::string GetInfoString(int index) override
    {
        const auto it = texts.find(index);
        return it == texts.end() ? std::string() : it->second;
    }
    int GetBoardId() override { return boardId; }
    void SetBoardId(int id) override { boardId = id; }
    int DetectBoardVersion() override { return detectedVersion; }
    int GetBoardVersion() override { return detectedVersion; }
    bool IsOCWispButtonOff() override { return wispOff; }

    void SetCpuPhaseLed(bool off) override { Write("Cpu", cpuLed, off); }
    int GetCpuPhaseLed() override { return cpuLed; }
    void SetVttPhaseLed(bool off) override { Write("Vtt", vttLed, off); }
    int GetVttPhaseLed() override { return vttLed; }
    void SetDdrPhaseLed(bool off) override { Write("Ddr", ddrLed, off); }
    int GetDdrPhaseLed() override { return ddrLed; }
    void SetPchPhaseLed(bool off) override { Write("Pch", pchLed, off); }
    int GetPchPhaseLed() override { return pchLed; }
    void SetSlotLed(bool off) override { Write("Slot", slotLed, off); }
    // The Slot report is the opposite of the output: 1 while the LEDs are on.
    int GetSlotLed() override { return slotLed == 0 ? 1 : 0; }
    void SetHdLed(bool off) override { Write("Hd", hdLed, off); }
    int GetHdLed() override { return hdLed; }
    void SetQuickpadSwitch(bool on) override { Write("Quickpad", quickpad, on); }
    int GetQuickpadSwitch() override { return quickpad; }

    int GetCpuPhaseMode() override { return cpuMode; }
    int GetDdrPhaseMode() override { return ddrMode; }
    int GetPchPhaseMode() override { return pchMode; }
    int GetVttPhaseMode() override { return vttMode; }
    int GetCpuPhaseCount() override { return phaseCount; }
    int GetMosfetTemperature(int chip) override
    {
        ++temperatureReads;
        return temperatures[static_cast<std::size_t>(chip)];
    }

private:
    void Write(const char* group, std::atomic<int>& output, bool value)
    {
        output = value ? 1 : 0;
        m_writes.Add(std::string(group) + (value ? " 1" : " 0"));
    }

    CallLog<std::string> m_writes;
};

// The board in g_pBoard, message boxes and file dialogs scripted, and a host
// window for pages; pages are destroyed before the board.
class PowerPageTest : public ::testing::Test {
protected:
    void SetUp() override { g_pBoard = &board; }
    void TearDown() override
    {
        host.reset();
        g_pBoard = nullptr;
        if (frame::HardwareBusy().IsBusy()) frame::HardwareBusy().Release();
    }

    template <class Page>
    Page* Open()
    {
        auto* page = new Page(nullptr);
        page->Create(host.get());
        page->setEnabled(true);  // as the main window does when it shows a page
        return page;
    }

    LedTestBoard board;
    platform::ui::ScriptedHost ui;
    platform::ui::ScopedHost uiScope{ui};
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
};

// Waits until the condition holds (events processed meanwhile).
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000)
{
    return QTest::qWaitFor(condition, ms);
}

// The LED page with its timers stopped: the test drives refreshes and polls.
class LedPageFixture : public PowerPageTest {
protected:
    CMainBoardLEDDlg* OpenPage()
    {
        auto* page = Open<CMainBoardLEDDlg>();
        page->StopTimers();
        return page;
    }
    // Waits for the page's workers and shows what they decided.
    // The clicks carried out (some in the GUI thread's turn) and the workers they started ended.
    static void Settle(CMainBoardLEDDlg* page)
    {
        ASSERT_TRUE(SettleGuiTurns());
        ASSERT_TRUE(WaitFor([page] { return !page->AnyWorkerRunning(); }));
        QCoreApplication::processEvents();
    }
    static bool Checked(CMainBoardLEDDlg* page, int id) { return page->Button(id)->isChecked(); }
};

}  // namespace power_test
