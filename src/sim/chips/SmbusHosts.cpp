/*
 * Models the chipset SMBus hosts the program drives through I/O ports: a PIIX-style host for Intel
 * ICH and AMD SB7xx, and NVIDIA's pair of controllers. A write to the start register builds a
 * Transfer. Start checks it against the transfers the board class makes, and the host stays busy
 * for a set number of status polls. Finish then runs the subclass's Complete, which carries out
 * the bus transaction and sets the status bits. HostOwnership records which thread is mid-transfer
 * and flags any other thread that touches the registers. The Attach functions map the ports and
 * write the base into the matching PCI function.
 */
#include "sim/chips/SmbusHosts.h"

#include <cstdio>

#include "sim/Trace.h"

namespace sim {

namespace {
std::string HostName(const char* kind, std::uint16_t base)
{
    // 48 bytes hold the kind, the fixed text and four hex digits, and snprintf truncates anything
    // longer.
    char text[48];
    std::snprintf(text, sizeof text, "%s SMBus host 0x%04X", kind, base);
    return text;
}
}  // namespace

// ---------------------------------------------------------------- ownership

void HostOwnership::Touch()
{
    const std::uint32_t self = ThreadNumber();
    // With no owner there is nothing to interleave with, so any thread may touch the registers.
    if (m_owner == 0) return;
    if (m_owner == self) {
        m_flagged = false;  // the owner is back: a later intrusion is a new interleave
        return;
    }
    // Only the first intrusion during an owner's stint is reported, so a run of foreign accesses
    // gives one violation.
    if (m_flagged) return;
    m_flagged = true;
    m_violations.Flag(m_name + ": registers accessed by thread " + std::to_string(self) + " during thread " +
                      std::to_string(m_owner) + "'s transfer");
}

void HostOwnership::Acquire()
{
    // Touch runs first so that a second thread starting over a live owner is flagged. Ownership
    // passes only when the host is free.
    Touch();
    if (m_owner == 0) {
        m_owner = ThreadNumber();
        m_flagged = false;
    }
}

bool HostOwnership::OwnedByCaller() const { return m_owner != 0 && m_owner == ThreadNumber(); }

// This clears the owner whichever thread calls it.
void HostOwnership::Release() { m_owner = 0; }

// ---------------------------------------------------------------- host model

SmbusHostModel::SmbusHostModel(platform::driver::SmbusFamily family, std::uint16_t base, SmbusBus& bus,
                               Machine& machine, std::string name)
    : m_ownership(machine.GetViolations(), name),
      m_family(family),
      m_machine(machine),
      m_base(base),
      m_bus(bus),
      m_violations(machine.GetViolations()),
      m_name(std::move(name))
{
}

void SmbusHostModel::Start(const Transfer& transfer)
{
    // A start while busy is flagged and dropped, and the running transfer continues untouched.
    if (m_busy) {
        m_violations.Flag(m_name + ": transfer started while one is in flight");
        return;
    }
    const auto kind = platform::driver::SmbusStartKind(m_family, transfer.start);
    // Bit 0 of the address byte is the direction, so it is masked off to get the slave address.
    const auto slave = static_cast<std::uint8_t>(transfer.address & 0xFE);
    // A transfer of unknown kind, or one the board class never makes, is flagged but still carried
    // out, so the program sees the device's answer.
    if (!kind || !platform::driver::SmbusTransferUsed(m_machine.BoardClass(), slave, transfer.read, *kind)) {
        char text[160];
        std::snprintf(text, sizeof text, ": a transfer no board makes here: start 0x%02X %s slave 0x%02X",
                      transfer.start, transfer.read ? "reading" : "writing", slave);
        m_violations.Flag(m_name + text);
    }
    m_transfer = transfer;
    ++m_started;
    m_busy = true;
    m_pollsLeft = m_timing.busyPolls;
    // A busyPolls of 0 completes at once, unless stuckBusy keeps the host busy for good.
    if (m_pollsLeft == 0 && !m_timing.stuckBusy) Finish();
}

void SmbusHostModel::Poll()
{
    // Polls count down only while busy, and the poll that reaches zero completes the transfer.
    // With busyPolls 3, the third poll finishes it.
    if (m_busy && !m_timing.stuckBusy && m_pollsLeft > 0 && --m_pollsLeft == 0) Finish();
}

void SmbusHostModel::Finish()
{
    m_busy = false;
    Complete();
}

bool SmbusHostModel::Transact(std::uint8_t& data0, std::uint8_t& data1)
{
    const std::uint8_t address = m_transfer.address;
    const bool read = m_transfer.read;
    const std::uint8_t command = m_transfer.command;
    // Quick only checks for an acknowledge, and byte data uses data0. Word data carries the low
    // byte in data0 and the high byte in data1. Unsupported ends as false.
    switch (m_transfer.protocol) {
    case Protocol::Quick:
        return m_bus.Acknowledges(address);
    case Protocol::ByteData:
        return read ? m_bus.ReadByteData(address, command, data0) : m_bus.WriteByteData(address, command, data0);
    case Protocol::WordData: {
        if (!read) return m_bus.WriteWordData(address, command, static_cast<std::uint16_t>(data0 | data1 << 8));
        std::uint16_t word = 0;
        // A failed word read leaves both data registers unchanged.
        if (!m_bus.ReadWordData(address, command, word)) return false;
        data0 = static_cast<std::uint8_t>(word);
        data1 = static_cast<std::uint8_t>(word >> 8);
        return true;
    }
    case Protocol::Unsupported:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- PIIX-style host

PiixSmbusHost::PiixSmbusHost(Kind kind, std::uint16_t base, SmbusBus& bus, Machine& machine)
    : SmbusHostModel(kind == Kind::IntelIch ? platform::driver::SmbusFamily::Intel : platform::driver::SmbusFamily::Amd,
                     base, bus, machine, HostName(kind == Kind::IntelIch ? "Intel" : "SB7xx", base)),
      m_kind(kind)
{
}

std::uint8_t PiixSmbusHost::ReadPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x0F);
    m_ownership.Touch();
    // Only bits 2-4, the protocol field, read back, so start (0x40) and kill (0x02) read as 0.
    if (offset == 2) return m_regs[2] & 0x1C;  // start and kill read back as 0
    if (offset != 0) return m_regs[offset];

    // Status is captured before Poll, so the read that ends the countdown still shows busy and the
    // next read shows the result. A set stuckStatus overrides every status read.
    const std::uint8_t status = Timing().stuckStatus.value_or(Status());
    // Only the Intel kind sets kInUse on a status read.
    if (m_kind == Kind::IntelIch) m_regs[0] |= kInUse;  // the reader now owns the host
    Poll();
    return status;
}

// Returns the same values as ReadPort, but without the ownership check, the in-use bit or the
// poll.
std::uint8_t PiixSmbusHost::PeekPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x0F);
    if (offset == 2) return m_regs[2] & 0x1C;
    return offset == 0 ? Timing().stuckStatus.value_or(Status()) : m_regs[offset];
}

