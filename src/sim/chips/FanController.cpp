/*
 * Builds the SMBus fan controller as a register file whose two tachometer count pairs are worked
 * out on each read from the stored full-duty count and that fan's duty register, so a program that
 * lowers a duty sees its fan slow. FanCountAtDuty holds the scaling rule, and AttachFanController
 * only adds the bus attachment.
 */
#include "sim/chips/FanController.h"

#include <utility>

namespace sim {

std::uint16_t FanCountAtDuty(std::uint16_t fullDutyCount, std::uint8_t duty)
{
    constexpr std::uint16_t kStopped = 0x0FFF;
    // A count of zero, or one at or above the stopped value, passes through unchanged, so an
    // unconnected fan stays unconnected at any duty.
    if (fullDutyCount >= kStopped || fullDutyCount == 0) return fullDutyCount;
    if (duty == 0) return kStopped;
    // The count grows as the duty falls. For example, a full count of 1500 at duty 0x80 gives
    // 1500*255/128 = 2988. A result reaching 0x0FFF is held at 0x0FFE, so a slow fan that still
    // turns never reads as stopped.
    const unsigned count = fullDutyCount * 255u / duty;
    return static_cast<std::uint16_t>(count < kStopped ? count : kStopped - 1);
}

std::shared_ptr<RegisterFileDevice> MakeFanController()
{
    auto device = std::make_shared<RegisterFileDevice>();
    // Fan 1's count (0x16/0x17) follows duty 0x75, fan 2's (0x18/0x19) duty 0x85.
    RegisterFileDevice* file = device.get();
    for (const auto& [countHigh, duty] : {std::pair<std::uint8_t, std::uint8_t>{0x16, 0x75}, {0x18, 0x85}}) {
        // Both bytes of a pair share this handler. It rebuilds the whole count and returns the
        // high byte for countHigh and the low byte otherwise.
        const auto read = [file, countHigh, duty](std::uint8_t command, std::uint8_t) {
            const auto full = static_cast<std::uint16_t>(file->Reg(countHigh) << 8 | file->Reg(countHigh + 1));
            const std::uint16_t count = FanCountAtDuty(full, file->Reg(duty));
            return static_cast<std::uint8_t>(command == countHigh ? count >> 8 : count);
        };
        device->OnRead(countHigh, read);
        device->OnRead(static_cast<std::uint8_t>(countHigh + 1), read);
    }
    // 0x05DC is 1500, which is 1000 rpm by the 1500000 / rpm rule.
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
