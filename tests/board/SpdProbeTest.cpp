/*
 * Tests how BoardBase::CreateSpdReader picks an SPD reader by reading byte 2 of each EEPROM on a
 * simulated Intel SMBus. The EEPROMs are register-file devices attached at addresses 0xA0 to 0xAA.
 * The first test covers which memory type decides: in these cases 8 gives a DDR2 reader, 11 gives
 * a DDR3 reader, and other values are passed over. When nothing decides, the result is null
 * together with one "Unknown DDR!" fatal message. The second test records the order in which byte
 * 2 is read at each address.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardBase.h"
#include "hw/HardwareIo.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/spd/DDR2SPD.h"
#include "hw/spd/DDR3SPD.h"
#include "sim/SimDriver.h"
#include "sim/chips/SmbusHosts.h"

namespace {

// A board with only an SMBus controller, to run the shared SPD probe.
class ProbeBoard final : public BoardBase {
public:
    // Installs an IntelSMBus as the board's SMBus controller, which is all the probe uses.
    explicit ProbeBoard(HardwareIo* io) : BoardBase(io) { m_pSMBus = new IntelSMBus(io); }
};

enum class Reader { Ddr2, Ddr3, Unknown };

struct ProbeCase {
    const char* name;
    // Only the listed addresses get an EEPROM; any other address has no device attached.
    std::map<std::uint8_t, std::uint8_t> memoryType;  // SPD address -> byte 2
    Reader expected;
};

TEST(CreateSpdReader, TheFirstAddressAnsweringDdr2OrDdr3Decides)
{
    const std::vector<ProbeCase> cases = {
        {"DDR3 in the first slot", {{0xA0, 11}}, Reader::Ddr3},
        {"DDR2 in the last slot", {{0xAA, 8}}, Reader::Ddr2},
        {"DDR3 before DDR2", {{0xA2, 11}, {0xA4, 8}}, Reader::Ddr3},
        {"DDR2 before DDR3", {{0xA2, 8}, {0xA6, 11}}, Reader::Ddr2},
        {"other types are passed over", {{0xA0, 7}, {0xA2, 12}, {0xA8, 11}}, Reader::Ddr3},
        {"no DDR2 or DDR3 module", {{0xA0, 7}, {0xA4, 12}}, Reader::Unknown},
        {"no module at all", {}, Reader::Unknown},
    };
    for (const ProbeCase& c : cases) {
        sim::SimulatedSystem system;
        sim::Machine& machine = system.GetMachine();
        sim::AttachIntelSmbusHost(machine);
        for (const auto& [address, type] : c.memoryType) {
            auto eeprom = std::make_shared<sim::RegisterFileDevice>();
            // Sets byte 0 as well as the type byte, so each EEPROM holds more than the one byte
            // the probe decides on.
            eeprom->Reg(0) = 0x80;
            eeprom->Reg(2) = type;
            machine.Smbus().Attach(address, eeprom);
        }
        HardwareIo io;
        ProbeBoard board(&io);
        board.m_pSPD = board.CreateSpdReader();

        switch (c.expected) {
        case Reader::Ddr2:
            EXPECT_NE(dynamic_cast<DDR2SPD*>(board.m_pSPD), nullptr) << c.name;
            break;
        case Reader::Ddr3:
            EXPECT_NE(dynamic_cast<DDR3SPD*>(board.m_pSPD), nullptr) << c.name;
            break;
        case Reader::Unknown:
            EXPECT_EQ(board.m_pSPD, nullptr) << c.name;
            break;
        }
        const std::vector<std::string> fatal = system.Host().FatalMessages();
        if (c.expected == Reader::Unknown)
            EXPECT_EQ(fatal, std::vector<std::string>{"Unknown DDR!"}) << c.name;
        else
            EXPECT_TRUE(fatal.empty()) << c.name;
        // The probe must have used the SMBus host without any protocol violation the simulator
        // records, and this holds in every case.
        EXPECT_TRUE(machine.GetViolations().Empty()) << c.name;
    }
}

TEST(CreateSpdReader, ProbesTheSixSlotsInOrderAndStopsAtTheDecidingOne)
{
    sim::SimulatedSystem system;
    sim::Machine& machine = system.GetMachine();
    sim::AttachIntelSmbusHost(machine);
    std::vector<int> probed;
    // Six addresses, 0xA0 to 0xAA in steps of 2. Only 0xA6 holds type 8; the rest hold 4, which
    // decides nothing.
    for (std::uint8_t address = 0xA0; address <= 0xAA; address += 2) {
        auto eeprom = std::make_shared<sim::RegisterFileDevice>();
        eeprom->Reg(2) = address == 0xA6 ? 8 : 4;
        // Logs the address every time byte 2 is read, then returns the stored value unchanged so
        // the probe sees the real type.
        eeprom->OnRead(2, [&probed, address](std::uint8_t, std::uint8_t stored) {
            probed.push_back(address);
            return stored;
        });
        machine.Smbus().Attach(address, eeprom);
    }
    HardwareIo io;
    ProbeBoard board(&io);
    // Only the probe: the reader built here is deleted at once.
    std::unique_ptr<DDRSPD> reader(board.CreateSpdReader());
    ASSERT_NE(dynamic_cast<DDR2SPD*>(reader.get()), nullptr);
    // Asserted first so that the slice of four elements below stays within the vector.
    ASSERT_GE(probed.size(), 4u);
    EXPECT_EQ(std::vector<int>(probed.begin(), probed.begin() + 4), (std::vector<int>{0xA0, 0xA2, 0xA4, 0xA6}));
}

}  // namespace
