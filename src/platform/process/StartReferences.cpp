#include "platform/process/StartReferences.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <set>
#include <string_view>

#include "platform/process/KeptText.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/UserFile.h"

namespace platform::process {

namespace {

constexpr std::string_view kHeader = "Tunewright start references 1";
constexpr std::string_view kBoard = "board ";
constexpr std::string_view kStart = "start ";

std::mutex g_installedMutex;
std::shared_ptr<StartReferences> g_installed;

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

bool IsName(std::string_view name)
{
    if (name.empty()) return false;
    for (char c : name)
        if (!IsNameChar(c)) return false;
    return true;
}

// A text of one line that says something: no line break, no control character.
bool IsLineText(std::string_view text)
{
    if (text.empty()) return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// "<name> <integer> <integer> ..." with single spaces, at least one integer.
bool ParseValueLine(std::string_view line, std::string& name, std::vector<long>& values)
{
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return false;
    name.assign(line.substr(0, space));
    if (!IsName(name)) return false;
    values.clear();
    std::string_view rest = line.substr(space + 1);
    while (true) {
        const auto end = rest.find(' ');
        const std::string_view number = rest.substr(0, end);
        long value = 0;
        const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || ec != std::errc() || ptr != number.data() + number.size()) return false;
        values.push_back(value);
        if (end == std::string_view::npos) return true;
        rest = rest.substr(end + 1);
    }
}

// A damaged file is told once a run; its values are read from the board again.
void TellDamaged(const std::string& path)
{
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard lock(mutex);
    if (!told.insert(path).second) return;
    std::cerr << "tunewright: The kept start-up values in " << path
              << " are damaged; they are read from the board again.\n";
}

}  // namespace

StartReferences::StartReferences(std::string path, std::string board, std::string machineStart)
    : m_path(std::move(path)), m_board(std::move(board)), m_start(std::move(machineStart))
{
    Load();
}

void StartReferences::Load()
{
    // Without a machine start to name, nothing kept can be told to be this start's.
    if (m_path.empty() || m_start.empty()) return;
    ReadFailure failure = ReadFailure::None;
    const auto text = ReadOwnFile(m_path, kMaxBytes, &failure);
    if (!text) {
        // Missing is the first run of a machine; another user's file was refused (and logged).
        if (failure == ReadFailure::TooLarge || failure == ReadFailure::NotAFile || failure == ReadFailure::ReadError)
            TellDamaged(m_path);
        return;
    }
    const auto content = Parse(*text);
    if (!content) {
        TellDamaged(m_path);
        return;
    }
    // Kept for another board or in an earlier machine start: not this run's.
    if (content->board != m_board || content->start != m_start) return;
    m_values = content->values;
}

void StartReferences::Save() const
{
    if (m_path.empty() || m_start.empty()) return;
    // A file its reader would refuse is not written: the references last for the run.
    const std::string text = Format({m_board, m_start, m_values});
    if (text.size() > kMaxBytes) return;
    SaveOwnFile(m_path, text, 0600);
}

StartReferences::Holds StartReferences::Within(std::vector<std::pair<long, long>> ranges)
{
    return [ranges = std::move(ranges)](const std::vector<long>& values) {
        if (values.size() != ranges.size()) return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (values[i] < ranges[i].first || values[i] > ranges[i].second) return false;
        return true;
    };
}

std::vector<long> StartReferences::Take(const std::string& name, const std::vector<long>& measured, const Holds& holds)
{
    std::lock_guard lock(m_mutex);
    // Values the board cannot hold are no reading of it: used, never kept.
    const bool reading = !holds || holds(measured);
    for (std::size_t at = 0; at < m_values.size(); ++at) {
        auto& [kept, values] = m_values[at];
        if (kept != name) continue;
        // Kept for another shape of this value: not this value's, and not damaged.
        const bool sameShape = values.size() == measured.size();
        if (sameShape && (!holds || holds(values))) return values;
        if (sameShape) TellDamaged(m_path);
        if (reading) values = measured;
        else m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(at));
        Save();
        return measured;
    }
    // A name the file could not hold is measured every run.
    if (!reading || !IsName(name) || measured.empty()) return measured;
    m_values.emplace_back(name, measured);
    Save();
    return measured;
}

std::optional<std::vector<long>> StartReferences::Kept(const std::string& name, const Holds& holds)
{
    std::lock_guard lock(m_mutex);
    for (std::size_t at = 0; at < m_values.size(); ++at) {
        if (m_values[at].first != name) continue;
        if (!holds || holds(m_values[at].second)) return m_values[at].second;
        TellDamaged(m_path);
        m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(at));
        Save();
        return std::nullopt;
    }
    return std::nullopt;
}

std::string StartReferences::Format(const Content& content)
{
    std::string text(kHeader);
    text += '\n';
    // The board and the start as they were given, whatever bytes they hold.
    text += std::string(kBoard) + EscapeText(content.board) + '\n';
    text += std::string(kStart) + EscapeText(content.start) + '\n';
    for (const auto& [name, values] : content.values) {
        text += name;
        for (long value : values) text += ' ' + std::to_string(value);
        text += '\n';
    }
    return text;
}

std::optional<StartReferences::Content> StartReferences::Parse(const std::string& whole)
{
    // Spaces after the last line are padding, not a line.
    const std::string_view text = std::string_view(whole).substr(0, whole.find_last_not_of(' ') + 1);
    if (text.empty() || text.back() != '\n') return std::nullopt;
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest = rest.substr(end + 1);
    }
    if (lines.size() < 3 || lines[0] != kHeader || !lines[1].starts_with(kBoard) || !lines[2].starts_with(kStart))
        return std::nullopt;
    Content content;
    const auto board = UnescapeText(lines[1].substr(kBoard.size()));
    const auto start = UnescapeText(lines[2].substr(kStart.size()));
    if (!board || !start || board->empty() || start->empty()) return std::nullopt;
    content.board = *board;
    content.start = *start;
    std::set<std::string> names;
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::string name;
        std::vector<long> values;
        if (!ParseValueLine(lines[i], name, values) || !names.insert(name).second) return std::nullopt;
        content.values.emplace_back(std::move(name), std::move(values));
    }
    return content;
}

void InstallStartReferences(std::shared_ptr<StartReferences> references)
{
    std::lock_guard lock(g_installedMutex);
    g_installed = std::move(references);
}

std::shared_ptr<StartReferences> InstalledStartReferences()
{
    std::lock_guard lock(g_installedMutex);
    return g_installed;
}

std::vector<long> StartReference(const std::string& name, const std::vector<long>& measured,
                                 const StartReferences::Holds& holds)
{
    const auto references = InstalledStartReferences();
    return references ? references->Take(name, measured, holds) : measured;
}

std::optional<std::vector<long>> KeptStartReference(const std::string& name, const StartReferences::Holds& holds)
{
    const auto references = InstalledStartReferences();
    return references ? references->Kept(name, holds) : std::nullopt;
}

std::string KernelBootId()
{
    // A kernel file, not one a user can put in place.
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string id;
    if (!std::getline(file, id) || !IsLineText(id)) return {};
    return id;
}

}  // namespace platform::process
