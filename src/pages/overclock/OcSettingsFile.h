#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/process/IntLines.h"

// The over-clocking settings files: "*.oc" that the user saves and loads, and
// "default.oc" in the board's folder, written from the board's defaults. Plain
// text, one integer per line, no header: line 1 the base clock (MHz), lines
// 2-6 items 0-4 and 8-11 items 7-10 (option indices), line 7 the CPU ratio
// (never applied), lines 12-16 the fan thresholds (rpm) and, from the AMD
// page, lines 17 and 18 items 5 and 6. -1 marks a row that the writing page
// did not show.
namespace overclock {

class OcSettingsFile {
public:
    static constexpr int kIntelLines = 16;
    static constexpr int kAmdLines = 18;
    static constexpr long kHiddenRow = -1;
    static constexpr const char* kDefaultName = "default.oc";
    static constexpr const char* kExtension = "oc";
    static constexpr const char* kProposedName = "*.oc";
    static constexpr const char* kFilter = "OverClock Config File (*.oc)|*.oc||";

    // What a preset mode adds to the stored values.
    struct Shift {
        int clock;      // MHz, base clock
        int items;      // option steps, items 0-4 and 7-10
        int item5;      // AMD item 5
        int item6Board5122;
        int item6Board5107;  // boards 5107 and 5108
    };
    // Modes 0 Cooling, 1 Default, 2 Cinema, 3 Game; nothing for any other mode.
    static std::optional<Shift> ModeShift(int mode);

    // The lines of a file; nothing when it cannot be opened.
    static std::optional<platform::process::IntLines> Read(const std::string& path);
    // Writes the lines whole; false when the file could not be written.
    static bool Write(const std::string& path, const std::vector<long>& lines);
    // Writes "default.oc", the program's own file: a failure is told once per run.
    static bool WriteDefault(const std::vector<long>& lines);
    // What "default.oc" is written from: the base clock (MHz) and the default
    // option index of items 0-10 (-1: the board names none).
    struct Defaults {
        int clock = 0;
        std::vector<long> items;
        bool operator==(const Defaults&) const = default;
    };
    // What the page and its board can hold: a clock of the page's range, an
    // index of each item's option list (its highest index; -1 too).
    struct Bounds {
        int lowestClock = 0;
        int highestClock = 0;
        std::vector<int> highestIndex;
    };
    // A clock reading below kLowestClock is no measurement.
    static constexpr int kLowestClock = 100;
    // The defaults as the board held them when the program first wrote
    // "default.oc" since the machine started, kept for the later runs
    // (platform/process/StartReferences.h): measured is this run's reading,
    // kept where nothing is. A kept value outside bounds is damaged (told and
    // measured again); a reading outside bounds is written, never kept.
    static Defaults StartDefaults(const Defaults& measured, const Bounds& bounds);
    // The kept defaults, each where kept, else measured (nothing is kept).
    static Defaults KeptDefaults(const Defaults& measured, const Bounds& bounds);
    // "default.oc", the board's own (platform/process/Folders.h, BoardFile).
    static std::string DefaultPath();
    // The file-name part of a path.
    static std::string FileNameOf(const std::string& path);
};

}  // namespace overclock
