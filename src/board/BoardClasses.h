#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The board classes and what their construction template varies by: the
// SMBus host, the clock chip, the fan controller, the energy totals, when the
// board version is read, the builder order and the phase tables.
namespace board {

enum class SmbusKind { Intel, Ati, NVidia };

enum class ClockChip {
    RTM880N793,
    NVidiaMCP68,
    NVidiaMCP72P,
    ICS9LPRS113,
    ICS9LPRS134,
    ICS9LRS411X,
    RTM875T605,
    ICS9LRS4105,
    ICS9LPRS477,
};

// Member layout of the class (A: AMD and NVIDIA, B: digital-PWM boards with a
// fan controller, C: the other Intel boards).
enum class Layout { A, B, C };

// When the constructor reads the board version.
enum class VersionRead {
    AfterStartupIndex,  // after the start-up item-1 index (most boards)
    BeforeBuilders,     // the option lists depend on it
    AfterBuilders,      // the phase tables depend on it
};

// Which phase tables an Intel constructor fills (AMD and NVIDIA boards: None).
enum class PhaseSet { None, DigitalPwm, QB5136, ByVersion, QB5134, QB5104, Common };

struct PhaseTables {
    std::array<std::uint8_t, 8> thresholds;
    std::array<std::uint8_t, 4> control;
};

struct BoardClassInfo {
    const char* name;
    int boardId;
    int family;  // the subsystem that specifies the class's operations
    SmbusKind smbus;
    ClockChip clock;
    bool fanController;       // SmbusFanController at 0x5C
    Layout layout;
    bool totals;              // keeps the two energy totals
    bool codeName;            // copies the CPU code name besides the brand
    VersionRead version;
    bool item7Before5And6;    // builders 0-4, 7, 5, 6
    bool item8Builder;        // AMD/NVIDIA: the class's own item-8 builder
    bool phaseModeCached;     // digital-PWM boards cache the CPU phase mode
    bool item4Int;            // an int added to the item-4 option index, set to 0
    bool baseClockMeasurement;
    PhaseSet phases;

    bool IsIntel() const { return smbus == SmbusKind::Intel; }
};

// All 51 classes, by board id order of their model numbers.
std::span<const BoardClassInfo> AllBoardClasses();
// The row of a class by its name; nullptr when there is none.
const BoardClassInfo* FindBoardClass(std::string_view name);
// The row of a class that the build names; a name missing from the table is
// a programming error and ends the program.
const BoardClassInfo& BoardClassOf(std::string_view name);
// The phase tables of an Intel class (board version matters for ByVersion).
PhaseTables PhaseTablesOf(PhaseSet set, int boardVersion);

}  // namespace board
