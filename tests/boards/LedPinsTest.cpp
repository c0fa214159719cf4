// Every board's LED switches on every simulated machine: each switch drives
// exactly the pin its board wires to that LED group (a Super I/O GPIO output,
// a bit of the chipset's GPIO levels, a bit of an LED controller's register),
// a 1 there switching the group off; a switch the board does not have drives
// nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardOnMachine.h"
#include "sim/SmbusBus.h"
#include "support/MachineVariants.h"

namespace led_pins_test {
namespace {

enum Led { kCpu, kDdr, kVtt, kPch, kSlot, kHd };
const char* const kLedNames[] = {"CPU phase", "DDR phase", "VTT phase", "PCH phase", "slot", "HD"};

// A pin as the test names it: "sio P.B" (Super I/O GPIO port P output data
// bit B), "io 0xPORT.B" (a chipset GPIO level byte), "smbus 0xAA/0xRR.B" (an
// LED controller's register).
using Pins = std::set<std::string>;

// The output pins a switch can reach, read straight from the machine.
std::map<std::string, int> OutputPins(sim::Machine& machine)
{
    std::map<std::string, int> pins;
    auto bits = [&pins](const std::string& where, std::uint8_t byte) {
        for (int bit = 0; bit < 8; ++bit) pins[where + "." + std::to_string(bit)] = (byte >> bit) & 1;
    };
    // The F71889's GPIO output data (device 6, 0x81 + 16 * port); the boards
    // leave the chip in its configuration mode, and a key there changes nothing.
    if (machine.PortMapped(0x4E)) {
        machine.WritePort(0x4E, 0x87);
        machine.WritePort(0x4E, 0x87);
        machine.WritePort(0x4E, 0x07);
        machine.WritePort(0x4F, 0x06);
        for (int port = 0; port < 8; ++port) {
            std::uint8_t byte = 0;
            machine.WritePort(0x4E, static_cast<std::uint8_t>(0x81 + 16 * port));
            machine.ReadPort(0x4F, byte);
            bits("sio " + std::to_string(port), byte);
        }
    }
    // The chipset's GPIO levels: the Intel LPC bridge's GPIO base (0x48).
    std::uint8_t base[4] = {};
    if (machine.ReadPci(0x1F << 3, 0x48, base, 4) && (base[0] & 1) && base[1] != 0xFF) {
        const auto gpio = static_cast<std::uint16_t>((base[1] << 8 | base[0]) & 0xFFC0);
        for (int offset = 0x0C; offset <= 0x0F; ++offset) {
            std::uint8_t byte = 0;
            machine.ReadPort(static_cast<std::uint16_t>(gpio + offset), byte);
            char where[16];
            std::snprintf(where, sizeof where, "io 0x%X", gpio + offset);
            bits(where, byte);
        }
    }
    // The LED controllers' registers, but the states the controller at 0x32
    // reports back (registers 0x00 and 0x10, which follow its outputs).
    for (const std::uint8_t address : {0x30, 0x32}) {
        auto* chip = machine.Smbus().FindAs<sim::RegisterFileDevice>(address);
        if (!chip) continue;
        for (int reg = 0; reg < 0x20; ++reg) {
            if (address == 0x32 && (reg == 0x00 || reg == 0x10)) continue;
            char where[24];
            std::snprintf(where, sizeof where, "smbus 0x%02X/0x%02X", address, reg);
            bits(where, chip->Reg(static_cast<std::uint8_t>(reg)));
        }
    }
    return pins;
}

void Switch(Mainboard& board, Led led, bool off)
{
    switch (led) {
    case kCpu: board.SetCpuPhaseLed(off); break;
    case kDdr: board.SetDdrPhaseLed(off); break;
    case kVtt: board.SetVttPhaseLed(off); break;
    case kPch: board.SetPchPhaseLed(off); break;
    case kSlot: board.SetSlotLed(off); break;
    case kHd: board.SetHdLed(off); break;
    }
}

// One more LED group on a board's wiring.
std::map<Led, Pins> Both3(std::map<Led, Pins> wiring, Led led, const Pins& pins)
{
    wiring[led] = pins;
    return wiring;
}

struct Wiring {
    const char* variant;
    std::map<Led, Pins> pins;  // the switches the board has; every other drives nothing
};

Pins Sio(int port, int bit) { return {"sio " + std::to_string(port) + "." + std::to_string(bit)}; }
Pins Smbus(int address, int reg, int bit)
{
    char text[32];
    std::snprintf(text, sizeof text, "smbus 0x%02X/0x%02X.%d", address, reg, bit);
    return {text};
}
Pins Io(int port, int bit)
{
    char text[24];
    std::snprintf(text, sizeof text, "io 0x%X.%d", port, bit);
    return {text};
}
Pins Both(Pins a, const Pins& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The wiring of each board's LED groups, by machine variant (where a board
// version moves a pin, each version is named).
const std::map<Led, Pins> kRsRd5101 = {{kCpu, Sio(3, 2)}, {kDdr, Sio(7, 1)}};
const std::map<Led, Pins> kNvidiaPins = {{kCpu, Sio(5, 7)}, {kDdr, Sio(7, 1)}};
const std::map<Led, Pins> kLedController32 = {{kCpu, Smbus(0x32, 1, 3)}, {kDdr, Smbus(0x32, 1, 6)},
                                              {kVtt, Smbus(0x32, 1, 7)}, {kPch, Smbus(0x32, 1, 5)},
                                              {kSlot, Smbus(0x32, 1, 1)}, {kHd, Smbus(0x32, 1, 4)}};
const std::map<Led, Pins> kCpu56 = {{kCpu, Sio(5, 6)}};
const std::map<Led, Pins> kCpu56Ddr71 = {{kCpu, Sio(5, 6)}, {kDdr, Sio(7, 1)}};
const std::map<Led, Pins> kCpu71 = {{kCpu, Sio(7, 1)}};
const std::map<Led, Pins> kCpu41 = {{kCpu, Sio(4, 1)}};
const std::map<Led, Pins> kCpu5123 = {{kCpu, Both(Both(Sio(5, 1), Sio(5, 2)), Sio(5, 3))}};
const std::map<Led, Pins> kX58 = {{kDdr, Sio(3, 4)}, {kVtt, Sio(3, 1)}, {kPch, Sio(3, 2)}};
const std::map<Led, Pins> kNone = {};

const Wiring kWiring[] = {
    // AMD RS7xx/RS8xx and RD890/RX870.
    {"QB5101", kRsRd5101},
    {"QB5105", kRsRd5101},
    {"QB5106", {{kCpu, Smbus(0x30, 0x11, 5)}, {kDdr, Sio(7, 1)}}},
    {"QB5120", kCpu56Ddr71},
    {"QB5124", {{kCpu, Sio(5, 0)}, {kDdr, Sio(7, 1)}}},  // version 5
    {"QB5124@1.0", kCpu56Ddr71},
    {"QB5124@3.0", kCpu56Ddr71},
    {"QB5124@4.0", kCpu56Ddr71},
    {"QB5124@5.0", kCpu56Ddr71},
    {"QB5129", kNvidiaPins},  // GPIO 5.7 and 7.1, as the NVIDIA boards
    {"QB5129_3", {{kCpu, Sio(5, 7)}}},
    {"QB5133", {{kCpu, Sio(5, 7)}, {kDdr, Sio(7, 1)}, {kSlot, Sio(7, 2)}}},  // version 1
    {"QB5133@2.0", {{kCpu, Sio(5, 6)}, {kDdr, Sio(7, 1)}, {kSlot, Sio(7, 2)}}},
    // AMD SB7xx variants, 870/770 and 880G/890GX.
    {"QB5107", kCpu56},
    {"QB5120_1", kCpu56Ddr71},
    {"QB5124_1", kCpu56Ddr71},
    {"QB5130_3", kNone},
    {"QB5130_4", kNone},
    {"QB5130_4@3.1", kNone},
    {"QB5137", kNone},
    {"QB5138_1", kCpu56},
    {"QB5122", kCpu56},
    {"QB5122@1.0", kCpu56},
    {"QB5122@2.0", kCpu56},
    {"QB5122@3.0", kCpu56},
    {"QB5122@5.0", kCpu56},
    {"QB5122_2", kCpu56},
    {"QB5138", kCpu56},
    {"QB5138@1.0", kCpu56},
    {"QB5138@2.0", kCpu56},
    {"QB5131", kNone},
    {"QB5130", kNone},
    {"QB5130@1.0", kNone},
    // Intel P55/H57 with a digital PWM controller.
    {"QB5109", kLedController32},
    {"QB5110", kLedController32},
    {"QB5110@0.1", kLedController32},
    {"QB5111", kLedController32},
    {"QB5113", kLedController32},
    {"QB5113@0.1", kLedController32},
    {"QB5136", {{kCpu, Sio(5, 6)}, {kDdr, Smbus(0x32, 1, 6)}, {kVtt, Smbus(0x32, 1, 7)}, {kPch, Smbus(0x32, 1, 5)},
                {kSlot, Smbus(0x32, 1, 1)}, {kHd, Smbus(0x32, 1, 4)}}},
    {"QB5116", {{kCpu, Sio(6, 4)}}},
    {"QB5114", {{kCpu, Sio(5, 6)}, {kVtt, Sio(5, 6)}}},  // the VTT switch drives the CPU LED's pin
    {"QB5112", kCpu56},
    {"QB5112@0.2", kCpu56},
    // Intel P55/H55/Q57 with one voltage chip.
    {"QB5135", kCpu41},
    {"QB5132", kCpu71},
    {"QB5132@0", kCpu71},
    {"QB5132@-1", kCpu71},
    {"QB5127", kCpu71},
    {"QB5125", kCpu71},
    {"QB5118", kCpu71},
    {"QB5128", kCpu5123},
    {"QB5126", kCpu5123},
    {"QB5126@0", kCpu5123},
    {"QB5126@-1", kCpu5123},
    {"QB5126@11", kCpu5123},
    {"QB5126@2.0", {{kCpu, Sio(3, 0)}}},  // version 2
    {"QB5126@3.0", kCpu5123},
    {"QB5117", kCpu56},
    {"QB5115", kCpu56},
    {"QB5115@0", kCpu56},
    // Intel Core 2 and X58.
    {"QB5103", kCpu41},
    {"QB5139", kCpu41},
    {"QB5119", {{kCpu, Io(0x48C, 2)}}},
    {"QB5119_7", {{kCpu, Io(0x48C, 2)}}},
    {"QB5104", Both3(kX58, kCpu, Smbus(0x30, 0x11, 0))},
    {"QB5104@5.0", Both3(kX58, kCpu, Smbus(0x30, 0x11, 0))},
    {"QB5134", Both3(kX58, kCpu, Sio(3, 0))},
    // NVIDIA MCP61/MCP68/MCP72.
    {"QB5123", kCpu56},
    {"QB5123@2", kCpu56},
    {"QB5123_2", kCpu56},
    {"QB5123_2@1.0", kCpu56},
    {"QB5121", kNvidiaPins},
    {"QB5121_1", kNvidiaPins},
    {"QB5121_1@1.0", kNvidiaPins},
    {"QB5121_1@1.2", kNvidiaPins},
    {"QB5121_2", kNvidiaPins},
    {"QB5108", kNvidiaPins},
    {"QB5102", kNvidiaPins},
    {"QB5102_2", kNvidiaPins},
    {"QB5102_2@2.2", kNvidiaPins},
};

TEST(LedPins, EverySwitchDrivesExactlyItsBoardsPin)
{
    for (const char* variant : kMachineVariants) {
        SCOPED_TRACE(variant);
        boards_test::BoardOnMachine b;
        b.Build(variant);
        if (HasFatalFailure()) return;
        const Wiring* wiring = nullptr;
        for (const Wiring& w : kWiring)
            if (std::string(w.variant) == variant) wiring = &w;
        ASSERT_NE(wiring, nullptr) << "no wiring typed for this machine";
        std::map<Led, Pins> expected = wiring->pins;
        for (const Led led : {kCpu, kDdr, kVtt, kPch, kSlot, kHd}) {
            Switch(b.Board(), led, false);
            const auto on = OutputPins(b.Machine());
            Switch(b.Board(), led, true);
            const auto off = OutputPins(b.Machine());
            Pins driven;
            for (const auto& [pin, level] : off)
                if (on.at(pin) != level) driven.insert(pin + (level ? "" : " (0 = off)"));
            EXPECT_EQ(driven, expected[led]) << kLedNames[led] << " LEDs";
        }
    }
}

}  // namespace
}  // namespace led_pins_test
