// Start-up of the program on a simulated board: process start to the main
// window shown, split into the time the hardware code sleeps in its SMBus
// waits (a poll of an empty SPD slot waits out the controller's whole
// timeout, as the hardware needs) and the rest, which is the shell's own
// start-up cost; and the peak resident memory. Not a test.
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

#include "BenchSupport.h"
#include "app/BoardRegistry.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "machine/MachineSelection.h"
#include "platform/time/Clock.h"
#include "platform/ui/Ui.h"

namespace {

// The system clock, adding up the real time spent in the hardware code's
// sleeps. At start-up these are the SMBus drivers' status polls.
class TallyingClock final : public platform::Clock {
public:
    std::uint64_t NowMicros() override { return m_system.NowMicros(); }
    void SleepMs(std::uint32_t ms) override
    {
        const auto start = std::chrono::steady_clock::now();
        m_system.SleepMs(ms);
        m_slept += std::chrono::steady_clock::now() - start;
        ++m_sleeps;
    }
    double SleptSeconds() const { return std::chrono::duration<double>(m_slept).count(); }
    long Sleeps() const { return m_sleeps; }

private:
    platform::SystemClock m_system;
    std::chrono::steady_clock::duration m_slept{};
    long m_sleeps = 0;
};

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
    const bench::PrivateFolder lockFolder;
    if (lockFolder.Path().empty()) {
        std::perror("startup_bench: a private folder for the instance lock");
        return 2;
    }
    TallyingClock clock;
    platform::ScopedClock timedSleeps(clock);
    QApplication application(argc, argv);
    platform::ui::ScriptedHost boxes;
    platform::ui::ScopedHost unattended(boxes);
    bool windowShown = false;
    double sinceProcessStart = 0, sinceMain = 0, boardSeconds = 0, sleptAtShow = 0;
    long sleepsAtShow = 0;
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
    services.lockPath = lockFolder.File("tunewright-startup-bench.lock");
    services.onMainWindowShown = [&](CTunewrightDlg& dialog) {
        windowShown = true;
        sinceProcessStart = BootSeconds() - ProcessStartSeconds();
        sinceMain = std::chrono::duration<double>(std::chrono::steady_clock::now() - mainEntered).count();
        sleptAtShow = clock.SleptSeconds();
        sleepsAtShow = clock.Sleeps();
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
    if (!bench::RanUnattended("startup_bench", windowShown, boxes)) return 1;

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("board              %s\n", boardClass.c_str());
    std::printf("process start to main window shown  %.3f s (clock ticks of %ld Hz)\n", sinceProcessStart,
                ::sysconf(_SC_CLK_TCK));
    std::printf("main() to main window shown         %.3f s\n", sinceMain);
    std::printf("  of which the board factory        %.3f s\n", boardSeconds);
    std::printf("  of which SMBus waits              %.3f s (%ld sleeps of the hardware code)\n", sleptAtShow,
                sleepsAtShow);
    std::printf("  the rest (the shell's own cost)   %.3f s\n", sinceMain - sleptAtShow);
    std::printf("peak resident memory                %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
