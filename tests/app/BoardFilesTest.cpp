// The files a board's pages read back (the two mode files, "default.oc",
// "auto.timing") are that board's: boards run in turn with one user folder
// never read each other's. A simulated machine keeps them beside its chips
// and references; on this computer's own hardware each board has its folder
// in the user data folder. The files hold what they always held.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/ModeFiles.h"
#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "boards/BoardRegistry.h"
#include "machine/MachineSelection.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/driver/DriverPlatform.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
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
    BoardRun(const std::string& board, bool ownHardware)
    {
        std::string error;
        if (ownHardware) {
            m_system = std::make_unique<sim::SimulatedSystem>();
            EXPECT_TRUE(sim::BuildProfile(board, "", m_system->GetMachine()));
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

}  // namespace
