#pragma once

#include <atomic>

namespace platform {

// One process-wide stand-in of kind T chosen at start-up (or by a test): the
// installed one, else the real machine's.
template <typename T>
class Installed {
public:
    T& Current(T& real) const
    {
        T* installed = m_installed.load(std::memory_order_acquire);
        return installed ? *installed : real;
    }
    // nullptr restores the real machine's. Returns the previous one.
    T* Install(T* service) { return m_installed.exchange(service, std::memory_order_acq_rel); }

private:
    std::atomic<T*> m_installed{nullptr};
};

// Installs a stand-in for the lifetime of the object.
template <typename T, T* (*InstallFunction)(T*)>
class ScopedInstall {
public:
    explicit ScopedInstall(T& service) : m_previous(InstallFunction(&service)) {}
    ~ScopedInstall() { InstallFunction(m_previous); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T* m_previous;
};

}  // namespace platform