void PiixSmbusHost::WritePort(std::uint16_t port, std::uint8_t value)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x0F);
    if (offset == 0) {
        m_ownership.Touch();
        // Status bits are cleared by writing 1, except bit 0, which the mask preserves.
        m_regs[0] = static_cast<std::uint8_t>(m_regs[0] & ~(value & 0xFE));
        // Clearing status after the transfer has finished ends ownership, while a busy host stays
        // owned.
        if (!Busy()) m_ownership.Release();
        return;
    }
    // Any write other than to status claims the host, and is flagged if another thread holds it.
    m_ownership.Acquire();
    if (offset != 2) {
        m_regs[offset] = value;
        return;
    }
    m_regs[2] = value;
    if (value & 0x02) {  // kill: the transfer ends as failed
        // A kill with nothing running only stores the control value.
        if (Busy()) {
            Abort();
            m_regs[0] |= kFailed;
        }
        return;
    }
    // Without the start bit (0x40), the write only stores control settings.
    if (!(value & 0x40)) return;
    // The host takes the protocol, the address byte and the command at the start.
    Transfer transfer;
    // The protocol is in bits 2-4: 0 is quick, 2 byte data, 3 word data. Other codes leave the
    // protocol as Transfer initialises it.
    switch ((value >> 2) & 0x07) {
    case 0: transfer.protocol = Protocol::Quick; break;
    case 2: transfer.protocol = Protocol::ByteData; break;
    case 3: transfer.protocol = Protocol::WordData; break;
    default: break;
    }
    // The address and command are taken from registers 4 and 3 as they stand at the start write,
    // so later writes to them do not alter a running transfer.
    transfer.address = m_regs[4];
    transfer.read = (m_regs[4] & 0x01) != 0;
    transfer.command = m_regs[3];
    transfer.start = value;
    Start(transfer);
}

