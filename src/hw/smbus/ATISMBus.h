#pragma once

#include "hw/smbus/PortHostSMBus.h"
