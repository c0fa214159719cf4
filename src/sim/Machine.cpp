/*
 * Simulates the hardware a driver talks to: PCI functions with per-byte write masks, RAM regions,
 * port devices, MSRs, CPUID leaves and properties. A port, PCI, memory or MSR request runs under
 * the machine mutex, may be failed by the injected Faults, reaches the device and is recorded in
 * the trace; port requests also tell the access gate what was served once that gate exists. Chips
 * that implement KeptRegisters are listed by KeepChipState and restored from the chip-state file
 * only when every section matches. After writes they are saved again by FollowChipState, at most
 * once per interval, and last by the destructor. RecordReboot ends that keeping and leaves a
 * marker, so the next machine on the folder runs its restart hooks first.
 */
#include "sim/Machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "platform/process/Folders.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/UserFile.h"
#include "platform/time/Clock.h"
#include "sim/ChipStateFile.h"

namespace sim {

// ---------------------------------------------------------------- PCI function

PciFunction::PciFunction(std::uint16_t vendor, std::uint16_t device, std::uint32_t classCode, std::uint8_t revision)
{
    // Every byte starts writable; the ID, revision and class bytes and the header type are then
    // made read-only.
    m_writeMask.fill(0xFF);
    SetWord(0x00, vendor);
    SetWord(0x02, device);
    m_config[0x08] = revision;
    // The class code is stored low byte first: 0x030000 puts 0x00 at 0x09 and 0x0A, and 0x03 at
    // 0x0B.
    m_config[0x09] = static_cast<std::uint8_t>(classCode);
    m_config[0x0A] = static_cast<std::uint8_t>(classCode >> 8);
    m_config[0x0B] = static_cast<std::uint8_t>(classCode >> 16);
    for (std::uint32_t reg = 0x00; reg < 0x04; ++reg) m_writeMask[reg] = 0;
    for (std::uint32_t reg = 0x08; reg < 0x0C; ++reg) m_writeMask[reg] = 0;
    m_writeMask[0x0E] = 0;  // header type
}

bool PciFunction::Read(std::uint32_t reg, std::uint8_t* data, std::uint32_t width)
{
    // A width that runs past the configuration space fails the whole access, and nothing is
    // copied.
    if (reg + width > m_config.size()) return false;
    std::memcpy(data, &m_config[reg], width);
    return true;
}

bool PciFunction::Write(std::uint32_t reg, const std::uint8_t* data, std::uint32_t width)
{
    if (reg + width > m_config.size()) return false;
    // Bytes go through WriteByte one at a time, so each one follows its own mask and change
    // counting.
    for (std::uint32_t i = 0; i < width; ++i) WriteByte(reg + i, data[i]);
    return true;
}

void PciFunction::WriteByte(std::uint32_t reg, std::uint8_t value)
{
    const std::uint8_t mask = m_writeMask[reg];
    if (mask == 0) return;
    // Only masked bits take the new value: mask 0xF0, stored 0x12 and written 0xAB give 0xA2.
    const auto stored = static_cast<std::uint8_t>((m_config[reg] & ~mask) | (value & mask));
    // The change counter moves only when the stored byte differs, but the byte is marked written
    // either way, so a rewrite with the old value is still saved.
    if (m_written.Note(reg, m_config[reg], stored)) CountChange();
    m_config[reg] = stored;
}

bool PciFunction::CanRestore(const Register& reg) const
{
    // A saved value must fit in one byte and name a byte the program could have written, so
    // read-only bytes are never restored.
    return reg.address < m_config.size() && reg.value <= 0xFF && m_writeMask[reg.address] != 0;
}

void PciFunction::Restore(const Register& reg)
{
    // Restore goes through the same masked write, so it marks the byte written and counts a change
    // just as a program write does.
    if (CanRestore(reg)) WriteByte(reg.address, static_cast<std::uint8_t>(reg.value));
}

std::uint32_t PciFunction::Dword(std::uint32_t reg) const
{
    // at() throws for an offset past the configuration space, while Read returns false instead.
    return static_cast<std::uint32_t>(m_config.at(reg)) | static_cast<std::uint32_t>(m_config.at(reg + 1)) << 8 |
           static_cast<std::uint32_t>(m_config.at(reg + 2)) << 16 |
           static_cast<std::uint32_t>(m_config.at(reg + 3)) << 24;
}

void PciFunction::SetDword(std::uint32_t reg, std::uint32_t value)
{
    // SetDword and SetWord bypass the write mask and change tracking; they set up the function
    // rather than act as a program write.
    for (std::uint32_t i = 0; i < 4; ++i) m_config.at(reg + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

void PciFunction::SetWord(std::uint32_t reg, std::uint16_t value)
{
    m_config.at(reg) = static_cast<std::uint8_t>(value);
    m_config.at(reg + 1) = static_cast<std::uint8_t>(value >> 8);
}

// ---------------------------------------------------------------- RAM region

bool RamRegion::Read(std::uint64_t offset, std::uint8_t* data, std::uint32_t length)
{
    // An offset and length past the region fail the access with nothing copied.
    if (offset + length > m_bytes.size()) return false;
    std::memcpy(data, m_bytes.data() + offset, length);
    return true;
}

bool RamRegion::Write(std::uint64_t offset, const std::uint8_t* data, std::uint32_t length)
{
    // A read-only region refuses every write. Each byte is noted before the copy so that Note can
    // compare the old byte with the new one.
    if (!m_writable || offset + length > m_bytes.size()) return false;
    for (std::uint32_t i = 0; i < length; ++i)
        if (m_written.Note(offset + i, m_bytes[offset + i], data[i])) CountChange();
    std::memcpy(m_bytes.data() + offset, data, length);
    return true;
}

bool RamRegion::CanRestore(const Register& reg) const
{
    // Restoring needs a writable region, an address inside it and a one-byte value.
    return m_writable && reg.address < m_bytes.size() && reg.value <= 0xFF;
}

void RamRegion::Restore(const Register& reg)
{
    if (!CanRestore(reg)) return;
    const auto value = static_cast<std::uint8_t>(reg.value);
    // Counted like a program write, so the restored byte stays marked for the next save.
    if (m_written.Note(reg.address, m_bytes[reg.address], value)) CountChange();
    m_bytes[reg.address] = value;
}

// ---------------------------------------------------------------- machine

Machine::Machine() : m_ports(0x10000, nullptr) {}

// Saves kept chip state that changed since the last save; does nothing once RecordReboot has
// cleared the kept chips.
Machine::~Machine()
{
    // The program has ended: what it set last is kept.
    SaveChipState();
}

// ---------------------------------------------------------------- kept chip state

std::vector<KeptRegisters::Register> Machine::KeptMsrs::SetRegisters() const
{
    // Only MSRs that a program write or a restore has set are listed, with their current values.
    std::vector<Register> registers;
    for (const auto& [index, msr] : m_machine.m_msrs)
        if (msr.set) registers.push_back({index, msr.value});
    return registers;
}

bool Machine::KeptMsrs::CanRestore(const Register& reg) const
{
    // Only an MSR the machine defines as writable can take a saved value; an unknown index is
    // refused rather than created.
    auto it = m_machine.m_msrs.find(reg.address);
    return it != m_machine.m_msrs.end() && it->second.writable;
}

void Machine::KeptMsrs::Restore(const Register& reg)
{
    if (!CanRestore(reg)) return;
    Msr& msr = m_machine.m_msrs[reg.address];
    msr.value = reg.value;
    msr.set = true;
    // The write hook runs as it does for a program write, so whatever follows the MSR also follows
    // the restored value.
    if (msr.onWrite) msr.onWrite(reg.value);
    CountChange();
}

Machine::PowerOn::PowerOn()
{
    // Two 64-bit words, each made from two random_device draws, give each Machine its power-on
    // identity.
    std::random_device device;
    for (std::uint64_t& bits : m_bits)
        bits = static_cast<std::uint64_t>(device()) << 32 | static_cast<std::uint32_t>(device());
}

std::string Machine::PowerOn::Text() const
{
    char text[40];
    // Each word prints as 16 zero-padded hex digits, so the text is 32 characters long.
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(m_bits[0]),
                  static_cast<unsigned long long>(m_bits[1]));
    return text;
}

std::string Machine::PowerOnIdentity() const
{
    std::lock_guard lock(m_mutex);
    return m_powerOn.Text();
}

void Machine::KeepPowerOn()
{
    std::lock_guard lock(m_mutex);
    // Does nothing before KeepChipState has listed the chips, or once the identity is already
    // kept.
    if (m_keptChips.empty() || m_powerOnKept) return;
    m_powerOnKept = true;
    m_powerOn.Changed();
}

// The order of this list is the order of sections in the file, and a restore compares keys
// position by position. Adding, removing or reordering chips therefore makes an older file be
// ignored. MSRs and the SMBus come first, then port devices, PCI functions, memory regions that
// keep registers, and the power-on identity last.
std::vector<Machine::KeptChip> Machine::KeptChips()
{
    char key[32];
    std::vector<KeptChip> chips = {{"msr", &m_keptMsrs}, {"smbus", &m_smbus}};
    std::set<PortDevice*> seen;
    for (std::uint32_t port = 0; port < m_ports.size(); ++port) {
        PortDevice* device = m_ports[port];
        // A device mapped on several ports is listed once and keyed by its lowest port, because
        // the scan goes upward: a device on 0x2E and 0x2F becomes "port 002E".
        if (!device || !seen.insert(device).second) continue;
        if (auto* kept = dynamic_cast<KeptRegisters*>(device)) {
            std::snprintf(key, sizeof key, "port %04X", port);
            chips.push_back({key, kept});
        }
    }
    for (const auto& [address, function] : m_pci) {
        // Every PCI function keeps registers; its key is the packed bus, device and function
        // number.
        std::snprintf(key, sizeof key, "pci %04X", address);
        chips.push_back({key, function.get()});
    }
    for (const auto& [base, region] : m_memory) {
        if (auto* kept = dynamic_cast<KeptRegisters*>(region.get())) {
            std::snprintf(key, sizeof key, "memory %llX", static_cast<unsigned long long>(base));
            chips.push_back({key, kept});
        }
    }
    chips.push_back({"power-on", &m_powerOn});
    return chips;
}

std::uint64_t Machine::KeptChanges() const
{
    std::uint64_t changes = 0;
    // The sum of every kept chip's counter; SaveChipState compares it with the sum at the last
    // save to decide whether there is anything new.
    for (const KeptChip& chip : m_keptChips) changes += chip.chip->Changes();
    return changes;
}

std::string Machine::ChipStatePath() const
{
    return (std::filesystem::path(m_stateFolder) / kChipStateFile).string();
}

void Machine::KeepChipState(const std::string& build)
{
    std::lock_guard lock(m_mutex);
    // A build the file cannot name is not kept (the selection refuses such a machine).
    if (m_stateFolder.empty() || m_rebootRecorded || build.size() > kChipStateMaxText) return;
    // The first start after a restart the program recorded: the BIOS runs
    // before anything else touches the machine.
    const std::string restart = (std::filesystem::path(m_stateFolder) / kRestartFile).string();
    std::error_code error;
    // symlink_status looks at the marker itself without following a link, and with an error code a
    // failing check counts as no restart instead of throwing.
    if (std::filesystem::exists(std::filesystem::symlink_status(restart, error))) {
        std::filesystem::remove(restart, error);
        // The hooks run before the saved state is read, so any restore that follows is applied
        // after them.
        for (const auto& atRestart : m_atRestart) atRestart();
    }
    m_chipStateBuild = build;
    // The list is built once here; port, PCI or memory mappings added later are kept only if
    // KeepChipState runs again.
    m_keptChips = KeptChips();
    RestoreChipState(build);
    // Restoring counted changes, so taking the sum now keeps the next FollowChipState from
    // rewriting the file it just read.
    m_savedChanges = KeptChanges();
}

void Machine::RestoreChipState(const std::string& build)
{
    // Read the careful way, like cmos.bin, and only what fits this machine whole.
    const auto bytes = platform::process::ReadOwnFile(ChipStatePath(), kChipStateMaxBytes);
    // Without bytes, every chip stays as it is.
    if (!bytes) return;
    const auto state = DecodeChipState(*bytes);
    // A file from another build, or with a different number of chips, is ignored whole.
    if (!state || state->build != build || state->chips.size() != m_keptChips.size()) return;
    for (std::size_t i = 0; i < m_keptChips.size(); ++i) {
        if (state->chips[i].key != m_keptChips[i].key) return;
        for (const KeptRegisters::Register& reg : state->chips[i].registers)
            if (!m_keptChips[i].chip->CanRestore(reg)) return;
    }
    for (std::size_t i = 0; i < m_keptChips.size(); ++i)
        for (const KeptRegisters::Register& reg : state->chips[i].registers) m_keptChips[i].chip->Restore(reg);
    // The identity is now part of the state on disk, so KeepPowerOn has nothing more to mark.
    m_powerOnKept = true;
}

void Machine::SaveChipState()
{
    std::lock_guard lock(m_mutex);
    // Nothing is saved before KeepChipState or after RecordReboot, and nothing when no counter has
    // moved since the last successful save.
    if (m_keptChips.empty()) return;
    const std::uint64_t changes = KeptChanges();
    if (changes == m_savedChanges) return;
    ChipState state;
    state.build = m_chipStateBuild;
    for (const KeptChip& chip : m_keptChips) state.chips.push_back({chip.key, chip.chip->SetRegisters()});
    // The time and first-save flag are set before the write, so even after a failed write
    // FollowChipState waits a full interval before trying again.
    m_lastSaveMicros = platform::NowMicros();
    m_savedOnce = true;
    const auto bytes = EncodeChipState(state);
    // If encoding or the write fails, m_savedChanges stays behind, so a later save tries again.
    if (bytes && platform::process::SaveOwnFile(ChipStatePath(), *bytes)) {
        m_savedChanges = changes;
        m_powerOnKept = true;
    }
}

void Machine::FollowChipState()
{
    if (m_keptChips.empty()) return;
    // The first save after start happens at once; after that at most one per kSaveIntervalMicros,
    // and the destructor saves what the interval skipped.
    if (m_savedOnce && platform::NowMicros() - m_lastSaveMicros < kSaveIntervalMicros) return;
    SaveChipState();
}

void Machine::RecordReboot()
{
    std::lock_guard lock(m_mutex);
    // Set first, so that a KeepChipState called afterwards keeps nothing.
    m_rebootRecorded = true;
    if (m_stateFolder.empty()) {
        // Without a state folder there is no next machine to tell, so the restart hooks run here.
        for (const auto& atRestart : m_atRestart) atRestart();
        return;
    }
    // The next machine on the folder starts after the restart: its BIOS runs first.
    platform::process::SaveOwnFile((std::filesystem::path(m_stateFolder) / kRestartFile).string(), "restart\n", 0600);
    if (m_keptChips.empty()) return;
    // Clearing the list makes every later save do nothing, the destructor's included, and removing
    // the file lets the next machine start from power-on values.
    m_keptChips.clear();
    std::error_code error;
    std::filesystem::remove(ChipStatePath(), error);
}

void Machine::OnRestart(std::function<void()> atRestart)
{
    std::lock_guard lock(m_mutex);
    m_atRestart.push_back(std::move(atRestart));
}

PortDevice* Machine::PortDeviceAt(std::uint16_t port) const
{
    std::lock_guard lock(m_mutex);
    return m_ports[port];
}

void Machine::MapPorts(std::uint16_t first, std::uint16_t last, std::shared_ptr<PortDevice> device)
{
    std::lock_guard lock(m_mutex);
    // The counter is 32-bit, so a range ending at 0xFFFF still stops; each port holds a plain
    // pointer while m_portDevices keeps the device alive.
    for (std::uint32_t port = first; port <= last; ++port) m_ports[port] = device.get();
    m_portDevices.push_back(std::move(device));
}

void Machine::AddPciFunction(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                             std::shared_ptr<PciFunction> pci)
{
    std::lock_guard lock(m_mutex);
    // Bus, device and function pack into 16 bits: bus 1, device 2, function 3 gives 0x0113. A
    // second function added at the same address replaces the first.
    m_pci[(bus & 0xFF) << 8 | (device & 0x1F) << 3 | (function & 7)] = std::move(pci);
}

PciFunction* Machine::FindPci(std::uint32_t pciAddress) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_pci.find(pciAddress);
    return it == m_pci.end() ? nullptr : it->second.get();
}

void Machine::MapMemory(std::uint64_t base, std::shared_ptr<MemoryRegion> region)
{
    std::lock_guard lock(m_mutex);
    m_memory[base] = std::move(region);
}

MemoryRegion* Machine::FindMemory(std::uint64_t base) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_memory.find(base);
    return it == m_memory.end() ? nullptr : it->second.get();
}

