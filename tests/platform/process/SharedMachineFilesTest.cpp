// The program's files on a machine shared with other users: where its folders
// are, which of its own files it trusts, and how it writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/AtomicFile.h"
#include "platform/process/FolderRule.h"
#include "platform/process/Folders.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/IntLines.h"
#include "platform/process/UserFile.h"
#include "support/HostileFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "platform/process/StartReferences.h"
#include "support/KeptStartValues.h"

namespace fs = std::filesystem;
using platform::process::ReadFailure;

namespace {

// The effective user's home from the account database rather than HOME. It is empty when the entry
// or its home field is missing, which the folder test treats as a failed precondition.
std::string AccountHome()
{
    const struct passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// The permission and special bits of the path itself: the 07777 mask keeps the setuid, setgid and
// sticky bits. lstat is used so a link is not followed, and a missing path gives 0.
unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The names directly in folder, used to show that a write left no temporary or extra entry behind.
std::set<std::string> NamesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace

// Each case sets HOME and the three XDG variables together. An absolute XDG value is used as is
// with the program's folder below it. A relative XDG value is ignored. A HOME that is unset, empty
// or relative gives way to the account entry's home.
TEST(FolderChoiceTest, XdgThenHomeThenTheAccountEntryNeverASharedFolder)
{
    struct Case {
        const char* what;
        const char* home;
        const char* xdg;  // the same value for XDG_CONFIG_HOME, XDG_CACHE_HOME and XDG_STATE_HOME
        std::string config, cache, state;
    };
    // The cases without a usable HOME build their expected folders from this, so it must exist.
    const std::string account = AccountHome();
    ASSERT_FALSE(account.empty());
    const std::vector<Case> cases = {
        {"HOME set", "/home/alice", nullptr, "/home/alice/.config/tunewright", "/home/alice/.cache/tunewright",
         "/home/alice/.local/state/tunewright"},
        {"XDG set", "/home/alice", "/srv/xdg", "/srv/xdg/tunewright", "/srv/xdg/tunewright", "/srv/xdg/tunewright"},
        {"XDG relative: not a folder", "/home/alice", "xdg", "/home/alice/.config/tunewright",
         "/home/alice/.cache/tunewright", "/home/alice/.local/state/tunewright"},
        {"HOME unset", nullptr, nullptr, account + "/.config/tunewright", account + "/.cache/tunewright",
         account + "/.local/state/tunewright"},
        {"HOME empty", "", nullptr, account + "/.config/tunewright", account + "/.cache/tunewright",
         account + "/.local/state/tunewright"},
        {"HOME relative", "tmp", nullptr, account + "/.config/tunewright", account + "/.cache/tunewright",
         account + "/.local/state/tunewright"},
        {"HOME unset, XDG set", nullptr, "/srv/xdg", "/srv/xdg/tunewright", "/srv/xdg/tunewright",
         "/srv/xdg/tunewright"},
    };
    // The program's own test-home variable would override every case, so it is unset for the
    // table. TMPDIR is set to /tmp so that any fall back to the temporary folder would show up in
    // the /tmp check below.
    const ScopedEnv noTestHome("TUNEWRIGHT_HOME", nullptr);
    const ScopedEnv tmpdir("TMPDIR", "/tmp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each ScopedEnv lasts for one iteration, and a null value leaves the variable unset.
        const ScopedEnv home("HOME", c.home);
        const ScopedEnv config("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv cache("XDG_CACHE_HOME", c.xdg);
        const ScopedEnv state("XDG_STATE_HOME", c.xdg);
        EXPECT_EQ(platform::process::UserDataFolder(), c.config);
        EXPECT_EQ(platform::process::CacheFolder(), c.cache);
        EXPECT_EQ(platform::process::StateFolder(), c.state);
        // rfind("/tmp", 0) is 0 only when the folder starts with /tmp, so none of the three chosen
        // folders may lie there.
        for (const std::string& folder : {platform::process::UserDataFolder(), platform::process::CacheFolder(),
                                          platform::process::StateFolder()})
            EXPECT_NE(folder.rfind("/tmp", 0), 0u) << folder;
    }
    // The test folder overrides both the user data and the state folder.
    const ScopedEnv testHome("TUNEWRIGHT_HOME", "/srv/test-home");
    // The cache folder is not asserted here; only the user data and state folders take the test
    // home.
    EXPECT_EQ(platform::process::UserDataFolder(), "/srv/test-home");
    EXPECT_EQ(platform::process::StateFolder(), "/srv/test-home");
}

TEST(FolderChoiceTest, FoldersTheProgramCreatesAreTheOwnersOnly)
{
    TempFolder root;
    // The test home points two levels down into folders that do not exist yet.
    const ScopedEnv home("TUNEWRIGHT_HOME", root.File("a/b").c_str());
    EXPECT_EQ(platform::process::BesideProgram("LWMode.conf"), root.File("a/b/LWMode.conf"));
    // Made when the first file is written there.
    EXPECT_FALSE(fs::exists(root.File("a")));
    EXPECT_TRUE(platform::process::SaveOwnFile(platform::process::BesideProgram("LWMode.conf"), "1\r\n"));
    // Both levels created on the way get owner-only mode 0700, not a mode from the umask.
    EXPECT_EQ(ModeOf(root.File("a")), 0700u);
    EXPECT_EQ(ModeOf(root.File("a/b")), 0700u);
    // A folder already there that no one else may write keeps its mode.
    ::chmod(root.File("a/b").c_str(), 0755);
    EXPECT_TRUE(platform::process::SaveOwnFile(platform::process::BesideProgram("LWMode.conf"), "2\r\n"));
    // A folder that already exists and that only its owner can write keeps its mode; it is not
    // narrowed to 0700.
    EXPECT_EQ(ModeOf(root.File("a/b")), 0755u);
}

// Tests run as root: a file can be given to another user (uid 4242).
TEST(OwnFileTest, OnlyTheUsersOwnFileInTheUsersOwnFolderIsRead)
{
    // kOther only needs to differ from the test's own uid. Files are chowned to it, which needs
    // root.
    constexpr unsigned kOther = 4242;
    struct Case {
        const char* what;
        unsigned fileMode;
        unsigned fileOwner;
        unsigned folderMode;
        unsigned folderOwner;
        const char* sudoUid;
        const char* logged;  // "" when read
    };
    const unsigned me = ::geteuid();
    // The table traces the trust rule. A file owned by the effective user is read, and so is
    // root's owner-only file in root's 0755 folder. A file owned by the SUDO_UID user is read
    // while the folder holding it still belongs to the effective user, but not when that folder is
    // the sudo user's own. Any group or other write bit on the file or its folder is refused, and
    // the sticky shared folder is reported as mode 1777.
    const Case cases[] = {
        {"own file", 0644, me, 0700, me, nullptr, ""},
        {"root's file, owner-only", 0600, 0, 0755, 0, nullptr, ""},
        {"group-writable folder", 0644, me, 0770, me, nullptr, "is writable by its group (mode 0770)"},
        {"another user's file", 0644, kOther, 0700, me, nullptr, "it is owned by uid 4242"},
        {"the sudo user's file", 0644, kOther, 0700, me, "4242", ""},
        {"the sudo user's folder", 0644, kOther, 0700, kOther, "4242", "is owned by uid 4242"},
        {"SUDO_UID of someone else", 0644, kOther, 0700, me, "4243", "owned by uid 4242"},
        {"group-writable file", 0664, me, 0700, me, nullptr, "writable by its group (mode 0664)"},
        {"world-writable file", 0646, me, 0700, me, nullptr, "writable by others (mode 0646)"},
        {"folder writable by others", 0644, me, 0777, me, nullptr, "is writable by others (mode 0777)"},
        {"shared temporary folder", 0644, me, 01777, 0, nullptr, "is writable by others (mode 1777)"},
        {"another user's folder", 0644, me, 0700, kOther, nullptr, "is owned by uid 4242"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SUDO_UID is set only for the cases that name it; a null value unsets it.
        const ScopedEnv sudo("SUDO_UID", c.sudoUid);
        TempFolder root;
        const std::string folder = root.File("tunewright");
        const std::string path = folder + "/OCMode.conf";
        // The folder is made before the file is written. Owners and modes are set afterward, the
        // file's first, so setting up never depends on the final permissions.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        hostile::WriteBytes(path, "2\r\n");
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, c.fileOwner), 0);
        // chmod follows chown so that the mode checked is the one the case names.
        ASSERT_EQ(::chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        // Refusals are reported on stderr, so it is captured around both readers. ReadOwnFile and
        // IntLines::LoadOwn are expected to apply the same rule.
        testing::internal::CaptureStderr();
        ReadFailure failure{};
        const auto text = platform::process::ReadOwnFile(path, 1024, &failure);
        const auto lines = platform::process::IntLines::LoadOwn(path);
        const std::string log = testing::internal::GetCapturedStderr();
        // An empty logged text marks a case whose file is expected to be read.
        if (*c.logged == '\0') {
            EXPECT_EQ(text, "2\r\n");
            EXPECT_TRUE(lines.has_value());
            EXPECT_EQ(log, "");
        } else {
            EXPECT_FALSE(text.has_value());
            EXPECT_EQ(failure, ReadFailure::NotTrusted);
            EXPECT_FALSE(lines.has_value());
            // The log line names the refused path after a fixed prefix, then the reason after a
            // colon.
            EXPECT_NE(log.find("tunewright: refused " + path + ": "), std::string::npos) << log;
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        // The same file picked by the user is the user's choice.
        EXPECT_EQ(platform::process::ReadUserFile(path, 1024), "2\r\n");
    }
}

namespace {

// Fails the write, fsync or close of the temporary file with an error number.
struct Fault {
    // Step picks the one call of the temporary file to fail, and error is the errno that call
    // leaves.
    enum Step { None, Write, Fsync, Close } step;
    int error;
    std::size_t writeBytesFirst = 0;  // bytes taken by the write before it fails
};

// Only the call named by the fault is replaced; the other members stay as a default FileCalls has
// them.
platform::process::FileCalls Failing(const Fault& fault)
{
    platform::process::FileCalls calls;
    if (fault.step == Fault::Write)
        calls.write = [fault, taken = false](int fd, const void* data, std::size_t size) mutable -> ssize_t {
            // The first call after construction makes a real short write of at most
            // writeBytesFirst bytes, and each later call fails. With 3 and the 12-byte content, at
            // most "133" reaches the file before ENOSPC.
            if (!taken && fault.writeBytesFirst > 0) {
                taken = true;
                return ::write(fd, data, std::min(size, fault.writeBytesFirst));
            }
            errno = fault.error;
            return -1;
        };
    if (fault.step == Fault::Fsync)
        calls.fsync = [fault](int) {
            errno = fault.error;
            return -1;
        };
    if (fault.step == Fault::Close)
        calls.close = [fault](int fd) {
            ::close(fd);
            // The descriptor is really closed before the failure is reported, so the test does not
            // leak it.
            errno = fault.error;
            return -1;
        };
    return calls;
}

}  // namespace

TEST(AtomicFileTest, OnlyAWholeWriteLandsAndNothingElseIsTouched)
{
    struct Case {
        const char* what;
        Fault fault;
        // Plants something for the target at path (victim: a file of someone else).
        std::function<void(const std::string& target, const std::string& victim)> plant;
        // Whether the new content is expected in the target after the case.
        bool lands;
        int error;  // the error reported when it does not
    };
    const auto none = [](const std::string&, const std::string&) {};
    // The planted temporary names are target + ".tmp." + this process id.
    const std::string pid = std::to_string(::getpid());
    const Case cases[] = {
        {"plain", {Fault::None, 0}, none, true, 0},
        {"a link at the old temporary name",
         {Fault::None, 0},
         [pid](const std::string& target, const std::string& victim) {
             fs::create_symlink(victim, target + ".tmp." + pid);
         },
         true, 0},
        {"a FIFO at the old temporary name",
         {Fault::None, 0},
         [pid](const std::string& target, const std::string&) {
             // A FIFO at the temporary name; opening it for writing would wait for a reader.
             ASSERT_EQ(::mkfifo((target + ".tmp." + pid).c_str(), 0600), 0);
         },
         true, 0},
        {"a link at the target",
         {Fault::None, 0},
         [](const std::string& target, const std::string& victim) {
             fs::remove(target);
             fs::create_symlink(victim, target);
         },
         true, 0},
        {"disk full at once", {Fault::Write, ENOSPC}, none, false, ENOSPC},
        {"disk full after a part", {Fault::Write, ENOSPC, 3}, none, false, ENOSPC},
        {"I/O error on write", {Fault::Write, EIO}, none, false, EIO},
        {"I/O error on fsync", {Fault::Fsync, EIO}, none, false, EIO},
        {"I/O error on close", {Fault::Close, EIO}, none, false, EIO},
        {"disk full on close", {Fault::Close, ENOSPC}, none, false, ENOSPC},
        {"a folder in the target's place",
         {Fault::None, 0},
         [](const std::string& target, const std::string&) {
             fs::remove(target);
             // The folder holds an entry, so it cannot be replaced by a file and the write fails
             // with EISDIR.
             fs::create_directories(target + "/inner");
         },
         false, EISDIR},
    };
    // Twelve bytes, shorter than the old content, so a write that did not replace the whole file
    // would leave the old tail and fail the exact comparison.
    const std::string content = "133\r\n2\r\n-1\r\n";
    // A fixed umask of 022 makes the landed file's expected mode 0644. The previous umask is
    // restored after the loop.
    const mode_t umask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string target = folder.File("settings.oc");
        const std::string victim = folder.File("victim");
        hostile::WriteBytes(target, "old content, longer than the new\r\n");
        hostile::WriteBytes(victim, "someone else's\n");
        c.plant(target, victim);
        // Taken after planting, so the later comparison counts the planted entries as present.
        const std::set<std::string> before = NamesIn(folder.Path());

        bool landed = false;
        int error = 0;
        // The writes run under hostile::ReturnsAtOnce, given the temporary name and read-only
        // non-blocking open flags.
        hostile::ReturnsAtOnce(target + ".tmp." + pid, [&] {
            // The failing calls are installed only for this block.
            const platform::process::ScopedFileCalls calls(Failing(c.fault));
            platform::process::AtomicFile file(target);
            // Commit runs only when Write succeeded, and Error gives the error number recorded by
            // the step that failed.
            landed = file.Write(content) && file.Commit();
            error = file.Error();
            // The plain call gives the same answer.
            if (c.error == 0) {
                // Only the cases without a fault compare the one-call form with Write and Commit.
                EXPECT_EQ(platform::process::WriteFileAtomically(target, content), landed);
            }
        }, O_RDONLY | O_NONBLOCK);
        EXPECT_EQ(landed, c.lands);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(folder.Read("victim"), "someone else's\n");
        // No temporary file is left, whatever happened.
        EXPECT_EQ(NamesIn(folder.Path()), before);
        if (c.lands) {
            EXPECT_EQ(folder.Read("settings.oc"), content);
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(ModeOf(target), 0644u);
        } else if (fs::is_regular_file(target)) {
            // A failed write leaves a target that is still a regular file with exactly its old
            // content. The folder case skips this because its target is a folder.
            EXPECT_EQ(folder.Read("settings.oc"), "old content, longer than the new\r\n");
        }
    }
    ::umask(umask);
    // No folder: nothing is made.
    TempFolder folder;
    // A missing parent folder fails and nothing is created toward it; an empty path fails too.
    EXPECT_FALSE(platform::process::WriteFileAtomically(folder.File("no/such/mode.conf"), "2\r\n"));
    EXPECT_FALSE(platform::process::WriteFileAtomically("", "2\r\n"));
    EXPECT_TRUE(NamesIn(folder.Path()).empty());
}

// sudo without -H leaves root with the user's HOME (and perhaps the user's XDG
// folders): root keeps its files in its own home from its account entry, and
// nothing is made in the user's. Tests run as root.
TEST(FolderChoiceTest, RootNeverKeepsItsFilesInAnotherUsersHome)
{
    if (::geteuid() != 0) GTEST_SKIP() << "the case is root's";
    // The same uid as the SUDO_UID value set below, so the planted home counts as the sudo user's.
    constexpr unsigned kUser = 1001;
    TempFolder root;
    const std::string user = root.File("home/u");
    const std::string own = root.File("root");
    fs::create_directories(user + "/.config");
    fs::create_directories(own);
    // Both the home and its .config are given to that user, so each counts as another user's
    // folder.
    ASSERT_EQ(::chown(user.c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown((user + "/.config").c_str(), kUser, kUser), 0);
    // The account entry's home becomes own for this scope, so the expected folders lie inside the
    // temporary root.
    const platform::process::ScopedAccountHome account(own);
    const ScopedEnv noTestHome("TUNEWRIGHT_HOME", nullptr);
    const ScopedEnv sudo("SUDO_UID", "1001");
    struct Case {
        const char* what;
        const char* xdgConfig;  // XDG_CONFIG_HOME
        std::string note;
    };
    // The note names the variable that led into the user's folder. In the second case HOME also
    // points there, yet the note names XDG_CONFIG_HOME.
    const Case cases[] = {
        {"HOME of the user", nullptr,
         "HOME (" + user + ") is another user's folder: root keeps its files in its own home"},
        {"and the user's XDG folder", "/.config",
         "XDG_CONFIG_HOME (" + user + "/.config) is another user's folder: root keeps its files in its own home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv home("HOME", user.c_str());
        const std::string xdg = c.xdgConfig ? user + c.xdgConfig : std::string();
        const ScopedEnv config("XDG_CONFIG_HOME", c.xdgConfig ? xdg.c_str() : nullptr);
        const ScopedEnv cache("XDG_CACHE_HOME", nullptr);
        const ScopedEnv state("XDG_STATE_HOME", nullptr);
        // All three folders move to root's own home, even though only the config variable was
        // given.
        EXPECT_EQ(platform::process::UserDataFolder(), own + "/.config/tunewright");
        EXPECT_EQ(platform::process::CacheFolder(), own + "/.cache/tunewright");
        EXPECT_EQ(platform::process::StateFolder(), own + "/.local/state/tunewright");
        const platform::process::FolderChoice choice = platform::process::ChooseUserDataFolder();
        EXPECT_EQ(choice.note, c.note);
        // Moving to root's home is a choice, not a refusal, so refusal stays empty.
        EXPECT_EQ(choice.refusal, "");
        // Written where root's own folders are; the user's home stays as it was.
        EXPECT_TRUE(platform::process::SaveOwnFile(platform::process::BesideProgram("LWMode.conf"), "2\r\n"));
        EXPECT_EQ(platform::process::ReadOwnFile(own + "/.config/tunewright/LWMode.conf", 1024), "2\r\n");
        // The user's home still holds only its empty .config: nothing was made there.
        EXPECT_EQ(NamesIn(user), std::set<std::string>{".config"});
        EXPECT_TRUE(NamesIn(user + "/.config").empty());
    }
    // A user's own run is not redirected: the rule refuses another user's folder instead.
    const ScopedEnv home("HOME", user.c_str());
    const ScopedEnv testHome("TUNEWRIGHT_HOME", (user + "/.config").c_str());
    // With the test home inside the user's folders, no folder is chosen. The refusal names the
    // home folder, the first folder on the way owned by uid 1001, rather than .config below it.
    EXPECT_EQ(platform::process::UserDataFolder(), "");
    EXPECT_EQ(platform::process::ChooseUserDataFolder().refusal, user + " is owned by uid 1001");
}

// The rule itself, folder by folder: the part of the path at fault and why.
TEST(FolderRuleTest, EachFolderOnTheWayIsCheckedAndTheOneAtFaultNamed)
{
    constexpr unsigned kOther = 4242;
    struct Case {
        const char* what;
        // Makes the folders under root and gives the folder to check (relative to root, or as is).
        std::function<std::string(const TempFolder&)> make;
        std::function<std::string(const TempFolder&)> refusal;  // "" when used
        // The program's own top folder ($TUNEWRIGHT_HOME), relative to root;
        // without it the folder checked counts as a program's folder of its own.
        const char* own = nullptr;
    };
    // Makes folder (and below, when given, inside it) and gives folder its mode
    // and owner; the folder checked is the deepest one made.
    const auto made = [](const char* folder, mode_t mode, uid_t owner = 0, const char* below = nullptr) {
        // Every folder is created first, and only the named folder then gets the owner and mode.
        // The deeper folder below it keeps root's defaults and is the one checked.
        return [=](const TempFolder& root) {
            const std::string checked = below ? root.File(std::string(folder) + "/" + below) : root.File(folder);
            fs::create_directories(checked);
            EXPECT_EQ(::chown(root.File(folder).c_str(), owner, owner), 0);
            EXPECT_EQ(::chmod(root.File(folder).c_str(), mode), 0);
            return checked;
        };
    };
    // An empty refusal means the folder is accepted.
    const auto none = [](const TempFolder&) { return std::string(); };
    // The expected refusal text is the full path of the folder at fault, a space, then the reason.
    const auto at = [](const char* path, const char* why) {
        return [=](const TempFolder& root) { return root.File(path) + " " + why; };
    };
    // The cases trace the rule. The checked folder and any folder below it must be the user's and
    // written by no one else. A folder above may be sticky and open to all, or open to its group,
    // but not another user's and not open to all without the sticky bit. Missing folders are
    // accepted. A link is judged by its own owner and by where it leads. With a top folder set,
    // that folder and everything below it follow the strict rule, and the folders above it follow
    // the looser one.
    const Case cases[] = {
        {"the user's own, owner only", made("tw", 0700), none},
        {"the user's own, readable by all", made("tw", 0755), none},
        {"missing", [](const TempFolder& root) { return root.File("tw"); }, none},
        {"missing below a folder of the user's", [](const TempFolder& root) { return root.File("tw/a/b"); }, none},
        {"another user's", made("tw", 0700, kOther), at("tw", "is owned by uid 4242")},
        {"shared, sticky (1777)", made("tw", 01777), at("tw", "is writable by others (mode 1777)")},
        {"the user's, open to all (0777)", made("tw", 0777), at("tw", "is writable by others (mode 0777)")},
        {"the user's, open to its group (0770)", made("tw", 0770), at("tw", "is writable by its group (mode 0770)")},
        {"a folder above open to all", made("open", 0777, 0, "tw"), at("open", "is writable by others (mode 0777)")},
        {"a sticky folder above open to all", made("tmp", 01777, 0, "tw"), none},
        {"a folder above of another user", made("his", 0755, kOther, "tw"), at("his", "is owned by uid 4242")},
        {"a folder above open to its group", made("team", 0770, 0, "tw"), none},
        {"below the folder, one of another user", made("tw/machines", 0755, kOther, "QB5136"),
         at("tw/machines", "is owned by uid 4242")},
        {"a link of the user's to a folder of the user's",
         [](const TempFolder& root) {
             fs::create_directories(root.File("real"));
             fs::create_directory_symlink(root.File("real"), root.File("tw"));
             return root.File("tw");
         },
         none},
        {"a link of another user's",
         [](const TempFolder& root) {
             fs::create_directories(root.File("real"));
             fs::create_directory_symlink(root.File("real"), root.File("tw"));
             // lchown changes the owner of the link itself, leaving the folder it leads to as
             // root's.
             EXPECT_EQ(::lchown(root.File("tw").c_str(), kOther, kOther), 0);
             return root.File("tw");
         },
         at("tw", "is a link owned by uid 4242")},
        {"a link of the user's to a folder open to all",
         [](const TempFolder& root) {
             fs::create_directories(root.File("real"));
             ::chmod(root.File("real").c_str(), 0777);
             // The link's target is relative, so it resolves against the link's folder, and the
             // refusal names the resolved folder "real".
             fs::create_directory_symlink("real", root.File("tw"));
             return root.File("tw");
         },
         at("real", "is writable by others (mode 0777)")},
        {"a file in the folder's place",
         [](const TempFolder& root) {
             // An empty regular file where the folder should be.
             root.Write("tw", "");
             return root.File("tw");
         },
         at("tw", "is not a folder")},
        {"a relative path", [](const TempFolder&) { return std::string("tw"); },
         [](const TempFolder&) { return std::string("tw is not an absolute path"); }},
        // The program's own top folder is held to the rule of its own folders,
        // not to that of the folders above it.
        {"the program's top folder, the user's", made("tw", 0700), none, "tw"},
        {"the program's top folder, shared and sticky (1777)", made("tw", 01777),
         at("tw", "is writable by others (mode 1777)"), "tw"},
        {"the program's top folder, open to its group (0770)", made("tw", 0770),
         at("tw", "is writable by its group (mode 0770)"), "tw"},
        {"below the program's top folder open to its group", made("tw", 0770, 0, "machines/QB5136"),
         at("tw", "is writable by its group (mode 0770)"), "tw"},
        {"above the program's top folder, open to its group", made("team", 0770, 0, "tw/machines"), none, "team/tw"},
        {"above the program's top folder, sticky (1777)", made("tmp", 01777, 0, "tw"), none, "tmp/tw"},
    };
    // The table only builds functions; the chown calls run inside the loop, which needs root.
    if (::geteuid() != 0) GTEST_SKIP() << "another user's folders need chown";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        // Set per case, or unset when the case has no top folder.
        const ScopedEnv own("TUNEWRIGHT_HOME", c.own ? root.File(c.own).c_str() : nullptr);
        const std::string folder = c.make(root);
        EXPECT_EQ(platform::process::FolderRefusal(folder), c.refusal(root));
    }
}

// A machine's state files (cmos.bin, chips.bin) and every other own file are
// opened without following a link, wherever the link leads.
TEST(OwnFileTest, ALinkInTheFilesPlaceIsNotFollowed)
{
    TempFolder root;
    const std::string folder = root.File("machines/QB5136");
    fs::create_directories(folder);
    // The target file is owner-only, so the link is the only reason left to refuse it.
    hostile::WriteBytes(root.File("kept.bin"), "state");
    ::chmod(root.File("kept.bin").c_str(), 0600);
    for (const char* name : {"chips.bin", "cmos.bin"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        // The link takes the state file's name and leads to an acceptable file elsewhere.
        fs::create_symlink(root.File("kept.bin"), path);
        testing::internal::CaptureStderr();
        ReadFailure failure{};
        EXPECT_FALSE(platform::process::ReadOwnFile(path, 1024, &failure).has_value());
        EXPECT_EQ(failure, ReadFailure::NotTrusted);
        // The whole log line is fixed: the path, then the reason "it is a link", and one newline.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "tunewright: refused " + path + ": it is a link\n");
        // The same file in its own place is read.
        fs::remove(path);
        // A regular copy of the same bytes at the same path is read.
        fs::copy_file(root.File("kept.bin"), path);
        EXPECT_EQ(platform::process::ReadOwnFile(path, 1024), "state");
    }
}

// The values a later run measures its modes and presets from: kept by the
// first run of a machine start, used by the later runs of that start only,
// and only from a file the program can trust.
namespace {

using platform::process::StartReferences;

// The board and the start used by the reference tests; the start has the 36-character dashed shape
// of a boot id.
constexpr const char* kRefBoard = "QB5113@1.0";
constexpr const char* kRefStart = "6d2f0b6e-8b1d-4c59-9f7a-3c1e5a0d2b41";

}  // namespace

TEST(StartReferencesTest, ARunMeasuresFromTheFirstRunOfItsMachineStartOnly)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> between;  // after the first run
        const char* board;
        const char* start;
        std::vector<long> taken;  // what the second run takes when it measures 198
    };
    // A second run measuring 198 gets the kept 200 only when its board and start both match and
    // the file is intact and owner-only. Every other case measures again.
    const Case cases[] = {
        {"a later run of the same start", {}, kRefBoard, kRefStart, {200}},
        {"the machine started again", {}, kRefBoard, "0a4c3e1f-0000-4000-8000-000000000001", {198}},
        {"another board on the machine", {}, "QB5136@1.0", kRefStart, {198}},
        {"another version of the board", {}, "QB5113@1.1", kRefStart, {198}},
        {"a file others can write", [](const std::string& path) { ::chmod(path.c_str(), 0666); }, kRefBoard, kRefStart,
         {198}},
        {"a damaged file", [](const std::string& path) { std::ofstream(path) << "Tunewright start refer\x01"; },
         kRefBoard, kRefStart, {198}},
        {"a cut file", [](const std::string& path) { std::filesystem::resize_file(path, 60); }, kRefBoard, kRefStart,
         {198}},
        {"no file", [](const std::string& path) { std::filesystem::remove(path); }, kRefBoard, kRefStart, {198}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.File(StartReferences::kFileName);
        {
            StartReferences first(path, kRefBoard, kRefStart);
            // The first reading is kept, and later readings in the same run get it back: 197 is
            // ignored.
            EXPECT_EQ(first.Take("item1-start", {200}), std::vector<long>{200});
            EXPECT_EQ(first.Take("item1-start", {197}), std::vector<long>{200});  // the first run's own later reads
        }
        if (c.between) c.between(path);
        {
            // What the second run reports is captured and not checked in this test.
            const CapturedErrors errors;
            StartReferences second(path, c.board, c.start);
            EXPECT_EQ(second.Take("item1-start", {198}), c.taken);
        }
        // What the second run took is what the next run of its start takes.
        StartReferences third(path, c.board, c.start);
        // Where the second run could not use the file, it kept its own 198, so a third run
        // measuring 150 gets 198.
        EXPECT_EQ(third.Take("item1-start", {150}), c.taken);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The file is owner-only after every case, including the one that made it 0666, so every
        // rewrite sets mode 0600.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(StartReferencesTest, ADamagedFileIsToldOnceAndReadFromTheBoardAgain)
{
    TempFolder folder;
    const std::string path = folder.File(StartReferences::kFileName);
    const CapturedErrors errors;
    // The damaged text is written again before each run, so both runs meet a damaged file.
    for (int run = 0; run < 2; ++run) {
        folder.Write(StartReferences::kFileName, "not a reference file\n");
        StartReferences references(path, kRefBoard, kRefStart);
        EXPECT_EQ(references.Take("item1-start", {207}), std::vector<long>{207});
    }
    // The captured errors hold one damaged-file line across the two runs.
    EXPECT_EQ(errors.Text(), DamagedStartValuesLine(path));
}

// A kept value this board cannot hold (a clock off the page's range, an option
// past its list) is damaged: told once, measured again, and the file written
// right; so is one only looked up. A reading the board cannot hold is used and
// never kept.
TEST(StartReferencesTest, AKeptValueTheBoardCannotHoldIsToldMeasuredAgainAndWrittenRight)
{
    // One range per element, bounds included: a clock holds 100 to 350, and an option's two
    // elements hold 0 to 23 and 0 to 1.
    const auto clockHolds = StartReferences::Within({{100, 350}});
    const auto optionHolds = StartReferences::Within({{0, 23}, {0, 1}});
    struct Case {
        const char* name;
        StartReferences::Holds holds;
        std::vector<long> first;     // kept by the first run
        std::vector<long> damaged;   // what the file holds then
        std::vector<long> measured;  // what the next run reads
    };
    // The clock cases put 99 and 351 one past each bound. The option cases break one element at a
    // time: -1 and 24 in the first, 2 in the second.
    const Case cases[] = {
        {"default-oc-clock", clockHolds, {133}, {0}, {207}},     {"default-oc-clock", clockHolds, {133}, {-5}, {207}},
        {"default-oc-clock", clockHolds, {133}, {99}, {207}},    {"default-oc-clock", clockHolds, {133}, {351}, {207}},
        {"default-oc-clock", clockHolds, {133}, {65535}, {207}}, {"default-oc-clock", clockHolds, {133}, {999999}, {207}},
        {"item1-start", optionHolds, {8, 1}, {-1, 1}, {10, 0}},  {"item1-start", optionHolds, {8, 1}, {24, 1}, {10, 0}},
        {"item1-start", optionHolds, {8, 1}, {8, 2}, {10, 0}},   {"item1-start", optionHolds, {8, 1}, {65535, 0}, {10, 0}},
    };
    for (const Case& c : cases) {
        for (const bool lookedUp : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.damaged.front()) + (lookedUp ? " looked up" : ""));
            TempFolder folder;
            const std::string path = folder.File(StartReferences::kFileName);
            // The first run keeps the valid values; the file is then edited directly to hold a
            // value the board cannot.
            StartReferences(path, kRefBoard, kRefStart).Take(c.name, c.first, c.holds);
            ASSERT_TRUE(EditKeptStartValue(path, c.name, c.damaged));
            {
                const CapturedErrors errors;
                StartReferences second(path, kRefBoard, kRefStart);
                if (lookedUp) {
                    // When looked up first, the damaged value is not returned.
                    EXPECT_EQ(second.Kept(c.name, c.holds), std::nullopt);
                }
                EXPECT_EQ(second.Take(c.name, c.measured, c.holds), c.measured);
                // The damage is reported exactly once even when Kept met it before Take.
                EXPECT_EQ(errors.Text(), DamagedStartValuesLine(path));
            }
            // The file now holds the new reading in place of the damaged value.
            EXPECT_EQ(KeptStartValue(path, c.name), c.measured);
            // Written right: the next run takes it without a word.
            const CapturedErrors errors;
            StartReferences third(path, kRefBoard, kRefStart);
            EXPECT_EQ(third.Kept(c.name, c.holds), c.measured);
            // The third run's own reading is ignored in favour of the rewritten value, and it
            // reports nothing.
            EXPECT_EQ(third.Take(c.name, c.first, c.holds), c.measured);
            EXPECT_EQ(errors.Text(), "");
        }
    }

    // A reading the board cannot hold is no measurement of it: used, not kept.
    TempFolder folder;
    StartReferences references(folder.File(StartReferences::kFileName), kRefBoard, kRefStart);
    // A reading of 0 is out of range: Take returns it, but nothing is kept.
    EXPECT_EQ(references.Take("default-oc-clock", {0}, clockHolds), std::vector<long>{0});
    EXPECT_EQ(references.Kept("default-oc-clock", clockHolds), std::nullopt);
    EXPECT_EQ(references.Take("default-oc-clock", {100}, clockHolds), std::vector<long>{100});
    // Once 100 is kept, a later reading of 0 gets 100.
    EXPECT_EQ(references.Take("default-oc-clock", {0}, clockHolds), std::vector<long>{100});
}

TEST(StartReferencesTest, OnlyAWholeFileOfTheLayoutIsRead)
{
    const StartReferences::Content content{kRefBoard, kRefStart, {{"item1-start", {7, 1}}, {"default-oc-clock", {200}}}};
    const std::string good = StartReferences::Format(content);
    // The layout is a versioned header, a board line, a start line, then one line per value: its
    // name and space-separated numbers. Every line ends in '\n'.
    EXPECT_EQ(good, "Tunewright start references 1\nboard QB5113@1.0\nstart " + std::string(kRefStart) +
                        "\nitem1-start 7 1\ndefault-oc-clock 200\n");
    const auto back = StartReferences::Parse(good);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->board, content.board);
    EXPECT_EQ(back->start, content.start);
    EXPECT_EQ(back->values, content.values);

    const std::string head = "Tunewright start references 1\nboard QB5113@1.0\nstart s\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case bad[] = {
        {"another header", "Tunewright start references 2\nboard b\nstart s\n"},
        {"no start line", "Tunewright start references 1\nboard b\n"},
        {"an empty board", "Tunewright start references 1\nboard \nstart s\n"},
        {"a control character in the start", "Tunewright start references 1\nboard b\nstart s\x7F\n"},
        {"a value line without a value", head + "item1-start\n"},
        {"a value that is no number", head + "item1-start 7x\n"},
        {"a value out of range", head + "item1-start 99999999999999999999\n"},
        {"two spaces", head + "item1-start  7\n"},
        {"a name with a slash", head + "item/1 7\n"},
        {"a name twice", head + "a 1\na 2\n"},
        {"an empty line", head + "\n"},
        {"a last line cut", head + "item1-start 7"},
    };
    // Every text in the list is rejected whole; none is read in part.
    for (const Case& c : bad) EXPECT_FALSE(StartReferences::Parse(c.text).has_value()) << c.what;
    // A negative value is an ordinary number in the layout.
    EXPECT_TRUE(StartReferences::Parse(head + "a -1\n").has_value());
}

TEST(StartReferencesTest, AValueOfAnotherShapeOrWithoutAMachineStartIsMeasured)
{
    TempFolder folder;
    const std::string path = folder.File(StartReferences::kFileName);
    {
        StartReferences first(path, kRefBoard, kRefStart);
        // The first run keeps a three-element value.
        first.Take("auto-timing", {0, 1, 2});
    }
    StartReferences second(path, kRefBoard, kRefStart);
    // The rows changed: the kept values are not this value's any more.
    EXPECT_EQ(second.Take("auto-timing", {0, 1, 2, 3}), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(second.Kept("auto-timing"), (std::vector<long>{0, 1, 2, 3}));
    // A name no run has taken has no value.
    EXPECT_FALSE(second.Kept("default-oc-clock").has_value());

    // A machine start that cannot be told keeps nothing: every run measures.
    TempFolder unknown;
    const std::string unknownPath = unknown.File(StartReferences::kFileName);
    StartReferences(unknownPath, kRefBoard, "").Take("item1-start", {3});
    // An empty start keeps nothing, so the file is never created, and each run gets its own
    // reading.
    EXPECT_FALSE(std::filesystem::exists(unknownPath));
    EXPECT_EQ(StartReferences(unknownPath, kRefBoard, "").Take("item1-start", {4}), std::vector<long>{4});
    // Without a folder the references last for the run.
    StartReferences runOnly("", kRefBoard, kRefStart);
    EXPECT_EQ(runOnly.Take("item1-start", {5}), std::vector<long>{5});
    // An empty path keeps the values only in the object, so its second Take still gets the first
    // reading, 5.
    EXPECT_EQ(runOnly.Take("item1-start", {6}), std::vector<long>{5});
}

TEST(StartReferencesTest, TheKernelNamesThisMachineStart)
{
    // The kernel's boot identity: one UUID for as long as the machine runs.
    const std::string id = platform::process::KernelBootId();
    // The boot id is 36 characters in the 8-4-4-4-12 grouping, which puts the dashes at 8, 13, 18
    // and 23. It also reads the same on a second call.
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id, platform::process::KernelBootId());
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-');
}
