#pragma once

#include <cstdint>

// The I/O driver's device-control codes (device type 0xC350, buffered) and the
// exact sizes of their request layouts. All fields are little-endian and packed.
namespace platform::driver {

inline constexpr char kServiceName[] = "Harbix_1_0_1";
inline constexpr char kDevicePath[] = "\\\\.\\Harbix_1_0_1";
inline constexpr char kDriverFile32[] = "Harbix.sys";
inline constexpr char kDriverFile64[] = "Harbix_X64.sys";

inline constexpr std::uint32_t IOCTL_GET_REFCOUNT = 0xC3502004;
inline constexpr std::uint32_t IOCTL_READ_IO_PORT_BYTE = 0xC35060CC;
inline constexpr std::uint32_t IOCTL_WRITE_IO_PORT_BYTE = 0xC350A0D8;
inline constexpr std::uint32_t IOCTL_READ_PCI_CONFIG = 0xC3506144;
inline constexpr std::uint32_t IOCTL_WRITE_PCI_CONFIG = 0xC350A148;
inline constexpr std::uint32_t IOCTL_READ_MEMORY = 0xC3506104;
inline constexpr std::uint32_t IOCTL_WRITE_MEMORY = 0xC350A108;
inline constexpr std::uint32_t IOCTL_READ_MSR = 0xC3502084;
inline constexpr std::uint32_t IOCTL_WRITE_MSR = 0xC3502088;
// Port writes that must land together (a CMOS byte and its checksum): the
// port write's input layout repeated, one entry per write in order, on the
// CMOS pairs (0x70-0x73) only, carried out whole or not at all (one cut
// part-way is put back before it is answered).
inline constexpr std::uint32_t IOCTL_WRITE_IO_PORT_BYTES = 0xC350A0DC;

// Input sizes.
inline constexpr std::uint32_t kReadPortInput = 2;
inline constexpr std::uint32_t kWritePortInput = 5;
inline constexpr std::uint32_t kReadPciInput = 8;
inline constexpr std::uint32_t kWritePciInput = 12;
inline constexpr std::uint32_t kReadMemoryInput = 16;
inline constexpr std::uint32_t kWriteMemoryInput = 20;
inline constexpr std::uint32_t kReadMsrInput = 4;
inline constexpr std::uint32_t kWriteMsrInput = 12;
// A group of port writes: kWritePortInput bytes per write, 1 to kMaxPortWrites
// writes (the whole CMOS, index and data of each of its 256 bytes, twice over).
inline constexpr std::uint32_t kMaxPortWrites = 1024;

// Output sizes (the PCI and memory requests take theirs from the access).
inline constexpr std::uint32_t kRefCountOutput = 4;
inline constexpr std::uint32_t kReadPortOutput = 2;
inline constexpr std::uint32_t kReadMsrOutput = 8;
inline constexpr std::uint32_t kWriteMsrOutput = 4;

// Little-endian field helpers for the request layouts.
inline std::uint32_t LoadLe32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint16_t LoadLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint64_t LoadLe64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(LoadLe32(p)) | static_cast<std::uint64_t>(LoadLe32(p + 4)) << 32;
}
inline void StoreLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreLe64(std::uint8_t* p, std::uint64_t v)
{
    StoreLe32(p, static_cast<std::uint32_t>(v));
    StoreLe32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace platform::driver
