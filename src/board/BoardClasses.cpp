/*
 * Holds the one table of board classes, one constant row per board naming its chipset's SMBus
 * kind, clock chip, fan controller, item layout and construction choices, and answers lookups into
 * it. A board class's constructor takes its row by name through BoardClassOf and hands it to
 * BoardBase::Construct, which reads the columns to build the board. FindBoardClass is the lookup
 * that may miss; BoardClassOf is the one that must not. PhaseTablesOf turns a row's phase-set
 * column, together with the board's version, into the eight thresholds and four control bytes of
 * the Intel phase tables, and gives empty tables to rows whose set is None.
 */
#include "board/BoardClasses.h"

#include <cstdio>
#include <cstdlib>

namespace board {

namespace {

// The table's own scope, so that its enumerator shorthands end with it.
namespace class_table {

using enum SmbusKind;
using enum ClockChip;
using enum Layout;
using enum PhaseSet;

// Shorthands for the version-read column, so that each row stays on one line. Most rows use
// kUsual.
constexpr VersionRead kUsual = VersionRead::AfterStartupIndex;
// Four rows use kFirst: QB5123, QB5123_2, QB5124 and QB5124_1.
constexpr VersionRead kFirst = VersionRead::BeforeBuilders;
// Only QB5112 and QB5116 use kLate, and they are also the only rows whose phase set is ByVersion,
// so their phase tables depend on the version value.
constexpr VersionRead kLate = VersionRead::AfterBuilders;

// Columns: name, id, family, SMBus, clock chip, fan controller, layout, totals,
// code name, version read, builders 0-4/7/5/6, item-8 builder, phase mode
// cached, item-4 int, base-clock measurement, phase tables.
constexpr BoardClassInfo kClasses[] = {
    {"QB5101", 5101, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5102", 5102, 15, NVidia, NVidiaMCP68, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5102_2", 51022, 15, NVidia, NVidiaMCP68, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5103", 5103, 14, Intel, ICS9LPRS113, false, C, false, true, kUsual, false, false, false, false, false, Common},
    {"QB5104", 5104, 14, Intel, ICS9LPRS134, true, C, true, true, kUsual, true, false, false, false, false, QB5104},
    {"QB5105", 5105, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5106", 5106, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5107", 5107, 11, Ati, RTM880N793, true, A, false, false, kUsual, false, true, false, false, false, None},
    {"QB5108", 5108, 15, NVidia, NVidiaMCP72P, false, A, true, false, kUsual, false, false, false, false, false, None},
    {"QB5109", 5109, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, DigitalPwm},
    {"QB5110", 5110, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, DigitalPwm},
    {"QB5111", 5111, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, DigitalPwm},
    {"QB5112", 5112, 3, Intel, ICS9LRS411X, false, C, true, false, kLate, false, false, true, false, false, ByVersion},
    {"QB5113", 5113, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, DigitalPwm},
    {"QB5114", 5114, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, DigitalPwm},
    {"QB5115", 5115, 13, Intel, ICS9LRS411X, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5116", 5116, 3, Intel, ICS9LRS411X, false, C, true, false, kLate, false, false, true, false, false, ByVersion},
    {"QB5117", 5117, 13, Intel, ICS9LRS411X, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5118", 5118, 13, Intel, ICS9LRS411X, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5119", 5119, 14, Intel, RTM875T605, false, C, false, true, kUsual, false, false, false, false, false, Common},
    {"QB5119_7", 51197, 14, Intel, RTM875T605, false, C, false, true, kUsual, false, false, false, false, false, Common},
    {"QB5120", 5120, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5120_1", 51201, 11, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5121", 5121, 15, NVidia, NVidiaMCP68, false, A, true, false, kUsual, false, false, false, false, false, None},
    {"QB5121_1", 51211, 15, NVidia, NVidiaMCP68, false, A, true, false, kUsual, false, false, false, false, false, None},
    {"QB5121_2", 51212, 15, NVidia, NVidiaMCP68, false, A, true, false, kUsual, false, false, false, false, false, None},
    {"QB5122", 5122, 12, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, true, false, None},
    {"QB5122_2", 51222, 12, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, true, false, None},
    {"QB5123", 5123, 15, NVidia, NVidiaMCP68, true, A, false, false, kFirst, false, true, false, false, false, None},
    {"QB5123_2", 51232, 15, NVidia, NVidiaMCP68, true, A, false, false, kFirst, false, true, false, false, false, None},
    {"QB5124", 5124, 10, Ati, RTM880N793, false, A, false, false, kFirst, false, true, false, false, false, None},
    {"QB5124_1", 51241, 11, Ati, RTM880N793, false, A, false, false, kFirst, false, true, false, false, false, None},
    {"QB5125", 5125, 13, Intel, ICS9LRS411X, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5126", 5126, 13, Intel, ICS9LRS4105, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5127", 5127, 13, Intel, ICS9LRS411X, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5128", 5128, 13, Intel, ICS9LRS4105, false, C, false, true, kUsual, false, false, false, false, false, Common},
    {"QB5129", 5129, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5129_3", 51293, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5130", 5130, 12, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, false, false, None},
    {"QB5130_3", 51303, 11, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, false, false, None},
    {"QB5130_4", 51304, 11, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, false, true, None},
    {"QB5131", 5131, 12, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, false, false, None},
    {"QB5132", 5132, 13, Intel, ICS9LRS4105, false, C, false, false, kUsual, false, false, false, false, false, Common},
    {"QB5133", 5133, 10, Ati, RTM880N793, false, A, true, false, kUsual, false, true, false, false, false, None},
    {"QB5134", 5134, 14, Intel, ICS9LPRS134, true, C, true, true, kUsual, true, false, false, false, false, QB5134},
    {"QB5135", 5135, 13, Intel, ICS9LRS4105, false, C, false, true, kUsual, false, false, false, false, false, Common},
    {"QB5136", 5136, 3, Intel, ICS9LRS411X, true, B, true, false, kUsual, false, false, true, false, false, QB5136},
    {"QB5137", 5137, 11, Ati, ICS9LPRS477, false, A, false, false, kUsual, false, true, false, false, false, None},
    {"QB5138", 5138, 12, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, true, false, None},
    {"QB5138_1", 51381, 11, Ati, RTM880N793, false, A, false, false, kUsual, false, true, false, true, false, None},
    {"QB5139", 5139, 14, Intel, ICS9LPRS113, false, C, false, true, kUsual, false, false, false, false, false, Common},
};

}  // namespace class_table

using class_table::kClasses;

}  // namespace

// The rows live in a static constexpr array, so this span, and every pointer or reference handed
// out below, stays valid for the whole run of the program.
std::span<const BoardClassInfo> AllBoardClasses() { return kClasses; }

// A linear scan over every row. The table is small, and a lookup happens once, when a board is
// constructed.
const BoardClassInfo* FindBoardClass(std::string_view name)
{
    // An exact, case-sensitive match. "QB5102" finds only its own row, never "QB5102_2". No two
    // rows share a name, so the first match is the only one.
    for (const BoardClassInfo& info : kClasses)
        if (name == info.name) return &info;
    // An unknown or empty name gives null, and the caller decides what a miss means.
    return nullptr;
}

// A board class asks for its own row by a literal name, so a miss is a mismatch between a class
// and this table. It is treated as fatal rather than letting Construct run without a row.
const BoardClassInfo& BoardClassOf(std::string_view name)
{
    if (const BoardClassInfo* info = FindBoardClass(name)) return *info;
    // The name is printed with an explicit length through %.*s because a string_view need not end
    // in a null character.
    std::fprintf(stderr, "tunewright: no board class %.*s\n", static_cast<int>(name.size()), name.data());
    // The program ends here, so the function never returns on a miss, and the reference it does
    // return always names a real row.
    std::abort();
}

// Gives the phase-threshold and phase-control bytes for a row's phase set. The board version
// matters only for ByVersion.
PhaseTables PhaseTablesOf(PhaseSet set, int boardVersion)
{
    using enum PhaseSet;
    switch (set) {
    // DigitalPwm, QB5136 and QB5134 share the same control bytes and differ only in their
    // thresholds.
    case DigitalPwm: return {{82, 72, 54, 46, 42, 31, 19, 11}, {135, 101, 67, 33}};
    case QB5136: return {{102, 88, 74, 63, 54, 42, 28, 11}, {135, 101, 67, 33}};
    // For ByVersion, version 0 selects the first pair. Any other value, for example 1 or 3,
    // selects the second pair: its fourth and fifth thresholds are 78 and 66 instead of 86 and 86,
    // and its control bytes start 102, 101 instead of 68, 68.
    case ByVersion:
        if (boardVersion == 0) return {{86, 86, 86, 86, 86, 49, 28, 11}, {68, 68, 67, 33}};
        return {{86, 86, 86, 78, 66, 49, 28, 11}, {102, 101, 67, 33}};
    case QB5134: return {{82, 66, 63, 57, 49, 44, 31, 15}, {135, 101, 67, 33}};
    case QB5104: return {{44, 38, 30, 24, 19, 14, 7, 3}, {7, 101, 67, 33}};
    case Common: return {{152, 131, 104, 79, 56, 31, 8, 11}, {1, 35, 69, 103}};
    // For None, and for any set value this switch does not list, the function falls through to a
    // value-initialized PhaseTables, whose two tables are empty.
    case None: break;
    }
    return {};
}

}  // namespace board
