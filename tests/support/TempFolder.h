#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// A fresh folder for one test, removed afterwards; optionally the user data
// folder ($TUNEWRIGHT_HOME) while it lives.
class TempFolder {
public:
    explicit TempFolder(bool asUserData = false) : m_asUserData(asUserData)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tw-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        if (m_asUserData) {
            if (const char* old = std::getenv("TUNEWRIGHT_HOME")) m_previous = old, m_hadPrevious = true;
            ::setenv("TUNEWRIGHT_HOME", m_path.c_str(), 1);
        }
    }
    ~TempFolder()
    {
        if (m_asUserData) {
            if (m_hadPrevious) ::setenv("TUNEWRIGHT_HOME", m_previous.c_str(), 1);
            else ::unsetenv("TUNEWRIGHT_HOME");
        }
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return (std::filesystem::path(m_path) / name).string(); }
    const std::string& Path() const { return m_path; }

    void Write(const std::string& name, const std::string& content) const
    {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(File(name)).parent_path(), error);
        std::ofstream(File(name), std::ios::binary) << content;
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(File(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

private:
    std::string m_path;
    bool m_asUserData;
    bool m_hadPrevious = false;
    std::string m_previous;
};

// Where the program keeps the simulated machine that variable names ("QB5136",
// "QB5110@0.1", "QB5136+switch-on") in its user folder: "machines/<class>/",
// the board's own files (mode files, "default.oc", "auto.timing") with it.
inline std::string MachineFolder(const std::string& variable)
{
    return "machines/" + variable.substr(0, variable.find_first_of("@+")) + "/";
}
