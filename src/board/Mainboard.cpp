#include "board/Mainboard.h"

#include "hw/smbus/SMBus.h"
#include "platform/driver/DriverPlatform.h"

DDRSPD* Mainboard::CreateSpdReader()
{
    // placeholder until the SPD readers land
    if (auto* host = platform::driver::CurrentDriverPlatform().host) host->Fatal("Unknown DDR!");
    return nullptr;
}
