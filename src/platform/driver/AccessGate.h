#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/driver/AccessList.h"
#include "platform/driver/BoardWrites.h"
#include "platform/driver/SmbusUses.h"

// The access list with its rows' insides bounded. Behind an index/data pair
// the gate follows what the client selected (the Super I/O's configuration
// key, index and logical device; the F71889 monitor's index) and serves a
// data access only for a register the boards read, or write, there. On an
// SMBus host every write that sets a transfer's slave, direction or kind is
// checked against the transfers the machine's board makes (SmbusUses), a
// transfer starts only on a host that is idle with its last transfer's
// report cleared, and a transfer in flight (from its start until a status
// read reports it over) keeps its slave, direction, command and kind and
// lets no other start. Every write row is served only to the boards whose
// code writes it (BoardWrites), and none on a board the program does not
// know; an MSR, a PCI register or the GPIO level byte only when the write
// changes no bit but those the board's code changes in it. A refused access
// reaches nothing, and what the gate follows moves only with an access that
// reached the chips. A port write of a group (checked with the rest of its
// group before any of it lands) is served only on the CMOS pairs
// (0x70-0x73): any other port, of a pair, a host's control or data, or the
// level byte, refuses its group whole.
namespace platform::driver {

// Where the gate reads what a register holds now: the server's own chips,
// read without side effects on what the client sees.
class PresentValues {
public:
    virtual ~PresentValues() = default;
    virtual bool ReadPort(std::uint16_t port, std::uint8_t& value) = 0;
    virtual bool ReadMsr(std::uint32_t index, std::uint64_t& value) = 0;
    // width bytes of a PCI function's configuration from reg, lowest first.
    virtual bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) = 0;
};

// The processor the server runs on, as far as the boards' ratio in the
// performance control MSR (0x199) goes: a Core 2 takes it in bits 15:8, its
// VID in bits 7:0; the LGA1156 Core i3/i5/i7 (Lynnfield, Clarkdale) of the
// PCH and digital-PWM boards in bits 7:0. Any other is Unknown, where no bit
// of 0x199 is written.
enum class ProcessorKind : std::uint8_t { Unknown, Core2, Lga1156 };
// From CPUID leaves 0 (vendor) and 1 (signature), each as EAX, EBX, ECX, EDX,
// executed by the server itself.
ProcessorKind ProcessorKindOf(const std::array<std::uint32_t, 4>& leaf0, const std::array<std::uint32_t, 4>& leaf1);

class AccessGate {
public:
    // board: the board class the machine is (see BoardWrites: kUnknownBoard,
    // kAnyBoard), which bounds every write served: its SMBus transfers and
    // each other write row; on kUnknownBoard no write is served.
    explicit AccessGate(AccessList list, ProcessorKind processor = ProcessorKind::Unknown,
                        std::string_view board = kUnknownBoard)
        : m_list(std::move(list)), m_processor(processor), m_board(board)
    {
    }
    const AccessList& List() const { return m_list; }
    const std::string& Board() const { return m_board; }

    enum class Verdict { Served, OutsideRows, OutsideInsides };
    // Whether the access may reach the chips; for an access refused by a
    // row's insides, why says what it would have reached.
    Verdict Check(const Access& access, PresentValues& present, std::string& why) const;
    // An access that reached the chips (for a port read, value is what it
    // read): follows the key, index or device a write selected, and an SMBus
    // transfer from its start to the status read that reports it over.
    // present reads what a host took at a start.
    void Served(const Access& access, PresentValues& present);

private:
    // What the Super I/O's configuration pair has selected; nullopt where
    // it is not known (the gate saw no write that set it).
    struct ConfigState {
        bool configMode = false;
        int keys = 0;
        std::optional<std::uint8_t> index;
        std::optional<std::uint8_t> device;
    };
    const RowInside* InsideAt(const Access& access) const;
    std::string CheckConfig(const Access& access) const;
    std::string CheckMonitor(const RowInside& inside, const Access& access) const;
    // The transfer a host runs, as the host took it at its start; an
    // address or command nullopt when it could not be read.
    struct SmbusTransfer {
        bool running = false;
        std::uint64_t startedMicros = 0;
        std::uint8_t start = 0;  // the control or protocol byte that started it
        std::optional<std::uint8_t> address;
        std::optional<std::uint8_t> command;
    };
    std::string CheckSmbus(const RowInside& inside, const Access& access, PresentValues& present) const;
    // The transfer in flight on the host, or nullptr: one the client never
    // saw end is over once it has had the time a transfer takes and the
    // host no longer reports it running.
    const SmbusTransfer* InFlight(const RowInside& inside, PresentValues& present) const;
    std::string SlaveRefusal(std::uint8_t slave, bool read, std::optional<SmbusKind> kind) const;
    void FollowSmbus(const RowInside& inside, const Access& access, PresentValues& present);
    std::string CheckBits(const RowInside& inside, const Access& access, PresentValues& present) const;
    std::string CheckPciBits(const Access& access, PresentValues& present) const;
    // Empty where the board's code writes the row at at; else why not,
    // what naming the place.
    std::string BoardRefusal(WriteRow row, std::uint64_t at, const char* what) const;

    AccessList m_list;
    ProcessorKind m_processor;
    std::string m_board;
    ConfigState m_config;
    std::map<std::uint64_t, std::optional<std::uint8_t>> m_monitorIndex;  // by monitor base
    std::map<std::uint64_t, SmbusTransfer> m_smbus;                        // by host base
};

}  // namespace platform::driver
