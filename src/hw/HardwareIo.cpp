/*
 * Turns chip accesses into device control requests on the handle that the DriverLoader base
 * opened: port bytes, PCI configuration registers, physical memory and MSRs. Each method packs its
 * arguments little-endian into a fixed input buffer and hands the request to Send. Requests
 * refused before sending are counted as failed through NotMade. PCI, memory and MSR writes are
 * counted before they are sent.
 */
#include "hw/HardwareIo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hw/HardwareLock.h"
#include "platform/driver/ControlCodes.h"

using namespace platform::driver;

HardwareIo::HardwareIo() : HardwareIo(CurrentDriverPlatform()) {}

// m_hDevice is the base's handle as it stood once Load had run in the DriverLoader constructor.
HardwareIo::HardwareIo(const DriverPlatform& platform) : DriverLoader(platform), m_hDevice(GetDevice())
{
    if (m_hDevice == kNullHandle) m_platform.host->Fatal("Driver Handle Can't Load!!");
}

bool HardwareIo::Send(std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
                      std::uint32_t outputLength, std::uint32_t& returned)
{
    returned = 0;
    if (m_platform.device->Control(m_hDevice, code, input, inputLength, output, outputLength, returned)) return true;
    // Every failed request is counted. A request whose last error is kErrorNoAnswer also counts as
    // unanswered, and a failure of any of the four read codes also counts as a failed read.
    hw::CountFailedChipRequest();
    if (GetLastError() == kErrorNoAnswer) hw::CountUnansweredChipRequest();
    if (code == IOCTL_READ_IO_PORT_BYTE || code == IOCTL_READ_PCI_CONFIG || code == IOCTL_READ_MEMORY || code == IOCTL_READ_MSR)
        hw::CountFailedChipRead();
    return false;
}

namespace {

// A request that could not be made at all counts as one that failed.
bool NotMade()
{
    hw::CountFailedChipRequest();
    return false;
}

}  // namespace

std::uint8_t HardwareIo::ReadPortByte(std::uint16_t port)
{
    std::uint8_t value = 0;
    // A failed read gives 0, the same as a port that reads 0; TryReadPortByte tells the two apart.
    return TryReadPortByte(port, value) ? value : 0;
}

void HardwareIo::WritePortByte(std::uint16_t port, std::uint8_t value)
{
    TryWritePortByte(port, value);
}

bool HardwareIo::TryReadPortByte(std::uint16_t port, std::uint8_t& value)
{
    value = 0;
    if (m_hDevice == kInvalidHandle) return NotMade();
    std::uint8_t in[kReadPortInput];
    // A read request carries the port as 16 bits, while the write requests below carry it as 32
    // bits with the value at byte 4.
    StoreLe16(in, port);
    std::uint8_t out[kReadPortOutput] = {0, 0};
    std::uint32_t returned = 0;
    if (!Send(IOCTL_READ_IO_PORT_BYTE, in, sizeof in, out, sizeof out, returned)) return false;
    value = out[0];
    return true;
}

bool HardwareIo::TryWritePortByte(std::uint16_t port, std::uint8_t value)
{
    if (m_hDevice == kInvalidHandle) return NotMade();
    std::uint8_t in[kWritePortInput];
    StoreLe32(in, port);
    in[4] = value;
    std::uint32_t returned = 0;
    return Send(IOCTL_WRITE_IO_PORT_BYTE, in, sizeof in, nullptr, 0, returned);
}

bool HardwareIo::TryWritePortBytes(std::span<const PortWrite> writes)
{
    // An empty batch, or one larger than kMaxPortWrites, is not sent and counts as failed.
    if (m_hDevice == kInvalidHandle || writes.empty() || writes.size() > kMaxPortWrites) return NotMade();
    std::vector<std::uint8_t> in(writes.size() * kWritePortInput);
    for (std::size_t i = 0; i < writes.size(); ++i) {
        // Entries are packed back to back, each laid out like a single TryWritePortByte request.
        std::uint8_t* entry = in.data() + i * kWritePortInput;
        StoreLe32(entry, writes[i].port);
        entry[4] = writes[i].value;
    }
    std::uint32_t returned = 0;
    if (Send(IOCTL_WRITE_IO_PORT_BYTES, in.data(), static_cast<std::uint32_t>(in.size()), nullptr, 0, returned))
        return true;
    // A partial-copy error is also noted through hw::NoteHalfWrittenCmos, on top of the counts
    // Send keeps.
    if (GetLastError() == kErrorPartialCopy) hw::NoteHalfWrittenCmos();
    return false;
}

bool HardwareIo::PciAccessAllowed(std::uint32_t reg, const void* buffer, std::uint32_t size) const
{
    if (m_hDevice == kInvalidHandle || !buffer) return false;
    // Sizes 2 and 4 must be aligned to themselves: reg 0x42 passes for 2 bytes but fails for 4,
    // since 0x42 & 3 is 2; a 1-byte access takes any register.
    if (size == 2 && (reg & 1) != 0) return false;
    if (size == 4 && (reg & 3) != 0) return false;
    return true;
}

