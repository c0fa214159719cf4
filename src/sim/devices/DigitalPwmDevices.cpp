/*
 * Gives each SMBus register-file device the behaviour of its part. Registers fed from the hardware
 * side are made read-only, and write or read hooks derive reported registers from written ones.
 */
#include "sim/devices/DigitalPwmDevices.h"

namespace sim {

PwmControllerDevice::PwmControllerDevice()
{
    SetReadOnly(0x19);
    SetReadOnly(0x1B);
    SetReadOnly(0x1C);
    for (std::uint8_t reg = 0x13; reg <= 0x16; ++reg)
        OnWrite(reg, [this](std::uint8_t, std::uint8_t) { OnPhaseControlWrite(); });
}

void PwmControllerDevice::OnPhaseControlWrite()
{
    const std::uint8_t first = Reg(0x13);
    for (std::uint8_t reg = 0x14; reg <= 0x16; ++reg)
        if (Reg(reg) != first) return;
    const std::uint8_t count = first & 0x0F;
    if (count != 0 && (first >> 4) == count) Reg(0x1C) = count;
}

int PwmControllerDevice::OutputVoltage() const
{
    const int vid = Reg(0x1B);
    // VID codes 0 and 1 give 0 V, code 2 gives 1.6 V (160000 in 10 uV), and each further code is
    // 6.25 mV lower; code 0x12 gives 160000 - 625 * 16 = 150000, which is 1.5 V.
    const int base = vid < 2 ? 0 : 160000 - 625 * (vid - 2);
    const int offset = Reg(0x09);
    // An offset of 0x85 adds five steps (+31.25 mV); 0x05 subtracts five.
    return base + (offset & 0x80 ? 625 * (offset & 0x7F) : -625 * offset);
}

RailOutput PwmCoreRail(std::shared_ptr<PwmControllerDevice> pwm)
{
    // Dividing by 100000 turns 10 uV units into volts, read afresh on each call.
    return [pwm = std::move(pwm)] { return pwm->OutputVoltage() / 100000.0; };
}

PowerMonitorDevice::PowerMonitorDevice()
{
    for (int reg = 0x01; reg <= 0x04; ++reg) SetReadOnly(static_cast<std::uint8_t>(reg));
    for (int reg = 0x11; reg <= 0x1A; ++reg) SetReadOnly(static_cast<std::uint8_t>(reg));
}

void PowerMonitorDevice::MeasureCore(RailOutput core)
{
    MeasureRail(*this, 0x02, {std::move(core), 1.0, kCoreDroopVolts}, 0.008);
}

RailAdcDevice::RailAdcDevice()
{
    for (int reg = 0; reg < 256; ++reg) SetReadOnly(static_cast<std::uint8_t>(reg));
}

LedPhaseControllerDevice::LedPhaseControllerDevice()
{
    SetReadOnly(0x00);
    SetReadOnly(0x10);
    OnWrite(0x01, [this](std::uint8_t, std::uint8_t value) { Reg(0x00) = value; });
    OnWrite(0x11, [this](std::uint8_t, std::uint8_t value) {
        // Each mode bit written to 0x11 is reported in 0x10 as the rail's extra-phase bit: DDR 5
        // to 4, PCH 1 to 0, VTT 3 to 2.
        std::uint8_t state = 0;
        if (value & 0x20) state |= 0x10;  // DDR
        if (value & 0x02) state |= 0x01;  // PCH
        if (value & 0x08) state |= 0x04;  // VTT
        Reg(0x10) = state;
    });
}

VoltageDacDevice::VoltageDacDevice(std::uint8_t referenceChannels)
{
    for (std::uint8_t reg = 1; reg <= 3; ++reg)
        if (referenceChannels & (1u << reg)) OnRead(reg, [](std::uint8_t, std::uint8_t stored) -> std::uint8_t { return stored == 0 ? 0x40 : stored; });
}

void AttachVoltageDac(SmbusBus& bus, VoltageDacs& dacs, std::uint8_t address, std::uint8_t referenceChannels)
{
    auto device = std::make_shared<VoltageDacDevice>(referenceChannels);
    // A second DAC attached at the same address replaces the map entry.
    dacs[address] = device;
    bus.Attach(address, device);
}

}  // namespace sim