void Machine::SetMsr(std::uint32_t index, std::uint64_t value, bool writable)
{
    std::lock_guard lock(m_mutex);
    // Creates the MSR when it is absent; its set flag and hooks stay as they were.
    Msr& msr = m_msrs[index];
    msr.value = value;
    msr.writable = writable;
}

void Machine::OnMsrRead(std::uint32_t index, MsrReadHook hook)
{
    std::lock_guard lock(m_mutex);
    // Installing a hook also creates the MSR entry, so ReadMsr then finds it.
    m_msrs[index].onRead = std::move(hook);
}

void Machine::OnMsrWrite(std::uint32_t index, MsrWriteHook hook)
{
    std::lock_guard lock(m_mutex);
    m_msrs[index].onWrite = std::move(hook);
}

bool Machine::PeekMsr(std::uint32_t index, std::uint64_t& value) const
{
    // Returns the stored value without the read hook, records nothing and ignores faults.
    std::lock_guard lock(m_mutex);
    auto it = m_msrs.find(index);
    if (it == m_msrs.end()) return false;
    value = it->second.value;
    return true;
}

void Machine::SetCpuid(std::uint32_t leaf, std::array<std::uint32_t, 4> regs)
{
    std::lock_guard lock(m_mutex);
    m_cpuid[leaf] = regs;
}

