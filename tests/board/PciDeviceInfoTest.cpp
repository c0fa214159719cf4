/*
 * Tests PciDeviceInfo against PCI functions placed on a simulated machine, with names, revisions
 * and raw config reads all going through HardwareIo. The fixture builds the simulated system
 * before the HardwareIo, and each test adds functions before constructing PciDeviceInfo. A name is
 * the vendor's name, one space, then the kind named by the class code. A side is left empty when
 * its table has no entry, and the name is "NULL" when the function is absent. Revision text is the
 * revision byte as two upper-case hex digits, unless the board installed in g_pBoard and its north
 * bridge call for a replacement.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/BoardBase.h"
#include "board/PciDeviceInfo.h"
#include "hw/HardwareIo.h"
#include "sim/SimDriver.h"
#include "sim/identity/BoardIdentity.h"

namespace {

class PciDeviceInfoTest : public ::testing::Test {
protected:
    // Adds one function with device id 0x1234 at bus:dev.fn, so that a config read at offset 0
    // returns 0x1234 in its high half above the vendor.
    void Add(std::uint32_t bus, std::uint32_t dev, std::uint32_t fn, std::uint16_t vendor, std::uint32_t classCode,
             std::uint8_t revision = 0)
    {
        m_system.GetMachine().AddPciFunction(bus, dev, fn,
                                             std::make_shared<sim::PciFunction>(vendor, 0x1234, classCode, revision));
    }

    sim::SimulatedSystem m_system;
    // Declared after m_system, so it is constructed once the simulated system exists and destroyed
    // before it.
    HardwareIo m_io;
};

// A board with only a north bridge and an id, installed as the current board.
class ChipsetBoard final : public BoardBase {
public:
    // Passes no HardwareIo, so the board only supplies its id and info strings, and it installs
    // itself as g_pBoard for its own lifetime.
    ChipsetBoard(const char* northBridge, int boardId) : BoardBase(nullptr), m_northBridge(northBridge)
    {
        SetBoardId(boardId);
        m_previous = g_pBoard;
        g_pBoard = this;
    }
    // Restores the board that was current before, so boards made one per loop iteration leave
    // g_pBoard as they found it.
    ~ChipsetBoard() override { g_pBoard = m_previous; }
    // Index 2 answers with the north bridge; every other index answers "Intel".
    std::string GetInfoString(int nIndex) override { return nIndex == 2 ? m_northBridge : "Intel"; }

private:
    std::string m_northBridge;
    Mainboard* m_previous = nullptr;
};

}  // namespace

TEST_F(PciDeviceInfoTest, NamesFromVendorAndClass)
{
    Add(0, 0x1F, 3, 0x8086, 0x0C0500);
    Add(0, 0, 0, 0x8086, 0x060000);
    Add(0, 0x1E, 0, 0x8086, 0x060401);
    // The name keeps the vendor and its trailing space but has an empty kind.
    Add(0, 0x1A, 0, 0x8086, 0x0C0330);  // xHCI: not in the class table
    Add(2, 0, 0, 0x10EC, 0x020000);
    Add(1, 5, 0, 0x1002, 0x038000);
    Add(0, 0x14, 0, 0x1022, 0x0C0500);  // vendor not in the table
    Add(3, 0, 0, 0x1B21, 0x010601);     // neither
    Add(4, 0, 0, 0x197B, 0x01018F);
    Add(0, 0x0A, 0, 0x10DE, 0x080000);
    Add(5, 0, 0, 0x1106, 0x0C0010);
    // An absent function and vendor 0 both give "NULL", not a name with empty parts.
    Add(6, 0, 0, 0x0000, 0x020000);     // vendor 0 means no function
    struct Case {
        unsigned bus, dev, fn;
        const char* name;
    } cases[] = {
        {0, 0x1F, 3, "Intel Corporation SMBus Device"},
        {0, 0, 0, "Intel Corporation Host Bridge"},
        {0, 0x1E, 0, "Intel Corporation PCI-to-PCI Bridge"},
        {0, 0x1A, 0, "Intel Corporation "},
        {2, 0, 0, "Realtek Semiconductor Ethernet Controller"},
        {1, 5, 0, "ATI Technologies Inc. Display Controller"},
        {0, 0x14, 0, " SMBus Device"},
        {3, 0, 0, " "},
        {4, 0, 0, "Jmicron Technology IDE Device"},
        {0, 0x0A, 0, "NVidia Corporation Interrrupt Device"},
        {5, 0, 0, "VIA Technology IEEE 1394 (OpenHCI) Controller"},
        {6, 0, 0, "NULL"},
        {0, 0x1F, 4, "NULL"},  // nothing there: all ones
        // Out-of-range parts wrap into their fields as the address is built.
        {0x100, 0x3F, 0xB, "Intel Corporation SMBus Device"},
    };
    // Constructed after every Add, so it only sees a fully populated bus.
    PciDeviceInfo info(&m_io);
    for (const Case& c : cases) EXPECT_EQ(info.GetDeviceName(c.bus, c.dev, c.fn), c.name) << c.bus << ":" << c.dev;
}

// Every device kind the PCI page names, each by its own class code; a code one
// digit off names nothing.
TEST_F(PciDeviceInfoTest, EveryClassCodeHasItsKindName)
{
    // The five neighbour codes differ from a listed code in one digit and must yield an empty
    // kind, which shows the class-code match is exact.
    struct Case {
        std::uint32_t classCode;
        const char* name;
    } cases[] = {
        {0x01018F, "IDE Device"},
        {0x010185, "IDE Device"},
        {0x020000, "Ethernet Controller"},
        {0x030000, "VGA Controller"},
        {0x038000, "Display Controller"},
        {0x040300, "HD Audio Device"},
        {0x060000, "Host Bridge"},
        {0x060100, "ISA Bridge"},
        {0x060400, "PCI-to-PCI Bridge"},
        {0x060401, "PCI-to-PCI Bridge"},
        {0x080000, "Interrrupt Device"},
        {0x0C0010, "IEEE 1394 (OpenHCI) Controller"},
        {0x0C0300, "UHCI USB Device"},
        {0x0C0320, "EHCI USB Device"},
        {0x0C0500, "SMBus Device"},
        // Neighbours of the codes above that are no kind of their own.
        {0x0C0302, ""},
        {0x010180, ""},
        {0x030001, ""},
        {0x040100, ""},
        {0x060200, ""},
    };
    unsigned device = 0;
    // Each case sits on its own device number on bus 1, so names are looked up in the same order
    // they were added.
    for (const Case& c : cases) Add(1, device++, 0, 0x8086, c.classCode);
    PciDeviceInfo info(&m_io);
    device = 0;
    for (const Case& c : cases)
        EXPECT_EQ(info.GetDeviceName(1, device++, 0), std::string("Intel Corporation ") + c.name)
            << std::hex << c.classCode;
}

TEST_F(PciDeviceInfoTest, FailedReadsLookAbsent)
{
    Add(0, 0x1F, 3, 0x8086, 0x0C0500, 0x05);
    // Only the config reads of 0:1F.3 fail, so the function is added normally and then becomes
    // unreadable.
    m_system.GetMachine().GetFaults().FailRange(sim::RequestKind::PciRead, HardwareIo::PciAddress(0, 0x1F, 3),
                                                HardwareIo::PciAddress(0, 0x1F, 3));
    PciDeviceInfo info(&m_io);
    // A failed read comes back as all ones, the same value an empty slot gives.
    EXPECT_EQ(info.ReadConfigDword(HardwareIo::PciAddress(0, 0x1F, 3), 0), 0xFFFFFFFFu);
    EXPECT_EQ(info.GetDeviceName(0, 0x1F, 3), "NULL");
    // The revision byte is the low byte of that all-ones dword, so the text is "FF" and not the
    // stored 05.
    EXPECT_EQ(info.GetRevisionText(0, 0x1F, 3), "FF");
}

TEST_F(PciDeviceInfoTest, ReadsWholeDwordsAtTheMaskedRegister)
{
    Add(0, 0, 0, 0x8086, 0x060000, 0x12);
    PciDeviceInfo info(&m_io);
    // The trace is cleared after construction, so only the two reads below are counted.
    m_system.GetMachine().GetTrace().Clear();
    // Offset 0x108 is reduced to register 0x08, and the whole dword is returned: class 0x060000
    // shifted left by 8, OR revision 0x12, gives 0x06000012.
    EXPECT_EQ(info.ReadConfigDword(0, 0x108), 0x06000012u);
    EXPECT_EQ(info.ReadConfigDword(0, 0), 0x12348086u);
    // Each ReadConfigDword call costs exactly one PCI read, whatever offset is passed.
    EXPECT_EQ(m_system.GetMachine().GetTrace().Count(sim::RequestKind::PciRead), 2u);
}

TEST_F(PciDeviceInfoTest, RevisionCorrectedForChipsetAndBoard)
{
    // Three functions whose revisions (03, 04 and 12) are all distinct, so the table can tell a
    // corrected text from the raw byte.
    Add(0, 0, 0, 0x8086, 0x060000, 0x03);
    Add(0xFF, 0, 0, 0x8086, 0x060000, 0x04);
    Add(0, 0, 1, 0x8086, 0x060000, 0x12);
    struct Case {
        const char* northBridge;
        int boardId;
        unsigned bus, fn;
        const char* text;
    } cases[] = {
        {"P45", 5140, 0, 0, "A3"},
        {"G41", 5107, 0, 0, "A3"},
        {"P43", 5107, 0, 1, "B2"},
        {"P55", 5136, 0, 1, "12"},
        {"P55", 5136, 0xFF, 0, "04"},
        {"X58", 5119, 0, 0, "03"},
        {"RS880", 51022, 0, 1, "A3"},  // this board's chipset always shows A3
        {"P45", 5121, 0, 1, "A3"},
        {"", 51212, 0xFF, 0, "A3"},
        {"", 5123, 0, 0, "A3"},
        {"", 51232, 0, 0, "A3"},
        {"", 5102, 0, 0, "A3"},
        {"", 51211, 0, 0, "A3"},
        {"", 51231, 0, 0, "03"},
        {"g41", 0, 0, 1, "12"},  // case matters
    };
    PciDeviceInfo info(&m_io);
    for (const Case& c : cases) {
        // A fresh board per case, destroyed at the end of the iteration, so no case sees an
        // earlier case's chipset or id.
        ChipsetBoard board(c.northBridge, c.boardId);
        // Only device 0 is queried, and bus and function select among the three functions added
        // above.
        EXPECT_EQ(info.GetRevisionText(c.bus, 0, c.fn), c.text) << c.northBridge << " " << c.boardId;
    }
    // Without a board nothing is corrected.
    EXPECT_EQ(info.GetRevisionText(0, 0, 0), "03");
}

TEST_F(PciDeviceInfoTest, TypicalBoardScanLikeThePciPage)
{
    for (sim::Chipset chipset : {sim::Chipset::IntelP55, sim::Chipset::IntelG41, sim::Chipset::Amd880G,
                                 sim::Chipset::NvidiaMcp61}) {
        sim::SimulatedSystem system;
        // Scans buses 0 to 9 across every device and function, the same way the PCI page does.
        // Each named slot must therefore be one of the chipset's typical functions on those buses.
        const auto functions = sim::TypicalPciFunctions(chipset);
        sim::AddPciFunctions(system.GetMachine(), functions);
        HardwareIo io;
        PciDeviceInfo info(&io);
        std::size_t named = 0;
        for (unsigned bus = 0; bus <= 9; ++bus)
            for (unsigned dev = 0; dev < 32; ++dev)
                for (unsigned fn = 0; fn < 8; ++fn)
                    if (info.GetDeviceName(bus, dev, fn) != "NULL") ++named;
        std::size_t expected = 0;
        // Functions on buses above 9 lie outside the scan and are not expected to be named.
        for (const auto& f : functions) expected += f.bus <= 9;
        EXPECT_EQ(named, expected);
        EXPECT_NE(info.GetDeviceName(0, 0, 0).find("Host Bridge"), std::string::npos);
    }
}

// No fixture here: the simulated system only gives the fatal message a host to land on.
TEST(PciDeviceInfoWithoutDriver, NullClientIsFatal)
{
    sim::SimulatedSystem system;
    PciDeviceInfo info(nullptr);
    // Constructing with a null client reports exactly one fatal message, and the object is still
    // usable afterwards.
    ASSERT_EQ(system.Host().FatalMessages().size(), 1u);
    EXPECT_EQ(system.Host().FatalMessages()[0], "Driver Occurred Error!");
    EXPECT_EQ(info.GetDeviceName(0, 0, 0), "NULL");
}

// Without a host to show the message (no driver platform installed), the
// message goes to standard error and the program still ends with exit code 0.
TEST(PciDeviceInfoWithoutDriverDeathTest, NullClientEndsTheProgramWithoutAHost)
{
    // The "threadsafe" style runs the death test in a freshly started process, so the forked child
    // does not inherit the parent's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PciDeviceInfo info(nullptr), ::testing::ExitedWithCode(0), "Driver Occurred Error!");
}
