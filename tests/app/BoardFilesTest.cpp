// The files a board's pages read back (the two mode files, "default.oc",
// "auto.timing") are that board's: boards run in turn with one user folder
// never read each other's. A simulated machine keeps them beside its chips
// and references; on this computer's own hardware each board has its folder
// in the user data folder. The files hold what they always held.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/ModeFiles.h"
#include "board/BoardFactory.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/driver/DriverPlatform.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "platform/process/KeptText.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/StartReferences.h"
#include "support/KeptStartValues.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// One of the files, written and read back as the pages do.
struct BoardFileKind {
    const char* name;
    std::function<bool(int value)> write;
    std::function<std::optional<int>()> read;
    // The file's bytes for value, as they have always been.
    std::function<std::string(int value)> bytes;
};

std::optional<int> FirstLine(const std::optional<platform::process::IntLines>& lines)
{
    if (!lines || !lines->At(0)) return std::nullopt;
    return static_cast<int>(*lines->At(0));
}

// Every line of the test's "auto.timing" within what its row can hold.
const timing_file::Ranges kAnyTiming(4, {0, 255});

const std::vector<BoardFileKind>& BoardFileKinds()
{
    static const std::vector<BoardFileKind> kinds = {
        {"OCMode.conf", [](int value) { return SaveModeFile(kOCModeFile, value); },
         [] { return LoadModeFile(kOCModeFile); }, [](int value) { return std::to_string(value) + "\r\n"; }},
        {"LWMode.conf", [](int value) { return SaveModeFile(kLWModeFile, value); },
         [] { return LoadModeFile(kLWModeFile); }, [](int value) { return std::to_string(value) + "\r\n"; }},
        {"default.oc", [](int value) { return overclock::OcSettingsFile::WriteDefault({value, 4, 5}); },
         [] { return FirstLine(overclock::OcSettingsFile::Read(overclock::OcSettingsFile::DefaultPath())); },
         [](int value) { return std::to_string(value) + "\r\n4\r\n5\r\n"; }},
        {"auto.timing", [](int value) { return timing_file::SaveAuto({value, 8, 8, 16}, kAnyTiming); },
         [] {
             const auto file = timing_file::TimingFile::LoadAuto();
             return file ? file->Value(0) : std::nullopt;
         },
         [](int value) { return std::to_string(value) + "\r\n8\r\n8\r\n16\r\n"; }},
    };
    return kinds;
}

// This computer's own hardware as the window meets it: a host that keeps no
// machine state of its own (the kernel's machine start, the user's folders),
// in front of simulated chips.
class OwnHardwareHost final : public platform::driver::HostEnvironment {
public:
    explicit OwnHardwareHost(platform::driver::HostEnvironment& chips) : m_chips(chips) {}
    std::uint32_t PlatformId() override { return m_chips.PlatformId(); }
    bool NativeArchitecture(std::uint16_t& architecture) override { return m_chips.NativeArchitecture(architecture); }
    std::string ModuleFileName() override { return m_chips.ModuleFileName(); }
    char PathSeparator() override { return m_chips.PathSeparator(); }
    bool FindFile(const std::string& path) override { return m_chips.FindFile(path); }
    std::uint32_t DriveType(const std::string& root) override { return m_chips.DriveType(root); }
    void Fatal(const std::string& text) override { m_chips.Fatal(text); }

private:
    platform::driver::HostEnvironment& m_chips;
};

// One run of the program on board: its machine, then the board built on it.
class BoardRun {
public:
    // board: "<class>", or "<class>@<version text>" as DMI or TUNEWRIGHT_MACHINE gives it.
    BoardRun(const std::string& board, bool ownHardware)
    {
        std::string error;
        if (ownHardware) {
            const machine::SelectionRequest request = machine::ParseMachineVariable(board.c_str());
            m_system = std::make_unique<sim::SimulatedSystem>();
            EXPECT_TRUE(sim::BuildProfile(request.boardClass, request.versionText, m_system->GetMachine()));
            m_host = std::make_unique<OwnHardwareHost>(m_system->Host());
            platform::driver::DriverPlatform platform = platform::driver::CurrentDriverPlatform();
            platform.host = m_host.get();
            m_platform = std::make_unique<platform::driver::ScopedDriverPlatform>(platform);
        } else {
            m_held = machine::HoldMachine(machine::ParseMachineVariable(board.c_str()), error);
            EXPECT_TRUE(m_held && m_held->Selection()) << error;
        }
        SystemInfo info;
        EXPECT_TRUE(board::CreateMainboard(m_holder, info.GetBaseboardProduct(), info.GetBaseboardVersion(),
                                           boards::RegisteredBoards()));
    }

private:
    std::unique_ptr<machine::HeldMachine> m_held;
    std::unique_ptr<sim::SimulatedSystem> m_system;
    std::unique_ptr<OwnHardwareHost> m_host;
    std::unique_ptr<platform::driver::ScopedDriverPlatform> m_platform;
    board::BoardHolder m_holder;
};

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The one folder below home/under whose name begins with prefix ("" when none).
fs::path FolderNamed(const fs::path& under, const std::string& prefix)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(under, error))
        if (entry.path().filename().string().starts_with(prefix)) return entry.path();
    return {};
}

