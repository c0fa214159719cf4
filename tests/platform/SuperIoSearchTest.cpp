// The driver's search for the chips at its start leaves the Super I/O outside
// its configuration mode on every machine and by every path the search can
// take: the chip found or not, its monitor where a chip can sit or not, and
// whichever of its port requests fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/driver/AccessList.h"
#include "platform/driver/RequestServer.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "support/MachineVariants.h"

using namespace platform::driver;

namespace superio_search {
namespace {

// What one port request of the search is made to meet.
enum class Twist {
    None,
    Fails,     // the request fails and reaches nothing
    ReadsZero, // a read gives 0x00 (no vendor, a monitor at 0)
    ReadsOnes, // a read gives 0xFF (nothing decodes the port)
};

// The machine's chips as the search reaches them, with one port request
// (counted from 0, reads and writes alike) twisted.
class SearchedChips final : public HardwarePrimitives {
public:
    SearchedChips(sim::Machine& machine, int twisted, Twist twist)
        : m_machine(machine), m_twisted(twisted), m_twist(twist)
    {
    }
    int PortRequests() const { return m_count; }
    bool TwistedTheExit() const { return m_twistedExit; }

    std::uint32_t ClientCount() override { return 0; }
    bool Admits(const Access&) override { return true; }
    bool ReadPort(std::uint16_t port, std::uint8_t& value) override
    {
        const bool twisted = m_count++ == m_twisted;
        if (twisted && m_twist == Twist::Fails) return false;
        if (!m_machine.ReadPort(port, value)) return false;
        if (twisted && m_twist == Twist::ReadsZero) value = 0x00;
        if (twisted && m_twist == Twist::ReadsOnes) value = 0xFF;
        return true;
    }
    bool WritePort(std::uint16_t port, std::uint8_t value) override
    {
        const bool twisted = m_count++ == m_twisted;
        if (twisted && m_twist == Twist::Fails) {
            m_twistedExit = port == 0x4E && value == 0xAA;
            return false;
        }
        return m_machine.WritePort(port, value);
    }
    bool ReadPci(std::uint32_t pciAddress, std::uint32_t reg, std::uint8_t* data, std::uint32_t width) override
    {
        return m_machine.ReadPci(pciAddress, reg, data, width);
    }
    bool WritePci(std::uint32_t, std::uint32_t, const std::uint8_t*, std::uint32_t) override { return false; }
    bool ReadMemory(std::uint64_t, std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool WriteMemory(std::uint64_t, const std::uint8_t*, std::uint32_t, std::uint32_t) override { return false; }
    bool ReadMsr(std::uint32_t, std::uint64_t&) override { return false; }
    bool WriteMsr(std::uint32_t, std::uint64_t) override { return false; }

private:
    sim::Machine& m_machine;
    int m_count = 0;
    int m_twisted;
    Twist m_twist;
    bool m_twistedExit = false;
};

// Whether the F71889 (if the machine has one) is in its configuration mode:
// register 0x20, the chip id's high byte, reads 0x07 there and 0xFF outside.
bool InConfigMode(sim::Machine& machine)
{
    std::uint8_t id = 0;
    EXPECT_TRUE(machine.WritePort(0x4E, 0x20));
    EXPECT_TRUE(machine.ReadPort(0x4F, id));
    return id == 0x07;
}

// Every machine variant; on each, the search as it goes, then with each of
// its port requests failing, reading 0x00 and reading 0xFF in turn. Only a
// failed write of the exit itself may leave the chip entered: nothing then
// reached the chip to take it out.
TEST(SuperIoSearch, LeavesTheConfigurationModeOnEveryMachineAndEveryPath)
{
    int entered = 0;  // machines whose search entered an F71889's configuration mode
    for (const char* variant : kMachineVariants) {
        const std::string name = variant;
        const auto at = name.find('@');
        sim::Machine machine;
        ASSERT_TRUE(sim::BuildProfile(name.substr(0, at), at == std::string::npos ? "" : name.substr(at + 1), machine))
            << name;
        SearchedChips plain(machine, -1, Twist::None);
        (void)AccessList::ForMachine(plain);
        EXPECT_FALSE(InConfigMode(machine)) << name << ": the search left the Super I/O entered";
        machine.WritePort(0x4E, 0x87);
        machine.WritePort(0x4E, 0x87);
        entered += InConfigMode(machine);
        machine.WritePort(0x4E, 0xAA);
        for (const Twist twist : {Twist::Fails, Twist::ReadsZero, Twist::ReadsOnes}) {
            for (int k = 0; k < plain.PortRequests(); ++k) {
                SearchedChips chips(machine, k, twist);
                (void)AccessList::ForMachine(chips);
                if (chips.TwistedTheExit()) {
                    machine.WritePort(0x4E, 0xAA);
                    continue;
                }
                EXPECT_FALSE(InConfigMode(machine))
                    << name << ": the search left the Super I/O entered when its port request " << k
                    << (twist == Twist::Fails ? " failed" : twist == Twist::ReadsZero ? " read 0x00" : " read 0xFF");
                machine.WritePort(0x4E, 0xAA);
            }
        }
    }
    EXPECT_GT(entered, 0) << "no machine has the chip the search looks for";
}

}  // namespace
}  // namespace superio_search
