/*
 * Locates, reads and writes the memory-timing files and builds the AMD row table. TimingFile holds
 * the integer lines read by platform IntLines and hands them out one at a time, either as a plain
 * value or switch, or range-checked through frame::OutOfRangeValues. Load and Save send
 * "auto.timing" through the program's own-file routines and every other path through the plain
 * ones, deciding by comparing the path with AutoTimingPath. g_AmdTimingOptions is built at static
 * initialization by helpers that fill labels and codes in parallel, with "auto" last.
 */
#include "pages/timing_profile/TimingFiles.h"

#include <limits>

#include "platform/process/Folders.h"
#include "platform/process/StartReferences.h"

namespace timing_file {

std::string AutoTimingPath()
{
    return platform::process::BoardFile(kAutoTimingName);
}

std::optional<TimingFile> TimingFile::Load(const std::string& path)
{
    // "auto.timing" is the program's own file; any other is the user's choice.
    auto lines = path == AutoTimingPath() ? platform::process::IntLines::LoadOwn(path)
                                          : platform::process::IntLines::Load(path);
    if (!lines) return std::nullopt;
    return TimingFile(std::move(*lines));
}

std::optional<TimingFile> TimingFile::LoadAuto()
{
    return Load(AutoTimingPath());
}

TimingFile TimingFile::Parse(const std::string& text)
{
    return TimingFile(platform::process::IntLines::Parse(text));
}

std::optional<int> TimingFile::Value(std::size_t line) const
{
    const std::optional<long> value = m_lines.At(line);
    // Negative values, such as the -1 of a hidden control, and values above INT_MAX give nothing,
    // so their controls stay as they are.
    if (!value || *value < 0 || *value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<bool> TimingFile::Switch(std::size_t line) const
{
    const std::optional<int> value = Value(line);
    if (!value) return std::nullopt;
    // Any positive value counts as Manual here, whereas the ranged Switch accepts only 0 or 1.
    return *value != 0;
}

std::optional<int> TimingFile::Value(std::size_t line, int min, int max, const std::string& name,
                                     frame::OutOfRangeValues& outOfRange) const
{
    const std::optional<int> value = Value(line);
    // Check is called only when the line has a value, so a missing line is never named as out of
    // range.
    if (!value || !outOfRange.Check(*value, min, max, name)) return std::nullopt;
    return value;
}

std::optional<bool> TimingFile::Switch(std::size_t line, const std::string& name, frame::OutOfRangeValues& outOfRange) const
{
    // A 2 is named and gives nothing, where the unranged Switch would return true for it.
    const std::optional<int> value = Value(line, 0, 1, name, outOfRange);
    if (!value) return std::nullopt;
    return *value == 1;
}

bool Save(const std::string& path, const std::vector<long>& values)
{
    // Full-path comparison decides between the program's own-file writer and the plain one.
    if (path == AutoTimingPath()) return platform::process::SaveOwnIntLines(path, values);
    return platform::process::SaveIntLines(path, values);
}

bool SaveAuto(const std::vector<long>& values, const Ranges& ranges)
{
    // What the BIOS chose when the program first wrote the file since the
    // machine started: a later run finds the items as the run before left them.
    using platform::process::StartReferences;
    return platform::process::SaveOwnIntLines(
        AutoTimingPath(), platform::process::StartReference("auto-timing", values, StartReferences::Within(ranges)));
}

}  // namespace timing_file

namespace {

// Positions 0 .. count-1 labelled "<first + p><unit>" with codes codeBase + p,
// then "auto" with autoCode.
AmdTimingOption CountedRow(int item, int count, int first, const char* unit, int codeBase, int autoCode)
{
    // For example, CountedRow(243, 9, 4, "clk", 0, 15) gives "4clk" to "12clk" with codes 0-8,
    // then "auto" with code 15 at position 9, so autoPosition equals count.
    AmdTimingOption row{item, count, {}, {}};
    for (int p = 0; p < count; ++p) {
        row.labels.push_back(std::to_string(first + p) + unit);
        row.codes.push_back(codeBase + p);
    }
    row.labels.push_back("auto");
    row.codes.push_back(autoCode);
    return row;
}

AmdTimingOption RefreshRow(int item)
{
    // Five latencies with codes 1-5, then "auto" at position 5 with code 7.
    return {item, 5, {"90ns", "110ns", "160ns", "300ns", "350ns", "auto"}, {1, 2, 3, 4, 5, 7}};
}

AmdTimingOption FourToSevenRow(int item)
{
    // "4clk" to "7clk" with codes 0-3, then "auto" at position 4 with code 7.
    return {item, 4, {"4clk", "5clk", "6clk", "7clk", "auto"}, {0, 1, 2, 3, 7}};
}

}  // namespace

// Eighteen rows in the order of BIOS items 242-259. The row for item 248 has "auto" first, so its
// autoPosition is 0 and its codes run 0-6 in label order. Item 256 starts its codes at 1: "3clk"
// is code 1 and "17clk" is code 15.
const std::array<AmdTimingOption, kAmdTimingRows> g_AmdTimingOptions = {
    AmdTimingOption{242, 2, {"1T", "2T", "auto"}, {0, 1, 2}},
    CountedRow(243, 9, 4, "clk", 0, 15),
    CountedRow(244, 8, 5, "clk", 0, 15),
    CountedRow(245, 8, 5, "clk", 0, 15),
    CountedRow(246, 16, 15, "clk", 0, 31),
    RefreshRow(247),
    AmdTimingOption{248, 0, {"auto", "5clk", "6clk", "7clk", "8clk", "10clk", "12clk"}, {0, 1, 2, 3, 4, 5, 6}},
    FourToSevenRow(249),
    FourToSevenRow(250),
    FourToSevenRow(251),
    CountedRow(252, 31, 12, "clk", 0, 31),
    RefreshRow(253),
    RefreshRow(254),
    RefreshRow(255),
    CountedRow(256, 15, 3, "clk", 1, 31),
    CountedRow(257, 9, 2, "clk", 2, 15),
    CountedRow(258, 8, 3, "clk", 2, 15),
    CountedRow(259, 9, 2, "clk", 0, 15),
};