void PiixSmbusHost::Complete()
{
    // Registers 5 and 6 are passed by reference: a read fills them and a write sends them. Success
    // sets kInterrupt, and failure sets kDeviceError.
    const bool ok = Transact(m_regs[5], m_regs[6]);
    m_regs[0] |= ok ? kInterrupt : kDeviceError;
}

// ---------------------------------------------------------------- NVIDIA host

NvidiaSmbusHost::Controller::Controller(std::uint16_t base, SmbusBus& bus, Machine& machine, std::string name,
                                        std::shared_ptr<SmbusBus> ownedBus)
    : SmbusHostModel(platform::driver::SmbusFamily::Nvidia, base, bus, machine, std::move(name)),
      m_ownedBus(std::move(ownedBus)),
      m_ownBus(bus)
{
}

std::uint8_t NvidiaSmbusHost::Controller::ReadPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x07);
    m_ownership.Touch();
    // Status is captured before Poll, and SeenStatus then advances the phase from that same value.
    if (offset == 1) {
        const std::uint8_t status = Timing().stuckStatus.value_or(m_regs[1]);
        Poll();
        SeenStatus(status);
        return status;
    }
    // Once a read has completed, the owner's first data read ends the transfer and frees the host.
    // A data read from another thread, or one made earlier, changes nothing.
    if ((offset == 4 || offset == 5) && m_phase == Phase::DataReady && m_ownership.OwnedByCaller()) {
        m_phase = Phase::Idle;
        m_ownership.Release();
    }
    return m_regs[offset];
}

std::uint8_t NvidiaSmbusHost::Controller::PeekPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x07);
    return offset == 1 ? Timing().stuckStatus.value_or(m_regs[1]) : m_regs[offset];
}

void NvidiaSmbusHost::Controller::SeenStatus(std::uint8_t status)
{
    // The phase advances only when the owner sees a done status for a running transfer that has
    // finished.
    if (m_phase != Phase::Running || Busy() || !(status & kDone) || !m_ownership.OwnedByCaller()) return;
    const std::uint8_t protocol = Started().start;
    // Data is left to fetch only for a read (bit 0) that is not quick and whose status is exactly
    // kDone. For example, start 0x07 goes to DataReady, while start 0x06 goes to Idle and frees
    // the host.
    const bool dataToFetch = (protocol & 0x01) && (protocol & 0x7E) != 0x02 && status == kDone;
    m_phase = dataToFetch ? Phase::DataReady : Phase::Idle;
    if (!dataToFetch) m_ownership.Release();
}

void NvidiaSmbusHost::Controller::WritePort(std::uint16_t port, std::uint8_t value)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - Base()) & 0x07);
    if (offset == 1) {
        m_ownership.Touch();
        // Every bit written as 1 is cleared here, bit 0 included.
        m_regs[1] = static_cast<std::uint8_t>(m_regs[1] & ~value);
        return;
    }
    m_ownership.Acquire();
    m_regs[offset] = value;
    // Only the protocol register at offset 0 starts a transfer, and other offsets just store.
    if (offset != 0) return;
    // Status is zeroed only when idle. If busy, Start rejects the write and the running transfer's
    // status stays.
    if (!Busy()) m_regs[1] = 0;
    // The controller takes the protocol (with the direction), the address
    // and the command at the start.
    Transfer transfer;
    switch (value & 0x7E) {
    case 0x02: transfer.protocol = Protocol::Quick; break;
    case 0x06: transfer.protocol = Protocol::ByteData; break;
    case 0x08: transfer.protocol = Protocol::WordData; break;
    default: break;
    }
    transfer.address = m_regs[2];
    // The direction comes from bit 0 of the protocol byte, not from the address register.
    transfer.read = (value & 0x01) != 0;
    transfer.command = m_regs[3];
    transfer.start = value;
    Start(transfer);
    // The phase is set after Start, so a transfer that finished at once is still Running and is
    // settled by the next status read.
    m_phase = Phase::Running;
}

void NvidiaSmbusHost::Controller::Complete()
{
    const bool ok = Transact(m_regs[4], m_regs[5]);
    // kDone is set either way, and a failure adds kNoAcknowledge, which stops SeenStatus treating
    // the read as data to fetch.
    m_regs[1] = ok ? kDone : static_cast<std::uint8_t>(kDone | kNoAcknowledge);
}

