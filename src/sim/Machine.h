#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/driver/AccessGate.h"
#include "platform/driver/RequestServer.h"
#include "sim/Faults.h"
#include "sim/KeptRegisters.h"
#include "sim/SmbusBus.h"
#include "sim/Trace.h"
#include "sim/Violations.h"

namespace sim {

// A device on a range of I/O ports.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t ReadPort(std::uint16_t port) = 0;
    virtual void WritePort(std::uint16_t port, std::uint8_t value) = 0;
    // A write the device can refuse (a battery-backed byte that could not be
    // kept): false fails the request. Most devices take every write.
    virtual bool TryWritePort(std::uint16_t port, std::uint8_t value)
    {
        WritePort(port, value);
        return true;
    }
    // Whether a write to port, landing now, changes no chip state by itself:
    // an index or address port that selects a register, a Super I/O's device
    // select, an SMBus host's registers (the transfer is the bus's). Such
    // writes go on while chip writes fail.
    virtual bool SelectsOnly(std::uint16_t /*port*/) const { return false; }
    // What a read would give, without what a read does (a status register
    // that a read claims or advances): what the driver's gate looks at.
    virtual std::uint8_t PeekPort(std::uint16_t port) { return ReadPort(port); }
    // A group of writes that must land together begins: the device keeps
    // what they change as one (a battery-backed copy is saved once, at the
    // end). EndGroup(true) keeps it, false when it cannot (the group's changes
    // then undone); EndGroup(false) undoes them.
    virtual void BeginGroup() {}
    virtual bool EndGroup(bool keep) { return keep; }
};

// One PCI function's configuration space (256 bytes). Registers are plain
// bytes with a write mask; subclasses give registers their own behaviour.
// Bytes written through the configuration requests are kept across program runs.
class PciFunction : public KeptRegisters {
public:
    PciFunction(std::uint16_t vendor, std::uint16_t device, std::uint32_t classCode, std::uint8_t revision);
    virtual ~PciFunction() = default;
    virtual bool Read(std::uint32_t reg, std::uint8_t* data, std::uint32_t width);
    virtual bool Write(std::uint32_t reg, const std::uint8_t* data, std::uint32_t width);

    std::uint8_t& Byte(std::uint32_t reg) { return m_config.at(reg); }
    std::uint32_t Dword(std::uint32_t reg) const;
    void SetDword(std::uint32_t reg, std::uint32_t value);
    void SetWord(std::uint32_t reg, std::uint16_t value);
    // Bits of a byte that software may change (default: all but the identity).
    void SetWriteMask(std::uint32_t reg, std::uint8_t mask) { m_writeMask.at(reg) = mask; }

    std::vector<Register> SetRegisters() const override { return m_written.Registers(m_config); }
    bool CanRestore(const Register& reg) const override;
    void Restore(const Register& reg) override;

private:
    void WriteByte(std::uint32_t reg, std::uint8_t value);

    std::array<std::uint8_t, 256> m_config{};
    std::array<std::uint8_t, 256> m_writeMask{};
    WrittenBytes m_written;
};

// A range of physical memory.
class MemoryRegion {
public:
    virtual ~MemoryRegion() = default;
    virtual std::uint64_t Size() const = 0;
    virtual bool Read(std::uint64_t offset, std::uint8_t* data, std::uint32_t length) = 0;
    virtual bool Write(std::uint64_t offset, const std::uint8_t* data, std::uint32_t length) = 0;
};

// Plain bytes (a BIOS image, flash, chipset registers with no side effects).
// Bytes written through the memory requests are kept across program runs.
class RamRegion : public MemoryRegion, public KeptRegisters {
public:
    explicit RamRegion(std::vector<std::uint8_t> bytes, bool writable = true)
        : m_bytes(std::move(bytes)), m_writable(writable), m_written(writable ? m_bytes.size() : 0) {}
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool Read(std::uint64_t offset, std::uint8_t* data, std::uint32_t length) override;
    bool Write(std::uint64_t offset, const std::uint8_t* data, std::uint32_t length) override;
    std::vector<std::uint8_t>& Bytes() { return m_bytes; }

