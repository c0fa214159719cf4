#pragma once

#include <cstdint>
#include <memory>

#include "sim/SmbusBus.h"

namespace sim {

// A fan's tachometer count (1500000 / rpm) at a PWM duty (0-255), from its
// count at full duty: the fan turns in proportion to its duty, and stands
// (0x0FFF, the stopped count) at duty 0. A fan that is not connected
// (0x0FFF or more at full duty) stays so.
std::uint16_t FanCountAtDuty(std::uint16_t fullDutyCount, std::uint8_t duty);

// The SMBus fan controller (0x5C): two tachometer counts at 0x16/0x17 and
// 0x18/0x19 (high byte first) and the duties at 0x75 and 0x85, plain byte
// registers but for the counts, which follow the duties (the registers hold
// each fan's count at full duty). At power-on fan 1 turns at 1000 rpm, fan 2
// is not connected (0x0FFF) and both duties are full.
std::shared_ptr<RegisterFileDevice> MakeFanController();
std::shared_ptr<RegisterFileDevice> AttachFanController(SmbusBus& bus, std::uint8_t address = 0x5C);

}  // namespace sim
