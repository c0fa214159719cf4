#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

// The board a served machine is: a board class's name ("QB5136"), as the
// program picks it from the baseboard's texts, followed by '@' and the
// baseboard's version text where it is known ("QB5122@5.00"): a class whose
// code picks its chips by that text is then served only its version's chips
// (without the text, those of every version). kUnknownBoard for a board the
// program does not support: it ends there before any SMBus transfer, so
// nothing is served. kAnyBoard for a machine built by hand for a test of the
// drivers, which talk as any board does: what some board makes.
inline constexpr std::string_view kUnknownBoard = "";
inline constexpr std::string_view kAnyBoard = "*";

// "QB5122@5.00" for the class and the baseboard's version text.
std::string ServedBoard(std::string_view boardClass, std::string_view versionText);
// The version of a class that picks its chips by the baseboard's version text,
// as its code names it ("5", "3", "other" for QB5122); empty for a class that
// does not.
std::string SmbusBoardVersion(std::string_view boardClass, std::string_view versionText);

// Whether the board makes transfers of the kind to the slave in the direction.
bool SmbusTransferUsed(std::string_view board, std::uint8_t slave, bool read, SmbusKind kind);
// Whether it reaches the slave in the direction with any kind.
bool SmbusSlaveUsed(std::string_view board, std::uint8_t slave, bool read);

}  // namespace platform::driver
