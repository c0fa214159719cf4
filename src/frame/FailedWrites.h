#pragma once

#include <string>
#include <vector>

namespace frame {

// The settings one Apply could not write (a BIOS setup item the BIOS does not
// keep, CMOS the platform cannot reach, a chip write that did not take). A
// page collects them while it writes and, when any failed, tells the user
// which instead of its success notice.
class FailedWrites {
public:
    // A setting by the name the page shows for it; a name is listed once.
    void Add(const std::string& name);
    bool Empty() const { return m_names.empty(); }
    const std::vector<std::string>& Names() const { return m_names; }
    // "These settings could not be written: a, b."
    std::string Message() const;
    // Shows Message() in a message box when anything failed; true then.
    bool Report() const;

private:
    std::vector<std::string> m_names;
};

}  // namespace frame
