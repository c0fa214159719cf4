#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/OutOfRangeValues.h"
#include "platform/process/IntLines.h"

// The memory-timing settings files: the user's "*.timing" files and the
// default file "auto.timing" in the board's folder, one decimal integer a
// line (CR LF). The Intel and the AMD memory-timing pages write different
// layouts under the same names; a file carries no mark of its layout.
namespace timing_file {

inline constexpr const char* kAutoTimingName = "auto.timing";
inline constexpr const char* kExtension = "timing";
inline constexpr const char* kInitialName = "*.timing";
inline constexpr const char* kFilter = "*.timing(Memory Timing Config File)|*.timing||";

// Intel layout, 28 lines (0-based line numbers here).
namespace intel {
inline constexpr std::size_t kLineCount = 28;
inline constexpr std::size_t kConfigSwitchLine = 0;    // "Advanced DRAM Configuration": 1 Manual, 0 Auto (BIOS item 36)
inline constexpr std::size_t kFirstConfigRowLine = 1;  // positions of configuration rows 0-10 (= BIOS items 13-23)
inline constexpr std::size_t kConfigRowCount = 11;
inline constexpr std::size_t kTimingSwitchLine = 12;   // "Advanced DRAM Timing": 1 Manual, 0 Auto (BIOS item 37)
inline constexpr std::size_t kFirstTimingRowLine = 13; // positions of timing rows 0-14 (items 24-35, 46, 48, 50)
inline constexpr std::size_t kTimingRowCount = 15;
}  // namespace intel

// AMD layout, 19 lines: the Auto/Manual check (BIOS item 241), then the
// option position of each of the 18 rows of g_AmdTimingOptions.
namespace amd {
inline constexpr std::size_t kLineCount = 19;
inline constexpr std::size_t kSwitchLine = 0;
inline constexpr std::size_t kFirstRowLine = 1;
inline constexpr std::size_t kRowCount = 18;
}  // namespace amd

// Full path of "auto.timing", the board's own (platform/process/Folders.h, BoardFile).
std::string AutoTimingPath();

// A timing file as read. Lines are read one by one: a line that is missing,
// not one integer, negative (-1 marks a control that was hidden when the file
// was written) or beyond int gives no value, and its control stays as it is.
class TimingFile {
public:
    // Nothing when the file cannot be opened.
    static std::optional<TimingFile> Load(const std::string& path);
    // "auto.timing"; nothing when there is none.
    static std::optional<TimingFile> LoadAuto();
    static TimingFile Parse(const std::string& text);

    std::optional<int> Value(std::size_t line) const;
    // A switch line: true (Manual) for any value above 0.
    std::optional<bool> Switch(std::size_t line) const;
    // The value of a line that its setting can take (min to max, both
    // included); nothing for a line without a value, and nothing for a value
    // outside, which is named in outOfRange as setting name.
    std::optional<int> Value(std::size_t line, int min, int max, const std::string& name,
                             frame::OutOfRangeValues& outOfRange) const;
    // A switch line that holds 0 (Auto) or 1 (Manual); any other value is named.
    std::optional<bool> Switch(std::size_t line, const std::string& name, frame::OutOfRangeValues& outOfRange) const;
    std::size_t LineCount() const { return m_lines.Count(); }

private:
    explicit TimingFile(platform::process::IntLines lines) : m_lines(std::move(lines)) {}
    platform::process::IntLines m_lines;
};

// Writes the values whole, one a line; false when the file could not be written.
bool Save(const std::string& path, const std::vector<long>& values);
// What each line of a file can hold (both ends included).
using Ranges = std::vector<std::pair<long, long>>;
// Saves "auto.timing", the program's own file: a failure is told once per run.
// Its values are the ones first saved in this machine start
// (platform/process/StartReferences.h), values the later runs would measure
// from what the runs before left; kept values outside ranges are damaged.
bool SaveAuto(const std::vector<long>& values, const Ranges& ranges);

}  // namespace timing_file

// One row of the AMD memory-timing page: its BIOS setup item, its option
// labels and the code the BIOS takes for each, and the position of "auto".
// The slider position is the index into labels and codes.
struct AmdTimingOption {
    int biosItem;
    int autoPosition;
    std::vector<std::string> labels;
    std::vector<int> codes;
    int Count() const { return static_cast<int>(codes.size()); }
};

inline constexpr int kAmdTimingRows = 18;
inline constexpr int kAmdTimingSwitchItem = 241;
// Rows "Memory Timing", "CAS Latency (CL)", "tRCD", "tRP", "tRAS", "tRFC0",
// "tWR", "tWTR", "tRRD", "tRTP", "tRC", "TRFC1", "TRFC2", "TRFC3", "tRWTT0",
// "tWRRD", "tWRWR", "tRDRD": BIOS items 242-259.
extern const std::array<AmdTimingOption, kAmdTimingRows> g_AmdTimingOptions;
