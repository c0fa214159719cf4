#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the power-saving modes and the over-clocking presets are measured from
// (the start-up option of item 1 that a mode restores or steps below, the base
// clock of "default.oc", the BIOS's own timings of "auto.timing") is what the
// board held when the program first ran since the machine started. A later run
// in the same machine start finds the board as the run before left it, so it
// takes these values from the file in which the first run kept them; once the
// machine has started again they are read from the board again.
//
// The file ("start.ref" in the machine's state folder) is the program's own:
// read only when it is this user's (ReadOwnFile), written whole (SaveOwnFile).
//   Tunewright start references 1
//   board <board class>@<board version>
//   start <the machine start>
//   <name> <integer> <integer> ...      one line a value
// The board and the start are written by EscapeText (KeptText.h), so a text
// holding any byte (a line break in a board version) is read back the same.
// A file that names another board or another machine start is not used; a
// damaged one is told once and its values are read from the board again. So is
// a kept value this board cannot hold (an option past its list, a clock the
// page cannot show), which the caller judges when it takes the value: the
// value is measured again and the file written right.
namespace platform::process {

class StartReferences {
public:
    static constexpr const char* kFileName = "start.ref";
    // Room for a board text of 64 KiB, every byte escaped, and the values.
    static constexpr std::uint64_t kMaxBytes = 256 * 1024;

    // Whether this board can hold values (kept or measured); none: any.
    using Holds = std::function<bool(const std::vector<long>& values)>;
    // Holds for values of these ranges (both ends included), one a value.
    static Holds Within(std::vector<std::pair<long, long>> ranges);

    // path "" keeps the references for this run only.
    StartReferences(std::string path, std::string board, std::string machineStart);

    // The reference of name: the values kept in this machine start, or else
    // measured, which are kept from now on. A kept reference of another length
    // than measured is not this value's, and measured replaces it. A kept one
    // that holds refuses is damaged: told, and measured replaces it. Measured
    // values that holds refuses are no reading of the board: used, never kept.
    std::vector<long> Take(const std::string& name, const std::vector<long>& measured, const Holds& holds = {});
    // The reference of name when one is kept (nothing is measured); one that
    // holds refuses is damaged: told and no longer kept.
    std::optional<std::vector<long>> Kept(const std::string& name, const Holds& holds = {});

    const std::string& Path() const { return m_path; }
    const std::string& Board() const { return m_board; }
    const std::string& MachineStart() const { return m_start; }

    // The file's text for board, start and values; what Parse reads back.
    struct Content {
        std::string board;
        std::string start;
        std::vector<std::pair<std::string, std::vector<long>>> values;
    };
    static std::string Format(const Content& content);
    // Nothing when text is not a whole file of this layout (spaces after its
    // last line aside).
    static std::optional<Content> Parse(const std::string& text);

private:
    void Load();
    void Save() const;

    mutable std::mutex m_mutex;
    std::string m_path;
    std::string m_board;
    std::string m_start;
    std::vector<std::pair<std::string, std::vector<long>>> m_values;
};

// The process's references: installed by the program once it knows its
// machine, before the board is built. Without one every value is measured.
void InstallStartReferences(std::shared_ptr<StartReferences> references);
std::shared_ptr<StartReferences> InstalledStartReferences();

// StartReferences::Take of the installed references; measured when none is installed.
std::vector<long> StartReference(const std::string& name, const std::vector<long>& measured,
                                 const StartReferences::Holds& holds = {});
// StartReferences::Kept of the installed references.
std::optional<std::vector<long>> KeptStartReference(const std::string& name, const StartReferences::Holds& holds = {});

// The kernel's identity of this machine start ("" when it cannot be read).
std::string KernelBootId();

}  // namespace platform::process
