#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/driver/BoardWrites.h"

// The SMBus transfers each board class makes: each slave (8-bit address, read
// bit clear) in each direction, with the kinds of transfer its code uses on
// it. The access gate serves a machine only what its board makes, and the
// simulated hosts flag anything else they are made to start.
namespace platform::driver {

enum class SmbusFamily : std::uint8_t { Intel, Amd, Nvidia };

// The kinds of transfer the boards make: byte data (every slave but the
// clock generator) and word data (the clock generator's clock bytes).
enum class SmbusKind : std::uint8_t { ByteData, WordData };

// "byte data", "word data".
const char* ToString(SmbusKind kind);

// The kind a start names, from the byte whose write starts the transfer: on
// Intel and AMD the control register (its start bit and protocol, nothing
// else set), on NVIDIA the protocol register (its read bit aside). nullopt
// for a start the boards never write.
std::optional<SmbusKind> SmbusStartKind(SmbusFamily family, std::uint8_t start);

// Whether the board makes transfers of the kind to the slave in the direction.
bool SmbusTransferUsed(std::string_view board, std::uint8_t slave, bool read, SmbusKind kind);
// Whether it reaches the slave in the direction with any kind.
bool SmbusSlaveUsed(std::string_view board, std::uint8_t slave, bool read);

}  // namespace platform::driver
