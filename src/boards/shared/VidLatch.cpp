/*
 * Changes bit 6 of register 0x17 of a voltage chip on the SMBus by read-modify-write, tracing the
 * register before and after the change.
 */
#include "boards/shared/VidLatch.h"

#include "board/BoardText.h"
#include "boards/shared/BoardHooks.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/SMBus.h"

namespace boards {

void LatchVid(SMBus& smbus, std::uint8_t address, bool open)
{
    const char* line = open ? "LatchVID(open) => %X\n" : "LatchVID(close) => %X\n";
    hw::HardwareTransaction transaction;
    std::uint8_t reg = 0;
    if (!smbus.TryReadByte(address, 0x17, reg)) return;
    DebugTrace(board::Format(line, reg));
    // Example: 0x15 opens to 0x55, and 0x55 closes back to 0x15.
    reg = static_cast<std::uint8_t>(open ? reg | 0x40 : reg & 0xBF);
    DebugTrace(board::Format(line, reg));
    smbus.WriteByte(address, 0x17, reg);
}

}  // namespace boards
