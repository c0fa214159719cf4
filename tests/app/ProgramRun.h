#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "pages/info/CpuDlg.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"
#include "support/TempFolder.h"

namespace app_test {

// A worker of another page holding the hardware until it is told to let go,
// or for five seconds at most.
class HardwareHolder {
public:
    HardwareHolder()
        : m_thread([this] {
              frame::HardwareBusy().Claim(1);  // waits for no stop: always claims
              m_holding = true;
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
              while (!m_letGo && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              m_holding = false;
              frame::HardwareBusy().Release();
              m_released = true;
          })
    {
        while (!m_holding && !m_released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HardwareHolder()
    {
        m_letGo = true;
        m_thread.join();
    }
    HardwareHolder(const HardwareHolder&) = delete;
    HardwareHolder& operator=(const HardwareHolder&) = delete;

    void LetGo() { m_letGo = true; }
    bool Holding() const { return m_holding; }
    bool Released() const { return m_released; }

private:
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_letGo{false};
    std::atomic<bool> m_released{false};
    std::thread m_thread;
};

// Runs the program once on the selected machine; act gets the main window
// once it is shown, and the program exits after it.
inline void RunProgram(const std::string& lockPath, const std::function<void(CTunewrightDlg&)>& act)
{
    // The exit of an earlier run in this process stopped the power pages' workers for good.
    g_bStopMonitor = false;
    g_bStopLWThreads = false;
    CTunewrightApp::Services services;
    services.lockPath = lockPath;
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        act(window);
        window.SendCommand(IDC_BN_EXIT);
    };
    CTunewrightApp app(services);
    app.InitInstance();
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
}

// The simulated machine of a variant ("QB5136", "QB5110@0.1"), without its request trace.
inline std::unique_ptr<machine::MachineSelection> Select(const char* variant)
{
    std::string error;
    machine::SelectionRequest request = machine::ParseMachineVariable(variant);
    request.keepRequestTrace = false;
    auto selection = machine::SelectMachine(request, error);
    EXPECT_NE(selection, nullptr) << error;
    return selection;
}

// A whole run of the program on a variant's simulated machine whose driver
// channel is wrapped in Channel (built on the machine's own channel, to lose
// its helper at a chosen request): the machine's state (its chips and mode
// files) in the run's own folder, apart from every other test process's, the
// boxes scripted, the power pages' workers free to run. The channel is in
// place for as long as the run lives, and put out of place before it goes.
template <typename Channel>
class LossRun {
public:
    explicit LossRun(const char* variant) : selection(Select(variant)), served(platform::driver::CurrentDriverPlatform())
    {
        g_bStopMonitor = false;
        g_bStopLWThreads = false;
        g_bPauseCpuRefresh = false;
        if (!selection || !served.device) return;
        channel.emplace(*served.device);
        m_scope.emplace(platform::driver::DriverPlatform{served.host, served.services, &*channel});
    }
    bool Ready() const { return channel.has_value(); }
    // The run's services: the instance lock in the run's folder, and shown
    // called once the main window is up. A run the loss has not ended within
    // a minute is ended by the test (endedByTheTest).
    CTunewrightApp::Services Services(std::function<void(CTunewrightDlg&)> shown)
    {
        CTunewrightApp::Services services;
        services.lockPath = home.File("Tunewright.lock");
        services.onMainWindowShown = [this, shown = std::move(shown)](CTunewrightDlg& window) {
            QTimer::singleShot(60000, &window, [this, &window] {
                endedByTheTest = true;
                window.SendCommand(IDC_BN_EXIT);
            });
            shown(window);
        };
        return services;
    }

    TempFolder home{true};
    std::unique_ptr<machine::MachineSelection> selection;
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost hostScope{host};
    const platform::driver::DriverPlatform served;
    std::optional<Channel> channel;
    bool endedByTheTest = false;

private:
    std::optional<platform::driver::ScopedDriverPlatform> m_scope;
};

}  // namespace app_test
