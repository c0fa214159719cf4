/*
 * Implements byte and clock-byte transfers for a host controller at a fixed I/O base; the Intel
 * and ATI classes only pass their base and done status. Each transfer holds a hardware transaction
 * and clears the status. It then writes address, command and, for writes, data, and starts the
 * transfer by writing the control register. It polls for the done value and clears the status
 * again. Reads return 0 and count a failure when any step fails; writes count the attempt and any
 * failure.
 */
#include "hw/smbus/PortHostSMBus.h"

#include "hw/ChipFatal.h"
#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "platform/time/Clock.h"

PortHostSMBus::PortHostSMBus(HardwareIo* hardwareIo, std::uint16_t base, std::uint8_t doneStatus)
    : SMBus(hardwareIo), m_base(base), m_doneStatus(doneStatus)
{
    // Without a HardwareIo, In gives 0, Out does nothing and TryOut fails, so every transfer
    // fails.
    hw::RequireDependency(hardwareIo, hw::kDriverError);
}

IntelSMBus::IntelSMBus(HardwareIo* hardwareIo) : PortHostSMBus(hardwareIo, kBase, kDone) {}

ATISMBus::ATISMBus(HardwareIo* hardwareIo) : PortHostSMBus(hardwareIo, kBase, kDone) {}

std::uint8_t PortHostSMBus::In(std::uint8_t offset)
{
    // Ports are base plus offset; for example, 0x400 + kData0 = 0x405 on the Intel host.
    return m_pHardwareIo ? m_pHardwareIo->ReadPortByte(static_cast<std::uint16_t>(m_base + offset)) : 0;
}

void PortHostSMBus::Out(std::uint8_t offset, std::uint8_t value)
{
    if (m_pHardwareIo) m_pHardwareIo->WritePortByte(static_cast<std::uint16_t>(m_base + offset), value);
}

bool PortHostSMBus::TryOut(std::uint8_t offset, std::uint8_t value)
{
    return m_pHardwareIo && m_pHardwareIo->TryWritePortByte(static_cast<std::uint16_t>(m_base + offset), value);
}

bool PortHostSMBus::WaitDone()
{
    for (std::uint32_t i = 0; i < 16; ++i) {
        if (In(kStatus) == m_doneStatus) return true;
        platform::SleepMs(i);
    }
    return false;
}

void PortHostSMBus::ClearStatus()
{
    // Five rounds, i = 1, 3, 5, 7, 9, each unfinished round sleeping that many ms (25 ms at most).
    for (std::uint32_t i = 1; i <= 9; i += 2) {
        const std::uint8_t status = In(kStatus);
        Out(kStatus, 0xFF);
        // Stops once the status read before the 0xFF write was 0x00 or 0x40.
        if (status == 0x40 || status == 0x00) return;
        Out(kStatus, 0xFF);
        platform::SleepMs(i);
    }
}

// Bit 0 of the address is set for a read, so 0xA0 becomes 0xA1. control picks the transfer type
// and dataRegister picks the byte returned.
bool PortHostSMBus::Read(std::uint8_t address, std::uint8_t command, std::uint8_t control,
                         std::uint8_t dataRegister, std::uint8_t& value)
{
    hw::HardwareTransaction transaction;
    // Clearing first keeps a done status left over from an earlier transfer from being taken for
    // this one.
    ClearStatus();
    // A transfer whose set-up or start did not reach the host is not started
    // (it would run with what the host held before) and not told as done.
    const bool done = TryOut(kAddress, static_cast<std::uint8_t>(address + 1)) && TryOut(kCommand, command) &&
                      TryOut(kControl, control) && WaitDone();
    // value stays 0 unless the poll saw the done status.
    value = done ? In(dataRegister) : 0;
    ClearStatus();
    if (!done) CountFailedRead();
    return done;
}

// The address goes out unchanged, with bit 0 clear for a write. The data byte is written before
// control, because the control write starts the transfer.
bool PortHostSMBus::Write(std::uint8_t address, std::uint8_t command, std::uint8_t control,
                          std::uint8_t dataRegister, std::uint8_t value)
{
    hw::HardwareTransaction transaction;
    hw::CountChipWrite();
    ClearStatus();
    const bool done = TryOut(kAddress, address) && TryOut(kCommand, command) && TryOut(dataRegister, value) &&
                      TryOut(kControl, control) && WaitDone();
    {
        // The transfer is over: clearing the host's status is no part of it.
        const hw::RequestsApart apart;
        ClearStatus();
    }
    if (!done) hw::CountFailedChipRequest();
    return done;
}

bool PortHostSMBus::TryReadByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    return Read(address, command, kStartByteData, kData0, value);
}

std::uint8_t PortHostSMBus::ReadByte(std::uint8_t address, std::uint8_t command)
{
    std::uint8_t value = 0;
    // The result is ignored: Read has already zeroed value and counted the failure.
    Read(address, command, kStartByteData, kData0, value);
    return value;
}

bool PortHostSMBus::WriteByte(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    return Write(address, command, kStartByteData, kData0, value);
}

// The clock chips take block transfers; a word transfer carries their count
// byte in data 0 and the register byte in data 1.
std::uint8_t PortHostSMBus::ReadClockByte(std::uint8_t address, std::uint8_t command)
{
    std::uint8_t value = 0;
    // kData1 is port base+6.
    Read(address, command, kStartWordData, kData1, value);
    return value;
}

bool PortHostSMBus::TryReadClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t& value)
{
    return Read(address, command, kStartWordData, kData1, value);
}

bool PortHostSMBus::WriteClockByte(std::uint8_t address, std::uint8_t command, std::uint8_t value)
{
    return Write(address, command, kStartWordData, kData1, value);
}