bool Machine::Cpuid(std::uint32_t leaf, std::array<std::uint32_t, 4>& regs) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_cpuid.find(leaf);
    if (it == m_cpuid.end()) return false;
    regs = it->second;
    return true;
}

void Machine::SetProperty(const std::string& key, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    m_properties[key] = value;
}

std::string Machine::Property(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_properties.find(key);
    return it == m_properties.end() ? std::string() : it->second;
}

bool Machine::HasProperty(const std::string& key) const
{
    std::lock_guard lock(m_mutex);
    return m_properties.count(key) != 0;
}

void Machine::Record(RequestKind kind, std::uint64_t address, std::uint32_t reg, std::uint32_t size,
                     std::uint64_t value, bool ok, std::uint32_t group)
{
    // Every request, failed or not, is timestamped and tagged with the calling thread's number;
    // group 0 marks a request outside any write group.
    Request r;
    r.group = group;
    r.kind = kind;
    r.address = address;
    r.reg = reg;
    r.size = size;
    r.value = value;
    r.ok = ok;
    r.timeMicros = platform::NowMicros();
    r.thread = ThreadNumber();
    m_trace.Record(r);
}

// The chips as the driver finds them when it starts: requests straight to the
// devices, not recorded, not failed by the injected faults, not kept.
class Machine::ChipsAsFound final : public platform::driver::HardwarePrimitives {
public:
    explicit ChipsAsFound(Machine& machine) : m_machine(machine) {}
    // Admits everything and sends port writes straight to the devices; PCI, memory and MSR writes,
    // and memory and MSR reads, are refused.
    bool Admits(const platform::driver::Access&) override { return true; }
    std::uint32_t ClientCount() override { return 0; }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        PortDevice* device = m_machine.m_ports[port];
        value = device ? device->ReadPort(port) : 0xFF;
        return true;
    }
    bool WritePort(std::uint16_t port, std::uint8_t value) override
    {
        if (PortDevice* device = m_machine.m_ports[port]) device->WritePort(port, value);
        return true;
    }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        auto it = m_machine.m_pci.find(pciAddress);
        if (it != m_machine.m_pci.end()) return it->second->Read(reg, data, width);
        std::memset(data, 0xFF, width);
        return true;
    }
    bool WritePci(std::uint32_t, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return false; }
    bool ReadMemory(std::uint64_t, std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool WriteMemory(std::uint64_t, const std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool ReadMsr(std::uint32_t, std::uint64_t&) override { return false; }
    bool WriteMsr(std::uint32_t, std::uint64_t) override { return false; }

private:
    Machine& m_machine;
};

// What the chips hold now, for the access gate: read straight from the
// devices and MSRs, not recorded, not failed by the injected faults.
class Machine::PresentChips final : public platform::driver::PresentValues {
public:
    explicit PresentChips(Machine& machine) : m_machine(machine) {}
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        PortDevice* device = m_machine.m_ports[port];
        // Uses PeekPort, whereas ChipsAsFound and Machine::ReadPort call the device's ReadPort.
        value = device ? device->PeekPort(port) : 0xFF;
        return true;
    }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        auto it = m_machine.m_pci.find(pciAddress);
        if (it != m_machine.m_pci.end()) return it->second->Read(reg, data, width);
        std::memset(data, 0xFF, width);
        return true;
    }
    bool ReadMsr(std::uint32_t index, std::uint64_t& value) override
    {
        auto it = m_machine.m_msrs.find(index);
        if (it == m_machine.m_msrs.end()) return false;
        // The read hook applies as it does in ReadMsr, so the gate sees the value a driver read
        // would return.
        value = it->second.onRead ? it->second.onRead(it->second.value) : it->second.value;
        return true;
    }

