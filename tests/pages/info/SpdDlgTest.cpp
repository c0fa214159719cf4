/*
 * Checks the SPD memory page, which lists the modules found at SMBus EEPROM addresses and shows
 * one at a time. Each module gets seven labels (1101-1107) and a grid filled from the board's SPD
 * timing table for that address. Command 1012 steps to the next module and wraps back to the
 * first. The tests cover DDR2 and DDR3 images, XMP profiles, malformed bytes, a device that stops
 * answering, boards with no modules, and the hardware-busy flag the scan must wait on.
 */
#include "pages/info/SpdDlg.h"

#include <QFontMetrics>

#include <thread>

#include "InfoFixture.h"
#include "support/MachineVariants.h"
#include "frame/Workers.h"
#include "hw/spd/DDR2SPD.h"

namespace info_test {
namespace {

// Titles of grid rows 1-7, in order; row 0 holds the column titles.
const std::vector<std::string> kRowTitles = {"Frequency", "CAS# Latency", "RAS# to CAS#", "RAS# Precharge",
                                             "tRAS",      "tRC",          "Voltage"};

// The grid shows the board's SPD table rows of the module at address.
void ExpectGridOf(CSPDDlg& page, std::uint8_t address)
{
    // The table is keyed by SMBus address and holds one timing row per column. The grid transposes
    // it: each table row becomes a grid column after the title column.
    const DDRSPD::Table table = g_pBoard->m_pSPD->GetTable();
    ASSERT_EQ(table.count(address), 1u);
    const auto& rows = table.at(address);
    CGridCtrl& grid = page.Grid();
    // Eight rows is one row of column titles plus the seven kRowTitles. There is one extra column
    // for those titles, and the grid has no fixed rows or columns.
    ASSERT_EQ(grid.rowCount(), 8);
    ASSERT_EQ(grid.columnCount(), static_cast<int>(rows.size()) + 1);
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_EQ(grid.GetItemText(0, 0), "");
    for (int r = 1; r < 8; ++r) EXPECT_EQ(grid.GetItemText(r, 0).toStdString(), kRowTitles[r - 1]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int c = static_cast<int>(i) + 1;
        // The column's title, without the blanks that pad it in the table.
        EXPECT_EQ(grid.GetItemText(0, c), QString::fromStdString(rows[i].m_strName).trimmed());
        EXPECT_EQ(grid.GetItemText(1, c).toStdString(), rows[i].m_strFrequency);
        EXPECT_EQ(grid.GetItemText(2, c).toInt(), rows[i].m_nCas);
        EXPECT_EQ(grid.GetItemText(3, c).toInt(), rows[i].m_nRasToCas);
        EXPECT_EQ(grid.GetItemText(4, c).toInt(), rows[i].m_nRasPrecharge);
        EXPECT_EQ(grid.GetItemText(5, c).toInt(), rows[i].m_nTras);
        EXPECT_EQ(grid.GetItemText(6, c).toInt(), rows[i].m_nTrc);
        // Voltage is printed with two decimals and a " V" suffix, so 1.5 becomes "1.50 V".
        EXPECT_EQ(grid.GetItemText(7, c).toStdString(), board::Format("%.2f V", static_cast<double>(rows[i].m_fVoltage)));
    }
    // Styling is sampled at one data cell only: centred white text on black.
    const QTableWidgetItem* cell = grid.item(1, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(cell->foreground().color(), QColor(255, 255, 255));
    EXPECT_EQ(cell->background().color(), QColor(0, 0, 0));
}

// Collects the seven module labels in id order, so element 0 is the slot name and element 6 is
// label 1107.
std::vector<std::string> Shown(const CSPDDlg& page)
{
    std::vector<std::string> texts;
    for (int id = 1101; id <= 1107; ++id) texts.push_back(TextOf(page, id));
    return texts;
}

// Builds a DDR3 module with two XMP profiles. The second profile runs a shorter cycle than the
// base timing, whose value 10 the page names DDR3-1600.
sim::Ddr3SpdModule XmpModule()
{
    sim::Ddr3SpdModule module;
    module.partNumber = "F3-12800CL7D-4GBRH";
    module.tCK = 10;  // DDR3-1600
    module.xmp = {sim::Ddr3XmpProfile{}, sim::Ddr3XmpProfile{}};
    module.xmp[1].tCK = 8;
    module.xmp[1].voltage = 0x2D;
    return module;
}

TEST(SpdPage, ListsTheDdr3AndXmpModulesOfAFactoryBoardWithTheirTimingTables)
{
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        // The factory board already has modules at 0xA0 and 0xA4, so this image fills the gap at
        // 0xA2 and gives three modules in address order.
        sim::AttachSpdEeprom(machine, 0xA2, sim::BuildDdr3Spd(XmpModule()));
    });
    auto* page = m->Open<CSPDDlg>();