NvidiaSmbusHost::NvidiaSmbusHost(Machine& machine, std::uint16_t base1, std::uint16_t base2)
{
    // The second controller owns a separate bus, while the first drives the machine's main SMBus.
    auto secondBus = std::make_shared<SmbusBus>(machine.GetViolations(), &machine.GetFaults());
    SmbusBus& second = *secondBus;
    m_first = std::make_shared<Controller>(base1, machine.Smbus(), machine, HostName("NVIDIA", base1));
    m_second = std::make_shared<Controller>(base2, second, machine, HostName("NVIDIA", base2),
                                            std::move(secondBus));
}

// ---------------------------------------------------------------- attaching

namespace {

// The SMBus function at device.function on bus 0, created on first use (a
// machine's identity may have made it already).
PciFunction& SmbusFunction(Machine& machine, std::uint32_t device, std::uint32_t function, std::uint16_t vendor,
                           std::uint16_t deviceId, std::uint8_t revision)
{
    // Device occupies bits 3 and up and function bits 0-2, so device 0x1F function 3 gives 0xFB.
    const std::uint32_t address = device << 3 | function;
    if (PciFunction* existing = machine.FindPci(address)) return *existing;
    // Class code 0x0C0500 is the PCI SMBus controller class.
    auto created = std::make_shared<PciFunction>(vendor, deviceId, 0x0C0500, revision);
    PciFunction& result = *created;
    machine.AddPciFunction(0, device, function, std::move(created));
    return result;
}

}  // namespace

std::shared_ptr<PiixSmbusHost> AttachIntelSmbusHost(Machine& machine)
{
    auto host = std::make_shared<PiixSmbusHost>(PiixSmbusHost::Kind::IntelIch, 0x400, machine.Smbus(), machine);
    machine.MapPorts(0x400, 0x40F, host);
    // The BIOS's base in the host's I/O base register (BAR4).
    SmbusFunction(machine, 0x1F, 3, 0x8086, 0x3A30, 0x00).SetDword(0x20, 0x400 | 1);
    return host;
}

std::shared_ptr<PiixSmbusHost> AttachAtiSmbusHost(Machine& machine)
{
    auto host = std::make_shared<PiixSmbusHost>(PiixSmbusHost::Kind::AmdSb7xx, 0xB00, machine.Smbus(), machine);
    machine.MapPorts(0xB00, 0xB0F, host);
    // The BIOS's base in the SMBus base register, enabled.
    SmbusFunction(machine, 0x14, 0, 0x1002, 0x4385, 0x3C).SetDword(0x90, 0xB00 | 1);
    return host;
}

PciFunction& NvidiaSmbusFunction(Machine& machine) { return SmbusFunction(machine, 1, 1, 0x10DE, 0x0752, 0xA1); }

std::shared_ptr<NvidiaSmbusHost> AttachNvidiaSmbusHost(Machine& machine, std::uint16_t base1, std::uint16_t base2)
{
    auto host = std::make_shared<NvidiaSmbusHost>(machine, base1, base2);
    // Aliasing shared_ptrs keep the whole NvidiaSmbusHost alive while each mapping points at one
    // controller.
    machine.MapPorts(base1, static_cast<std::uint16_t>(base1 + 7), std::shared_ptr<PortDevice>(host, &host->First()));
    machine.MapPorts(base2, static_cast<std::uint16_t>(base2 + 7), std::shared_ptr<PortDevice>(host, &host->Second()));
    PciFunction& pci = NvidiaSmbusFunction(machine);
    pci.SetDword(0x20, static_cast<std::uint32_t>(base1) | 1);  // I/O space BARs
    pci.SetDword(0x24, static_cast<std::uint32_t>(base2) | 1);
    return host;
}

std::vector<KeptRegisters::Register> NvidiaSmbusHost::Controller::SetRegisters() const
{
    // Only a controller that owns its bus reports kept registers, so the first one reports none
    // and refuses restores.
    return m_ownedBus ? m_ownedBus->SetRegisters() : std::vector<KeptRegisters::Register>{};
}

bool NvidiaSmbusHost::Controller::CanRestore(const KeptRegisters::Register& reg) const
{
    return m_ownedBus && m_ownedBus->CanRestore(reg);
}

void NvidiaSmbusHost::Controller::Restore(const KeptRegisters::Register& reg)
{
    if (m_ownedBus) m_ownedBus->Restore(reg);
}

std::uint64_t NvidiaSmbusHost::Controller::Changes() const { return m_ownedBus ? m_ownedBus->Changes() : 0; }

}  // namespace sim
