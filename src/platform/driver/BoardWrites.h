#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Which board classes' code writes where. The helper serves a write only to
// a board whose code makes it: the SMBus transfers (SmbusUses) and every other
// write row below, each naming the board classes whose code writes it and
// that code. Both tables name boards the same way and go through one check,
// BoardsName. A board the helper does not know is served no write at all.
namespace platform::driver {

// The board a served machine is: a board class's name ("QB5136"), as the
// program picks it from the baseboard's texts, followed by '@' and the
// baseboard's version text where it is known ("QB5122@5.00"): a class whose
// code picks its chips by that text is then served only its version's chips
// (without the text, those of every version). kUnknownBoard for a board the
// program does not support: it ends there before it touches anything, so no
// write is served. kAnyBoard for a machine built by hand for a test of the
// drivers, which talk as any board does: what some board makes.
inline constexpr std::string_view kUnknownBoard = "";
inline constexpr std::string_view kAnyBoard = "*";

// The Super I/O's GPIO logical device.
inline constexpr std::uint8_t kGpioDevice = 6;

// "QB5122@5.00" for the class and the baseboard's version text.
std::string ServedBoard(std::string_view boardClass, std::string_view versionText);
// The version of a class that picks its chips by the baseboard's version text
// ("5", "3", "other" for QB5122; "2" to "5", "other" for QB5124); empty for a
// class that does not. The one rule: those classes' code reads its version
// text through it too (QB5122::VersionOf, QB5124::DetectBoardVersion).
std::string SmbusBoardVersion(std::string_view boardClass, std::string_view versionText);

// Whether a row's board list ("QB5136 QB5122/5 ...", classes separated by
// spaces, "/version" naming one version of a class that picks its chips by
// its version text) names the board. kAnyBoard is named by every row,
// kUnknownBoard by none.
bool BoardsName(std::string_view boards, std::string_view board);

// The write rows apart from the SMBus, each at a place (at):
enum class WriteRow : std::uint8_t {
    GpioLevels,       // the Intel GPIO level byte (at 0); bits: the pins driven
    Msr,              // at: the MSR; bits: those its code changes
    PciRegister,      // at: function << 16 | dword register; bits: those changed
    SuperIoRegister,  // at: logical device << 8 | configuration register
    MonitorRegister,  // at: the F71889 hardware monitor's register
    CmosData,         // at: the data port of the bank (0x71, 0x73)
    GraphicsClock,    // at: the byte of the graphics core clock registers
    ClockPll,         // the NVIDIA clock generator's PLL word (at 0)
};

// The bits of the row at at that the board's code changes (a register
// written whole: 0xFF); 0 where its code writes nothing there.
std::uint64_t BoardWriteBits(std::string_view board, WriteRow row, std::uint64_t at);
// Whether some board's code writes the row at at (a row no board writes is
// not bounded by the boards: a list made for a test of the driver's client).
bool AnyBoardWrites(WriteRow row, std::uint64_t at);

}  // namespace platform::driver