// QB5113 and QB5131 in turn in one user folder, as one tries simulated boards
// (or moves a user folder from one computer to another): each board reads
// back only what it wrote itself.
TEST(BoardFiles, BoardsInOneFolderReadBackOnlyTheirOwnFiles)
{
    const struct {
        const char* what;
        bool ownHardware;
        // Where a board's files lie in the user folder.
        std::function<fs::path(const fs::path& home, const std::string& board)> folder;
    } machines[] = {
        {"simulated machines", false,
         [](const fs::path& home, const std::string& board) { return home / "machines" / board; }},
        {"this computer's own hardware", true,
         [](const fs::path& home, const std::string& board) { return FolderNamed(home / "boards", board + "@"); }},
    };
    for (const auto& machines : machines) {
        SCOPED_TRACE(machines.what);
        TempFolder home(true);
        const auto& kinds = BoardFileKinds();
        // Each board writes its own values in its first run.
        const struct {
            const char* board;
            int value;
        } boards[] = {{"QB5113", 11}, {"QB5131", 2}};
        for (const auto& first : boards) {
            SCOPED_TRACE(std::string(first.board) + ", first run");
            BoardRun run(first.board, machines.ownHardware);
            for (const BoardFileKind& kind : kinds) {
                SCOPED_TRACE(kind.name);
                EXPECT_EQ(kind.read(), std::nullopt) << "another board's file taken as this board's";
                EXPECT_TRUE(kind.write(first.value));
            }
        }
        for (const auto& again : boards) {
            SCOPED_TRACE(std::string(again.board) + ", next run");
            BoardRun run(again.board, machines.ownHardware);
            const fs::path folder = machines.folder(home.Path(), again.board);
            for (const BoardFileKind& kind : kinds) {
                SCOPED_TRACE(kind.name);
                EXPECT_EQ(kind.read(), again.value);
                EXPECT_EQ(ReadBytes(folder / kind.name), kind.bytes(again.value));
                EXPECT_FALSE(home.Exists(kind.name)) << "left where every board reads it";
            }
        }
    }
}

// A board version holding any byte, a line break or 300 characters, as DMI
// (this computer's own hardware) or TUNEWRIGHT_MACHINE (a simulated machine)
// gives it: every run saves the board's files in a folder any file system
// takes, reads them back, and measures from the values the machine start's
// first run kept, without a word of damage or of a file not saved.
TEST(BoardFiles, AnyVersionTextKeepsTheBoardsFilesAndStartValues)
{
    // The longest board text a machine takes, "QB5136@" and its version 65535
    // bytes in all, of bytes that are each written "%XX".
    std::string longest;
    for (int byte = 1; longest.size() < 65535 - 7; byte = byte % 255 + 1)
        if (!std::isalnum(byte) && byte != '_' && byte != '-' && byte != '@' && byte != '.')
            longest.push_back(static_cast<char>(byte));
    const std::string versions[] = {"1.0\nrev2", "1.0\r", "rev=2 100%", "1.0%0Arev2", "1.0\xE9", "1.0\xFF",
                                     std::string(300, 'A'), std::string(299, 'A') + "B", longest};
    for (const bool ownHardware : {true, false}) {
        SCOPED_TRACE(ownHardware ? "this computer's own hardware" : "a simulated machine");
        std::set<std::string> folders;
        for (const std::string& version : versions) {
            SCOPED_TRACE(version.size() > 300 ? std::to_string(version.size()) + " bytes to escape"
                                              : platform::process::EscapeText(version));
            TempFolder home(true);
            const std::string board = "QB5136@" + version;
            std::vector<std::string> told;
            platform::process::ForgetToldSaves();
            platform::process::SetOwnSaveNotice([&told](const std::string& text) { told.push_back(text); });
            const CapturedErrors errors;
            for (int run = 0; run < 3; ++run) {
                SCOPED_TRACE("run " + std::to_string(run + 1));
                BoardRun program(board, ownHardware);
                // What the run measures (a clock the run before moved on) against what it takes.
                const long measured = 140 + 7 * run;
                EXPECT_EQ(platform::process::StartReference("default-oc-clock", {measured}), std::vector<long>{140});
                for (const BoardFileKind& kind : BoardFileKinds()) {
                    SCOPED_TRACE(kind.name);
                    // "auto.timing" holds the BIOS's timings of the machine start: the first run's.
                    const int last = std::string_view(kind.name) == "auto.timing" ? 1 : run;
                    EXPECT_EQ(kind.read(), run == 0 ? std::nullopt : std::optional<int>(last));
                    EXPECT_TRUE(kind.write(run + 1));
                }
                // A chip set: the machine runs on into the next run (a simulated one keeps its start so).
                g_pBoard->SetCpuPhaseLed(!g_pBoard->GetCpuPhaseLed());
            }
            EXPECT_EQ(told, std::vector<std::string>{});
            EXPECT_EQ(errors.Text(), "");
            platform::process::SetOwnSaveNotice({});
            if (!ownHardware) continue;
            const fs::path folder = FolderNamed(fs::path(home.Path()) / "boards", "QB5136@");
            EXPECT_LE(folder.filename().string().size(), 143u);
            EXPECT_TRUE(folders.insert(folder.filename().string()).second) << "another version's folder";
        }
    }
}

