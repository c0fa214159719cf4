#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's settings files ("*.oc", "*.timing", "*.ocwisp", "*.lw", "*.led"):
// plain text, one integer per line. Reading is line by line and forgiving: a
// line that does not hold exactly one integer reads as nothing, so the caller
// leaves that row alone; the caller decides what a negative value means.
namespace platform::process {

class IntLines {
public:
    // The largest file read. A line as written holds at most a sign, 19 digits
    // and CR LF (22 bytes), and the longest layout has 28 lines (616 bytes):
    // 8 KiB leaves room for any padding an editor adds.
    static constexpr std::uint64_t kMaxBytes = 8 * 1024;

    // Nothing when the file cannot be read (see UserFile.h: not a regular file,
    // larger than kMaxBytes, a read error) or is no line file: binary data
    // (control characters other than white space), or no line holding a number.
    static std::optional<IntLines> Load(const std::string& path);
    // The same for a file the program keeps under a fixed name ("default.oc",
    // "auto.timing"): read only when it is the user's own (ReadOwnFile).
    static std::optional<IntLines> LoadOwn(const std::string& path);
    static IntLines Parse(std::string_view text);

    std::size_t Count() const { return m_lines.size(); }
    // The integer on line index (0-based); nothing for a missing line, an empty
    // or non-numeric line, trailing text after the number, or a value outside
    // the range of long.
    std::optional<long> At(std::size_t index) const;
    // True when at least one line holds an integer.
    bool AnyValue() const;

private:
    std::vector<std::optional<long>> m_lines;
};

// One value a line, each line ended by eol.
std::string FormatIntLines(const std::vector<long>& values, std::string_view eol = "\r\n");
// Writes the lines whole (temporary file, then rename); false when it could not.
bool SaveIntLines(const std::string& path, const std::vector<long>& values, std::string_view eol = "\r\n");
// The same for a file the program keeps ("default.oc", "auto.timing"): see WriteOwnFile.
bool SaveOwnIntLines(const std::string& path, const std::vector<long>& values);

}  // namespace platform::process
