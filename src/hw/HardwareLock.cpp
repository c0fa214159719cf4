#include "hw/HardwareLock.h"

#include <atomic>

namespace hw {

std::recursive_mutex& HardwareMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

namespace {

std::atomic<std::uint64_t> g_chipWrites{0};

}  // namespace

std::uint64_t ChipWrites() { return g_chipWrites.load(); }
void CountChipWrite() { ++g_chipWrites; }

}  // namespace hw
