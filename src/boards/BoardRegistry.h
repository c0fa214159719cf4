#pragma once

#include <span>

#include "board/BoardFactory.h"

namespace boards {

// Every board class built into the program, for the board factory. A class of
// the board table that is not listed here is reported as unsupported.
std::span<const board::BoardRegistration> RegisteredBoards();

}  // namespace boards
