#pragma once

#include <cstdint>
#include <memory>

#include "sim/Machine.h"
#include "sim/memory/SpdImages.h"

namespace sim {

// The SPD EEPROM of a memory module at an SMBus address (0xA0, 0xA2, ...
// 0xAA): byte reads answer from the image; the part is write-protected, so a
// write is acknowledged and changes nothing (the bus flags it as a violation).
std::shared_ptr<RegisterFileDevice> AttachSpdEeprom(Machine& machine, std::uint8_t address, const SpdImage& image);

}  // namespace sim
