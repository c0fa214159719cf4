/*
 * Hands a fatal start-up text to the driver platform's host when one is set; without a host it
 * prints to standard error and exits.
 */
#include "hw/ChipFatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/driver/DriverPlatform.h"

namespace hw {

void ReportFatal(const std::string& text)
{
    if (platform::driver::HostEnvironment* host = platform::driver::CurrentDriverPlatform().host) {
        host->Fatal(text);
        return;
    }
    std::fprintf(stderr, "tunewright: %s\n", text.c_str());
    std::exit(0);
}

}  // namespace hw
