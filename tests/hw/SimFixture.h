#pragma once

#include <memory>

#include "hw/HardwareIo.h"
#include "sim/SimDriver.h"

// A simulated system with the driver client open on it; the trace starts empty.
struct SimFixture {
    sim::SimulatedSystem system;
    HardwareIo io;
    sim::Machine& machine = system.GetMachine();

    SimFixture() { machine.GetTrace().Clear(); }
};
