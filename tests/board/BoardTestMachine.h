#pragma once

#include <cstdint>
#include <memory>

#include "board/BoardClasses.h"
#include "sim/Machine.h"
#include "sim/SmbusBus.h"
#include "sim/chips/SmbusHosts.h"

// The parts of a machine that every board constructor touches: the SMBus host
// of the chipset's kind and one memory module of the given type (SPD byte 2).
inline void AddBoardBasics(sim::Machine& machine, board::SmbusKind kind, std::uint8_t memoryType = 11)
{
    switch (kind) {
    case board::SmbusKind::Intel: sim::AttachIntelSmbusHost(machine); break;
    case board::SmbusKind::Ati: sim::AttachAtiSmbusHost(machine); break;
    case board::SmbusKind::NVidia: sim::AttachNvidiaSmbusHost(machine); break;
    }
    auto eeprom = std::make_shared<sim::RegisterFileDevice>();
    eeprom->Reg(0) = 0x80;
    eeprom->Reg(2) = memoryType;
    machine.Smbus().Attach(0xA0, eeprom);
}