    std::vector<Register> SetRegisters() const override { return m_written.Registers(m_bytes); }
    bool CanRestore(const Register& reg) const override;
    void Restore(const Register& reg) override;

private:
    std::vector<std::uint8_t> m_bytes;
    bool m_writable;
    WrittenBytes m_written;
};

// The simulated machine: I/O port devices, PCI functions, physical memory,
// MSRs, CPUID leaves and the machine's identity (properties the WMI, registry
// and board-version stand-ins read). Serves the driver's requests, records
// them, injects faults and collects protocol violations.
class Machine final : public platform::driver::HardwarePrimitives {
public:
    Machine();
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // --- building the machine ---
    void MapPorts(std::uint16_t first, std::uint16_t last, std::shared_ptr<PortDevice> device);
    // The device on a port, or null.
    PortDevice* PortDeviceAt(std::uint16_t port) const;
    // Whether a device decodes the port.
    bool PortMapped(std::uint16_t port) const;
    void AddPciFunction(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                        std::shared_ptr<PciFunction> pci);
    PciFunction* FindPci(std::uint32_t pciAddress) const;
    void MapMemory(std::uint64_t base, std::shared_ptr<MemoryRegion> region);
    MemoryRegion* FindMemory(std::uint64_t base) const;
    using MsrReadHook = std::function<std::uint64_t(std::uint64_t stored)>;
    using MsrWriteHook = std::function<void(std::uint64_t value)>;
    void SetMsr(std::uint32_t index, std::uint64_t value, bool writable = true);
    void OnMsrRead(std::uint32_t index, MsrReadHook hook);
    void OnMsrWrite(std::uint32_t index, MsrWriteHook hook);
    bool PeekMsr(std::uint32_t index, std::uint64_t& value) const;
    void SetCpuid(std::uint32_t leaf, std::array<std::uint32_t, 4> eaxEbxEcxEdx);
    bool Cpuid(std::uint32_t leaf, std::array<std::uint32_t, 4>& eaxEbxEcxEdx) const;
    const std::map<std::uint32_t, std::array<std::uint32_t, 4>>& CpuidLeaves() const { return m_cpuid; }

    // Identity, e.g. "Win32_BaseBoard.Product" -> "QB5136". Empty when unknown.
    void SetProperty(const std::string& key, const std::string& value);
    std::string Property(const std::string& key) const;
    bool HasProperty(const std::string& key) const;
    const std::map<std::string, std::string>& Properties() const { return m_properties; }

    // Folder for state that survives a run (CMOS, flash, the chips' registers);
    // empty keeps it in memory.
    void SetStateFolder(std::string folder)
    {
        m_stateFolder = std::move(folder);
        m_forTheRunOnly = false;
    }
    const std::string& StateFolder() const { return m_stateFolder; }
    // A machine the program runs on whose state folder is refused (or that has
    // none): it keeps its state in memory, and its board's files are kept for
    // the run only too, never in a folder of the user's (such as the one a real
    // board of its class and version reads).
    void KeepStateForTheRunOnly()
    {
        m_stateFolder.clear();
        m_forTheRunOnly = true;
    }
    bool KeepsStateForTheRunOnly() const { return m_forTheRunOnly; }

