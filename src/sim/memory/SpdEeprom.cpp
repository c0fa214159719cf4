/*
 * Creates a register-file device loaded with an SPD image, marks all 256 registers read-only, and
 * attaches it at the given SMBus address.
 */
#include "sim/memory/SpdEeprom.h"

namespace sim {

std::shared_ptr<RegisterFileDevice> AttachSpdEeprom(Machine& machine, std::uint8_t address, const SpdImage& image)
{
    auto eeprom = std::make_shared<RegisterFileDevice>();
    eeprom->Load(image);
    for (int reg = 0; reg < 256; ++reg) eeprom->SetReadOnly(static_cast<std::uint8_t>(reg));
    machine.Smbus().Attach(address, eeprom);
    return eeprom;
}

}  // namespace sim
