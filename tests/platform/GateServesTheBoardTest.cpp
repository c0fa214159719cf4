// The helper serves what the board it runs on makes: on the SMBus the slaves
// of that board class's own code, in their direction and kind (a client that
// writes elsewhere reaches nothing on the bus); PCI registers only in the bits
// the boards change; one SMBus transfer at a time. On the simulated machine of
// each board, through the driver as the boards reach it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hw/HardwareIo.h"
#include "hw/HardwareLock.h"
#include "hw/smbus/ATISMBus.h"
#include "hw/smbus/IntelSMBus.h"
#include "hw/smbus/NVidiaSMBus.h"
#include "platform/MachineRefusals.h"
#include "platform/driver/DriverPlatform.h"
#include "sim/Machine.h"
#include "sim/Profiles.h"
#include "sim/SimDriver.h"
#include "sim/SmbusBus.h"

using namespace platform::driver;

namespace gate_serves_board {
namespace {

// A chip that only says whether a transfer reached it.
class Listener final : public sim::SmbusDevice {
public:
    bool WriteByteData(std::uint8_t, std::uint8_t) override
    {
        ++heard;
        return true;
    }
    bool ReadByteData(std::uint8_t, std::uint8_t& value) override
    {
        ++heard;
        value = 0;
        return true;
    }
    int heard = 0;
};

struct BoardMachine {
    explicit BoardMachine(const std::string& board, const std::string& version = "")
        : system(sim::SimulatedSystem::Time::Virtual,
                 sim::LoaderScenario{.serviceInstalled = true, .serviceRunning = true})
    {
        EXPECT_TRUE(sim::BuildProfile(board, version, machine()));
        io = std::make_unique<HardwareIo>();
    }
    sim::Machine& machine() { return system.GetMachine(); }
    std::size_t Refusals() { return CountAccessRefusals(machine()); }
    sim::SimulatedSystem system;
    std::unique_ptr<HardwareIo> io;
};

enum class Host { Intel, Sb7xx, Nvidia };

// A byte-data write through the board's own SMBus driver.
bool WriteByte(HardwareIo& io, Host host, std::uint8_t slave)
{
    switch (host) {
    case Host::Intel: return IntelSMBus(&io).WriteByte(slave, 0x00, 0x00);
    case Host::Sb7xx: return ATISMBus(&io).WriteByte(slave, 0x00, 0x00);
    case Host::Nvidia: return NVidiaSMBus(&io).WriteByte(slave, 0x00, 0x00);
    }
    return false;
}

// The writes of the issue's clients: to the SPD write-protect commands of
// DDR2/DDR3 modules (0x60 + 2 x slot) and DDR3 thermal sensors (0x30-0x3E)
// that the board's code never writes. Each is refused, fails as any refused
// request, and nothing reaches the bus; the board's own chips are written.
TEST(GateServesTheBoard, WritesTheBoardsCodeNeverMakesReachNothing)
{
    const struct {
        const char* board;
        Host host;
        std::vector<int> foreign;  // byte-data writes no code of the board makes
        std::vector<int> own;      // slaves its code writes
    } cases[] = {
        {"QB5136", Host::Intel, {0x60, 0x66, 0x68, 0x6A, 0x30, 0x34, 0x3E}, {0x20, 0x2A, 0x32, 0x8C}},
        {"QB5119", Host::Intel, {0x60, 0x6A, 0x30, 0x32}, {0x20, 0x66, 0x68}},
        {"QB5138", Host::Sb7xx, {0x60, 0x64, 0x30}, {0x20, 0x2A, 0x62}},
        {"QB5133", Host::Sb7xx, {0x60, 0x62, 0x64, 0x30}, {0x20, 0x22, 0x24, 0x2A}},
        {"QB5121", Host::Nvidia, {0x60, 0x62, 0x64, 0x30}, {0x20, 0x50}},
        {"QB5121_1", Host::Nvidia, {0x62, 0x64, 0x30}, {0x20, 0x50, 0x60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        BoardMachine m(c.board);
        std::vector<std::shared_ptr<Listener>> listeners;
        for (const int slave : c.foreign) {
            ASSERT_EQ(m.machine().Smbus().Find(static_cast<std::uint8_t>(slave)), nullptr)
                << "a chip of the board at 0x" << std::hex << slave;
            listeners.push_back(std::make_shared<Listener>());
            m.machine().Smbus().Attach(static_cast<std::uint8_t>(slave), listeners.back());
        }
        for (std::size_t i = 0; i < c.foreign.size(); ++i) {
            const std::size_t refusals = m.Refusals();
            const std::uint64_t failed = hw::FailedChipRequests();
            EXPECT_FALSE(WriteByte(*m.io, c.host, static_cast<std::uint8_t>(c.foreign[i])))
                << "0x" << std::hex << c.foreign[i];
            EXPECT_GT(hw::FailedChipRequests(), failed);
            EXPECT_GT(m.Refusals(), refusals);
            EXPECT_EQ(listeners[i]->heard, 0) << "a transfer reached 0x" << std::hex << c.foreign[i];
        }
        const std::size_t refusals = m.Refusals();
        for (const int slave : c.own) EXPECT_TRUE(WriteByte(*m.io, c.host, static_cast<std::uint8_t>(slave))) << std::hex << slave;
        EXPECT_EQ(m.Refusals(), refusals) << ::testing::PrintToString(m.machine().GetViolations().List());
    }
}

// QB5122 picks its voltage chips by its baseboard version text: a "5." board
// has its CPU-side chip at 0x2A, the "3." board neither 0x2A nor the
// 0x60/0x64 chips, every other version the 0x60/0x64 chips and no 0x2A. Each
// version is served its own chips and none of the others'.
TEST(GateServesTheBoard, AClassThatPicksItsChipsByItsVersionTextIsServedOnlyItsVersions)
{
    const struct {
        const char* version;
        std::vector<int> foreign;
        std::vector<int> own;
    } cases[] = {
        {"5.0", {0x60, 0x64}, {0x20, 0x2A, 0x50, 0x62}},
        {"3.0", {0x2A, 0x60, 0x64}, {0x20, 0x50, 0x62}},
        {"1.0", {0x2A}, {0x20, 0x50, 0x60, 0x62, 0x64}},
        {"4.0", {0x2A}, {0x20, 0x50, 0x60, 0x62, 0x64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        BoardMachine m("QB5122", c.version);
        for (const int slave : c.foreign) {
            const std::size_t refusals = m.Refusals();
            EXPECT_FALSE(WriteByte(*m.io, Host::Sb7xx, static_cast<std::uint8_t>(slave))) << "0x" << std::hex << slave;
            EXPECT_GT(m.Refusals(), refusals) << "0x" << std::hex << slave;
        }
        const std::size_t refusals = m.Refusals();
        for (const int slave : c.own)
            EXPECT_TRUE(WriteByte(*m.io, Host::Sb7xx, static_cast<std::uint8_t>(slave))) << std::hex << slave;
        EXPECT_EQ(m.Refusals(), refusals) << ::testing::PrintToString(m.machine().GetViolations().List());
    }
}

// On an unknown board (a machine of no board class the program supports)
// nothing is served on the SMBus, an SPD read included (no write of its set-up
// either); a machine's board class is what its profile builds.
TEST(GateServesTheBoard, AnUnknownBoardIsServedNoSmbusTransfer)
{
    BoardMachine m("QB5136");
    EXPECT_EQ(m.machine().BoardClass().rfind("QB5136@", 0), 0u) << m.machine().BoardClass();
    std::uint8_t type = 0;
    ASSERT_TRUE(IntelSMBus(m.io.get()).TryReadByte(0xA0, 2, type));
    m.machine().SetBoardClass(std::string(kUnknownBoard));
    EXPECT_EQ(m.Refusals(), 0u);
    EXPECT_FALSE(IntelSMBus(m.io.get()).TryReadByte(0xA0, 2, type));
    const std::size_t refusals = m.Refusals();
    EXPECT_GT(refusals, 0u);
    EXPECT_FALSE(IntelSMBus(m.io.get()).TryReadClockByte(0xD2, 0, type));
    EXPECT_GT(m.Refusals(), refusals);
}

// One write of each row kind, as the boards' code makes it; whether the
// machine's driver refused any request of it.
enum class Row { GpioBit2, GpioBit3, GpioBit5, Eist, LevelF0, LevelF2, Cmos1, Cmos2, Psi, LinkSpeed, GfxClock, Dac66 };

bool Refused(BoardMachine& m, Row row)
{
    HardwareIo& io = *m.io;
    const std::size_t before = m.Refusals();
    const auto flipGpio = [&](int bit) {
        for (const RowInside& inside : m.machine().DriverAccessList().Insides()) {
            if (inside.kind != InsideKind::GpioLevels) continue;
            std::uint8_t byte = 0;
            EXPECT_TRUE(io.TryReadPortByte(static_cast<std::uint16_t>(inside.base + 0x0C), byte));
            io.TryWritePortByte(static_cast<std::uint16_t>(inside.base + 0x0C), static_cast<std::uint8_t>(byte ^ 1 << bit));
            return;
        }
        ADD_FAILURE() << "no GPIO levels on the machine";
    };
    const auto level = [&](std::uint8_t reg) {
        io.TryWritePortByte(0x4E, 0x87);
        io.TryWritePortByte(0x4E, 0x87);
        io.TryWritePortByte(0x4E, 0x07);
        io.TryWritePortByte(0x4F, 0x0B);
        io.TryWritePortByte(0x4E, reg);
        std::uint8_t value = 0;
        io.TryReadPortByte(0x4F, value);
        io.TryWritePortByte(0x4F, static_cast<std::uint8_t>(value ^ 1));
        io.TryWritePortByte(0x4E, 0xAA);
    };
    const auto cmos = [&](std::uint16_t indexPort, std::uint8_t index) {
        io.TryWritePortByte(indexPort, index);
        std::uint8_t value = 0;
        io.TryReadPortByte(static_cast<std::uint16_t>(indexPort + 1), value);
        io.TryWritePortByte(static_cast<std::uint16_t>(indexPort + 1), value);
    };
    const auto pci = [&](std::uint32_t function, std::uint32_t reg, std::uint32_t bits) {
        std::uint32_t value = 0;
        io.ReadPciConfig(function, reg, &value, 4);
        value ^= bits;
        io.WritePciConfig(function, reg, &value, 4);
    };
    switch (row) {
    case Row::GpioBit2: flipGpio(2); break;
    case Row::GpioBit3: flipGpio(3); break;
    case Row::GpioBit5: flipGpio(5); break;
    case Row::Eist: {
        std::uint32_t low = 0, high = 0;
        io.ReadMsr(0x1A0, &low, &high);
        io.WriteMsr(0x1A0, low ^ 1u << 16, high);
        break;
    }
    case Row::LevelF0: level(0xF0); break;
    case Row::LevelF2: level(0xF2); break;
    case Row::Cmos1: cmos(0x70, 0x40); break;
    case Row::Cmos2: cmos(0x72, 0x90); break;
    case Row::Psi: pci(0x18 << 3 | 3, 0xA0, 0x01); break;
    case Row::LinkSpeed: pci(0x18 << 3 | 0, 0x88, 0x0100); break;
    case Row::GfxClock: {
        std::uint8_t pair[2] = {};
        io.ReadPhysicalMemory(0xFED15111, pair, 2, 1);
        io.WritePhysicalMemory(0xFED15111, pair, 2, 1);
        break;
    }
    case Row::Dac66: IntelSMBus(&io).WriteByte(0x66, 0x01, 0x00); break;
    }
    return m.Refusals() > before;
}

// Each write row is served to the board classes whose code writes it, and
// refused to the others; on a board the program does not know (DMI "Some
// Other Board 9999") no write of any row is served.
TEST(GateServesTheBoard, EachWriteRowIsServedOnlyToTheClassesWhoseCodeWritesIt)
{
    const struct {
        const char* board;
        Row row;
        bool served;
    } cases[] = {
        // The GPIO level byte: PCH item boards bits 3-5, Core 2 boards bits 2-3.
        {"QB5135", Row::GpioBit3, true},   {"QB5135", Row::GpioBit5, true},  {"QB5135", Row::GpioBit2, false},
        {"QB5119", Row::GpioBit2, true},   {"QB5119", Row::GpioBit3, true},  {"QB5119", Row::GpioBit5, false},
        {"QB5136", Row::GpioBit2, false},  {"QB5136", Row::GpioBit3, false}, {"QB5136", Row::GpioBit5, false},
        {"QB5104", Row::GpioBit3, false},
        // EIST: the PCH-code and digital PWM boards.
        {"QB5136", Row::Eist, true},       {"QB5127", Row::Eist, true},      {"QB5130", Row::Eist, false},
        {"QB5121", Row::Eist, false},
        // The Super I/O's levels: NVIDIA boards write level 2 only.
        {"QB5136", Row::LevelF0, true},    {"QB5130", Row::LevelF0, true},   {"QB5121", Row::LevelF0, false},
        {"QB5121", Row::LevelF2, true},
        // CMOS, both banks: every board.
        {"QB5136", Row::Cmos1, true},      {"QB5136", Row::Cmos2, true},     {"QB5121", Row::Cmos2, true},
        // The northbridge: the PSI byte on the AMD and NVIDIA boards, the link speed on QB5133.
        {"QB5130", Row::Psi, true},        {"QB5121", Row::Psi, true},       {"QB5136", Row::Psi, false},
        {"QB5133", Row::LinkSpeed, true},  {"QB5130", Row::LinkSpeed, false},
        // The graphics clock: the Clarkdale item tables.
        {"QB5135", Row::GfxClock, true},   {"QB5128", Row::GfxClock, true},  {"QB5136", Row::GfxClock, false},
        // QB5128's memory references, written without read-back.
        {"QB5128", Row::Dac66, true},      {"QB5136", Row::Dac66, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.board) + " row " + std::to_string(static_cast<int>(c.row)));
        BoardMachine m(c.board);
        EXPECT_EQ(Refused(m, c.row), !c.served) << ::testing::PrintToString(m.machine().GetViolations().List());
    }
    const struct {
        const char* board;
        std::vector<Row> rows;
    } unknown[] = {
        {"QB5135", {Row::GpioBit2, Row::GpioBit3, Row::GpioBit5, Row::Eist, Row::LevelF0, Row::Cmos1, Row::Cmos2,
                    Row::GfxClock}},
        {"QB5130", {Row::Psi, Row::LevelF0, Row::Cmos2}},
    };
    for (const auto& [board, rows] : unknown) {
        for (const Row row : rows) {
            SCOPED_TRACE(std::string("unknown board on a ") + board + " row " + std::to_string(static_cast<int>(row)));
            BoardMachine m(board);
            m.machine().SetBoardClass(std::string(kUnknownBoard));
            EXPECT_TRUE(Refused(m, row));
        }
    }
}

// The northbridge registers the AMD boards write, each bit flipped from
// what it holds, at every width: served exactly for the bits the board's
// code changes (D18F0 0x88 bits 15:8, the HT link speed, on QB5133 alone;
// D18F3 0xA0 bits 7:0, the PSI byte, on each), and only a served write
// lands. Each AMD family: SB7xx (QB5130, QB5122), RS/RD (QB5133), NVIDIA
// (QB5121).
TEST(GateServesTheBoard, PciRegistersAreWrittenOnlyInTheBoardsBits)
{
    const struct {
        std::uint32_t function;
        std::uint32_t reg;
        std::uint32_t bits;
    } registers[] = {{0x18 << 3 | 0, 0x88, 0x0000FF00}, {0x18 << 3 | 3, 0xA0, 0x000000FF}};
    for (const char* board : {"QB5130", "QB5122", "QB5133", "QB5121"}) {
        BoardMachine m(board);
        for (const auto& r : registers) {
            const bool writes = r.reg == 0xA0 || std::string(board) == "QB5133";
            for (const std::uint32_t width : {1u, 2u, 4u}) {
                for (std::uint32_t offset = 0; offset < 4; offset += width) {
                    for (std::uint32_t bit = 0; bit < 8 * width; ++bit) {
                        SCOPED_TRACE(std::string(board) + " register " + std::to_string(r.reg + offset) + " width " +
                                     std::to_string(width) + " bit " + std::to_string(bit));
                        std::uint32_t before = 0;
                        ASSERT_TRUE(m.io->ReadPciConfig(r.function, r.reg, &before, 4));
                        std::uint32_t value = 0;
                        ASSERT_TRUE(m.io->ReadPciConfig(r.function, r.reg + offset, &value, width));
                        value ^= 1u << bit;
                        const std::uint64_t failed = hw::FailedChipRequests();
                        m.io->WritePciConfig(r.function, r.reg + offset, &value, width);
                        const bool own = writes && ((r.bits >> (8 * offset)) >> bit & 1) != 0;
                        EXPECT_EQ(hw::FailedChipRequests() == failed, own);
                        std::uint32_t after = 0;
                        ASSERT_TRUE(m.io->ReadPciConfig(r.function, r.reg, &after, 4));
                        EXPECT_EQ(after, own ? before ^ (1u << (bit + 8 * offset)) : before);
                    }
                }
            }
        }
    }
}

// One transfer at a time, on each family's host: a second start while a
// transfer runs, and a start while the last transfer's report (done) is
// still in the status, are refused and reach no host (it flags no start in
// flight); once the client clears the report the next transfer starts.
TEST(GateServesTheBoard, OneTransferAtATime)
{
    const struct {
        const char* board;
        std::uint16_t base;
        bool nvidia;
    } hosts[] = {{"QB5136", 0x400, false}, {"QB5138", 0xB00, false}, {"QB5121", 0x1C00, true}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(h.board);
        BoardMachine m(h.board);
        HardwareIo& io = *m.io;
        const std::uint16_t address = h.base + (h.nvidia ? 2 : 4);
        const std::uint16_t start = h.nvidia ? h.base : h.base + 2;
        const std::uint16_t status = h.base + (h.nvidia ? 1 : 0);
        const std::uint8_t startByte = h.nvidia ? 0x07 : 0x48;
        // An SPD read, set up and started as the boards' drivers do.
        ASSERT_TRUE(io.TryWritePortByte(address, h.nvidia ? 0xA0 : 0xA1));
        ASSERT_TRUE(io.TryWritePortByte(h.base + 3, 0x02));
        ASSERT_TRUE(io.TryWritePortByte(start, startByte));
        EXPECT_FALSE(io.TryWritePortByte(start, startByte)) << "a second start while the first runs";
        EXPECT_EQ(m.Refusals(), 1u);
        // The host reports the transfer over; its report is not cleared.
        std::uint8_t report = 0;
        for (int poll = 0; poll < 8; ++poll) {
            ASSERT_TRUE(io.TryReadPortByte(status, report));
            if (h.nvidia ? (report & 0x80) != 0 : (report & 0x1F) > 1) break;
        }
        if (!h.nvidia) {
            EXPECT_EQ(report & 0x1E, 0x02) << "done";
            EXPECT_FALSE(io.TryWritePortByte(start, startByte)) << "a start while the done bit is set";
            EXPECT_EQ(m.Refusals(), 2u);
            ASSERT_TRUE(io.TryWritePortByte(status, 0xFF)) << "the report cleared";
        }
        EXPECT_TRUE(io.TryWritePortByte(start, startByte)) << "the next transfer";
        for (const std::string& v : m.machine().GetViolations().List())
            EXPECT_NE(v.find("outside the driver's access list"), std::string::npos) << v;
    }
}

}  // namespace
}  // namespace gate_serves_board