private:
    Machine& m_machine;
};

platform::driver::AccessGate& Machine::Gate()
{
    // Built on first use from the chips as they are at that moment; SetBoardClass drops it so that
    // the next use builds it for the new board.
    if (!m_gate) {
        ChipsAsFound chips(*this);
        m_gate.emplace(platform::driver::AccessList::ForMachine(chips), Processor(), m_boardClass);
    }
    return *m_gate;
}

void Machine::SetBoardClass(const std::string& boardClass)
{
    std::lock_guard lock(m_mutex);
    m_boardClass = boardClass;
    m_gate.reset();  // found again, for this board, at the next request
}

std::string Machine::BoardClass() const
{
    std::lock_guard lock(m_mutex);
    return m_boardClass;
}

platform::driver::ProcessorKind Machine::Processor() const
{
    std::lock_guard lock(m_mutex);
    const auto leaf0 = m_cpuid.find(0);
    const auto leaf1 = m_cpuid.find(1);
    // Both leaf 0 and leaf 1 are needed; if either is missing the kind is Unknown.
    if (leaf0 == m_cpuid.end() || leaf1 == m_cpuid.end()) return platform::driver::ProcessorKind::Unknown;
    return platform::driver::ProcessorKindOf(leaf0->second, leaf1->second);
}

