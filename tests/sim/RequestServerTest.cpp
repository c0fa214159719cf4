#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/driver/ControlCodes.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/driver/RequestServer.h"
#include "sim/Machine.h"

using namespace platform::driver;

namespace {

struct Malformed {
    const char* name;
    std::uint32_t code;
    std::uint32_t inputLength;
    std::uint32_t outputLength;
    std::uint32_t error;
};

// The driver checks sizes byte for byte, as the real one does: a request with a
// wrong input or output length is refused and touches nothing.
TEST(RequestServer, RefusesMalformedRequests)
{
    sim::Machine machine;
    machine.SetMsr(0x198, 1);
    std::vector<std::uint8_t> in(32, 0);
    in[8] = 1;   // memory unit size 1
    in[12] = 4;  // memory unit count 4
    std::vector<std::uint8_t> out(32, 0);
    const std::vector<Malformed> cases = {
        {"client count with input", IOCTL_GET_REFCOUNT, 1, 4, kErrorInvalidParameter},
        {"client count short output", IOCTL_GET_REFCOUNT, 0, 2, kErrorInvalidParameter},
        {"port read 4-byte input", IOCTL_READ_IO_PORT_BYTE, 4, 2, kErrorInvalidParameter},
        {"port read 1-byte output", IOCTL_READ_IO_PORT_BYTE, 2, 1, kErrorInvalidParameter},
        {"port write 4-byte input", IOCTL_WRITE_IO_PORT_BYTE, 4, 0, kErrorInvalidParameter},
        {"pci read width 3", IOCTL_READ_PCI_CONFIG, 8, 3, kErrorInvalidParameter},
        {"pci read short input", IOCTL_READ_PCI_CONFIG, 4, 4, kErrorInvalidParameter},
        {"pci write short input", IOCTL_WRITE_PCI_CONFIG, 8, 4, kErrorInvalidParameter},
        {"memory read length mismatch", IOCTL_READ_MEMORY, 16, 8, kErrorInvalidParameter},
        {"memory write short input", IOCTL_WRITE_MEMORY, 16, 4, kErrorInvalidParameter},
        {"msr read short output", IOCTL_READ_MSR, 4, 4, kErrorInvalidParameter},
        {"msr write short input", IOCTL_WRITE_MSR, 8, 4, kErrorInvalidParameter},
        {"unknown code", 0xC3502000, 0, 0, kErrorNotSupported},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint32_t returned = 77;
        std::uint32_t error = 0;
        EXPECT_FALSE(ServeRequest(machine, c.code, in.data(), c.inputLength, out.data(), c.outputLength, returned, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(returned, 0u);
    }
    EXPECT_EQ(machine.GetTrace().Total(), 0u) << "nothing reached the hardware";

    std::uint32_t returned = 0;
    std::uint32_t error = 0;
    EXPECT_FALSE(ServeRequest(machine, IOCTL_READ_MSR, nullptr, 4, out.data(), 8, returned, error))
        << "a null input buffer is refused";
}

TEST(RequestServer, MemoryWritesAreLimitedToTheFourDataBytes)
{
    sim::Machine machine;
    machine.MapMemory(0x1000, std::make_shared<sim::RamRegion>(std::vector<std::uint8_t>(16, 0)));
    std::uint8_t in[kWriteMemoryInput] = {};
    StoreLe64(in, 0x1000);
    StoreLe32(in + 8, 1);
    StoreLe32(in + 12, 8);  // eight bytes cannot be carried
    std::uint8_t out[8] = {};
    std::uint32_t returned = 0;
    std::uint32_t error = 0;
    EXPECT_FALSE(ServeRequest(machine, IOCTL_WRITE_MEMORY, in, sizeof in, out, 8, returned, error));
    EXPECT_EQ(error, kErrorInvalidParameter);
}

}  // namespace
