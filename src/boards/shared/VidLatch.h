#pragma once

#include <cstdint>

class SMBus;

namespace boards {

// Opens (sets bit 6) or closes (clears it) the VID latch in register 0x17 of
// a voltage chip, with the "LatchVID(open) => %X\n" / "LatchVID(close) =>
// %X\n" trace lines of the register before and after. The register holds
// more than the latch: after a failed read nothing is written.
void LatchVid(SMBus& smbus, std::uint8_t address, bool open);

}  // namespace boards