bool HardwareIo::ReadPciConfig(std::uint32_t pciAddress, std::uint32_t reg, void* buffer, std::uint32_t size,
                               std::uint32_t* error)
{
    if (!PciAccessAllowed(reg, buffer, size)) return NotMade();
    std::uint8_t in[kReadPciInput];
    StoreLe32(in, pciAddress);
    StoreLe32(in + 4, reg);
    std::uint32_t returned = 0;
    const bool ok = Send(IOCTL_READ_PCI_CONFIG, in, sizeof in, buffer, size, returned);
    // error is filled from the last error whether or not the read worked, but stays untouched when
    // the access is refused before sending.
    if (error) *error = GetLastError();
    return ok;
}

void HardwareIo::WritePciConfig(std::uint32_t pciAddress, std::uint32_t reg, const void* data, std::uint32_t size,
                                std::uint32_t /*reserved*/)
{
    if (!PciAccessAllowed(reg, data, size)) {
        NotMade();
        return;
    }
    // The write is counted before it is sent, so a failed write counts too, and its result is
    // dropped.
    hw::CountChipWrite();
    std::uint8_t in[kWritePciInput] = {};
    StoreLe32(in, pciAddress);
    StoreLe32(in + 4, reg);
    // Only the caller's own bytes: a 1- or 2-byte value is not read past its end.
    std::memcpy(in + 8, data, std::min<std::uint32_t>(size, 4));
    std::uint8_t echo[4] = {};
    std::memcpy(echo, data, std::min<std::uint32_t>(size, 4));
    std::uint32_t returned = 0;
    Send(IOCTL_WRITE_PCI_CONFIG, in, sizeof in, echo, size, returned);
}

std::uint32_t HardwareIo::ReadPhysicalMemory(std::uint32_t address, std::uint8_t* buffer, std::uint32_t unitCount,
                                             std::uint32_t unitSize)
{
    if (m_hDevice == kInvalidHandle || !buffer) return NotMade();
    // The byte count is formed in 64 bits, so the product cannot wrap: 2 units of 4 bytes make 8;
    // a count of zero or one above 0xFFFFFFFF is refused.
    const std::uint64_t total = static_cast<std::uint64_t>(unitCount) * unitSize;
    if (total == 0 || total > 0xFFFFFFFFu) return NotMade();
    std::uint8_t in[kReadMemoryInput];
    // The address goes at byte 0 as 64 bits, the unit size at byte 8 and the unit count at byte
    // 12.
    StoreLe64(in, address);
    StoreLe32(in + 8, unitSize);
    StoreLe32(in + 12, unitCount);
    std::uint32_t returned = 0;
    // A failed Send returns 0 and has already been counted there; a short answer also gives 0 and
    // is counted as failed by NotMade.
    if (!Send(IOCTL_READ_MEMORY, in, sizeof in, buffer, static_cast<std::uint32_t>(total), returned)) return 0;
    return returned == total ? static_cast<std::uint32_t>(total) : NotMade();
}

bool HardwareIo::WritePhysicalMemory(std::uint32_t address, const std::uint8_t* data, std::uint32_t unitCount,
                                     std::uint32_t unitSize)
{
    if (m_hDevice == kInvalidHandle || !data) return NotMade();
    // For example, 2 units of 2 bytes make 4 and pass, while 3 units of 2 bytes make 6 and are
    // refused.
    const std::uint64_t total = static_cast<std::uint64_t>(unitCount) * unitSize;
    // The request carries at most four data bytes; a larger write cannot be expressed.
    if (total == 0 || total > 4) return NotMade();
    hw::CountChipWrite();
    std::uint8_t in[kWriteMemoryInput] = {};
    StoreLe64(in, address);
    StoreLe32(in + 8, unitSize);
    StoreLe32(in + 12, unitCount);
    // Only the caller's own bytes are copied into the data field.
    const auto length = static_cast<std::uint32_t>(total);
    // The data field starts at byte 16, after the same address, size and count layout the read
    // uses.
    std::memcpy(in + 16, data, length);
    std::uint8_t echo[4] = {};
    std::memcpy(echo, data, length);
    std::uint32_t returned = 0;
    return Send(IOCTL_WRITE_MEMORY, in, sizeof in, echo, length, returned);
}

bool HardwareIo::ReadMsr(std::uint32_t index, std::uint32_t* low, std::uint32_t* high)
{
    if (m_hDevice == kInvalidHandle || !low || !high) return NotMade();
    std::uint8_t in[kReadMsrInput];
    StoreLe32(in, index);
    std::uint8_t out[kReadMsrOutput] = {};
    std::uint32_t returned = 0;
    // On failure, low and high keep the values the caller had.
    if (!Send(IOCTL_READ_MSR, in, sizeof in, out, sizeof out, returned)) return false;
    *low = LoadLe32(out);
    *high = LoadLe32(out + 4);
    return true;
}

bool HardwareIo::WriteMsr(std::uint32_t index, std::uint32_t low, std::uint32_t high)
{
    if (m_hDevice == kInvalidHandle) return NotMade();
    hw::CountChipWrite();
    std::uint8_t in[kWriteMsrInput];
    StoreLe32(in, index);
    StoreLe32(in + 4, low);
    // The index goes at byte 0, then the low and high halves at bytes 4 and 8.
    StoreLe32(in + 8, high);
    std::uint8_t out[kWriteMsrOutput] = {};
    std::uint32_t returned = 0;
    return Send(IOCTL_WRITE_MSR, in, sizeof in, out, sizeof out, returned);
}