const platform::driver::AccessList& Machine::DriverAccessList()
{
    std::lock_guard lock(m_mutex);
    return Gate().List();
}

void Machine::SetDriverAccessList(platform::driver::AccessList list)
{
    std::lock_guard lock(m_mutex);
    // Replaces the gate with one built on the given list; a later SetBoardClass discards it, and
    // the next use builds a gate from the chips again.
    m_gate.emplace(std::move(list), Processor(), m_boardClass);
}

bool Machine::Admits(const platform::driver::Access& access)
{
    std::lock_guard lock(m_mutex);
    PresentChips present(*this);
    std::string why;
    // An access outside the rows is flagged without a reason; an access outside the insides falls
    // through and is flagged with the gate's explanation.
    switch (Gate().Check(access, present, why)) {
    case platform::driver::AccessGate::Verdict::Served: return true;
    case platform::driver::AccessGate::Verdict::OutsideRows:
        m_violations.Flag(access.ToString() + " is outside the driver's access list");
        return false;
    case platform::driver::AccessGate::Verdict::OutsideInsides: break;
    }
    m_violations.Flag(access.ToString() + " is outside the driver's access list: " + why);
    return false;
}

std::uint32_t Machine::ClientCount()
{
    std::lock_guard lock(m_mutex);
    const std::uint32_t count = m_clientCount.load();
    // Reading the client count is itself recorded as a request.
    Record(RequestKind::ClientCount, 0, 0, 4, count, true);
    return count;
}