// Every file and link below folder, with its bytes (a link: where it leads).
std::map<std::string, std::string> Disk(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), folder, error).string();
        if (it->is_symlink(error)) files[name] = "-> " + fs::read_symlink(it->path(), error).string();
        else if (it->is_regular_file(error)) files[name] = ReadBytes(it->path());
    }
    return files;
}

// A simulated machine's state folder that the folder rule refuses, in every
// way another user can plant one: the files its board reads back are kept for
// the run only. Each run reads back what it saved itself and nothing of the
// planted folder's, and not a byte of them reaches a disk, least of all the
// folder a real board of the machine's class and version reads
// ("boards/QB5128@1.0" in the user data folder). Runs as root: chown plays the
// other user.
TEST(BoardFiles, ARefusedStateFolderKeepsTheBoardsFilesForTheRunOnly)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the other user's folders need chown";
    constexpr unsigned kOther = 4242;
    // The folder planted for the machine, the mode file another user left in it.
    const auto plant = [](const fs::path& folder, mode_t mode, uid_t owner) {
        fs::create_directories(folder);
        std::ofstream(folder / "OCMode.conf", std::ios::binary) << "2\r\n";
        EXPECT_EQ(::chown(folder.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    };
    const struct {
        const char* what;
        // Makes the state folder of QB5128 below home ("machines/QB5128"), another user's folders in elsewhere.
        std::function<void(const fs::path& home, const fs::path& elsewhere)> make;
    } cases[] = {
        {"another user's folder",
         [&](const fs::path& home, const fs::path&) { plant(home / "machines/QB5128", 0700, kOther); }},
        {"the user's folder open to all (0777)",
         [&](const fs::path& home, const fs::path&) { plant(home / "machines/QB5128", 0777, 0); }},
        {"a shared folder (1777)",
         [&](const fs::path& home, const fs::path&) { plant(home / "machines/QB5128", 01777, 0); }},
        {"another user's link to their folder",
         [&](const fs::path& home, const fs::path& elsewhere) {
             plant(elsewhere / "theirs", 0700, kOther);
             fs::create_directories(home / "machines");
             fs::create_directory_symlink(elsewhere / "theirs", home / "machines/QB5128");
             EXPECT_EQ(::lchown((home / "machines/QB5128").c_str(), kOther, kOther), 0);
         }},
        {"the user's link to another user's folder",
         [&](const fs::path& home, const fs::path& elsewhere) {
             plant(elsewhere / "theirs", 0700, kOther);
             fs::create_directories(home / "machines");
             fs::create_directory_symlink(elsewhere / "theirs", home / "machines/QB5128");
         }},
        {"below a folder open to all",
         [&](const fs::path& home, const fs::path&) {
             plant(home / "machines/QB5128", 0700, 0);
             EXPECT_EQ(::chmod((home / "machines").c_str(), 0777), 0);
         }},
        {"below another user's folder",
         [&](const fs::path& home, const fs::path&) {
             plant(home / "machines/QB5128", 0700, 0);
             EXPECT_EQ(::chown((home / "machines").c_str(), kOther, kOther), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home(true);
        TempFolder elsewhere;
        c.make(home.Path(), elsewhere.Path());
        const auto homeBefore = Disk(home.Path());
        const auto elsewhereBefore = Disk(elsewhere.Path());
        std::vector<std::string> told;
        platform::process::ForgetToldSaves();
        platform::process::SetOwnSaveNotice([&told](const std::string& text) { told.push_back(text); });
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run + 1));
            std::string error;
            {
                auto held = machine::HoldMachine(machine::ParseMachineVariable("QB5128"), error);
                ASSERT_TRUE(held && held->Selection()) << error;
                EXPECT_NE(held->Selection()->StateFolderChoice().refusal, "") << "the folder is used";
            }
            BoardRun program("QB5128", false);
            ASSERT_NE(g_pBoard, nullptr);
            for (const BoardFileKind& kind : BoardFileKinds()) {
                SCOPED_TRACE(kind.name);
                // Nothing of the run before, nothing of the planted folder.
                EXPECT_EQ(kind.read(), std::nullopt);
                EXPECT_TRUE(kind.write(run + 1));
                EXPECT_EQ(kind.read(), run + 1) << "not kept for the run";
            }
        }
        platform::process::SetOwnSaveNotice({});
        EXPECT_EQ(told, std::vector<std::string>{});
        EXPECT_EQ(Disk(home.Path()), homeBefore) << "a board file on the disk";
        EXPECT_EQ(Disk(elsewhere.Path()), elsewhereBefore) << "a board file in another user's folder";
        EXPECT_FALSE(fs::exists(fs::path(home.Path()) / "boards"));
    }
}

}  // namespace
