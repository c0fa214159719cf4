#pragma once

#include <string>

// One running program per set of chips: an exclusive lock on a file, held for
// the life of the object. The kernel drops the lock when the process ends,
// however it ends.
//   real hardware       one lock for the whole system, seen by every user's
//                       instance: a root-owned file under /run/lock
//   simulated machine   one lock per machine state folder, in that folder
namespace platform::process {

class SingleInstance {
public:
    enum class Result { First, AlreadyRunning, CannotCreate };
    enum class Scope {
        // A file in the user's own folder; missing folders are made (0700).
        Private,
        // The system-wide file: made only by root, and taken only when it is a
        // regular file of root's that no one else may write. Other users'
        // instances open it read-only, which is all a lock needs.
        SystemWide,
    };

    static constexpr const char* kSystemWidePath = "/run/lock/Tunewright.lock";

    explicit SingleInstance(std::string lockPath, Scope scope = Scope::Private);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result GetResult() const { return m_result; }
    const std::string& LockPath() const { return m_path; }
    // Why the lock could not be taken (CannotCreate): the step that failed and
    // its error, e.g. "cannot create the folder /x/state: Read-only file
    // system" or "/x/state/Tunewright.lock: Permission denied".
    const std::string& Reason() const { return m_reason; }

private:
    void Acquire(Scope scope);
    int Open(Scope scope);
    // Fails with "<lock path>: <reason>".
    void Fail(const std::string& reason);
    void FailWith(std::string why);

    std::string m_path;
    int m_fd = -1;
    Result m_result = Result::CannotCreate;
    std::string m_reason;
};

}  // namespace platform::process