bool Machine::PortMapped(std::uint16_t port) const
{
    std::lock_guard lock(m_mutex);
    return m_ports[port] != nullptr;
}

bool Machine::ReadPort(std::uint16_t port, std::uint8_t& value)
{
    std::lock_guard lock(m_mutex);
    // A faulted read is recorded with value 0 and leaves value untouched.
    if (m_faults.ShouldFail(RequestKind::PortRead, port)) {
        Record(RequestKind::PortRead, port, 0, 1, 0, false);
        return false;
    }
    PortDevice* device = m_ports[port];
    value = device ? device->ReadPort(port) : 0xFF;  // nothing decodes the port: the bus floats high
    // The gate hears of served reads only once it exists; this path never builds it.
    if (m_gate) {
        PresentChips present(*this);
        m_gate->Served({platform::driver::AccessKind::PortRead, port, 1, 0, value}, present);
    }
    Record(RequestKind::PortRead, port, 0, 1, value, true);
    return true;
}

bool Machine::PortWriteFails(std::uint16_t port)
{
    // While chip writes fail, a write passes only on a port whose device reports SelectsOnly; an
    // unmapped port is refused too.
    const bool refused = m_faults.ChipWritesFail() && !(m_ports[port] && m_ports[port]->SelectsOnly(port));
    // ShouldFail is asked first, so a pending next fault is used up even when the write would be
    // refused anyway.
    return m_faults.ShouldFail(RequestKind::PortWrite, port) || refused;
}

