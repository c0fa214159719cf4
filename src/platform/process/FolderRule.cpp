/*
 * Opens and checks folders under the folder rule by walking from "/" one part at a time, each part
 * opened relative to the descriptor of the folder before it and checked with fstat on its own
 * descriptor, so no step is looked up again by its path. Parts and ProgramFolderParts match a path
 * against OwnFolderRoots() to decide which steps get the owner-only check and which are folders
 * above. Links are followed by hand: the parts of a link's target are put at the front of the
 * queue of steps, and an absolute target starts the chain again at "/".
 */
#include "platform/process/FolderRule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <vector>

#include "platform/process/Folders.h"

namespace platform::process {

namespace fs = std::filesystem;

namespace {

// Links followed within one Open before it gives up with ELOOP; without a bound, two links that
// point at each other would add steps forever.
constexpr int kMaxLinks = 40;

struct Step {
    std::string name;
    // Set from the step's place in the path (at or past PartsAboveOwn), or taken over from the
    // link it replaces.
    bool own;  // the program's own folder or one below it
};

bool IsUserOrRoot(uid_t uid) { return uid == 0 || uid == ::geteuid(); }

// What is wrong with a folder on the way ("" when nothing): the program's own
// folder is the user's and no one else's to write; one above it may be
// root's, and open to others when sticky.
std::string DistrustFolder(const struct stat& info, bool own)
{
    if (own) return Distrust(info, info.st_uid == ::geteuid(), S_IWGRP | S_IWOTH);
    return Distrust(info, IsUserOrRoot(info.st_uid), (info.st_mode & S_ISVTX) ? 0 : S_IWOTH);
}

// Leaves out the leading "/" and the empty part that a trailing slash leaves: "/a/b/" gives {"a",
// "b"}.
std::vector<std::string> Parts(const fs::path& path)
{
    std::vector<std::string> parts;
    for (const fs::path& part : path.relative_path())
        if (!part.empty()) parts.push_back(part.string());
    return parts;
}

// How many parts of the longest of the program's folders that holds path at
// any depth (0 when none does).
std::size_t ProgramFolderParts(const std::vector<std::string>& parts)
{
    // Roots that are empty or relative are skipped, as are roots longer than the path or no longer
    // than the best match so far. With roots "/h/u/.config/x" (4 parts) and "/h/u" (2 parts), the
    // path "/h/u/.config/x/boards" gives 4.
    std::size_t longest = 0;
    for (const std::string& root : OwnFolderRoots()) {
        if (root.empty() || root.front() != '/') continue;
        const std::vector<std::string> rootParts = Parts(fs::path(root).lexically_normal());
        if (rootParts.empty() || rootParts.size() > parts.size() || rootParts.size() <= longest) continue;
        if (std::equal(rootParts.begin(), rootParts.end(), parts.begin())) longest = rootParts.size();
    }
    return longest;
}

// How many leading parts of folder lie above the program's folder it is in:
// the longest of the program's folders that holds it, else the folder itself.
std::size_t PartsAboveOwn(const fs::path& folder)
{
    const std::vector<std::string> parts = Parts(folder);
    const std::size_t root = ProgramFolderParts(parts);
    // A root of 4 parts leaves 3 parts above it, so the root itself is the first own step.
    // "/srv/a/b", which is in no root, leaves 2 above: only b is held to the owner-only check.
    if (root > 0) return root - 1;
    return parts.empty() ? 0 : parts.size() - 1;
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Keeps "/" from becoming "//name".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

OwnFolder::OwnFolder(const std::string& folder, bool create) { Open(folder, create); }

void OwnFolder::Open(const std::string& folder, bool create)
{
    // Records the reason and the error; a bare ENOENT with no reason means the folder is only
    // missing.
    auto refuse = [this](std::string why, int error) {
        m_refusal = std::move(why);
        m_error = error;
    };
    if (folder.empty()) return refuse("there is no folder", ENOENT);
    if (folder.front() != '/') return refuse(folder + " is not an absolute path", EINVAL);

    // A normal absolute path has no "." or ".." left in it, so those steps can only come from link
    // targets.
    const fs::path normal = fs::path(folder).lexically_normal();
    std::deque<Step> steps;
    {
        const std::vector<std::string> parts = Parts(normal);
        const std::size_t above = PartsAboveOwn(normal);
        for (std::size_t i = 0; i < parts.size(); ++i) steps.push_back({parts[i], i >= above});
    }

    // The folders opened so far, "/" first; each checked on its own descriptor.
    struct Level {
        int fd;
        std::string shown;
    };
    // Each level's descriptor stays open until closeAll, or until the last level is handed to
    // m_fd.
    std::vector<Level> chain;
    auto closeAll = [&chain] {
        for (const Level& level : chain) ::close(level.fd);
        chain.clear();
    };
    // "/" is checked as a folder above the program's folders: owned by the user or root, and not
    // writable by others unless it is sticky.
    auto openRoot = [&]() -> bool {
        const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0) ::close(fd);
            refuse("/: " + std::string(std::strerror(errno)), errno);
            return false;
        }
        chain.push_back({fd, "/"});
        if (const std::string why = DistrustFolder(info, false); !why.empty()) {
            refuse("/ " + why, EACCES);
            return false;
        }
        return true;
    };
    if (!openRoot()) return closeAll();

