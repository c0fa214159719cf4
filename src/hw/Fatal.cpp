/*
 * Passes a fatal text to the current driver platform's host; when no host is set, nothing happens.
 */
#include "hw/Fatal.h"

#include "platform/driver/DriverPlatform.h"

namespace hw {

void ShowFatal(const std::string& text)
{
    const platform::driver::DriverPlatform& platform = platform::driver::CurrentDriverPlatform();
    if (platform.host) platform.host->Fatal(text);
}

}  // namespace hw
