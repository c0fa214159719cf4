#include "sim/chips/SmbusHosts.h"

#include <cstdio>

#include "sim/Trace.h"

namespace sim {

namespace {
std::string HostName(const char* kind, std::uint16_t base)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s SMBus host 0x%04X", kind, base);
    return text;
}
}  // namespace

// ---------------------------------------------------------------- ownership

void HostOwnership::Touch()
{
    const std::uint32_t self = ThreadNumber();
    if (m_owner != 0 && m_owner != self && !m_flagged) {
        m_flagged = true;
        m_violations.Flag(m_name + ": registers accessed by thread " + std::to_string(self) + " during thread " +
                          std::to_string(m_owner) + "'s transfer");
    }
}

void HostOwnership::Acquire()
{
    Touch();
    if (m_owner == 0) {
        m_owner = ThreadNumber();
        m_flagged = false;
    }
}

void HostOwnership::Release() { m_owner = 0; }

// ---------------------------------------------------------------- PIIX-style host

PiixSmbusHost::PiixSmbusHost(Kind kind, std::uint16_t base, SmbusBus& bus, Violations& violations)
    : m_kind(kind),
      m_base(base),
      m_bus(bus),
      m_violations(violations),
      m_ownership(violations, HostName(kind == Kind::IntelIch ? "Intel" : "SB7xx", base))
{
}

std::uint8_t PiixSmbusHost::ReadPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - m_base) & 0x0F);
    m_ownership.Touch();
    if (offset == 2) return m_regs[2] & 0x1F;  // start and kill read back as 0
    if (offset != 0) return m_regs[offset];

    const std::uint8_t status = m_timing.stuckStatus.value_or(m_regs[0]);
    if (m_kind == Kind::IntelIch) m_regs[0] |= kInUse;  // the reader now owns the host
    if ((m_regs[0] & kBusy) && !m_timing.stuckBusy && m_pollsLeft > 0 && --m_pollsLeft == 0) Complete();
    return status;
}

void PiixSmbusHost::WritePort(std::uint16_t port, std::uint8_t value)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - m_base) & 0x0F);
    if (offset == 0) {
        m_ownership.Touch();
        m_regs[0] = static_cast<std::uint8_t>(m_regs[0] & ~(value & 0xFE));
        if (!(m_regs[0] & kBusy)) m_ownership.Release();
        return;
    }
    m_ownership.Acquire();
    if (offset != 2) {
        m_regs[offset] = value;
        return;
    }
    m_regs[2] = value & 0x1F;
    if (value & 0x02) {  // kill: the transfer ends as failed
        if (m_regs[0] & kBusy) m_regs[0] = static_cast<std::uint8_t>((m_regs[0] & ~kBusy) | kFailed);
        return;
    }
    if (value & 0x40) Start(value);
}

void PiixSmbusHost::Start(std::uint8_t control)
{
    if (m_regs[0] & kBusy) {
        m_violations.Flag(HostName(m_kind == Kind::IntelIch ? "Intel" : "SB7xx", m_base) +
                          ": transfer started while one is in flight");
        return;
    }
    ++m_started;
    m_protocol = static_cast<std::uint8_t>((control >> 2) & 0x07);
    m_regs[0] |= kBusy;
    m_pollsLeft = m_timing.busyPolls;
    if (m_pollsLeft == 0 && !m_timing.stuckBusy) Complete();
}

void PiixSmbusHost::Complete()
{
    const std::uint8_t address = m_regs[4];
    const bool read = address & 0x01;
    const std::uint8_t command = m_regs[3];
    bool ok = false;
    switch (m_protocol) {
    case 0:  // quick
        ok = m_bus.Find(address) != nullptr;
        break;
    case 2:  // byte data
        ok = read ? m_bus.ReadByteData(address, command, m_regs[5]) : m_bus.WriteByteData(address, command, m_regs[5]);
        break;
    case 3: {  // word data: data 0 low byte, data 1 high byte
        if (read) {
            std::uint16_t word = 0;
            ok = m_bus.ReadWordData(address, command, word);
            if (ok) {
                m_regs[5] = static_cast<std::uint8_t>(word);
                m_regs[6] = static_cast<std::uint8_t>(word >> 8);
            }
        } else {
            ok = m_bus.WriteWordData(address, command, static_cast<std::uint16_t>(m_regs[5] | m_regs[6] << 8));
        }
        break;
    }
    default:  // protocols no device here answers
        ok = false;
        break;
    }
    m_regs[0] = static_cast<std::uint8_t>((m_regs[0] & ~kBusy) | (ok ? kInterrupt : kDeviceError));
}

// ---------------------------------------------------------------- NVIDIA host

NvidiaSmbusHost::Controller::Controller(std::uint16_t base, SmbusBus& bus, Violations& violations, std::string name,
                                        std::shared_ptr<SmbusBus> ownedBus)
    : m_base(base), m_ownedBus(std::move(ownedBus)), m_bus(bus), m_violations(violations),
      m_ownership(violations, std::move(name))
{
}

