#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
#include "machine/MachineSelection.h"
#include "pages/power/HWMointorDlg.h"
#include "pages/power/LWDlg.h"

namespace app_test {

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

}  // namespace app_test
