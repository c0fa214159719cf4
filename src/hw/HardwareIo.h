#pragma once

#include <cstdint>
#include <span>

#include "hw/DriverLoader.h"
#include "platform/driver/RequestServer.h"

// The driver client: the nine device-control requests (and a group of port
// writes as one request) as typed calls. A failed
// port read looks like the byte 0; the other calls report success as a value.
class HardwareIo : public DriverLoader {
public:
    HardwareIo();
    explicit HardwareIo(const platform::driver::DriverPlatform& platform);

    std::uint8_t ReadPortByte(std::uint16_t port);
    void WritePortByte(std::uint16_t port, std::uint8_t value);
    // The same accesses, saying whether the driver performed them (a port that
    // the platform refuses fails here instead of reading as 0).
    bool TryReadPortByte(std::uint16_t port, std::uint8_t& value);
    bool TryWritePortByte(std::uint16_t port, std::uint8_t value);
    // Port writes that must land together, as one request: the driver checks
    // them all before it makes any, and makes all of them or none (one it
    // cut part-way and could not put back is noted: hw::NoteHalfWrittenCmos).
    // Refused here, unsent, when empty or larger than a request carries.
    bool TryWritePortBytes(std::span<const platform::driver::PortWrite> writes);
    bool ReadPciConfig(std::uint32_t pciAddress, std::uint32_t reg, void* buffer, std::uint32_t size,
                       std::uint32_t* error = nullptr);
    void WritePciConfig(std::uint32_t pciAddress, std::uint32_t reg, const void* data, std::uint32_t size,
                        std::uint32_t reserved = 0);
    std::uint32_t ReadPhysicalMemory(std::uint32_t address, std::uint8_t* buffer, std::uint32_t unitCount,
                                     std::uint32_t unitSize);
    bool WritePhysicalMemory(std::uint32_t address, const std::uint8_t* data, std::uint32_t unitCount,
                             std::uint32_t unitSize);
    bool ReadMsr(std::uint32_t index, std::uint32_t* low, std::uint32_t* high);
    bool WriteMsr(std::uint32_t index, std::uint32_t low, std::uint32_t high);

    // PCI address of bus/device/function as the requests carry it.
    static constexpr std::uint32_t PciAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function)
    {
        return (bus & 0xFF) << 8 | (device & 0x1F) << 3 | (function & 0x07);
    }

private:
    bool PciAccessAllowed(std::uint32_t reg, const void* buffer, std::uint32_t size) const;
    bool Send(std::uint32_t code, const void* input, std::uint32_t inputLength, void* output,
              std::uint32_t outputLength, std::uint32_t& returned);

    Handle m_hDevice = platform::driver::kInvalidHandle;
};