    int links = 0;
    while (!steps.empty()) {
        const Step step = steps.front();
        steps.pop_front();
        if (step.name == ".") continue;
        if (step.name == "..") {
            // ".." returns to the descriptor already held, never to a parent looked up by name; at
            // "/" it stays where it is.
            if (chain.size() > 1) {
                ::close(chain.back().fd);
                chain.pop_back();
            }
            continue;
        }
        const int at = chain.back().fd;
        const std::string here = Join(chain.back().shown, step.name);
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW makes a link show as a link, so that it is checked below rather than
        // followed.
        if (::fstatat(at, step.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                refuse(here + ": " + std::strerror(errno), errno);
                return closeAll();
            }
            if (!create) {
                // No reason is given, so Missing() is true, and FolderRefusal passes a folder that
                // does not exist yet.
                m_error = ENOENT;  // missing: nothing in it yet
                return closeAll();
            }
            // EEXIST is accepted when another process made the folder in the meantime; the fstatat
            // that follows checks whatever is now at that name.
            if (::mkdirat(at, step.name.c_str(), 0700) != 0 && errno != EEXIST) {
                refuse(here + " cannot be made (" + std::strerror(errno) + ")", errno);
                return closeAll();
            }
            if (::fstatat(at, step.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                refuse(here + ": " + std::strerror(errno), errno);
                return closeAll();
            }
        }
        if (S_ISLNK(info.st_mode)) {
            // Whoever owns a link decides where it leads.
            if (!IsUserOrRoot(info.st_uid)) {
                refuse(here + " is a link owned by uid " + std::to_string(info.st_uid), EACCES);
                return closeAll();
            }
            if (++links > kMaxLinks) {
                refuse(here + ": " + std::strerror(ELOOP), ELOOP);
                return closeAll();
            }
            std::string target(PATH_MAX, '\0');
            const ssize_t length = ::readlinkat(at, step.name.c_str(), target.data(), target.size());
            // A length that fills the whole buffer may be cut short, so it is refused.
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                refuse(here + ": the link cannot be read", EIO);
                return closeAll();
            }
            target.resize(static_cast<std::size_t>(length));
            // The link's target takes its place: the folders it passes through
            // are folders above, the last one is what the link stood for.
            const std::vector<std::string> parts = Parts(fs::path(target));
            // The parts are pushed in reverse so that they run in order. Only the last part takes
            // over the link's own flag: a link "conf" (own) to "/data/conf" gives "data" (checked
            // as a folder above) and then "conf" (own).
            for (std::size_t i = parts.size(); i-- > 0;) steps.push_front({parts[i], i + 1 == parts.size() && step.own});
            // A relative target goes on from the folder that holds the link; an absolute one drops
            // the chain and checks "/" again.
            if (target.front() == '/') {
                closeAll();
                if (!openRoot()) return closeAll();
            }
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            refuse(here + " is not a folder", ENOTDIR);
            return closeAll();
        }
        // O_NOFOLLOW makes the open fail when the name became a link after fstatat, and the fstat
        // then checks the folder that was actually opened.
        const int fd = ::openat(at, step.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            refuse(here + ": " + std::strerror(errno), errno);
            if (fd >= 0) ::close(fd);
            return closeAll();
        }
        chain.push_back({fd, here});
        // The level is pushed before the check so that closeAll also closes it on a refusal.
        if (const std::string why = DistrustFolder(info, step.own); !why.empty()) {
            refuse(here + " " + why, EACCES);
            return closeAll();
        }
    }
    // The last level is popped so that closeAll leaves it open; for "/" itself this is the root's
    // descriptor.
    m_fd = chain.back().fd;
    chain.pop_back();
    closeAll();
}

OwnFolder::~OwnFolder()
{
    if (m_fd >= 0) ::close(m_fd);
}

std::string Distrust(const struct stat& status, bool ownerTrusted, unsigned writableBy)
{
    if (!ownerTrusted) return "is owned by uid " + std::to_string(status.st_uid);
    const unsigned writable = status.st_mode & writableBy;
    if (writable == 0) return {};
    char mode[8];
    // Only the permission bits are shown: a sticky folder open to everyone shows as "1777".
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
    return std::string((writable & S_IWOTH) ? "is writable by others" : "is writable by its group") + " (mode " + mode +
           ")";
}

bool InProgramFolder(const std::string& path)
{
    if (path.empty() || path.front() != '/') return false;
    const std::vector<std::string> parts = Parts(fs::path(path).lexically_normal());
    const std::size_t root = ProgramFolderParts(parts);
    // True only below a root: with root "/h/u/.config/x", the path "/h/u/.config/x/a.ini" gives 4
    // < 5, while the root itself gives 4 == 4, which is false.
    return root > 0 && root < parts.size();
}

std::string FolderRefusal(const std::string& folder)
{
    return OwnFolder(folder, false).Refusal();
}

std::string WriteRefusal(const std::string& folder)
{
    if (folder.empty()) return {};
    fs::path existing = fs::path(folder).lexically_normal();
    std::error_code error;
    while (!fs::exists(existing, error) && existing.has_relative_path()) existing = existing.parent_path();
    // AT_EACCESS checks with the effective user, the same one the folder rule trusts.
    if (::faccessat(AT_FDCWD, existing.c_str(), W_OK, AT_EACCESS) == 0) return {};
    return existing.string() + " cannot be written (" + std::strerror(errno) + ")";
}

}  // namespace platform::process