std::uint8_t NvidiaSmbusHost::Controller::ReadPort(std::uint16_t port)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - m_base) & 0x07);
    m_ownership.Touch();
    if (offset != 1) return m_regs[offset];
    const std::uint8_t status = m_timing.stuckStatus.value_or(m_regs[1]);
    if (m_busy && !m_timing.stuckBusy && m_pollsLeft > 0 && --m_pollsLeft == 0) Complete();
    return status;
}

void NvidiaSmbusHost::Controller::WritePort(std::uint16_t port, std::uint8_t value)
{
    const std::uint8_t offset = static_cast<std::uint8_t>((port - m_base) & 0x07);
    if (offset == 1) {
        m_ownership.Touch();
        m_regs[1] = static_cast<std::uint8_t>(m_regs[1] & ~value);
        if (!m_busy) m_ownership.Release();
        return;
    }
    m_ownership.Acquire();
    m_regs[offset] = value;
    if (offset == 0) Start(value);
}

void NvidiaSmbusHost::Controller::Start(std::uint8_t)
{
    if (m_busy) {
        m_violations.Flag(HostName("NVIDIA", m_base) + ": transfer started while one is in flight");
        return;
    }
    ++m_started;
    m_busy = true;
    m_regs[1] = 0;
    m_pollsLeft = m_timing.busyPolls;
    if (m_pollsLeft == 0 && !m_timing.stuckBusy) Complete();
}

void NvidiaSmbusHost::Controller::Complete()
{
    const std::uint8_t protocol = m_regs[0];
    const bool read = protocol & 0x01;
    const std::uint8_t address = m_regs[2];
    const std::uint8_t command = m_regs[3];
    bool ok = false;
    switch (protocol & 0x7E) {
    case 0x02:  // quick
        ok = m_bus.Find(address) != nullptr;
        break;
    case 0x06:  // byte data
        ok = read ? m_bus.ReadByteData(address, command, m_regs[4]) : m_bus.WriteByteData(address, command, m_regs[4]);
        break;
    case 0x08: {  // word data
        if (read) {
            std::uint16_t word = 0;
            ok = m_bus.ReadWordData(address, command, word);
            if (ok) {
                m_regs[4] = static_cast<std::uint8_t>(word);
                m_regs[5] = static_cast<std::uint8_t>(word >> 8);
            }
        } else {
            ok = m_bus.WriteWordData(address, command, static_cast<std::uint16_t>(m_regs[4] | m_regs[5] << 8));
        }
        break;
    }
    default:
        ok = false;
        break;
    }
    m_busy = false;
    m_regs[1] = ok ? kDone : static_cast<std::uint8_t>(kDone | kNoAcknowledge);
}

NvidiaSmbusHost::NvidiaSmbusHost(Machine& machine, std::uint16_t base1, std::uint16_t base2)
{
    auto secondBus = std::make_shared<SmbusBus>(machine.GetViolations());
    SmbusBus& second = *secondBus;
    m_first = std::make_shared<Controller>(base1, machine.Smbus(), machine.GetViolations(), HostName("NVIDIA", base1));
    m_second = std::make_shared<Controller>(base2, second, machine.GetViolations(), HostName("NVIDIA", base2),
                                            std::move(secondBus));
}

// ---------------------------------------------------------------- attaching

std::shared_ptr<PiixSmbusHost> AttachIntelSmbusHost(Machine& machine)
{
    auto host = std::make_shared<PiixSmbusHost>(PiixSmbusHost::Kind::IntelIch, 0x400, machine.Smbus(),
                                                machine.GetViolations());
    machine.MapPorts(0x400, 0x40F, host);
    return host;
}

std::shared_ptr<PiixSmbusHost> AttachAtiSmbusHost(Machine& machine)
{
    auto host = std::make_shared<PiixSmbusHost>(PiixSmbusHost::Kind::AmdSb7xx, 0xB00, machine.Smbus(),
                                                machine.GetViolations());
    machine.MapPorts(0xB00, 0xB0F, host);
    return host;
}

PciFunction& NvidiaSmbusFunction(Machine& machine)
{
    const std::uint32_t address = 1 << 3 | 1;
    if (PciFunction* existing = machine.FindPci(address)) return *existing;
    auto function = std::make_shared<PciFunction>(0x10DE, 0x0752, 0x0C0500, 0xA1);
    PciFunction& result = *function;
    machine.AddPciFunction(0, 1, 1, std::move(function));
    return result;
}

std::shared_ptr<NvidiaSmbusHost> AttachNvidiaSmbusHost(Machine& machine, std::uint16_t base1, std::uint16_t base2)
{
    auto host = std::make_shared<NvidiaSmbusHost>(machine, base1, base2);
    machine.MapPorts(base1, static_cast<std::uint16_t>(base1 + 7), std::shared_ptr<PortDevice>(host, &host->First()));
    machine.MapPorts(base2, static_cast<std::uint16_t>(base2 + 7), std::shared_ptr<PortDevice>(host, &host->Second()));
    PciFunction& pci = NvidiaSmbusFunction(machine);
    pci.SetDword(0x20, static_cast<std::uint32_t>(base1) | 1);  // I/O space BARs
    pci.SetDword(0x24, static_cast<std::uint32_t>(base2) | 1);
    return host;
}

}  // namespace sim
