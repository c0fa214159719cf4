#pragma once

#include <cstdint>
#include <memory>

#include "sim/Machine.h"
#include "sim/SmbusBus.h"
#include "sim/chips/F71889.h"

namespace sim {

// The hardware-monitor readings of a running machine, changed in physical
// units while the program reads them (a fan that stops, a hot CPU, a rail
// that sags). Each change is made under the machine's request lock, so a
// board's reading sees either the old value or the new one.
class MonitorSensors {
public:
    // fanController: the SMBus fan controller of boards that have one (system fans 3 and 4).
    MonitorSensors(Machine& machine, F71889& superIo, std::shared_ptr<RegisterFileDevice> fanController = {});

    // Temperature registers 0x72, 0x74, 0x76: whole degrees, 0-255.
    void SetTemperature(std::uint8_t reg, int celsius);
    // Fans 0-2 are the Super I/O's, 3 and 4 the fan controller's (counts at
    // 0x16/0x17 and 0x18/0x19). 0 rpm is a stopped fan; counts are 1500000 / rpm.
    void SetFanRpm(int fan, int rpm);
    // A voltage input 0x20-0x28: volts at the chip's pin (8 mV steps, 0-2.04 V),
    // before the board's divider.
    void SetPinVolts(std::uint8_t reg, double volts);

    // The tachometer count the chip shows for rpm (0x0FFF when stopped).
    static std::uint16_t FanCount(int rpm);

private:
    Machine& m_machine;
    F71889& m_superIo;
    std::shared_ptr<RegisterFileDevice> m_fanController;
};

}  // namespace sim
