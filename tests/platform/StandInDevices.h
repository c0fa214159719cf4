#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cpuid/Cpuid.h"
#include "platform/driver/linux/LinuxHardware.h"

// Where the real-Linux backend finds its device files, all inside one test
// folder: pread/pwrite at an offset work on plain files as on /dev/port,
// /dev/mem, the msr device and /dev/nvram. The machine's own files are never
// reached.
inline platform::driver::linux_backend::DevicePaths StandInPaths(const std::filesystem::path& root)
{
    platform::driver::linux_backend::DevicePaths paths;
    paths.port = (root / "port").string();
    paths.memory = (root / "mem").string();
    paths.msr = (root / "msr").string();
    paths.pciRoot = (root / "pci").string();
    paths.ioports = (root / "ioports").string();
    paths.nvram = (root / "nvram").string();
    return paths;
}

// A stand-in file's bytes, written whole or read whole.
inline void WriteStandInFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string ReadStandInFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The processor the backend goes by, installed while it lives: an Intel
// Core i5-750 (Lynnfield, signature 0x106E5), whatever the test runs on.
class StandInProcessor final : public platform::cpuid::CpuidSource {
public:
    platform::cpuid::CpuidRegisters Execute(std::uint32_t leaf) override
    {
        if (leaf == 0) return {0x0B, 0x756E6547, 0x6C65746E, 0x49656E69};  // "GenuineIntel"
        if (leaf == 1) return {0x000106E5, 0, 0, 0};
        return {};
    }

private:
    platform::cpuid::ScopedCpuid m_scope{*this};
};
