#pragma once

// Tests that run as another user: becoming that user in a child process, and
// the programs of the build that user runs.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

// Becomes user, in group alone (no groups of this process's kept), in a child
// process made for it; false when that cannot be.
inline bool BecomeUser(uid_t user, gid_t group)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

// A program of the build for a test that runs it as another user. The build
// tree may sit where only its owner may enter (root's home folder, a folder
// made by mktemp -d), so that user runs a copy: the program and what it loads
// beside itself, in a folder of the test's own that only root and the user's
// group may enter and read, removed with it. The checkout's modes stay as they
// are. Files are hard links where the file system allows them (the copies are
// large), copies elsewhere.
class ProgramCopy {
public:
    // beside: names in the program's folder that it loads from there.
    ProgramCopy(const std::string& program, uid_t user, gid_t group, const std::vector<std::string>& beside = {})
    {
        namespace fs = std::filesystem;
        if (::chown(m_folder.Path().c_str(), 0, group) != 0 || ::chmod(m_folder.Path().c_str(), 0750) != 0) {
            m_error = m_folder.Path() + ": cannot give it to group " + std::to_string(group);
            return;
        }
        const fs::path from = fs::path(program).parent_path();
        std::vector<std::string> names{fs::path(program).filename().string()};
        names.insert(names.end(), beside.begin(), beside.end());
        for (const std::string& name : names) {
            const fs::path source = from / name;
            const fs::path target = fs::path(m_folder.Path()) / name;
            std::error_code error;
            fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::create_hard_links, error);
            if (error) {
                fs::remove_all(target, error);
                fs::copy(source, target, fs::copy_options::recursive, error);
            }
            if (error) {
                m_error = "cannot copy " + source.string() + ": " + error.message();
                return;
            }
        }
        if (!Reaches(user, group, m_folder.File(names.front()))) {
            m_error = "uid " + std::to_string(user) + " cannot run " + m_folder.File(names.front()) +
                      " (a folder above it is closed to it)";
            return;
        }
        m_program = m_folder.File(names.front());
    }

    // The copy to run; empty when it could not be made (see Error()).
    const std::string& Program() const { return m_program; }
    const std::string& Error() const { return m_error; }

private:
    // Whether user, in group alone, may run the file at path.
    static bool Reaches(uid_t user, gid_t group, const std::string& path)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (!BecomeUser(user, group)) ::_exit(2);
            ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempFolder m_folder;
    std::string m_program;
    std::string m_error;
};
