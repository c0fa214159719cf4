/*
 * Parses, formats, reads and writes the mode files; a process-wide hold flag turns every save into
 * a no-op that reports failure.
 */
#include "app/ModeFiles.h"

#include <atomic>
#include <cctype>
#include <charconv>

#include "platform/process/Folders.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/UserFile.h"

std::optional<int> ParseModeText(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::size_t begin = at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return std::nullopt;
    // from_chars takes no '+'; the stream extractor would.
    if (text[begin] == '+') ++begin;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + begin, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;  // out of int range: the extractor fails too
    return value;
}

std::string ModeText(int mode)
{
    // Mode 3 becomes the text 3 followed by CR LF.
    return std::to_string(mode) + "\r\n";
}

std::optional<int> LoadModeFile(const std::string& name)
{
    // The read is capped at kModeFileMaxBytes, so a larger file yields no mode.
    const auto text = platform::process::ReadOwnFile(platform::process::BoardFile(name), kModeFileMaxBytes);
    if (!text) return std::nullopt;
    return ParseModeText(*text);
}

namespace {

// Atomic, so the hold can be set and checked from different threads.
std::atomic<bool> g_modeFilesHeld{false};

}  // namespace

void HoldModeFiles(bool hold) { g_modeFilesHeld = hold; }

bool SaveModeFile(const std::string& name, int mode)
{
    if (g_modeFilesHeld) return false;
    return platform::process::SaveOwnFile(platform::process::BoardFile(name), ModeText(mode));
}
