#pragma once

#include <filesystem>
#include <string>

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
