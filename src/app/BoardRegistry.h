#pragma once

#include <span>

#include "board/BoardFactory.h"

// The board classes this build can construct (the board factory's registry).
std::span<const board::BoardRegistration> BuiltBoardClasses();
