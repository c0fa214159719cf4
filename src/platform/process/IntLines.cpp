#include "platform/process/IntLines.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/process/Folders.h"

namespace platform::process {

namespace {

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::optional<long> ParseLine(std::string_view line)
{
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsSpace(line[begin])) ++begin;
    while (end > begin && IsSpace(line[end - 1])) --end;
    if (begin < end && line[begin] == '+') ++begin;  // from_chars takes no '+'
    if (begin == end) return std::nullopt;
    long value = 0;
    const auto [stop, error] = std::from_chars(line.data() + begin, line.data() + end, value);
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
        lines.m_lines.push_back(ParseLine(text.substr(at, next - at)));
        at = next + 1;
    }
    return lines;
}

std::optional<IntLines> IntLines::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return Parse(text);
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
        text += eol;
    }
    return text;
}

bool SaveIntLines(const std::string& path, const std::vector<long>& values, std::string_view eol)
{
    return WriteFileAtomically(path, FormatIntLines(values, eol));
}

}  // namespace platform::process
