// Every file the program saves by itself (a simulated machine's too), saved the way the program saves it,
// where it cannot land: the failure is told once per file in a run (one line
// on standard error, one notice to the user) naming the file and the reason,
// however often the save is tried.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ModeFiles.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/ProfileFixture.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/process/AtomicFile.h"
#include "platform/process/OwnSaves.h"
#include "sim/SimDriver.h"
#include "sim/profiles/DigitalPwmProfiles.h"

namespace {

// One of the program's own files: where it goes, and one save of it as the
// program makes it (each call saves something new).
struct Saver {
    std::string path;
    std::function<void()> save;
    std::shared_ptr<void> keep;  // what the saves need while the row runs
};

// A simulated QB5136 that keeps its state in home's state folder, on the
// virtual clock; file is its state file, and each save writes the port pairs
// (index or register, then a value new each time) and saves the chips.
Saver MachineSaver(const std::string& home, const char* file, std::uint16_t index, std::uint8_t at,
                   std::uint16_t data)
{
    auto system = std::make_shared<sim::SimulatedSystem>();
    sim::Machine& machine = system->GetMachine();
    machine.SetStateFolder((std::filesystem::path(home) / "machines" / "QB5136").string());
    EXPECT_TRUE(sim::BuildDigitalPwmMachine(machine, "QB5136", "", nullptr));
    machine.KeepChipState("QB5136@");
    auto value = std::make_shared<std::uint8_t>(0x40);
    return {machine.StateFolder() + "/" + file,
            [system, value, index, at, data] {
                sim::Machine& chips = system->GetMachine();
                chips.WritePort(index, at);
                chips.WritePort(data, ++*value);
                chips.SaveChipState();
            },
            system};
}

// The profile page shows a profile and writes its report.
Saver ReportSaver()
{
    struct Page {
        profile_test::PageHarness harness;
        profile_test::ProfileBoard board;
        COCProfileDlg* page = nullptr;
    };
    auto shown = std::make_shared<Page>();
    shown->board.stored[0] = profile_test::MakeRecord("Daily");
    return {shown->harness.home.File("profile.rep"),
            [shown] {
                if (!shown->page) shown->page = shown->harness.Open<COCProfileDlg>();
                else shown->page->ShowProfile(0);
            },
            shown};
}

struct Row {
    const char* file;
    std::function<Saver(const TempFolder& home)> saver;
};

const Row kRows[] = {
    // The CPU fan's duty in the Super I/O: the chips file.
    {"chips.bin", [](const TempFolder& home) { return MachineSaver(home.Path(), "chips.bin", 0x0A05, 0xA3, 0x0A06); }},
    // A CMOS byte, which the machine keeps at once in its CMOS file.
    {"cmos.bin", [](const TempFolder& home) { return MachineSaver(home.Path(), "cmos.bin", 0x70, 0x40, 0x71); }},
    {"LWMode.conf",
     [](const TempFolder& home) {
         return Saver{home.File("LWMode.conf"), [] { SaveModeFile(kLWModeFile, 2); }, nullptr};
     }},
    {"OCMode.conf",
     [](const TempFolder& home) {
         return Saver{home.File("OCMode.conf"), [] { SaveModeFile(kOCModeFile, 1); }, nullptr};
     }},
    {"default.oc",
     [](const TempFolder& home) {
         return Saver{home.File("default.oc"), [] { overclock::OcSettingsFile::WriteDefault({100, 2, 3}); }, nullptr};
     }},
    {"auto.timing",
     [](const TempFolder& home) {
         return Saver{home.File("auto.timing"), [] { timing_file::SaveAuto({7, 8, 9}, {{0, 9}, {0, 9}, {0, 9}}); }, nullptr};
     }},
    {"profile.rep", [](const TempFolder&) { return ReportSaver(); }},
};

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(OwnSaves, AFailedSaveIsToldOncePerFileNamingTheFileAndTheReason)
{
    enum class Cause { FolderInItsPlace, FullDisk };
    for (const Row& row : kRows) {
        for (const Cause cause : {Cause::FolderInItsPlace, Cause::FullDisk}) {
            SCOPED_TRACE(std::string(row.file) + (cause == Cause::FullDisk ? ", disk full" : ", a folder in its place"));
            platform::process::ForgetToldSaves();
            TempFolder home(true);
            std::vector<std::string> notices;
            platform::process::SetOwnSaveNotice([&notices](const std::string& text) { notices.push_back(text); });
            const Saver saver = row.saver(home);
            ASSERT_EQ(std::filesystem::path(saver.path).filename(), row.file);

            platform::process::FileCalls calls;
            std::string reason = "Is a directory";
            if (cause == Cause::FolderInItsPlace) {
                std::filesystem::create_directories(saver.path);
            } else {
                reason = "No space left on device";
                calls.write = [](int, const void*, std::size_t) {
                    errno = ENOSPC;
                    return ssize_t(-1);
                };
            }
            const std::string told = "The file " + saver.path + " could not be saved: " + reason + ".";
            testing::internal::CaptureStderr();
            {
                const platform::process::ScopedFileCalls scope(calls);
                for (int attempt = 0; attempt < 3; ++attempt) saver.save();
            }
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(Count(errors, "tunewright: " + told + "\n"), 1) << errors;
            EXPECT_EQ(Count(errors, "could not be saved"), 1) << errors;
            EXPECT_EQ(notices, std::vector<std::string>{told});

            // Once it can land it does, and nothing more is told.
            if (cause == Cause::FolderInItsPlace) std::filesystem::remove(saver.path);
            testing::internal::CaptureStderr();
            saver.save();
            EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "could not be saved"), 0);
            EXPECT_TRUE(std::filesystem::is_regular_file(saver.path));
            EXPECT_EQ(notices.size(), 1u);
            platform::process::SetOwnSaveNotice(nullptr);
        }
    }
}

// A failure before anyone can be shown it (the window not up yet) is on
// standard error at once and handed to the notice when one is installed.
TEST(OwnSaves, AFailureToldBeforeTheNoticeReachesItOnce)
{
    platform::process::ForgetToldSaves();
    platform::process::SetOwnSaveNotice(nullptr);
    TempFolder home(true);
    std::filesystem::create_directories(home.File("LWMode.conf"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveModeFile(kLWModeFile, 2));
    EXPECT_EQ(Count(testing::internal::GetCapturedStderr(), "could not be saved"), 1);
    std::vector<std::string> notices;
    platform::process::SetOwnSaveNotice([&notices](const std::string& text) { notices.push_back(text); });
    EXPECT_FALSE(SaveModeFile(kLWModeFile, 2));
    EXPECT_EQ(notices,
              std::vector<std::string>{"The file " + home.File("LWMode.conf") + " could not be saved: Is a directory."});
    platform::process::SetOwnSaveNotice(nullptr);
}
