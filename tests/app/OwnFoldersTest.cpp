// One rule for every folder the program keeps files in: the same folder is
// used for reading, writing, the instance lock and starting the updater, or it
// is used for none of them. A table of folder cases over the four operations.
// Tests run as root: chown plays the other user.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/FolderNotice.h"
#include "app/ModeFiles.h"
#include "app/TunewrightApp.h"
#include "app/TunewrightDlg.h"
#include "machine/MachineSelection.h"
#include "platform/process/AtomicFile.h"
#include "platform/process/Folders.h"
#include "platform/process/SingleInstance.h"
#include "platform/ui/Ui.h"
#include "sim/Machine.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "update/LoopbackServer.h"
#include "update/VersionCheck.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kOther = 4242;
// SHA-256 of "abc".
constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// Everything below folder, as relative names.
std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return names;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error))
        names.insert(fs::relative(it->path(), folder, error).string());
    return names;
}

// What happened with the folder under test.
struct Outcome {
    bool read;    // the mode file in it was read
    bool write;   // a mode file landed in it
    bool lock;    // the machine's instance lock was taken in it
    bool update;  // the updater was downloaded into it and started
};

constexpr Outcome kUsed{true, true, true, true};
constexpr Outcome kRefused{false, false, false, false};

// A read-only mount of a folder, for as long as it lives.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::string folder) : m_folder(std::move(folder))
    {
        m_mounted = ::mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, m_folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    ~ReadOnlyMount()
    {
        if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

struct FolderCase {
    const char* what;
    // Makes the folder under test in root (the mode file "OCMode.conf" in it
    // when it is a folder) and gives it as TUNEWRIGHT_HOME names it.
    std::function<std::string(const TempFolder& root)> make;
    // Where the folder's files land (the folder itself, or a link's target).
    std::function<std::string(const TempFolder& root)> lands;
    Outcome outcome;
    bool readOnly = false;  // mounted read-only
    bool full = false;      // no write gets a byte on the disk
};

std::string Plant(const std::string& folder, mode_t mode, uid_t owner)
{
    fs::create_directories(folder);
    std::ofstream(folder + "/OCMode.conf", std::ios::binary) << "2\r\n";
    ::chmod((folder + "/OCMode.conf").c_str(), 0600);
    EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

std::vector<FolderCase> Cases()
{
    const auto folder = [](mode_t mode, uid_t owner = 0) {
        return [=](const TempFolder& root) { return Plant(root.File("tw"), mode, owner); };
    };
    const auto itself = [](const TempFolder& root) { return root.File("tw"); };
    return {
        {"the user's own folder", folder(0700), itself, kUsed},
        {"another user's folder", folder(0700, kOther), itself, kRefused},
        {"a shared folder (1777)", folder(01777), itself, kRefused},
        {"the user's folder open to all (0777)", folder(0777), itself, kRefused},
        {"the user's folder open to its group (0770)", folder(0770), itself, kRefused},
        {"a relative path",
         [](const TempFolder& root) {
             Plant(root.File("tw"), 0700, 0);
             return std::string("tw");  // the working folder is root
         },
         itself, kRefused},
        {"a link of another user on the way",
         [](const TempFolder& root) {
             Plant(root.File("real"), 0700, 0);
             fs::create_directory_symlink(root.File("real"), root.File("tw"));
             EXPECT_EQ(::lchown(root.File("tw").c_str(), kOther, kOther), 0);
             return root.File("tw");
         },
         [](const TempFolder& root) { return root.File("real"); }, kRefused},
        {"a link of the user's own",
         [](const TempFolder& root) {
             Plant(root.File("real"), 0700, 0);
             fs::create_directory_symlink(root.File("real"), root.File("tw"));
             return root.File("tw");
         },
         [](const TempFolder& root) { return root.File("real"); }, kUsed},
        {"missing", [](const TempFolder& root) { return root.File("a/tw"); },
         [](const TempFolder& root) { return root.File("a/tw"); }, Outcome{false, true, true, true}},
        {"read-only", folder(0700), itself, Outcome{true, false, false, false}, true},
        {"full", folder(0700), itself, Outcome{true, false, true, false}, false, true},
    };
}

// Runs the four operations with folder as the program's folder (the config and
// state folder by TUNEWRIGHT_HOME, the cache folder as the check's) and says
// which of them used it.
Outcome Operate(const std::string& folder, const std::string& lands, const FolderCase& c, LoopbackServer& server,
                std::string& lockReason)
{
    Outcome used{};
    const ScopedEnv home("TUNEWRIGHT_HOME", folder.c_str());
    platform::process::FileCalls calls;
    if (c.full)
        calls.write = [](int, const void*, std::size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
    const platform::process::ScopedFileCalls full(calls);

    // Read: the mode file planted there.
    used.read = LoadModeFile(kOCModeFile) == 2;

    // Write: a save is told as done only when it landed, and what landed is
    // read back (never written and then refused).
    const bool saved = SaveModeFile(kLWModeFile, 1);
    used.write = Tree(lands).count(kLWModeFile) > 0;
    if (used.write) {
        EXPECT_TRUE(saved);
    }
    if (saved) {
        EXPECT_EQ(LoadModeFile(kLWModeFile), 1) << "written, then refused on reading";
    }

    // Lock: the simulated machine's instance lock, in its state folder.
    {
        std::string error;
        auto machine = machine::SelectMachine({"QB5136", ""}, error);
        EXPECT_NE(machine, nullptr) << error;
        if (machine) {
            const std::string path = machine::InstanceLockPath({"QB5136", ""});
            if (!path.empty()) {
                platform::process::SingleInstance lock(path);
                lockReason = lock.Reason();
                used.lock = lock.GetResult() == platform::process::SingleInstance::Result::First &&
                            Tree(lands).count("machines/QB5136/Tunewright.lock") > 0;
                // The machine keeps its state where its lock is, or nowhere.
                EXPECT_EQ(machine->SimulatedMachine()->StateFolder(), fs::path(path).parent_path().string());
            } else {
                EXPECT_EQ(machine->SimulatedMachine()->StateFolder(), "");
            }
        }
    }

    // Update start: downloaded into the folder, checked and started from there.
    {
        update::CheckServices services;
        services.serverBase = server.Base();
        services.cacheFolder = folder;
        services.adapters = [] { return std::vector<platform::net::AdapterAddress>{{"eth0", "192.168.1.20"}}; };
        services.resolveHost = [](const std::string&, std::uint32_t, const std::function<bool()>&) { return true; };
        services.installedVersion = [] { return std::string("2.1.15"); };
        services.ask = [](const std::string&) { return true; };
        services.tell = [](const std::string&) {};
        std::string started;
        services.launch = [&](int fd, const std::string& path) {
            char bytes[8] = {};
            if (::pread(fd, bytes, sizeof bytes, 0) == 3 && std::string(bytes) == "abc") started = path;
            return std::string();
        };
        services.transfer.connectTimeoutMs = 5000;
        update::RunVersionCheck(services);
        used.update = !started.empty() && fs::equivalent(fs::path(started).parent_path(), lands);
    }
    return used;
}

}  // namespace

TEST(OwnFolders, EachFolderIsUsedForEverythingOrForNothing)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the other user's folders need chown";
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    LoopbackServer server;
    server.Serve("/updates/catalog/utility_catalog.xml",
                 QByteArray("<Catalog>\n<UTL><Item>Tunewright</Item><Version>2.1.20</Version><WebPath>a</WebPath>"
                            "<SHA256>") +
                     kAbcDigest + "</SHA256></UTL>\n</Catalog>\n");
    server.Serve("/updates/utility/Karvo/a/Vantrel.exe", "abc");

    for (const FolderCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        // Where a passed-over variable leads instead: folders of the test's own.
        const ScopedEnv home("HOME", root.File("home").c_str());
        const ScopedEnv config("XDG_CONFIG_HOME", root.File("xdg").c_str());
        const ScopedEnv state("XDG_STATE_HOME", root.File("xdg").c_str());
        const ScopedEnv cache("XDG_CACHE_HOME", root.File("xdg").c_str());
        const fs::path workingFolder = fs::current_path();
        fs::current_path(root.Path());
        const std::string folder = c.make(root);
        const std::string lands = c.lands(root);
        std::optional<ReadOnlyMount> readOnly;
        if (c.readOnly) {
            readOnly.emplace(lands);
            if (!readOnly->Mounted()) {
                fs::current_path(workingFolder);
                std::cerr << "no read-only mount here (" << std::strerror(errno) << "): case skipped\n";
                continue;
            }
        }
        const std::set<std::string> before = Tree(lands);
        std::string lockReason;
        const Outcome used = Operate(folder, lands, c, server, lockReason);
        EXPECT_EQ(used.read, c.outcome.read);
        EXPECT_EQ(used.write, c.outcome.write);
        EXPECT_EQ(used.lock, c.outcome.lock) << lockReason;
        EXPECT_EQ(used.update, c.outcome.update);
        // A refused folder is left exactly as it was.
        if (!c.outcome.write && !c.outcome.lock) {
            EXPECT_EQ(Tree(lands), before);
        }
        readOnly.reset();
        fs::current_path(workingFolder);
    }
}

// Start-up names each refused folder once, why, and that it is not used; a
// variable passed over goes to standard error only.
TEST(OwnFolders, ARefusedFolderIsNamedOnceAtStart)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    TempFolder root;
    const std::string shared = Plant(root.File("shared"), 01777, 0);
    const ScopedEnv home("HOME", root.File("home").c_str());
    const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv state("XDG_STATE_HOME", nullptr);
    const ScopedEnv cache("XDG_CACHE_HOME", "cache");
    const ScopedEnv testHome("TUNEWRIGHT_HOME", shared.c_str());
    testing::internal::CaptureStderr();
    const std::string box = TellFolders({platform::process::ChooseUserDataFolder(),
                                         platform::process::ChooseFolderBelow(platform::process::ChooseStateFolder(),
                                                                              "machines/QB5136"),
                                         platform::process::ChooseCacheFolder()});
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string refusal = shared + " is writable by others (mode 1777)";
    EXPECT_EQ(log, "tunewright: " + refusal + "\ntunewright: XDG_CACHE_HOME (cache) is not an absolute path: it is not used\n");
    EXPECT_EQ(box, std::string(kFoldersNotUsedText) + "\n" + refusal);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, box);
    // Nothing to tell: no box.
    const ScopedEnv ownHome("TUNEWRIGHT_HOME", root.File("home").c_str());
    const ScopedEnv ownCache("XDG_CACHE_HOME", nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(TellFolders({platform::process::ChooseUserDataFolder(), platform::process::ChooseCacheFolder()}), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host.Messages().size(), 1u);
}

// A state folder the rule lets the program use but that cannot be written (a
// read-only mount) keeps nothing, as a refused one: start-up names it once and
// the window comes up on a machine that keeps no state, with no lock to stop it.
TEST(OwnFolders, AStateFolderThatCannotBeWrittenIsNamedOnceAndTheWindowComesUp)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    TempFolder root;
    const std::string home = Plant(root.File("home"), 0700, ::geteuid());
    const ScopedEnv testHome("TUNEWRIGHT_HOME", home.c_str());
    ReadOnlyMount readOnly(home);
    if (!readOnly.Mounted()) GTEST_SKIP() << "no read-only mount here (" << std::strerror(errno) << ")";

    std::string error;
    auto held = machine::HoldMachine({"QB5136", ""}, error);
    ASSERT_TRUE(held && held->Selection()) << error;
    EXPECT_EQ(held->Instance(), nullptr);
    EXPECT_EQ(held->Selection()->SimulatedMachine()->StateFolder(), "");
    testing::internal::CaptureStderr();
    const std::string box = TellFolders({platform::process::ChooseUserDataFolder(),
                                         held->Selection()->StateFolderChoice(),
                                         platform::process::ChooseCacheFolder()});
    const std::string log = testing::internal::GetCapturedStderr();
    // The machine's folder, and the folder above it at fault.
    const std::string refusal =
        home + "/machines/QB5136: " + home + " cannot be written (Read-only file system)";
    std::size_t named = 0;
    for (auto at = log.find(refusal); at != std::string::npos; at = log.find(refusal, at + 1)) ++named;
    EXPECT_EQ(named, 1u) << log;
    EXPECT_NE(log.find("tunewright: " + refusal + "\n"), std::string::npos) << log;
    EXPECT_EQ(box, std::string(kFoldersNotUsedText) + "\n" + refusal);

    CTunewrightApp::Services services;
    services.instance = held->Instance();
    bool shown = false;
    services.onMainWindowShown = [&shown](CTunewrightDlg& window) {
        shown = true;
        window.OnExit();
    };
    int status = -1;
    {
        CTunewrightApp app(services);
        app.InitInstance();
        status = app.ExitStatus();
    }
    held.reset();
    EXPECT_TRUE(shown);
    EXPECT_EQ(status, 0);
    ASSERT_GE(host.Messages().size(), 1u);
    EXPECT_EQ(host.Messages()[0].text, box);
    for (std::size_t n = 1; n < host.Messages().size(); ++n)
        EXPECT_EQ(host.Messages()[n].text.find(kFoldersNotUsedText), std::string::npos);
    EXPECT_TRUE(Tree(home).count("OCMode.conf"));
    EXPECT_FALSE(Tree(home).count("machines"));
}
