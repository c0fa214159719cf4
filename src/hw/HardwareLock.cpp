#include "hw/HardwareLock.h"

namespace hw {

std::recursive_mutex& HardwareMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace hw
