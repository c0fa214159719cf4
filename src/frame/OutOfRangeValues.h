#pragma once

#include <string>
#include <vector>

namespace frame {

// The values of a settings file the user loads that the page does not apply.
// A value outside what its setting can take (a slider's range, an option
// list, a switch's two states) is never applied, clamped or read as the
// nearest it allows; a value the page will not apply for another reason (too
// far from the current setting, a setting drawn locked) is left out too.
// Either way the setting is left as it is and named, and once the whole file
// has been read the page tells the user, in one message, which settings those
// were. A row the board does not have is passed over unnamed.
class OutOfRangeValues {
public:
    // True when min <= value <= max; otherwise the setting is named (once) and
    // false, and the caller leaves the setting alone.
    bool Check(long value, long min, long max, const std::string& name);
    // Names a setting whose value is left out for the reason given ("locked").
    void NotApplied(const std::string& name, const std::string& reason);
    bool Empty() const { return m_names.empty() && m_notApplied.empty(); }
    const std::vector<std::string>& Names() const { return m_names; }
    // "These settings in the file are out of range and were left as they are: a, b."
    // and/or "These settings in the file were not applied and were left as
    // they are: c (reason), d (reason)." on a line of its own.
    std::string Message() const;
    // Shows Message() in a warning box when anything is named; true then.
    bool Report() const;

private:
    std::vector<std::string> m_names;
    std::vector<std::string> m_notApplied;  // "name (reason)"
};

}  // namespace frame
