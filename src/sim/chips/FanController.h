#pragma once

#include <cstdint>
#include <memory>

#include "sim/SmbusBus.h"

namespace sim {

// The SMBus fan controller (0x5C): two tachometer counts at 0x16/0x17 and
// 0x18/0x19 (high byte first) and the duties at 0x75 and 0x85, plain byte
// registers. At power-on fan 1 turns at 1000 rpm, fan 2 is not connected
// (0x0FFF) and both duties are full.
std::shared_ptr<RegisterFileDevice> MakeFanController();
std::shared_ptr<RegisterFileDevice> AttachFanController(SmbusBus& bus, std::uint8_t address = 0x5C);

}  // namespace sim
