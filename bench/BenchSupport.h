#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/ui/Ui.h"

// What the program benchmarks share.
namespace bench {

// A private temporary folder of the benchmark's own (owner only, mode 0700),
// for its instance lock: the program uses no folder that others may write
// in, and the shared temporary folder is one. Made at start, removed with
// what is in it at the end.
class PrivateFolder {
public:
    PrivateFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "tunewright-bench-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data())) m_path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Whether the run measured what it should: the main window came up and no
// message box was asked for (a box waits for a user no benchmark has; boxes
// shows each one's text instead of waiting). Says why not on stderr.
inline bool RanUnattended(const char* program, bool windowShown, const platform::ui::ScriptedHost& boxes)
{
    for (const auto& box : boxes.Messages()) std::fprintf(stderr, "%s: message box: %s\n", program, box.text.c_str());
    if (!windowShown) std::fprintf(stderr, "%s: the main window was never shown\n", program);
    return windowShown && boxes.Messages().empty();
}

}  // namespace bench