    // Addresses come back sorted, and the first module is shown right after opening.
    ASSERT_EQ(page->DimmAddresses(), (std::vector<std::uint8_t>{0xA0, 0xA2, 0xA4}));
    EXPECT_EQ(Shown(*page), (std::vector<std::string>{"DIMM1", "4096 MBytes (4 GB)", "F3-12800CL9D-4GBXL",
                                                      "DDR3-1333 (667MHz)", "00C0FFEE", "G Skill Intl", "22 / 10"}));
    for (int id = 1101; id <= 1107; ++id) EXPECT_EQ(page->Label(id)->TextColor(), RGB(128, 255, 255));
    ExpectGridOf(*page, 0xA0);
    EXPECT_EQ(page->Grid().columnCount(), static_cast<int>(g_pBoard->m_pSPD->GetTable().at(0xA0).size()) + 1);

    // The button steps through the modules and back to the first, refilling the grid.
    page->SendCommand(1012);
    EXPECT_EQ(page->DimmIndex(), 1);
    EXPECT_EQ(TextOf(*page, 1101), "DIMM2");
    EXPECT_EQ(TextOf(*page, 1103), "F3-12800CL7D-4GBRH");
    EXPECT_EQ(TextOf(*page, 1104), "DDR3-1600 (800MHz)");
    ExpectGridOf(*page, 0xA2);
    const DDRSPD::Table table = g_pBoard->m_pSPD->GetTable();
    const auto& xmpRows = table.at(0xA2);
    ASSERT_GE(xmpRows.size(), 3u);
    // The extra columns of the XMP module's table come after the JEDEC ones, so the last column
    // title must not be a JEDEC one.
    EXPECT_EQ(xmpRows.back().m_strName.find("JEDEC"), std::string::npos);  // an XMP column

