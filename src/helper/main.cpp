// tunewright-driver: the driver in its own process. It serves the device
// channel's control requests, arriving on its standard input (a socket), on
// this computer's hardware, and nothing else: it takes the system-wide instance
// lock, opens the hardware files, says hello and serves until the program's end
// of the channel closes. It carries out a request only while the program still
// waits for it, and ends at the first one the program has given up on. It reads no file of any user and writes nothing but
// the hardware. The program starts it directly as root, else through pkexec.
//
//   tunewright-driver                          the real hardware (root only)
//   tunewright-driver --simulate CLASS[@VER]   test mode: a simulated machine,
//        [--lock-folder DIR]                   kept nowhere; the lock in DIR
//
// The test mode is never served through pkexec. The helper identifies the
// board it serves by itself (the test mode: the simulated class) and serves
// only what that board's code makes there.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "platform/driver/Channel.h"
#include "platform/driver/linux/LinuxHardware.h"
#include "platform/process/SingleInstance.h"
#include "sim/ChipStateFile.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"

namespace {

using platform::driver::channel::HelloStatus;
using platform::process::SingleInstance;

constexpr int kChannel = STDIN_FILENO;

int Refuse(HelloStatus status, const std::string& detail, int exitStatus = 1)
{
    std::cerr << "tunewright-driver: " << detail << '\n';
    platform::driver::channel::SendHello(kChannel, status, detail);
    return exitStatus;
}

// Serves the program until it closes its end of the channel, or gives up a
// request (which is then left undone, and so is anything behind it).
int ServeProgram(platform::driver::HardwarePrimitives& hardware)
{
    const platform::driver::channel::Served served = platform::driver::channel::Serve(kChannel, hardware);
    if (served.gaveUp)
        std::cerr << "tunewright-driver: the program no longer waits for its request (" << served.request
                  << "): not carried out" << std::endl;
    return 0;
}

struct Options {
    bool simulate = false;
    std::string simulated;  // CLASS[@VERSION] of the test mode
    std::string boardClass;
    std::string version;
    std::string lockFolder;
    std::string error;
};

Options Parse(int argc, char** argv)
{
    Options options;
    bool lockFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if ((word == "--simulate" || word == "--lock-folder") && i + 1 < argc) {
            bool& given = word == "--simulate" ? options.simulate : lockFolder;
            if (given) {
                options.error = word + " is given twice";
                return options;
            }
            given = true;
            (word == "--simulate" ? options.simulated : options.lockFolder) = argv[++i];
        } else {
            options.error = "unknown argument \"" + word + "\"";
            return options;
        }
    }
    const auto at = options.simulated.find('@');
    options.boardClass = options.simulated.substr(0, at);
    if (at != std::string::npos) options.version = options.simulated.substr(at + 1);
    // A test mode that names no machine is an error, never the real hardware.
    if (options.simulate && options.simulated.empty())
        options.error = "--simulate names no machine";
    else if (lockFolder && !options.simulate)
        options.error = "--lock-folder is for the test mode only";
    else if (lockFolder && options.lockFolder.front() != '/')
        options.error = "--lock-folder \"" + options.lockFolder + "\" is not an absolute folder";
    // The machine's build ("CLASS@VERSION") names its chips' state, whose
    // texts hold at most sim::kChipStateMaxText bytes.
    else if (options.boardClass.size() + 1 + options.version.size() > sim::kChipStateMaxText)
        options.error = "the board version text is " + std::to_string(options.version.size()) +
                        " bytes long; a simulated " + options.boardClass + " takes one of at most " +
                        std::to_string(sim::kChipStateMaxText - std::min(options.boardClass.size() + 1,
                                                                         sim::kChipStateMaxText)) +
                        " bytes";
    // pkexec gives root to whoever asks for our action: the test mode, which
    // takes a folder from its caller, is not for them.
    else if (options.simulate && std::getenv("PKEXEC_UID"))
        options.error = "the test mode is not served through pkexec";
    return options;
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's end of the channel decides when this ends; a terminal's
    // signals meant for the program do not.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGQUIT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    struct stat channel {};
    if (::fstat(kChannel, &channel) != 0 || !S_ISSOCK(channel.st_mode)) {
        std::cerr << "tunewright-driver: Tunewright starts this helper itself (its standard input is the "
                     "program's device channel)\n";
        return 2;
    }
    const Options options = Parse(argc, argv);
    if (!options.error.empty()) return Refuse(HelloStatus::Refused, options.error, 2);
    const bool simulated = options.simulate;

    // One instance per set of chips, before any of them is touched: the real
    // hardware's lock is root's, system-wide; the test mode's is its caller's,
    // in a folder that passes the program's folder rule.
    std::unique_ptr<SingleInstance> instance;
    if (!simulated || !options.lockFolder.empty()) {
        const std::string path =
            simulated ? options.lockFolder + "/Tunewright.lock" : SingleInstance::kSystemWidePath;
        if (!simulated && ::geteuid() != 0)
            return Refuse(HelloStatus::HardwareFailed, "the driver helper needs root to reach the hardware");
        instance = std::make_unique<SingleInstance>(
            path, simulated ? SingleInstance::Scope::Private : SingleInstance::Scope::SystemWide);
        switch (instance->GetResult()) {
        case SingleInstance::Result::First: break;
        case SingleInstance::Result::AlreadyRunning:
            return Refuse(HelloStatus::AlreadyRunning, "another Tunewright uses these chips (" + path + ")", 0);
        case SingleInstance::Result::CannotCreate:
            return Refuse(HelloStatus::LockFailed, instance->Reason());
        }
    }

    if (simulated) {
        // A machine of the test mode starts at power-on and keeps nothing.
        sim::Machine machine;
        if (!sim::BuildProfile(options.boardClass, options.version, machine))
            return Refuse(HelloStatus::Refused, "no simulated machine \"" + options.simulated + "\"", 2);
        machine.GetTrace().SetRecording(false);
        machine.SetClientCount(1);
        machine.GetViolations().SetListener([](const std::string& what) {
            std::cerr << "tunewright-driver: protocol violation: " << what << std::endl;
        });
        if (!platform::driver::channel::SendHello(kChannel, HelloStatus::Ready, {})) return 1;
        return ServeProgram(machine);
    }

    // The board, as the program identifies it: the baseboard's product and
    // version from DMI, picked by the program's own board table (a class that
    // picks its chips by the version text is served its version's). The
    // writes its code makes are all the helper serves; on a board the program
    // does not support (where it ends before it touches anything) none is.
    SystemInfo info;
    const std::string board = board::ServedBoardOf(info);
    // Opening finds the access list on the chips: every request passes it.
    platform::driver::linux_backend::LinuxHardware hardware({}, board);
    std::string reason;
    if (!hardware.Open(reason)) return Refuse(HelloStatus::HardwareFailed, reason);
    if (!platform::driver::channel::SendHello(kChannel, HelloStatus::Ready, {})) return 1;
    return ServeProgram(hardware);
}
