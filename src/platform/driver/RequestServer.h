#pragma once

#include <cstdint>
#include <span>

#include "platform/driver/AccessList.h"

// The driver side of the device channel: decodes the nine control requests
// (and the group of port writes that must land together) byte for byte, refuses malformed sizes as the driver does, refuses what the
// hardware's access list does not admit, and performs the rest on a set of
// hardware primitives (the simulated machine or real Linux access).
namespace platform::driver {

// One write of a group of port writes.
struct PortWrite {
    std::uint16_t port = 0;
    std::uint8_t value = 0;
};

// How a group of port writes went.
enum class GroupWrite : std::uint8_t {
    Landed,          // every write made
    NoneLanded,      // none made, or those made put back as they were
    MayBeHalfWritten,  // cut part-way, and what it had written could not all be put back
};

class HardwarePrimitives {
public:
    virtual ~HardwarePrimitives() = default;
    virtual std::uint32_t ClientCount() = 0;
    // Whether the request may touch the hardware (its access list and what
    // the list's rows hold inside); asked before every request but the
    // client count. A write the hardware then took moves what the list
    // follows inside its rows (the backend's own port writes tell it).
    virtual bool Admits(const Access& access) = 0;
    virtual bool ReadPort(std::uint16_t port, std::uint8_t& value) = 0;
    virtual bool WritePort(std::uint16_t port, std::uint8_t value) = 0;
    // Writes that must land together, in order, each admitted before any is
    // made: all of them or none. A group cut part-way (a write that fails) is
    // put back before this returns: every byte it wrote holds again what it
    // held before the group. Only where that fails too is the group
    // MayBeHalfWritten.
    //
    // This one serves the CMOS pairs (0x70/0x71, 0x72/0x73; the only ports a
    // group is served on): it reads every byte the group writes first (a
    // group whose bytes cannot all be read, with a data write before its
    // pair's index or a port of any other pair, is not started), writes them
    // one by one, and at the first that fails writes the bytes already made
    // back as they were read, the last made first.
    virtual GroupWrite WritePorts(std::span<const PortWrite> writes);
    // width is 1, 2 or 4; the bytes are the register's, lowest address first.
    virtual bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) = 0;
    virtual bool WritePci(std::uint32_t pciAddress, std::uint32_t reg, const std::uint8_t* data,
                          std::uint32_t width) = 0;
    virtual bool ReadMemory(std::uint64_t address, std::uint8_t* data, std::uint32_t unitSize,
                            std::uint32_t unitCount) = 0;
    virtual bool WriteMemory(std::uint64_t address, const std::uint8_t* data, std::uint32_t unitSize,
                             std::uint32_t unitCount) = 0;
    virtual bool ReadMsr(std::uint32_t index, std::uint64_t& value) = 0;
    virtual bool WriteMsr(std::uint32_t index, std::uint64_t value) = 0;
};

// Serves one request. A group of port writes (IOCTL_WRITE_IO_PORT_BYTES) is
// admitted write by write, each as a grouped access, and refused whole when
// any of them is refused; only then is it carried out, as one WritePorts.
// Returns success; on failure *error holds the reason (kErrorInvalidParameter
// for a malformed request, kErrorNotSupported for an unknown code,
// kErrorAccessDenied for a request the access list does not admit,
// kErrorGenFailure when the hardware refused, kErrorPartialCopy for a group
// that was cut part-way and could not be put back).
bool ServeRequest(HardwarePrimitives& hardware, std::uint32_t code, const void* input, std::uint32_t inputLength,
                  void* output, std::uint32_t outputLength, std::uint32_t& bytesReturned, std::uint32_t& error);

}  // namespace platform::driver
