#pragma once

#include <cstddef>
#include <string>

#include "sim/Machine.h"

// How many requests the simulated machine's driver refused: each is a
// protocol violation "... outside the driver's access list ...".
inline std::size_t CountAccessRefusals(sim::Machine& machine)
{
    std::size_t n = 0;
    for (const std::string& v : machine.GetViolations().List())
        n += v.find("outside the driver's access list") != std::string::npos;
    return n;
}
