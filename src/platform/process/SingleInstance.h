#pragma once

#include <string>

// One running program per user: an exclusive lock on a file under
// $XDG_RUNTIME_DIR (or the temporary folder), held for the life of the object.
// The kernel drops the lock when the process ends, however it ends.
namespace platform::process {

class SingleInstance {
public:
    enum class Result { First, AlreadyRunning, CannotCreate };

    // name "Tunewright" gives "<runtime folder>/Tunewright.lock".
    explicit SingleInstance(const std::string& name);
    // Locks an explicit file (tests).
    SingleInstance(const std::string& name, const std::string& lockPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    Result GetResult() const { return m_result; }
    const std::string& LockPath() const { return m_path; }

    static std::string DefaultLockPath(const std::string& name);

private:
    void Acquire();

    std::string m_path;
    int m_fd = -1;
    Result m_result = Result::CannotCreate;
};

}  // namespace platform::process