    // Once the machine is built: its chips keep what the program sets in them
    // across program runs, as on a computer that keeps running, in
    // kChipStateFile of the state folder. What that file holds is put back now
    // when it was saved by a machine of the same build (board class and
    // version in build); a missing, damaged or mismatched file leaves the
    // chips at their power-on values. From then on the file follows the
    // chips: saved after a write request that changed a kept register, at
    // most once a second (kSaveIntervalMicros; a change within it is saved by
    // the first write request after it, or when the machine goes away). Reads
    // never save. No state folder: nothing is kept.
    static constexpr const char* kChipStateFile = "chips.bin";
    static constexpr std::uint64_t kSaveIntervalMicros = 1000000;
    void KeepChipState(const std::string& build);
    // The program asked for a restart of the computer, which a simulated
    // machine records without performing it. The restart would end the
    // program and run the BIOS on chips at their power-on values, so the next
    // machine built on the state folder starts with them at power-on (and
    // the BIOS settings as CMOS holds them); what the program sets in the
    // chips from now on is not kept.
    void RecordReboot();
    // What the BIOS does when it starts after a restart the program recorded
    // (its CMOS check): run by the first machine built on the state folder
    // after the restart (at KeepChipState), or, without a state folder, at the
    // record itself, as nothing the machine holds outlives the run.
    static constexpr const char* kRestartFile = "restart";
    void OnRestart(std::function<void()> atRestart);
    // The machine's power-on: a new identity whenever its chips start over
    // from their power-on values (a new state folder, a missing or damaged
    // kChipStateFile, a restart the program asked for), kept with the chips
    // for as long as they keep what the program set. The machine's
    // counterpart of the kernel's boot identity.
    std::string PowerOnIdentity() const;
    // State the machine keeps beside its chips (its CMOS) has changed: the
    // power-on identity is kept from now on as well (saved with the chips'
    // registers like a change of theirs), so that a run that changes only
    // CMOS leaves the machine start it ran in to the next run.
    void KeepPowerOn();
    bool RebootRecorded() const
    {
        std::lock_guard lock(m_mutex);
        return m_rebootRecorded;
    }
    // Saves the chips' kept registers now when they have changed since the last save.
    void SaveChipState();

    SmbusBus& Smbus() { return m_smbus; }
    Trace& GetTrace() { return m_trace; }
    // The faults to inject; setting or clearing one takes the request lock.
    Faults& GetFaults() { return m_faults; }
    Violations& GetViolations() { return m_violations; }
    // The machine's request lock: chip models may take it (recursive).
    std::recursive_mutex& Mutex() { return m_mutex; }

    void SetClientCount(std::uint32_t count) { m_clientCount = count; }

    // The board class the machine is, as the driver serves it (the SMBus
    // transfers of that board's code only; see platform::driver::ServedBoard:
    // the class and the version text it reports): set by the machine's profile; a
    // machine built by hand is any board (platform::driver::kAnyBoard).
    void SetBoardClass(const std::string& boardClass);
    std::string BoardClass() const;

    // --- the driver's requests ---
    // The driver's access list for this machine: the fixed rows and the rows
    // found on its chips, found at the first request, as a real machine's
    // server finds them at its start. A request outside it, or outside what
    // its rows serve inside (AccessGate), is refused and flagged as a
    // protocol violation.
    const platform::driver::AccessList& DriverAccessList();
    // A list of its own for a machine built by hand (a test of the driver's
    // client that talks to registers no board uses); nothing is found then.
    void SetDriverAccessList(platform::driver::AccessList list);
    bool Admits(const platform::driver::Access& access) override;
    std::uint32_t ClientCount() override;
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override;
    bool WritePort(std::uint16_t port, std::uint8_t value) override;
    // The group under the machine's lock, no other request between its
    // writes; traced write by write, each with the group's number. A write a
    // fault fails fails the group before any of it is made; a device that
    // cannot keep what the group changed undoes all of it.
    platform::driver::GroupWrite WritePorts(std::span<const platform::driver::PortWrite> writes) override;
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override;
    bool WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data, std::uint32_t width) override;
    bool ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize,
                    std::uint32_t unitCount) override;
    bool WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                     std::uint32_t unitCount) override;
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override;
    bool WriteMsr(std::uint32_t index, std::uint64_t value) override;

