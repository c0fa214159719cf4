/*
 * Reads and writes over-clocking settings files as lines of integers and keeps the start defaults
 * under named start references. The board's own default file is read and written with the own-file
 * routines, and any other path with the general ones. StartDefaults records the measured clock and
 * item values, while KeptDefaults returns earlier recorded values when they exist. Both apply
 * ranges built from the given bounds.
 */
#include "pages/overclock/OcSettingsFile.h"

#include <algorithm>

#include "platform/process/Folders.h"
#include "platform/process/StartReferences.h"

namespace overclock {

namespace {

using platform::process::StartReferences;

constexpr const char* kDefaultClockReference = "default-oc-clock";
constexpr const char* kDefaultItemsReference = "default-oc-items";

StartReferences::Holds ClockHolds(const OcSettingsFile::Bounds& bounds)
{
    // A single clock range whose lower end is never below kLowestClock, even when the bounds give
    // a lower value.
    return StartReferences::Within({{std::max(bounds.lowestClock, OcSettingsFile::kLowestClock), bounds.highestClock}});
}

StartReferences::Holds ItemsHold(const OcSettingsFile::Bounds& bounds)
{
    std::vector<std::pair<long, long>> ranges;
    // One range per item from -1 up to its highest index. A negative highest index still gives the
    // range -1 to 0.
    for (int highest : bounds.highestIndex) ranges.emplace_back(-1, std::max(highest, 0));
    return StartReferences::Within(std::move(ranges));
}

}  // namespace

std::optional<OcSettingsFile::Shift> OcSettingsFile::ModeShift(int mode)
{
    switch (mode) {
    // Only modes 0 to 3 have a shift. Mode 1 shifts nothing, and any other mode gives no value.
    case 0: return Shift{-3, 0, -3, -3, -1};
    case 1: return Shift{0, 0, 0, 0, 0};
    case 2: return Shift{3, 1, 3, 3, 1};
    case 3: return Shift{7, 2, 5, 5, 3};
    default: return std::nullopt;
    }
}

std::optional<platform::process::IntLines> OcSettingsFile::Read(const std::string& path)
{
    // "default.oc" is the program's own file; any other is the user's choice.
    if (path == DefaultPath()) return platform::process::IntLines::LoadOwn(path);
    return platform::process::IntLines::Load(path);
}

bool OcSettingsFile::Write(const std::string& path, const std::vector<long>& lines)
{
    if (path == DefaultPath()) return platform::process::SaveOwnIntLines(path, lines);
    return platform::process::SaveIntLines(path, lines);
}

bool OcSettingsFile::WriteDefault(const std::vector<long>& lines)
{
    return platform::process::SaveOwnIntLines(DefaultPath(), lines);
}

OcSettingsFile::Defaults OcSettingsFile::StartDefaults(const Defaults& measured, const Bounds& bounds)
{
    using platform::process::StartReference;
    Defaults start;
    // The clock is passed as a one-element list, and the first value returned becomes the start
    // clock.
    start.clock = static_cast<int>(StartReference(kDefaultClockReference, {measured.clock}, ClockHolds(bounds)).front());
    start.items = StartReference(kDefaultItemsReference, measured.items, ItemsHold(bounds));
    return start;
}

OcSettingsFile::Defaults OcSettingsFile::KeptDefaults(const Defaults& measured, const Bounds& bounds)
{
    using platform::process::KeptStartReference;
    // Starts from the measured values and replaces the clock and items only when a kept reference
    // for each exists.
    Defaults kept = measured;
    if (const auto clock = KeptStartReference(kDefaultClockReference, ClockHolds(bounds)))
        kept.clock = static_cast<int>(clock->front());
    if (const auto items = KeptStartReference(kDefaultItemsReference, ItemsHold(bounds))) kept.items = *items;
    return kept;
}

std::string OcSettingsFile::DefaultPath()
{
    return platform::process::BoardFile(kDefaultName);
}

std::string OcSettingsFile::FileNameOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    // Returns the text after the last '/', or the whole path when there is none: "a/b/x.oc" gives
    // "x.oc", and a path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace overclock
