// Start-up of the program on a simulated board: process start to the main
// window shown, and the peak resident memory. Not a test.
//   startup_bench [board class, default QB5136] [--grab <png>]
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app/BoardRegistry.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "machine/MachineSelection.h"
#include "platform/ui/Ui.h"

namespace {

// Seconds since boot when this process started (/proc/self/stat field 22).
double ProcessStartSeconds()
{
    std::ifstream in("/proc/self/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    return std::stod(field) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double BootSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto mainEntered = std::chrono::steady_clock::now();
    std::string boardClass = "QB5136";
    std::string grab;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--grab" && i + 1 < argc) grab = argv[++i];
        else boardClass = arg;
    }
    std::string error;
    const auto machine = machine::SelectMachine({boardClass, ""}, error);
    if (!machine) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    QApplication application(argc, argv);
    double sinceProcessStart = 0, sinceMain = 0, boardSeconds = 0;
    CTunewrightApp::Services services;
    // The factory as the program runs it, timed on its own (the board's chip set-up).
    services.createMainboard = [&](CTunewrightApp& app) {
        const auto start = std::chrono::steady_clock::now();
        board::FactoryServices factory;
        factory.showMessage = [](const std::string& text) { platform::ui::MessageBox(text); };
        const bool built = board::CreateMainboard(app, BuiltBoardClasses(), factory);
        boardSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return built;
    };
    services.lockPath = "/tmp/tunewright-startup-bench.lock";
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        sinceProcessStart = BootSeconds() - ProcessStartSeconds();
        sinceMain = std::chrono::duration<double>(std::chrono::steady_clock::now() - mainEntered).count();
        if (!grab.empty()) {
            // The window as drawn, with what its shape cuts away left transparent.
            QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QPainter painter(&shot);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setClipRegion(QRegion(shot.rect()).subtracted(dialog.WindowRegion()));
            painter.fillRect(shot.rect(), Qt::transparent);
            painter.end();
            shot.save(QString::fromStdString(grab));
        }
        dialog.OnExit();
    };
    CTunewrightApp app(services);
    app.InitInstance();

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("board              %s\n", boardClass.c_str());
    std::printf("process start to main window shown  %.3f s (clock ticks of %ld Hz)\n", sinceProcessStart,
                ::sysconf(_SC_CLK_TCK));
    std::printf("main() to main window shown         %.3f s\n", sinceMain);
    std::printf("  of which the board factory        %.3f s\n", boardSeconds);
    std::printf("peak resident memory                %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
