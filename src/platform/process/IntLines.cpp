/*
 * Turns a settings file into one optional long per line and writes such a list back. Load and
 * LoadOwn read at most kMaxBytes, FromText refuses binary text or text without a number, then
 * Parse splits the lines and ParseLine reads each line on its own; saving formats the values and
 * writes them through WriteFileAtomically or WriteOwnFile.
 */
#include "platform/process/IntLines.h"

#include <cctype>
#include <charconv>
#include <algorithm>

#include "platform/process/Folders.h"
#include "platform/process/UserFile.h"

namespace platform::process {

namespace {

bool IsSpace(char c)
{
    // The cast keeps bytes from 0x80 on, which are negative in a signed char, within the range
    // isspace accepts.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Text as an editor writes it: no control character but white space.
bool IsText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, CR and LF pass, so CR LF files and UTF-8 bytes count as text; a single NUL or DEL
        // makes the whole file binary.
        return (byte < 0x20 && !IsSpace(c)) || byte == 0x7F;
    });
}

std::optional<long> ParseLine(std::string_view line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsSpace(line[begin])) ++begin;
    while (end > begin && IsSpace(line[end - 1])) --end;
    // Trimming comes first, so " +7\r" reads as 7; a line of only spaces, or only "+", is nothing.
    if (begin < end && line[begin] == '+') ++begin;  // from_chars takes no '+'
    if (begin == end) return std::nullopt;
    long value = 0;
    const auto [stop, error] = std::from_chars(line.data() + begin, line.data() + end, value);
    // A value past the range of long, or leftover text such as "12ab" or "1 2", makes the line
    // nothing.
    if (error != std::errc() || stop != line.data() + end) return std::nullopt;
    return value;
}

}  // namespace

IntLines IntLines::Parse(std::string_view text)
{
    IntLines lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = text.find('\n', at);
        if (next == std::string_view::npos) next = text.size();
        // A final newline adds no empty line: "1\r\n\r\n" gives two lines, 1 and nothing, and
        // empty text gives none.
        lines.m_lines.push_back(ParseLine(text.substr(at, next - at)));
        at = next + 1;
    }
    return lines;
}

namespace {

std::optional<IntLines> FromText(const std::optional<std::string>& text)
{
    if (!text || !IsText(*text)) return std::nullopt;
    IntLines lines = IntLines::Parse(*text);
    if (!lines.AnyValue()) return std::nullopt;
    return lines;
}

}  // namespace

std::optional<IntLines> IntLines::Load(const std::string& path)
{
    return FromText(ReadUserFile(path, kMaxBytes));
}

std::optional<IntLines> IntLines::LoadOwn(const std::string& path)
{
    return FromText(ReadOwnFile(path, kMaxBytes));
}

std::optional<long> IntLines::At(std::size_t index) const
{
    return index < m_lines.size() ? m_lines[index] : std::nullopt;
}

bool IntLines::AnyValue() const
{
    for (const auto& line : m_lines)
        if (line) return true;
    return false;
}

std::string FormatIntLines(const std::vector<long>& values, std::string_view eol)
{
    std::string text;
    for (long value : values) {
        text += std::to_string(value);
        // Every value ends with eol, the last one too: {1, -2} gives "1\r\n-2\r\n", and no values
        // give "".
        text += eol;
    }
    return text;
}

bool SaveIntLines(const std::string& path, const std::vector<long>& values, std::string_view eol)
{
    return WriteFileAtomically(path, FormatIntLines(values, eol));
}

bool SaveOwnIntLines(const std::string& path, const std::vector<long>& values)
{
    return WriteOwnFile(path, FormatIntLines(values));
}

}  // namespace platform::process
