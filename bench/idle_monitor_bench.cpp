// The program's idle cost with the hardware monitor page shown, on a
// simulated board: the CPU time (user + system, from /proc/self/stat) that the
// whole process spends over a measured interval after a warm-up. Not a test.
//   idle_monitor_bench [board class, default QB5136] [seconds, default 60]
//                      [warm-up milliseconds, default 5000]
#include <QApplication>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "app/PageIds.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "machine/MachineSelection.h"

namespace {

// utime + stime of this process in seconds (/proc/self/stat fields 14 and 15).
double CpuSeconds()
{
    std::ifstream in("/proc/self/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string boardClass = argc > 1 ? argv[1] : "QB5136";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    const int warmUpMs = argc > 3 ? std::atoi(argv[3]) : 5000;
    std::string error;
    const auto machine = machine::SelectMachine({boardClass, ""}, error);
    if (!machine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const bench::PrivateFolder lockFolder;
    if (lockFolder.Path().empty()) {
        std::perror("idle_monitor_bench: a private folder for the instance lock");
        return 2;
    }
    QApplication application(argc, argv);
    platform::ui::ScriptedHost boxes;
    platform::ui::ScopedHost unattended(boxes);
    bool windowShown = false;
    double cpuStart = 0, cpuEnd = 0;
    std::chrono::steady_clock::time_point wallStart, wallEnd;
    CTunewrightApp::Services services;
    services.lockPath = lockFolder.File("tunewright-idle-bench.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        windowShown = true;
        dialog.SendCommand(IDC_MENU_LW_BASIC);  // the hardware monitor page
        QTimer::singleShot(warmUpMs, &dialog, [&] {
            cpuStart = CpuSeconds();
            wallStart = std::chrono::steady_clock::now();
            QTimer::singleShot(seconds * 1000, &dialog, [&] {
                cpuEnd = CpuSeconds();
                wallEnd = std::chrono::steady_clock::now();
                dialog.OnExit();
            });
        });
    };
    CTunewrightApp app(services);
    app.InitInstance();
    if (!bench::RanUnattended("idle_monitor_bench", windowShown, boxes)) return 1;

    const double wall = std::chrono::duration<double>(wallEnd - wallStart).count();
    const double cpu = cpuEnd - cpuStart;
    std::printf("board                 %s\n", boardClass.c_str());
    std::printf("measured interval     %.1f s (after %d ms warm-up, monitor page shown)\n", wall, warmUpMs);
    std::printf("CPU time, all threads %.2f s (clock ticks of %ld Hz)\n", cpu, ::sysconf(_SC_CLK_TCK));
    std::printf("idle cost             %.3f %% of one core\n", wall > 0 ? 100.0 * cpu / wall : 0.0);
    return 0;
}
