/*
 * Checks three simulated register devices by calling their byte-data read and write methods
 * directly, with no machine around them.
 */
#include <gtest/gtest.h>

#include "sim/devices/DigitalPwmDevices.h"

TEST(PwmControllerDevice, FixedPhaseCountAndReadOnlyCpuSide)
{
    sim::PwmControllerDevice pwm;
    pwm.SetActivePhases(5);
    pwm.SetVidCode(0x42);
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg) pwm.WriteByteData(reg, 0x66);
    std::uint8_t value = 0;
    // Register 0x1C keeps reading 6 whether 0x13 to 0x16 hold 0x66 or the automatic bytes, and
    // despite SetActivePhases(5).
    ASSERT_TRUE(pwm.ReadByteData(0x1C, value));
    EXPECT_EQ(value, 6);
    // The automatic control bytes leave the count to the controller.
    const std::uint8_t automatic[4] = {135, 101, 67, 33};
    for (std::uint8_t i = 0; i < 4; ++i) pwm.WriteByteData(static_cast<std::uint8_t>(0x13 + i), automatic[i]);
    pwm.ReadByteData(0x1C, value);
    EXPECT_EQ(value, 6);
    // VID, load and count come from the CPU side.
    pwm.WriteByteData(0x1B, 0x10);
    pwm.WriteByteData(0x19, 0x10);
    // 0x1B still reads the 0x42 given by SetVidCode, so the write of 0x10 to it was dropped.
    pwm.ReadByteData(0x1B, value);
    EXPECT_EQ(value, 0x42);
    // 136 (0x88) and 8 differ only in bit 7, and the expected outputs differ by 10000.
    pwm.WriteByteData(0x09, 136);
    EXPECT_EQ(pwm.OutputVoltage(), 125000);
    pwm.WriteByteData(0x09, 8);
    EXPECT_EQ(pwm.OutputVoltage(), 115000);
}

TEST(LedPhaseControllerDevice, StateRegistersFollowTheOutputs)
{
    sim::LedPhaseControllerDevice leds;
    leds.WriteByteData(0x01, 0x92);
    leds.WriteByteData(0x11, 0x2A);  // DDR, PCH and VTT fixed
    std::uint8_t value = 0;
    // 0x00 reads back the 0x92 written to 0x01, while 0x10 reads 0x15 rather than a copy of the
    // 0x2A written to 0x11.
    leds.ReadByteData(0x00, value);
    EXPECT_EQ(value, 0x92);
    leds.ReadByteData(0x10, value);
    EXPECT_EQ(value, 0x15);
    leds.WriteByteData(0x00, 0);  // input registers ignore writes
    leds.ReadByteData(0x00, value);
    EXPECT_EQ(value, 0x92);
}

TEST(VoltageDacDevice, ReferenceChannelsReportTheCentreAs0x40)
{
    sim::VoltageDacDevice dac(0x0C);  // registers 2 and 3
    // Register 1 lies outside the mask and reads back its 0, while register 2, inside it, reads
    // 0x40 after the same write.
    for (std::uint8_t reg = 1; reg <= 3; ++reg) dac.WriteByteData(reg, 0);
    std::uint8_t value = 0xFF;
    dac.ReadByteData(1, value);
    EXPECT_EQ(value, 0);
    dac.ReadByteData(2, value);
    EXPECT_EQ(value, 0x40);
    dac.WriteByteData(3, 5);
    dac.ReadByteData(3, value);
    EXPECT_EQ(value, 5);
}
