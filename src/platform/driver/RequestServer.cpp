/*
 * Answers one control request as the I/O driver does, and supplies the default group write for the
 * CMOS ports. ServeRequest checks the exact input and output layout for the code, asks the
 * hardware's Admits about the access it would make, and only then makes it. Its error tells these
 * stages apart: InvalidParameter for a malformed request, AccessDenied for one refused, GenFailure
 * for a hardware failure and NotSupported for an unknown code. HardwarePrimitives::WritePorts
 * reads every CMOS byte a group will change before writing any, so a group cut part-way can be put
 * back.
 */
#include "platform/driver/RequestServer.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"

namespace platform::driver {

namespace {

// The widths a PCI configuration access or a memory unit may have.
bool ValidWidth(std::uint32_t width) { return width == 1 || width == 2 || width == 4; }

// The CMOS pairs: the lower bank's index (bit 7 the NMI mask, not an address
// bit) and data, the upper bank's index and data.
constexpr std::uint16_t kLowerIndexPort = 0x70;
constexpr std::uint16_t kLowerDataPort = 0x71;
constexpr std::uint16_t kUpperIndexPort = 0x72;
constexpr std::uint16_t kUpperDataPort = 0x73;

// One CMOS byte a group writes: the index write that selects it (as the group
// writes it), the data port, what it held before the group, and whether the
// group has written it.
struct GroupByte {
    std::uint16_t indexPort;
    std::uint8_t select;
    std::uint16_t dataPort;
    std::uint8_t before = 0;
    bool written = false;
};

// One key per CMOS byte. Bit 7 of a lower-bank select is the NMI mask and is dropped; the upper
// bank is set apart by 0x100. Lower selects 0x8E and 0x0E both give 0x00E, and upper select 0x0E
// gives 0x10E.
std::uint16_t CmosByteKey(std::uint16_t indexPort, std::uint8_t select)
{
    const std::uint8_t index = indexPort == kLowerIndexPort ? static_cast<std::uint8_t>(select & 0x7F) : select;
    return static_cast<std::uint16_t>((indexPort == kLowerIndexPort ? 0 : 0x100) | index);
}

}  // namespace

GroupWrite HardwarePrimitives::WritePorts(std::span<const PortWrite> writes)
{
    // The byte each data write reaches, found from the index its pair
    // selected last in the group; every one read before anything is written.
    std::vector<GroupByte> bytes;
    // SIZE_MAX marks the index writes, which reach no CMOS byte of their own.
    std::vector<std::size_t> byteOf(writes.size(), SIZE_MAX);
    std::optional<std::uint8_t> lower;
    std::optional<std::uint8_t> upper;
    // This pass touches no hardware. A port outside 0x70-0x73, or a data write whose bank has had
    // no index set earlier in the group, refuses the whole group with nothing written.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const PortWrite& write = writes[i];
        switch (write.port) {
        case kLowerIndexPort: lower = write.value; continue;
        case kUpperIndexPort: upper = write.value; continue;
        case kLowerDataPort:
        case kUpperDataPort: break;
        default: return GroupWrite::NoneLanded;
        }
        const bool isLower = write.port == kLowerDataPort;
        const std::optional<std::uint8_t>& select = isLower ? lower : upper;
        if (!select) return GroupWrite::NoneLanded;
        const std::uint16_t indexPort = isLower ? kLowerIndexPort : kUpperIndexPort;
        const std::uint16_t key = CmosByteKey(indexPort, *select);
        std::size_t at = 0;
        while (at < bytes.size() && CmosByteKey(bytes[at].indexPort, bytes[at].select) != key) ++at;
        if (at == bytes.size()) bytes.push_back({indexPort, *select, write.port});
        byteOf[i] = at;
    }
    // Selects each byte with the group's own index value and reads its data port. A failure here
    // returns NoneLanded with no data port written.
    for (GroupByte& byte : bytes)
        if (!WritePort(byte.indexPort, byte.select) || !ReadPort(byte.dataPort, byte.before))
            return GroupWrite::NoneLanded;

    std::vector<std::size_t> madeOrder;  // the bytes written, in the order first written
    // Writes go out in the group's order. A byte joins madeOrder on its first data write; index
    // writes never do.
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (WritePort(writes[i].port, writes[i].value)) {
            if (byteOf[i] != SIZE_MAX && !bytes[byteOf[i]].written) {
                bytes[byteOf[i]].written = true;
                madeOrder.push_back(byteOf[i]);
            }
            continue;
        }
        // Cut here: what the group wrote is put back, the last made first.
        bool putBack = true;
        // Restores bytes in reverse order of first write, selecting each byte's index again before
        // writing its old value. A failed restore does not stop the others, but it turns the
        // result into MayBeHalfWritten.
        for (auto it = madeOrder.rbegin(); it != madeOrder.rend(); ++it) {
            const GroupByte& byte = bytes[*it];
            if (!WritePort(byte.indexPort, byte.select) || !WritePort(byte.dataPort, byte.before)) putBack = false;
        }
        return putBack ? GroupWrite::NoneLanded : GroupWrite::MayBeHalfWritten;
    }
    return GroupWrite::Landed;
}

