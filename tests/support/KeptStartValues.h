#pragma once

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/StartReferences.h"

// Standard error while it lives.
class CapturedErrors {
public:
    CapturedErrors() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(m_previous); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string Text() const { return m_text.str(); }

private:
    std::stringstream m_text;
    std::streambuf* m_previous;
};

// The start-up values a machine keeps ("start.ref" at path), as the program reads them.
inline std::optional<platform::process::StartReferences::Content> ReadKeptStartValues(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return platform::process::StartReferences::Parse(text.str());
}

// The kept value of name; nothing when the file or the value is missing.
inline std::optional<std::vector<long>> KeptStartValue(const std::string& path, const std::string& name)
{
    const auto content = ReadKeptStartValues(path);
    if (!content) return std::nullopt;
    for (const auto& [kept, values] : content->values)
        if (kept == name) return values;
    return std::nullopt;
}

// Puts values in place of the kept value of name (the file must hold it), as
// a damaged or hand-edited file would hold them.
inline bool EditKeptStartValue(const std::string& path, const std::string& name, const std::vector<long>& values)
{
    auto content = ReadKeptStartValues(path);
    if (!content) return false;
    bool found = false;
    for (auto& [kept, old] : content->values) {
        if (kept != name) continue;
        old = values;
        found = true;
    }
    std::ofstream(path, std::ios::trunc) << platform::process::StartReferences::Format(*content);
    return found;
}

// The one line that tells the kept values at path damaged.
inline std::string DamagedStartValuesLine(const std::string& path)
{
    return "tunewright: The kept start-up values in " + path + " are damaged; they are read from the board again.\n";
}
