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
enum class Row {
    GpioBit2, GpioBit3, GpioBit5, Eist, LevelF0, LevelF2, Cmos1, Cmos2, Psi, PsiLow, LinkSpeed, GfxClock, Dac66,
    Port5Output, Port3Drive, FanB3,
};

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
    // A Super I/O configuration register of a device, flipped in its low bit.
    const auto sio = [&](std::uint8_t device, std::uint8_t reg) {
        io.TryWritePortByte(0x4E, 0x87);
        io.TryWritePortByte(0x4E, 0x87);
        io.TryWritePortByte(0x4E, 0x07);
        io.TryWritePortByte(0x4F, device);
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
    case Row::LevelF0: sio(0x0B, 0xF0); break;
    case Row::LevelF2: sio(0x0B, 0xF2); break;
    case Row::Cmos1: cmos(0x70, 0x40); break;
    case Row::Cmos2: cmos(0x72, 0x90); break;
    case Row::Psi: pci(0x18 << 3 | 3, 0xA0, 0x80); break;
    case Row::PsiLow: pci(0x18 << 3 | 3, 0xA0, 0x01); break;
    case Row::LinkSpeed: pci(0x18 << 3 | 0, 0x88, 0x0100); break;
    case Row::GfxClock: {
        std::uint8_t pair[2] = {};
        io.ReadPhysicalMemory(0xFED15111, pair, 2, 1);
        io.WritePhysicalMemory(0xFED15111, pair, 2, 1);
        break;
    }
    case Row::Dac66: IntelSMBus(&io).WriteByte(0x66, 0x01, 0x00); break;
    case Row::Port5Output: sio(6, 0xD1); break;
    case Row::Port3Drive: sio(6, 0xB3); break;
    case Row::FanB3: {
        for (const RowInside& inside : m.machine().DriverAccessList().Insides()) {
            if (inside.kind != InsideKind::MonitorPair) continue;
            const auto index = static_cast<std::uint16_t>(inside.base + 5);
            io.TryWritePortByte(index, 0xB3);
            std::uint8_t duty = 0;
            io.TryReadPortByte(static_cast<std::uint16_t>(index + 1), duty);
            io.TryWritePortByte(static_cast<std::uint16_t>(index + 1), duty);
            return m.Refusals() > before;
        }
        ADD_FAILURE() << "no hardware monitor on the machine";
        break;
    }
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
        // The GPIO level byte: bits 3-5 where the phase rule switches them
        // there (QB5117), bits 2-3 where the chipset LED is wired (QB5119).
        {"QB5117", Row::GpioBit3, true},   {"QB5117", Row::GpioBit5, true},  {"QB5117", Row::GpioBit2, false},
        {"QB5119", Row::GpioBit2, true},   {"QB5119", Row::GpioBit3, true},  {"QB5119", Row::GpioBit5, false},
        {"QB5136", Row::GpioBit2, false},  {"QB5136", Row::GpioBit3, false}, {"QB5136", Row::GpioBit5, false},
        {"QB5104", Row::GpioBit3, false},
        // EIST: the PCH-code and digital PWM boards.
        {"QB5136", Row::Eist, true},       {"QB5127", Row::Eist, true},      {"QB5130", Row::Eist, false},
        {"QB5121", Row::Eist, false},
        // The Super I/O's levels: NVIDIA boards write level 2 only.
        {"QB5136", Row::LevelF0, true},    {"QB5130", Row::LevelF2, true},   {"QB5121", Row::LevelF0, false},
        {"QB5102", Row::LevelF2, true},
        // CMOS, both banks: every board.
        {"QB5136", Row::Cmos1, true},      {"QB5136", Row::Cmos2, true},     {"QB5121", Row::Cmos2, true},
        // The northbridge: the PSI byte by phase form (bit 7 alone on QB5130,
        // the byte on QB5122 and the NVIDIA boards with settable phases), the
        // link speed on QB5133.
        {"QB5130", Row::Psi, true},        {"QB5130", Row::PsiLow, false},   {"QB5122", Row::PsiLow, true},
        {"QB5123", Row::PsiLow, true},     {"QB5136", Row::Psi, false},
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

// The rows each class's own code makes, not its family's: on each class's
// machine, the writes of the rows its code never makes are refused and reach
// nothing, those it makes served.
TEST(GateServesTheBoard, EachClassIsServedItsOwnCodesWritesNotItsFamilys)
{
    const struct {
        const char* board;
        const char* version;
        std::vector<Row> foreign;
        std::vector<Row> own;
    } cases[] = {
        // Phases on a Super I/O line: no PCH phase bits.
        {"QB5126", "", {Row::GpioBit3, Row::GpioBit5}, {Row::LevelF0, Row::Eist, Row::Port3Drive}},
        {"QB5128", "", {Row::GpioBit3, Row::GpioBit5}, {Row::LevelF0, Row::GfxClock}},
        {"QB5132", "", {Row::GpioBit3, Row::GpioBit5, Row::GfxClock}, {Row::LevelF0, Row::Port5Output}},
        {"QB5135", "", {Row::GpioBit3, Row::GpioBit5, Row::Port5Output}, {Row::LevelF0, Row::GfxClock}},
        {"QB5115", "", {Row::GpioBit2}, {Row::GpioBit3, Row::GpioBit5}},
        // Core 2 boards without the chipset LED.
        {"QB5103", "", {Row::GpioBit2, Row::GpioBit3}, {Row::Eist, Row::LevelF0}},
        {"QB5139", "", {Row::GpioBit2, Row::GpioBit3}, {Row::Eist, Row::LevelF2}},
        {"QB5119_7", "", {Row::GpioBit5}, {Row::GpioBit2, Row::GpioBit3}},
        // X58: EIST empty, no levels, no port 5.
        {"QB5104", "", {Row::Eist, Row::LevelF0, Row::Port5Output}, {Row::FanB3}},
        {"QB5134", "", {Row::Eist, Row::LevelF2}, {Row::FanB3}},
        // The PSI byte: nowhere without settable phases, bit 7 alone in form B.
        {"QB5121", "", {Row::Psi, Row::PsiLow, Row::LevelF2}, {Row::Port5Output}},
        {"QB5108", "", {Row::Psi, Row::PsiLow}, {Row::FanB3}},
        {"QB5106", "", {Row::Psi, Row::PsiLow}, {Row::FanB3}},
        {"QB5129", "", {Row::Psi, Row::PsiLow}, {Row::LevelF0}},
        {"QB5129_3", "", {Row::Psi, Row::PsiLow}, {Row::LevelF2}},
        {"QB5124", "", {Row::PsiLow}, {Row::Psi}},
        {"QB5137", "", {Row::PsiLow, Row::LevelF0, Row::LevelF2, Row::Port5Output, Row::FanB3}, {Row::Psi}},
        // Super I/O levels and ports per class, the fan duty 0xB3 per fan table.
        {"QB5130_3", "", {Row::LevelF0, Row::LevelF2, Row::Port5Output, Row::FanB3}, {Row::Psi}},
        {"QB5130", "", {Row::LevelF0, Row::Port5Output, Row::FanB3}, {Row::LevelF2}},
        {"QB5131", "", {Row::LevelF0, Row::FanB3}, {Row::LevelF2}},
        {"QB5109", "", {Row::LevelF0, Row::Port5Output}, {Row::FanB3, Row::Eist}},
        {"QB5138", "", {Row::LevelF0}, {Row::LevelF2, Row::Port5Output, Row::FanB3, Row::PsiLow}},
        {"QB5122", "3.0", {Row::LevelF2}, {Row::Port5Output, Row::PsiLow}},
        {"QB5122", "5.0", {}, {Row::LevelF2}},
    };
    for (const auto& c : cases) {
        for (const bool own : {false, true}) {
            for (const Row row : own ? c.own : c.foreign) {
                SCOPED_TRACE(std::string(c.board) + "@" + c.version + " row " + std::to_string(static_cast<int>(row)));
                BoardMachine m(c.board, c.version);
                EXPECT_EQ(Refused(m, row), !own) << ::testing::PrintToString(m.machine().GetViolations().List());
            }
        }
    }
}

// QB5124 picks its core and north-bridge chip by its version text: at "4."
// and "5." the chip at 0x20, so nothing is served at 0x60 there; at other
// versions 0x60.
TEST(GateServesTheBoard, QB5124IsServedTheChipItsVersionPicks)
{
    const struct {
        const char* version;
        bool slave60;
    } cases[] = {{"4.0", false}, {"5.0", false}, {"3.0", true}, {"1.0", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        BoardMachine m("QB5124", c.version);
        const std::size_t before = m.Refusals();
        EXPECT_EQ(WriteByte(*m.io, Host::Sb7xx, 0x60), c.slave60);
        EXPECT_EQ(m.Refusals() > before, !c.slave60);
        const std::size_t after = m.Refusals();
        EXPECT_TRUE(WriteByte(*m.io, Host::Sb7xx, 0x20));
        EXPECT_EQ(m.Refusals(), after);
    }
}

// The northbridge registers the AMD boards write, each bit flipped from
// what it holds, at every width: served exactly for the bits the board's
// code changes (D18F0 0x88 bits 15:8, the HT link speed, on QB5133 alone;
// D18F3 0xA0, the PSI byte, by the board's phase form: bit 7 alone in form B
// (QB5130, QB5133), the whole byte in form A (QB5122), nothing where the
// phases cannot be set (QB5121)), and only a served write lands. Each AMD
// family: SB7xx (QB5130, QB5122), RS/RD (QB5133), NVIDIA (QB5121).
TEST(GateServesTheBoard, PciRegistersAreWrittenOnlyInTheBoardsBits)
{
    const struct {
        std::uint32_t function;
        std::uint32_t reg;
    } registers[] = {{0x18 << 3 | 0, 0x88}, {0x18 << 3 | 3, 0xA0}};
    const struct {
        const char* board;
        std::uint32_t bits[2];  // of each register
    } boards[] = {{"QB5130", {0, 0x80}}, {"QB5122", {0, 0xFF}}, {"QB5133", {0xFF00, 0x80}}, {"QB5121", {0, 0}}};
    for (const auto& [board, bits] : boards) {
        BoardMachine m(board);
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& r = registers[i];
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
                        const bool own = ((bits[i] >> (8 * offset)) >> bit & 1) != 0;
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
