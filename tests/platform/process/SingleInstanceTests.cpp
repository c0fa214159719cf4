#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/process/SingleInstance.h"
#include "support/OtherUser.h"
#include "support/TempFolder.h"

using platform::process::SingleInstance;

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    TempFolder folder;
    // The state folder of a machine that has not run yet: made, private.
    const std::string lock = folder.File("machines/QB5136/Tunewright.lock");
    {
        SingleInstance first(lock);
        ASSERT_EQ(first.GetResult(), SingleInstance::Result::First) << first.Reason();
        SingleInstance second(lock);
        EXPECT_EQ(second.GetResult(), SingleInstance::Result::AlreadyRunning);
    }
    struct stat info {};
    ASSERT_EQ(::stat(folder.File("machines/QB5136").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    // The lock goes with its holder; a stale lock file does not block the next run.
    ASSERT_TRUE(folder.Exists("machines/QB5136/Tunewright.lock"));
    SingleInstance next(lock);
    EXPECT_EQ(next.GetResult(), SingleInstance::Result::First);
}

// A lock that cannot be taken for another reason than a running instance says
// why: the step that failed (the folder that could not be made, or the lock
// file) and its error; nothing found at the lock's place is followed or waited on.
TEST(SingleInstance, ALockThatCannotBeTakenSaysWhy)
{
    struct Case {
        const char* name;
        SingleInstance::Scope scope;
        // Prepares folder and gives the lock path (empty: the case does not apply here).
        std::function<std::string(TempFolder&)> place;
        // The reason, "@" standing for the lock path and "%" for the folder.
        const char* reason;
    };
    const auto root = [](TempFolder& folder, mode_t mode, uid_t owner) {
        const std::string path = folder.File("Tunewright.lock");
        folder.Write("Tunewright.lock", "");
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(::chown(path.c_str(), owner, 0), 0);
        return path;
    };
    const Case cases[] = {
        {"no folder", SingleInstance::Scope::Private, [](TempFolder&) { return std::string("-"); },
         "no folder to keep the lock in"},
        {"a file where a folder belongs", SingleInstance::Scope::Private,
         [](TempFolder& folder) {
             folder.Write("machines", "");
             return folder.File("machines/QB5136/Tunewright.lock");
         },
         "%/machines is not a folder"},
        // The folder's own error, not the open's "No such file or directory".
        {"a folder no one may make (root)", SingleInstance::Scope::Private,
         [](TempFolder&) {
             return ::geteuid() == 0 && std::filesystem::exists("/sys/kernel")
                        ? std::string("/sys/tunewright-state/machines/QB5136/Tunewright.lock")
                        : std::string();
         },
         "/sys/tunewright-state cannot be made (Operation not permitted)"},
        {"a folder this user may not make", SingleInstance::Scope::Private,
         [](TempFolder& folder) {
             if (::geteuid() == 0) return std::string();  // root may
             std::filesystem::create_directory(folder.File("locked"));
             EXPECT_EQ(::chmod(folder.File("locked").c_str(), 0500), 0);
             return folder.File("locked/state/Tunewright.lock");
         },
         "%/locked/state cannot be made (Permission denied)"},
        {"a folder at the lock's place", SingleInstance::Scope::Private,
         [](TempFolder& folder) {
             std::filesystem::create_directory(folder.File("Tunewright.lock"));
             return folder.File("Tunewright.lock");
         },
         "@: Is a directory"},
        {"a link at the lock's place", SingleInstance::Scope::Private,
         [](TempFolder& folder) {
             folder.Write("target", "kept");
             std::filesystem::create_symlink(folder.File("target"), folder.File("Tunewright.lock"));
             return folder.File("Tunewright.lock");
         },
         "@: Too many levels of symbolic links"},
        {"a FIFO at the lock's place", SingleInstance::Scope::Private,
         [](TempFolder& folder) {
             EXPECT_EQ(::mkfifo(folder.File("Tunewright.lock").c_str(), 0600), 0);
             return folder.File("Tunewright.lock");
         },
         "@: not a regular file"},
        {"system-wide lock of another user", SingleInstance::Scope::SystemWide,
         [&](TempFolder& folder) { return root(folder, 0644, 4242); }, "@: owned by user 4242, not by root"},
        {"system-wide lock in a folder others may write", SingleInstance::Scope::SystemWide,
         [](TempFolder& folder) {
             EXPECT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
             return folder.File("Tunewright.lock");
         },
         "@: its folder is writable by group or others"},
        {"system-wide lock in another user's folder", SingleInstance::Scope::SystemWide,
         [](TempFolder& folder) {
             EXPECT_EQ(::chown(folder.Path().c_str(), 4242, 0), 0);
             return folder.File("Tunewright.lock");
         },
         "@: its folder is owned by user 4242, not by root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.scope == SingleInstance::Scope::SystemWide && ::geteuid() != 0) continue;  // needs chown
        TempFolder folder;
        std::string path = c.place(folder);
        if (path.empty()) continue;
        if (path == "-") path.clear();
        SingleInstance instance(path, c.scope);
        EXPECT_EQ(instance.GetResult(), SingleInstance::Result::CannotCreate);
        EXPECT_EQ(instance.LockPath(), path);
        std::string reason = c.reason;
        if (const auto at = reason.find('@'); at != std::string::npos) reason.replace(at, 1, path);
        if (const auto at = reason.find('%'); at != std::string::npos) reason.replace(at, 1, folder.Path());
        EXPECT_EQ(instance.Reason(), reason);
        if (std::string(c.name) == "a folder this user may not make")
            ::chmod(folder.File("locked").c_str(), 0700);  // so that the folder can go
    }
}

// The system-wide lock: a file only root can open (0600, whatever an older run
// left) in a folder of root's, shared by every instance of root's; no other
// user takes it, or even opens it.
TEST(SingleInstance, SystemWideLockIsRootsAlone)
{
    if (::geteuid() != 0) GTEST_SKIP() << "only root makes the system-wide lock";
    EXPECT_STREQ(SingleInstance::kSystemWidePath, "/run/tunewright/Tunewright.lock");
    TempFolder folder;
    // Its folder is made, root's own.
    const std::string path = folder.File("run/Tunewright.lock");
    {
        SingleInstance first(path, SingleInstance::Scope::SystemWide);
        ASSERT_EQ(first.GetResult(), SingleInstance::Result::First) << first.Reason();
        struct stat info {};
        ASSERT_EQ(::lstat(folder.File("run").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        SingleInstance second(path, SingleInstance::Scope::SystemWide);
        EXPECT_EQ(second.GetResult(), SingleInstance::Result::AlreadyRunning);
    }
    // A readable lock file left by an older run is root's alone from now on.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    {
        SingleInstance again(path, SingleInstance::Scope::SystemWide);
        ASSERT_EQ(again.GetResult(), SingleInstance::Result::First) << again.Reason();
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    // Another user's instance is refused before it opens anything, even where
    // the file and its folders would let it in.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.File("run").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!BecomeUser(65534, 65534)) ::_exit(3);
        SingleInstance other(path, SingleInstance::Scope::SystemWide);
        const bool refused = other.GetResult() == SingleInstance::Result::CannotCreate &&
                             other.Reason() == path + ": only root takes the system-wide lock";
        ::_exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: could not become another user; 1: not refused as it should be";
}
