#pragma once

#include <span>

namespace hw::spd {

// The JEP106 manufacturer list of one bank (0 = bank 1, no continuation code,
// up to 6 = bank 7), entries "0xNN;Name;" in the standard's order with the code
// carrying its odd-parity bit. An empty list for any other bank.
std::span<const char* const> Jep106Bank(int bank);

}  // namespace hw::spd
