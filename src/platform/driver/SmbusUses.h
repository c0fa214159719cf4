#pragma once

#include <cstdint>
#include <optional>

// The SMBus transfers the boards make, per family of host controller: each
// slave (8-bit address, read bit clear) in each direction, with the kinds of
// transfer the boards' drivers use on it. The access gate serves nothing
// else, and the simulated hosts flag anything else they are made to start.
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

// Whether the boards make transfers of the kind to the slave in the
// direction on the family's hosts.
bool SmbusTransferUsed(SmbusFamily family, std::uint8_t slave, bool read, SmbusKind kind);
// Whether they reach the slave in the direction there with any kind.
bool SmbusSlaveUsed(SmbusFamily family, std::uint8_t slave, bool read);

}  // namespace platform::driver
