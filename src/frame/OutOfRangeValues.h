#pragma once

#include <string>
#include <vector>

namespace frame {

// The values of a settings file the user loads that lie outside what their
// setting can take (a slider's range, an option list, a switch's two states).
// Such a value is never applied, clamped or read as the nearest it allows: the
// setting is left as it is and named, and once the whole file has been read
// the page tells the user which settings those were.
class OutOfRangeValues {
public:
    // True when min <= value <= max; otherwise the setting is named (once) and
    // false, and the caller leaves the setting alone.
    bool Check(long value, long min, long max, const std::string& name);
    bool Empty() const { return m_names.empty(); }
    const std::vector<std::string>& Names() const { return m_names; }
    // "These settings in the file are out of range and were left as they are: a, b."
    std::string Message() const;
    // Shows Message() in a warning box when anything is named; true then.
    bool Report() const;

private:
    std::vector<std::string> m_names;
};

}  // namespace frame
