#pragma once

#include <string>
#include <vector>

namespace frame {

// The settings one Apply could not write (a BIOS setup item the BIOS does not
// keep, CMOS the platform cannot reach, a chip write that did not take), and
// apart from them the settings that took on the chip but whose BIOS record
// did not land, so that they last only until the next start. A page collects
// them while it writes and, when any is named, tells the user which instead of
// its success notice.
class FailedWrites {
public:
    // A setting by the name the page shows for it; a name is listed once.
    void Add(const std::string& name);
    // A setting in effect now whose BIOS record failed; a name already listed
    // as not written stays there only.
    void AddNotKept(const std::string& name);
    // A setting whose write was in the driver's hands when the driver was
    // lost (WriteCheck::Unknown): it may or may not have landed. A name listed
    // as not written stays there only.
    void AddUnknown(const std::string& name);
    // Add or AddUnknown, as the write's check tells.
    void AddFailed(const std::string& name, bool unknown) { unknown ? AddUnknown(name) : Add(name); }
    bool Empty() const { return m_names.empty() && m_notKept.empty() && m_unknown.empty(); }
    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<std::string>& NotKept() const { return m_notKept; }
    const std::vector<std::string>& Unknown() const { return m_unknown; }
    // "These settings could not be written: a, b.", on a line of its own
    // "These settings may not have been written: c." and then "These settings
    // are in effect now but could not be kept for the next start: d." (each
    // sentence only when it names something); where a write
    // was cut part-way and could not be put back (halfWrittenCmos), a last
    // line says the CMOS may be half written.
    std::string Message(bool halfWrittenCmos = false) const;
    // Shows Message() in a message box when anything is named; true then. It
    // tells a CMOS left half written since the last box (hw::TakeHalfWrittenCmos).
    bool Report() const;

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_notKept;
    std::vector<std::string> m_unknown;
};

}  // namespace frame