bool ServeRequest(HardwarePrimitives& hw, std::uint32_t code, const void* inputPtr, std::uint32_t inLen,
                  void* outputPtr, std::uint32_t outLen, std::uint32_t& returned, std::uint32_t& error)
{
    const auto* in = static_cast<const std::uint8_t*>(inputPtr);
    auto* out = static_cast<std::uint8_t*>(outputPtr);
    // Cleared first, so a refused request always reports 0 bytes returned.
    returned = 0;
    error = kErrorSuccess;

    auto refuse = [&](std::uint32_t reason) {
        error = reason;
        return false;
    };
    auto admitted = [&](AccessKind kind, std::uint64_t address, std::uint64_t length, std::uint32_t pciAddress = 0,
                        std::uint64_t value = 0) { return hw.Admits(Access{kind, address, length, pciAddress, value}); };
    // Exact lengths are required, and a buffer must be present whenever its length is not zero.
    auto sizes = [&](std::uint32_t wantIn, std::uint32_t wantOut) {
        return inLen == wantIn && outLen == wantOut && (wantIn == 0 || in) && (wantOut == 0 || out);
    };

    switch (code) {
    case IOCTL_GET_REFCOUNT:
        // The client count is read without asking Admits.
        if (!sizes(0, kRefCountOutput)) return refuse(kErrorInvalidParameter);
        StoreLe32(out, hw.ClientCount());
        returned = kRefCountOutput;
        return true;

    case IOCTL_READ_IO_PORT_BYTE: {
        if (!sizes(kReadPortInput, kReadPortOutput)) return refuse(kErrorInvalidParameter);
        // The port is the first two input bytes. The output's second byte is zeroed to fill the
        // two-byte answer.
        if (!admitted(AccessKind::PortRead, LoadLe16(in), 1)) return refuse(kErrorAccessDenied);
        std::uint8_t value = 0;
        if (!hw.ReadPort(LoadLe16(in), value)) return refuse(kErrorGenFailure);
        out[0] = value;
        out[1] = 0;
        returned = kReadPortOutput;
        return true;
    }

    case IOCTL_WRITE_IO_PORT_BYTE: {
        if (!sizes(kWritePortInput, 0)) return refuse(kErrorInvalidParameter);
        // The port arrives as a 32-bit word and must fit in 16 bits; the value is the fifth input
        // byte.
        const std::uint32_t port = LoadLe32(in);
        if (port > 0xFFFF) return refuse(kErrorInvalidParameter);
        if (!admitted(AccessKind::PortWrite, port, 1, 0, in[4])) return refuse(kErrorAccessDenied);
        if (!hw.WritePort(static_cast<std::uint16_t>(port), in[4])) return refuse(kErrorGenFailure);
        return true;
    }

    case IOCTL_WRITE_IO_PORT_BYTES: {
        // Five bytes per write: 10 input bytes give 2 writes, while 12 fail the remainder test. At
        // most kMaxPortWrites writes are allowed, which is 5120 bytes.
        const std::uint32_t count = inLen / kWritePortInput;
        if (!in || outLen != 0 || count == 0 || count > kMaxPortWrites || inLen % kWritePortInput != 0)
            return refuse(kErrorInvalidParameter);
        std::vector<PortWrite> writes(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* entry = in + i * kWritePortInput;
            const std::uint32_t port = LoadLe32(entry);
            if (port > 0xFFFF) return refuse(kErrorInvalidParameter);
            writes[i] = {static_cast<std::uint16_t>(port), entry[4]};
        }
        // Every write is admitted before any is made: one refused refuses the group.
        for (const PortWrite& write : writes)
            if (!hw.Admits(Access{AccessKind::PortWrite, write.port, 1, 0, write.value, true}))
                return refuse(kErrorAccessDenied);
        // The group's outcome maps to success, to GenFailure when nothing landed, or to
        // PartialCopy when a put-back failed.
        switch (hw.WritePorts(writes)) {
        case GroupWrite::Landed: return true;
        case GroupWrite::NoneLanded: return refuse(kErrorGenFailure);
        case GroupWrite::MayBeHalfWritten: return refuse(kErrorPartialCopy);
        }
        return refuse(kErrorGenFailure);
    }

    case IOCTL_READ_PCI_CONFIG: {
        // The input holds the PCI address in bytes 0-3 and the register in bytes 4-7. The output
        // length is the access width: 1, 2 or 4.
        if (inLen != kReadPciInput || !in || !out || !ValidWidth(outLen)) return refuse(kErrorInvalidParameter);
        if (!admitted(AccessKind::PciRead, LoadLe32(in + 4), outLen, LoadLe32(in))) return refuse(kErrorAccessDenied);
        // Four bytes hold the widest read; only outLen of them are copied out.
        std::uint8_t data[4] = {};
        if (!hw.ReadPci(LoadLe32(in), LoadLe32(in + 4), data, outLen)) return refuse(kErrorGenFailure);
        std::memcpy(out, data, outLen);
        returned = outLen;
        return true;
    }

    case IOCTL_WRITE_PCI_CONFIG: {
        if (inLen != kWritePciInput || !in || !out || !ValidWidth(outLen)) return refuse(kErrorInvalidParameter);
        std::uint64_t written = 0;
        // The written value is assembled little-endian for Admits: width 2 with bytes 0x34, 0x12
        // gives 0x1234.
        for (std::uint32_t i = 0; i < outLen; ++i) written |= static_cast<std::uint64_t>(in[8 + i]) << (8 * i);
        if (!admitted(AccessKind::PciWrite, LoadLe32(in + 4), outLen, LoadLe32(in), written))
            return refuse(kErrorAccessDenied);
        // The output buffer is required and sized to the width but never written; returned still
        // reports the width.
        if (!hw.WritePci(LoadLe32(in), LoadLe32(in + 4), in + 8, outLen)) return refuse(kErrorGenFailure);
        returned = outLen;
        return true;
    }

    case IOCTL_READ_MEMORY: {
        if (inLen != kReadMemoryInput || !in) return refuse(kErrorInvalidParameter);
        const std::uint64_t address = LoadLe64(in);
        const std::uint32_t unitSize = LoadLe32(in + 8);
        const std::uint32_t unitCount = LoadLe32(in + 12);
        // The product is taken in 64 bits, so no unit count can wrap around to match outLen. Four
        // units of size 4 need outLen 16, while 0x40000000 units of 4 would come to 0 in 32 bits.
        if (!ValidWidth(unitSize) || unitCount == 0 || !out ||
            static_cast<std::uint64_t>(unitSize) * unitCount != outLen)
            return refuse(kErrorInvalidParameter);
        if (!admitted(AccessKind::MemoryRead, address, outLen)) return refuse(kErrorAccessDenied);
        // The memory is read straight into the caller's output buffer.
        if (!hw.ReadMemory(address, out, unitSize, unitCount)) return refuse(kErrorGenFailure);
        returned = outLen;
        return true;
    }

    case IOCTL_WRITE_MEMORY: {
        if (inLen != kWriteMemoryInput || !in) return refuse(kErrorInvalidParameter);
        const std::uint64_t address = LoadLe64(in);
        const std::uint32_t unitSize = LoadLe32(in + 8);
        const std::uint32_t unitCount = LoadLe32(in + 12);
        const std::uint64_t total = static_cast<std::uint64_t>(unitSize) * unitCount;
        // The data to write follows the 16-byte header in the 20-byte input, so at most 4 bytes: 2
        // units of 2 pass, while 3 units of 2 are refused.
        if (!ValidWidth(unitSize) || unitCount == 0 || total > 4 || total != outLen || !out)
            return refuse(kErrorInvalidParameter);
        if (!admitted(AccessKind::MemoryWrite, address, total)) return refuse(kErrorAccessDenied);
        if (!hw.WriteMemory(address, in + 16, unitSize, unitCount)) return refuse(kErrorGenFailure);
        returned = outLen;
        return true;
    }

    case IOCTL_READ_MSR: {
        // Input is the MSR index; output is its 64-bit value, little-endian.
        if (!sizes(kReadMsrInput, kReadMsrOutput)) return refuse(kErrorInvalidParameter);
        if (!admitted(AccessKind::MsrRead, LoadLe32(in), 1)) return refuse(kErrorAccessDenied);
        std::uint64_t value = 0;
        if (!hw.ReadMsr(LoadLe32(in), value)) return refuse(kErrorGenFailure);
        StoreLe64(out, value);
        returned = kReadMsrOutput;
        return true;
    }

    case IOCTL_WRITE_MSR: {
        if (!sizes(kWriteMsrInput, kWriteMsrOutput)) return refuse(kErrorInvalidParameter);
        // The value arrives as a low word in bytes 4-7 and a high word in bytes 8-11.
        const std::uint64_t value =
            static_cast<std::uint64_t>(LoadLe32(in + 4)) | static_cast<std::uint64_t>(LoadLe32(in + 8)) << 32;
        if (!admitted(AccessKind::MsrWrite, LoadLe32(in), 1, 0, value)) return refuse(kErrorAccessDenied);
        if (!hw.WriteMsr(LoadLe32(in), value)) return refuse(kErrorGenFailure);
        // The four output bytes are answered as zeros.
        std::memset(out, 0, kWriteMsrOutput);
        returned = kWriteMsrOutput;
        return true;
    }

    default:
        // Any other code is refused as not supported.
        return refuse(kErrorNotSupported);
    }
}

}  // namespace platform::driver