private:
    struct Msr {
        std::uint64_t value = 0;
        bool writable = true;
        bool set = false;  // written by the program
        MsrReadHook onRead;
        MsrWriteHook onWrite;
    };
    // The MSRs the program wrote, as kept registers (address: the MSR index).
    class KeptMsrs final : public KeptRegisters {
    public:
        explicit KeptMsrs(Machine& machine) : m_machine(machine) {}
        std::vector<Register> SetRegisters() const override;
        bool CanRestore(const Register& reg) const override;
        void Restore(const Register& reg) override;
        void Changed() { CountChange(); }

    private:
        Machine& m_machine;
    };
    // The power-on identity, kept with the chips as one more of them (two
    // registers of 64 random bits).
    class PowerOn final : public KeptRegisters {
    public:
        PowerOn();
        std::vector<Register> SetRegisters() const override { return {{0, m_bits[0]}, {1, m_bits[1]}}; }
        bool CanRestore(const Register& reg) const override { return reg.address < 2; }
        void Restore(const Register& reg) override
        {
            if (CanRestore(reg)) m_bits[reg.address] = reg.value;
        }
        std::string Text() const;
        void Changed() { CountChange(); }

    private:
        std::array<std::uint64_t, 2> m_bits{};
    };
    struct KeptChip {
        std::string key;  // where it sits in the machine
        KeptRegisters* chip;
    };
    std::vector<KeptChip> KeptChips();
    std::uint64_t KeptChanges() const;
    std::string ChipStatePath() const;
    void RestoreChipState(const std::string& build);
    // After a request: saves a change of the kept registers when it is due.
    void FollowChipState();
    class ChipsAsFound;
    class PresentChips;
    platform::driver::AccessGate& Gate();
    // The machine's own processor, from its CPUID leaves, for the gate.
    platform::driver::ProcessorKind Processor() const;
    // Whether an injected fault fails a write to port.
    bool PortWriteFails(std::uint16_t port);
    // One port write made, served past the gate and traced (group 0: a write of its own).
    bool MakePortWrite(std::uint16_t port, std::uint8_t value, std::uint32_t group);
    void Record(RequestKind kind, std::uint64_t address, std::uint32_t reg, std::uint32_t size, std::uint64_t value,
                bool ok, std::uint32_t group = 0);
    MemoryRegion* RegionFor(std::uint64_t address, std::uint64_t length, std::uint64_t& offset) const;

    mutable std::recursive_mutex m_mutex;
    std::vector<PortDevice*> m_ports;  // 65536 entries, not owning
    std::vector<std::shared_ptr<PortDevice>> m_portDevices;
    std::map<std::uint32_t, std::shared_ptr<PciFunction>> m_pci;
    std::map<std::uint64_t, std::shared_ptr<MemoryRegion>> m_memory;
    std::map<std::uint32_t, Msr> m_msrs;
    std::map<std::uint32_t, std::array<std::uint32_t, 4>> m_cpuid;
    std::map<std::string, std::string> m_properties;
    std::string m_stateFolder;
    bool m_forTheRunOnly = false;
    KeptMsrs m_keptMsrs{*this};
    PowerOn m_powerOn;
    std::vector<KeptChip> m_keptChips;  // empty: the chips' state is not kept
    std::string m_chipStateBuild;
    std::uint64_t m_savedChanges = 0;
    std::uint64_t m_lastSaveMicros = 0;
    bool m_savedOnce = false;
    bool m_powerOnKept = false;  // the state file holds this power-on identity
    bool m_rebootRecorded = false;
    std::vector<std::function<void()>> m_atRestart;
    std::uint32_t m_groups = 0;  // groups of port writes served
    std::atomic<std::uint32_t> m_clientCount{1};
    std::string m_boardClass{platform::driver::kAnyBoard};
    std::optional<platform::driver::AccessGate> m_gate;  // the access list and what it follows inside its rows
    Trace m_trace;
    Faults m_faults{m_mutex};
    Violations m_violations;
    SmbusBus m_smbus{m_violations, &m_faults};
};

}  // namespace sim
