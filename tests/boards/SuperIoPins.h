#pragma once

#include <cstdint>

#include "sim/chips/F71889.h"

namespace boards_test {

// The Super I/O voltage levels and GPIO outputs a board drives, read and set
// straight on the simulated F71889. A machine fixture derives from it and
// provides sim::F71889& SuperIo().
template <class Fixture>
class SuperIoPins {
public:
    // A voltage level (0-2): its high bits in F0+level, its low bit in F3.
    int Level(int level)
    {
        return Chip().ConfigRegister(0x0B, static_cast<std::uint8_t>(0xF0 + level)) * 2 +
               ((Chip().ConfigRegister(0x0B, 0xF3) >> level) & 1);
    }
    // Puts a voltage level (0-2) at value.
    void SetLevel(int level, int value)
    {
        Chip().SetConfigRegister(0x0B, static_cast<std::uint8_t>(0xF0 + level), static_cast<std::uint8_t>(value >> 1));
        std::uint8_t low = Chip().ConfigRegister(0x0B, 0xF3);
        low = static_cast<std::uint8_t>((low & ~(1 << level)) | ((value & 1) << level));
        Chip().SetConfigRegister(0x0B, 0xF3, low);
    }
    // GPIO output-data bit of a Super I/O port.
    int GpioOut(int port, int bit)
    {
        return (Chip().ConfigRegister(6, static_cast<std::uint8_t>(0x81 + 16 * port)) >> bit) & 1;
    }
    void SetGpioOut(int port, int bit, int value)
    {
        const auto reg = static_cast<std::uint8_t>(0x81 + 16 * port);
        std::uint8_t byte = Chip().ConfigRegister(6, reg);
        byte = static_cast<std::uint8_t>((byte & ~(1 << bit)) | (value << bit));
        Chip().SetConfigRegister(6, reg, byte);
    }

private:
    sim::F71889& Chip() { return static_cast<Fixture&>(*this).SuperIo(); }
};

}  // namespace boards_test
