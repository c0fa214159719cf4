#include "sim/chips/FanController.h"

namespace sim {

std::shared_ptr<RegisterFileDevice> MakeFanController()
{
    auto device = std::make_shared<RegisterFileDevice>();
    device->Reg(0x16) = 0x05;
    device->Reg(0x17) = 0xDC;
    device->Reg(0x18) = 0x0F;
    device->Reg(0x19) = 0xFF;
    device->Reg(0x75) = 0xFF;
    device->Reg(0x85) = 0xFF;
    return device;
}

std::shared_ptr<RegisterFileDevice> AttachFanController(SmbusBus& bus, std::uint8_t address)
{
    auto device = MakeFanController();
    bus.Attach(address, device);
    return device;
}

}  // namespace sim
