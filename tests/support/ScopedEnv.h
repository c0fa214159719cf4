/*
 * Swaps an environment variable for a scope's life: the constructor saves any old value, then sets
 * or unsets it, and the destructor puts the saved value back, or unsets it when there was none.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or, with nullptr, unsets) an environment variable while it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // A set but empty value is saved too, so it comes back set rather than unset.
        if (const char* old = std::getenv(name)) m_previous = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_previous) ::setenv(m_name.c_str(), m_previous->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};