bool Machine::MakePortWrite(std::uint16_t port, std::uint8_t value, std::uint32_t group)
{
    // A write to an unmapped port succeeds and goes nowhere; a mapped device may refuse it through
    // TryWritePort.
    const bool ok = !m_ports[port] || m_ports[port]->TryWritePort(port, value);
    if (ok && m_gate) {
        PresentChips present(*this);
        m_gate->Served({platform::driver::AccessKind::PortWrite, port, 1, 0, value}, present);
    }
    Record(RequestKind::PortWrite, port, 0, 1, value, ok, group);
    return ok;
}

bool Machine::WritePort(std::uint16_t port, std::uint8_t value)
{
    std::lock_guard lock(m_mutex);
    if (PortWriteFails(port)) {
        Record(RequestKind::PortWrite, port, 0, 1, value, false);
        return false;
    }
    const bool ok = MakePortWrite(port, value, 0);
    // Runs after the device has handled the write, even when the device refused it; only a faulted
    // write returns before this.
    FollowChipState();
    return ok;
}

platform::driver::GroupWrite Machine::WritePorts(std::span<const platform::driver::PortWrite> writes)
{
    std::lock_guard lock(m_mutex);
    // Group numbers start at 1, leaving 0 for single writes.
    const std::uint32_t group = ++m_groups;
    // A write a fault fails fails the group, before any of it is made.
    if (std::any_of(writes.begin(), writes.end(),
                    [this](const platform::driver::PortWrite& write) { return PortWriteFails(write.port); })) {
        // any_of stops at the first failing write, so the writes after it keep their pending next
        // faults; every write of the group is still recorded as failed.
        for (const platform::driver::PortWrite& write : writes)
            Record(RequestKind::PortWrite, write.port, 0, 1, write.value, false, group);
        return platform::driver::GroupWrite::NoneLanded;
    }
    // Each device the group touches is collected once, in order of first use, so BeginGroup and
    // EndGroup run once per device.
    std::vector<PortDevice*> devices;
    for (const platform::driver::PortWrite& write : writes)
        if (PortDevice* device = m_ports[write.port];
            device && std::find(devices.begin(), devices.end(), device) == devices.end())
            devices.push_back(device);
    for (PortDevice* device : devices) device->BeginGroup();
    bool ok = true;
    // The first refused write stops the group; the writes after it are neither made nor recorded.
    for (const platform::driver::PortWrite& write : writes)
        if (!(ok = MakePortWrite(write.port, write.value, group))) break;
    // A device puts back what a group it did not keep wrote (the CMOS: every
    // byte as it was before the group), so a group cut part-way lands none.
    for (PortDevice* device : devices)
        if (!device->EndGroup(ok)) ok = false;
    FollowChipState();
    // EndGroup is called on every device even after one reports failure, and any failure makes the
    // whole group NoneLanded.
    return ok ? platform::driver::GroupWrite::Landed : platform::driver::GroupWrite::NoneLanded;
}

namespace {
std::uint64_t Pack(const std::uint8_t* data, std::uint32_t length)
{
    std::uint64_t value = 0;
    // Packs little-endian and keeps only the first 8 bytes: {0x34, 0x12} packs to 0x1234.
    for (std::uint32_t i = 0; i < length && i < 8; ++i) value |= static_cast<std::uint64_t>(data[i]) << (8 * i);
    return value;
}
}  // namespace

bool Machine::ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width)
{
    std::lock_guard lock(m_mutex);
    // The fault is asked before the address is checked, so an address above 0xFFFF still uses up a
    // pending next fault.
    bool ok = !m_faults.ShouldFail(RequestKind::PciRead, pciAddress) && pciAddress <= 0xFFFF;
    if (ok) {
        auto it = m_pci.find(pciAddress);
        if (it == m_pci.end())
            std::memset(data, 0xFF, width);  // an absent function reads all ones
        else
            ok = it->second->Read(reg, data, width);
    }
    // A failed read records 0 rather than whatever data holds.
    Record(RequestKind::PciRead, pciAddress, reg, width, ok ? Pack(data, width) : 0, ok);
    return ok;
}