    page->SendCommand(1012);
    EXPECT_EQ(TextOf(*page, 1101), "DIMM3");
    ExpectGridOf(*page, 0xA4);
    page->SendCommand(1012);
    EXPECT_EQ(page->DimmIndex(), 0);
    EXPECT_EQ(TextOf(*page, 1101), "DIMM1");
    ExpectGridOf(*page, 0xA0);
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
    // Reading SPD must only read: the machine records any write as a violation.
    EXPECT_TRUE(m->Machine().GetViolations().Empty());  // nothing written to an SPD EEPROM
}

// Every board's modules: each column title of the timing table ("JEDEC 1",
// an XMP profile) is drawn whole in its column, in the font the grid draws it.
class TimingTableTitles : public ::testing::TestWithParam<const char*> {};

// elidedText returns the title unchanged only when it fits in the room the cell gives its text.
// Any truncation therefore shows up as a mismatch, and the message reports the pixel widths.
TEST_P(TimingTableTitles, AreDrawnWholeInTheirColumns)
{
    auto m = PageMachine::Profile(GetParam());
    auto* page = m->Show<CSPDDlg>();
    ASSERT_FALSE(page->DimmAddresses().empty()) << "no module on the machine";
    // The loop runs once per module and advances with 1012 at its end, so each module's grid is
    // checked in turn.
    for (std::size_t module = 0; module < page->DimmAddresses().size(); ++module) {
        CGridCtrl& grid = page->Grid();
        ASSERT_GT(grid.columnCount(), 1) << "module " << module;
        for (int c = 1; c < grid.columnCount(); ++c) {
            const QString title = grid.GetItemText(0, c);
            const QFontMetrics metrics(grid.CellFont(0, c));
            EXPECT_TRUE(title.contains(QLatin1String("JEDEC")) || title.contains(QLatin1String("XMP")))
                << title.toStdString();
            EXPECT_EQ(metrics.elidedText(title, Qt::ElideRight, grid.CellTextRoom(c)), title)
                << "module " << module << " column " << c << ": " << metrics.horizontalAdvance(title) << " px in "
                << grid.CellTextRoom(c);
        }
        page->SendCommand(1012);  // the next module
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, TimingTableTitles, ::testing::ValuesIn(kMachineVariants));

// On board 5105 the slot names run against address order: 0xA0 is DIMM2 and 0xA2 is DIMM1.
TEST(SpdPage, Ddr2ModulesThroughTheDecoderWithTheSlotNamesOfBoard5105)
{
    sim::Ddr2SpdModule second;
    second.partNumber = "TS128MLQ64V8J";
    second.serial = 0x01020304;
    auto m = PageMachine::Test(
        sim::TypicalBoardIdentity(sim::Chipset::IntelP45, "QB5105", "1.0"),
        [&second](sim::Machine& machine) {
            sim::AttachSpdEeprom(machine, 0xA0, sim::BuildDdr2Spd({}));
            sim::AttachSpdEeprom(machine, 0xA2, sim::BuildDdr2Spd(second));
        },
        [](TestBoard& b) { b.boardId = 5105; });
    auto* page = m->Open<CSPDDlg>();

    ASSERT_EQ(page->Dimms().size(), 2u);
    // A separate DDR2 decoder on the same SMBus gives the reference strings, so each record field
    // must equal the decoder's output for that address.
    DDR2SPD decoder(g_pBoard->m_pSMBus);
    const std::vector<std::pair<std::uint8_t, std::string>> order = {{0xA0, "DIMM2"}, {0xA2, "DIMM1"}};
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [address, slot] = order[i];
        const CSPDDlg::SPD& record = page->Dimms()[i];
        EXPECT_EQ(page->DimmAddresses()[i], address);
        EXPECT_EQ(record.m_strSlot, slot);
        EXPECT_EQ(record.m_strModuleSize, decoder.GetModuleSize(address));
        EXPECT_EQ(record.m_strPartNumber, decoder.GetPartNumber(address));
        EXPECT_EQ(record.m_strManufacturer, decoder.GetManufacturer(address));
        EXPECT_EQ(record.m_strSerialNumber, decoder.GetSerialNumber(address));
        EXPECT_EQ(record.m_strManufacturingDate, decoder.GetManufactureDate(address));
        EXPECT_EQ(record.m_strMaxBandwidth, decoder.GetSpeedName(address));
    }
    EXPECT_EQ(Shown(*page)[0], "DIMM2");
    // These texts come from the default DDR2 image built with no overrides.
    EXPECT_EQ(TextOf(*page, 1103), "KVR800D2N62G");
    EXPECT_EQ(TextOf(*page, 1106), "Kingston");
    EXPECT_EQ(TextOf(*page, 1105), "1A2B3C4D");
    EXPECT_FALSE(TextOf(*page, 1104).empty());
    ExpectGridOf(*page, 0xA0);
    page->SendCommand(1012);
    EXPECT_EQ(TextOf(*page, 1101), "DIMM1");
    EXPECT_EQ(TextOf(*page, 1105), "01020304");
    ExpectGridOf(*page, 0xA2);
}

// Each image starts as a default DDR3 image and is edited before SealSpd, so the sealing covers
// the edited bytes.
TEST(SpdPage, Ddr3TextsOfOddSpdBytes)
{
    auto edited = [](const std::function<void(sim::SpdImage&)>& edit) {
        sim::SpdImage image = sim::BuildDdr3Spd({});
        edit(image);
        sim::SealSpd(image);
        return image;
    };
    auto m = PageMachine::Test(
        sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5119", "1.0"),
        [&](sim::Machine& machine) {
            sim::AttachSpdEeprom(machine, 0xA0, edited([](sim::SpdImage& s) {
                                     // Bytes 122-125 are zeroed, and the page must then show an
                                     // empty serial number rather than "00000000".
                                     for (int i = 122; i <= 125; ++i) s[i] = 0;
                                     s[120] = 0x11;  // year
                                     // The page prints the date as week then year, straight from
                                     // the two bytes, so 0x23 and 0x11 give "23 / 11".
                                     s[121] = 0x23;  // week
                                     s[117] = 0x80;
                                     s[118] = 0x2C;
                                     const std::string part = "ab-12 CD\xFF";
                                     // Only upper-case letters, digits and '-' survive in the part
                                     // number: "ab-12 CD\xFF" becomes "-12CD". The 18 bytes past
                                     // the string are zero-filled.
                                     for (std::size_t i = 0; i < 18; ++i) s[128 + i] = i < part.size() ? part[i] : 0;
                                 }));
            // No module answers byte 0 = 0 as a DDR3 module.
            sim::AttachSpdEeprom(machine, 0xA2, edited([](sim::SpdImage& s) { s[0] = 0; }));
            // A zero date yields an empty date text. A cycle of 9, like the row 1/8 x 9 in
            // SpeedNames, has no speed name.
            sim::AttachSpdEeprom(machine, 0xA4, edited([](sim::SpdImage& s) {
                                     s[117] = 0x07;
                                     s[120] = 0;
                                     s[121] = 0;
                                     s[12] = 9;
                                 }));
        },
        [](TestBoard& b) { b.boardId = 5119; });
    auto* page = m->Open<CSPDDlg>();

    // 0xA2 is dropped for its byte 0, so only two modules remain.
    ASSERT_EQ(page->DimmAddresses(), (std::vector<std::uint8_t>{0xA0, 0xA4}));
    const CSPDDlg::SPD& first = page->Dimms()[0];
    EXPECT_EQ(first.m_strSlot, "DIMM1");
    EXPECT_EQ(first.m_strSerialNumber, "");
    EXPECT_EQ(first.m_strManufacturingDate, "23 / 11");
    EXPECT_EQ(first.m_strManufacturer, "Micron Technology");
    EXPECT_EQ(first.m_strPartNumber, "-12CD");
    const CSPDDlg::SPD& second = page->Dimms()[1];
    EXPECT_EQ(second.m_strSlot, "DIMM2");  // 0xA4 is the second slot of board 5119
    EXPECT_EQ(second.m_strManufacturer, "");
    EXPECT_EQ(second.m_strManufacturingDate, "");
    EXPECT_EQ(second.m_strMaxBandwidth, "");
}

// A module that answers its memory-type byte and then goes silent on the
// SMBus is not listed with fields made of what it did not give; the module
// beside it, which answers, is.
TEST(SpdPage, AModuleThatGoesSilentWhileReadIsNotListed)
{
    // Answers bytes 0 (CRC range, bytes used) and 2 (DDR3) alone, then acknowledges nothing.
    class SilentAfterItsType final : public sim::SmbusDevice {
    public:
        // Refuses every write, so any write attempt fails instead of changing state.
        bool WriteByteData(std::uint8_t, std::uint8_t) override { return false; }
        bool ReadByteData(std::uint8_t command, std::uint8_t& value) override
        {
            // Only commands 0 and 2 are acknowledged. Every other byte read fails, so fields
            // beyond the memory type can't be read.
            if (command != 0 && command != 2) return false;
            value = command == 0 ? 0x92 : 0x0B;
            return true;
        }
    };
    auto m = PageMachine::Test(
        sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5119", "1.0"),
        [&](sim::Machine& machine) {
            machine.Smbus().Attach(0xA0, std::make_shared<SilentAfterItsType>());
            sim::AttachSpdEeprom(machine, 0xA4, sim::BuildDdr3Spd({}));
        },
        [](TestBoard& b) { b.boardId = 5119; });
    auto* page = m->Open<CSPDDlg>();
    // The silent module at 0xA0 is dropped entirely, and the working module at 0xA4 is still
    // listed.
    EXPECT_EQ(page->DimmAddresses(), (std::vector<std::uint8_t>{0xA4}));
}

TEST(SpdPage, SpeedNamesSizesAndSlots)
{
    // Each row passes dividend, divisor and cycle. Per the rows, dividend/divisor x cycle is the
    // clock period in ns: 1/8 x 12 = 1.5 ns, about 667 MHz, named DDR3-1333. A zero in any
    // argument, or a period matching no listed speed (1/8 x 9), gives "".
    const std::vector<std::tuple<int, int, int, std::string>> speeds = {
        {1, 8, 12, "DDR3-1333 (667MHz)"},  {1, 8, 10, "DDR3-1600 (800MHz)"}, {1, 8, 9, ""},
        {1, 8, 15, "DDR3-1066 (533MHz)"},  {1, 16, 15, "DDR3-2133 (1067MHz)"},  // 1066.67 MHz is DDR3-2133
        {1, 16, 12, "DDR3-2666 (1333MHz)"}, {0, 8, 12, ""}, {1, 0, 12, ""}, {1, 8, 0, ""},
    };
    for (const auto& [dividend, divisor, cycle, name] : speeds)
        EXPECT_EQ(CSPDDlg::SpeedName(static_cast<std::uint8_t>(dividend), static_cast<std::uint8_t>(divisor),
                                     static_cast<std::uint8_t>(cycle)),
                  name)
            << dividend << "/" << divisor << " x " << cycle;

    // Each row pairs a density code and a rank code with the expected text. Density 5 gives no
    // text. Sizes of 1 GB and above carry a GB suffix, and 512 MBytes has none.
    const std::vector<std::tuple<int, int, std::string>> sizes = {
        {3, 1, "4096 MBytes (4 GB)"}, {4, 0, "4096 MBytes (4 GB)"}, {0, 0, "512 MBytes"},
        {5, 0, ""},                   {1, 1, "1024 MBytes (1 GB)"}, {4, 1, "8192 MBytes (8 GB)"},
        {2, 3, "1024 MBytes (1 GB)"},
    };
    for (const auto& [density, ranks, text] : sizes)
        EXPECT_EQ(CSPDDlg::ModuleSizeText(static_cast<std::uint8_t>(density), ranks), text) << density << "," << ranks;

    // The slot number depends on the address, the boolean and the board id: the same 0xA4 gives
    // DIMM3 or DIMM2.
    EXPECT_EQ(CSPDDlg::SlotName(0xA4, true, 5136), "DIMM3");
    EXPECT_EQ(CSPDDlg::SlotName(0xA4, true, 51197), "DIMM2");
    EXPECT_EQ(CSPDDlg::SlotName(0xA4, false, 5119), "DIMM3");
    EXPECT_EQ(CSPDDlg::SlotName(0xA0, true, 5105), "DIMM1");
    EXPECT_EQ(CSPDDlg::SlotName(0xAA, false, 5105), "DIMM6");
}

TEST(SpdPage, NoModuleLeavesThePageEmpty)
{
    auto m = PageMachine::Test(sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5105", "1.0"));
    auto* page = m->Open<CSPDDlg>();
    EXPECT_TRUE(page->Dimms().empty());
    // With no modules, 1012 must not move the index or index into an empty list.
    page->SendCommand(1012);
    EXPECT_EQ(page->DimmIndex(), 0);
    for (const std::string& text : Shown(*page)) EXPECT_EQ(text, "");
    EXPECT_EQ(page->Grid().rowCount(), 0);
    EXPECT_EQ(page->Grid().columnCount(), 0);
}

TEST(SpdPage, ScanWaitsForTheHardwareBusyFlag)
{
    auto m = PageMachine::Factory("QB5136");
    // claimed lets the main thread open the page only after the flag is held. released records
    // that the holder let go before the page finished opening.
    std::atomic<bool> claimed{false};
    std::atomic<bool> released{false};
    std::thread holder([&claimed, &released] {
        frame::HardwareBusy().Claim(1);
        claimed = true;
        // The flag is held long enough that a scan ignoring it would finish while released is
        // still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        released = true;
        frame::HardwareBusy().Release();
    });
    while (!claimed) std::this_thread::yield();
    // The trace is cleared after the claim, so the requests counted below are the ones the page
    // made after waiting.
    m->Machine().GetTrace().Clear();
    auto* page = m->Open<CSPDDlg>();
    // Open returned only after the holder released the flag, so the scan waited rather than
    // failing or skipping.
    EXPECT_TRUE(released.load());
    holder.join();
    EXPECT_EQ(page->Dimms().size(), 2u);
    EXPECT_GT(m->Machine().GetTrace().Requests().size(), 0u);
    EXPECT_FALSE(frame::HardwareBusy().IsBusy());
}

}  // namespace
}  // namespace info_test