bool Machine::WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data, std::uint32_t width)
{
    std::lock_guard lock(m_mutex);
    bool ok = !m_faults.ShouldFail(RequestKind::PciWrite, pciAddress) && !m_faults.ChipWritesFail() &&
              pciAddress <= 0xFFFF;
    if (ok) {
        auto it = m_pci.find(pciAddress);
        // A write to an absent function succeeds and changes nothing, like a write no device
        // decodes.
        if (it != m_pci.end()) ok = it->second->Write(reg, data, width);
    }
    // The written bytes are recorded even when the write failed.
    Record(RequestKind::PciWrite, pciAddress, reg, width, Pack(data, width), ok);
    FollowChipState();
    return ok;
}

MemoryRegion* Machine::RegionFor(std::uint64_t address, std::uint64_t length, std::uint64_t& offset) const
{
    // The region is the one with the greatest base not above address, and it must hold the whole
    // range. For a region at 0x1000 of size 0x100, 16 bytes at 0x1080 give offset 0x80 and fit; 16
    // bytes at 0x10F8 do not.
    auto it = m_memory.upper_bound(address);
    if (it == m_memory.begin()) return nullptr;
    --it;
    offset = address - it->first;
    if (offset + length > it->second->Size()) return nullptr;
    return it->second.get();
}

bool Machine::ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize, std::uint32_t unitCount)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t length = static_cast<std::uint64_t>(unitSize) * unitCount;
    std::uint64_t offset = 0;
    MemoryRegion* region = RegionFor(address, length, offset);
    // The fault is asked only for a mapped range, so an unmapped address fails without using up a
    // next fault.
    const bool ok = region && !m_faults.ShouldFail(RequestKind::MemoryRead, address) &&
                    region->Read(offset, data, static_cast<std::uint32_t>(length));
    Record(RequestKind::MemoryRead, address, 0, static_cast<std::uint32_t>(length),
           ok ? Pack(data, static_cast<std::uint32_t>(length)) : 0, ok);
    return ok;
}

bool Machine::WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                          std::uint32_t unitCount)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t length = static_cast<std::uint64_t>(unitSize) * unitCount;
    std::uint64_t offset = 0;
    MemoryRegion* region = RegionFor(address, length, offset);
    const bool ok = region && !m_faults.ShouldFail(RequestKind::MemoryWrite, address) && !m_faults.ChipWritesFail() &&
                    region->Write(offset, data, static_cast<std::uint32_t>(length));
    Record(RequestKind::MemoryWrite, address, 0, static_cast<std::uint32_t>(length),
           Pack(data, static_cast<std::uint32_t>(length)), ok);
    FollowChipState();
    return ok;
}

bool Machine::ReadMsr(std::uint32_t index, std::uint64_t& value)
{
    std::lock_guard lock(m_mutex);
    auto it = m_msrs.find(index);
    // An unknown index fails before the faults are asked.
    const bool ok = it != m_msrs.end() && !m_faults.ShouldFail(RequestKind::MsrRead, index);
    if (ok) value = it->second.onRead ? it->second.onRead(it->second.value) : it->second.value;
    Record(RequestKind::MsrRead, index, 0, 8, ok ? value : 0, ok);
    return ok;
}

bool Machine::WriteMsr(std::uint32_t index, std::uint64_t value)
{
    std::lock_guard lock(m_mutex);
    auto it = m_msrs.find(index);
    const bool ok = it != m_msrs.end() && it->second.writable && !m_faults.ShouldFail(RequestKind::MsrWrite, index) &&
                    !m_faults.ChipWritesFail();
    if (ok) {
        // Only a new value moves the change count, but set is marked either way, so the MSR is
        // listed for saving.
        if (it->second.value != value) m_keptMsrs.Changed();
        it->second.set = true;
        it->second.value = value;
        if (it->second.onWrite) it->second.onWrite(value);
    }
    Record(RequestKind::MsrWrite, index, 0, 8, value, ok);
    FollowChipState();
    return ok;
}

}  // namespace sim
