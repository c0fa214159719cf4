/*
 * Checks the PCI information page against the simulated machine. A factory board gets three extra
 * functions: one at the last position scanned, one on bus 10, and one alone on bus 3. The expected
 * rows are rebuilt by probing every bus 0-9, device 0-31 and function 0-7 in that nesting order,
 * with names from the same PciDeviceInfo the page can use. The page's list must match those rows
 * cell for cell, and must also match the fixed column layout and graphics-interface texts.
 */
#include "pages/info/PciDlg.h"

#include "InfoFixture.h"
#include "board/PciDeviceInfo.h"

namespace info_test {
namespace {

// Formats a bus, device or function number as two upper-case hex digits, as the list shows it: 31
// gives "1F" and 7 gives "07".
std::string Hex2(unsigned value)
{
    return board::Format("%.2X", value);
}

TEST(PciPage, ListsTheFunctionsOfBuses0To9InOrder)
{
    // Bus 10 is one past the last bus probed below, so its function must not reach the list.
    // Device 31, function 7 on bus 9 is the final position of the scan.
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        sim::AddPciFunctions(machine, {
                                          {9, 31, 7, 0x10EC, 0x8168, 0x020000, 0x03},   // the last position looked at
                                          {10, 0, 0, 0x10EC, 0x8168, 0x020000, 0x03},   // beyond bus 9
                                          {3, 0, 0, 0x1002, 0x68B8, 0x030000, 0x00},    // function 0 only
                                      });
    });
    auto* page = m->Open<CPCIDlg>();
    QTreeWidget& list = page->List();

    // Expected: every function of the machine on buses 0-9, in bus, device, function order.
    PciDeviceInfo info(m->app->m_pHardwareIo.get());
    std::vector<std::vector<std::string>> expected;
    // Row order follows the loop nesting: bus, then device, then function. A board that lists
    // functions in any other order fails the cell-by-cell comparison below.
    for (unsigned bus = 0; bus <= 9; ++bus)
        for (unsigned device = 0; device < 32; ++device)
            for (unsigned function = 0; function < 8; ++function)
                if (m->Machine().FindPci(HardwareIo::PciAddress(bus, device, function)))
                    expected.push_back(
                        {info.GetDeviceName(bus, device, function), Hex2(bus), Hex2(device), Hex2(function)});
    // The factory board already has functions of its own, so a list of only the three added ones
    // would mean the scan stopped early.
    ASSERT_GT(expected.size(), 5u);
    ASSERT_EQ(list.topLevelItemCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list.topLevelItem(row)->text(column).toStdString(), expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
                << row << "," << column;

    // The last row must be bus 9, device 31, function 7, which is the scan's final position.
    EXPECT_EQ(list.topLevelItem(list.topLevelItemCount() - 1)->text(1), "09");
    EXPECT_EQ(list.topLevelItem(list.topLevelItemCount() - 1)->text(2), "1F");
    EXPECT_EQ(list.topLevelItem(list.topLevelItemCount() - 1)->text(3), "07");
    // Bus 3 has only function 0, so exactly one row shows "03" in the bus column.
    EXPECT_EQ(list.findItems(QStringLiteral("03"), Qt::MatchExactly, 1).size(), 1);
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        EXPECT_NE(list.topLevelItem(row)->text(0), "NULL");
        EXPECT_NE(list.topLevelItem(row)->text(1), "FF");  // the uncore on bus 0xFF is not scanned
    }

    // Columns and the fixed graphics-interface box.
    EXPECT_EQ(list.headerItem()->text(0), "PCI Device");
    EXPECT_EQ(list.headerItem()->text(3), "Func#");
    EXPECT_EQ(list.columnWidth(0), 280);
    EXPECT_EQ(list.columnWidth(2), 80);
    EXPECT_EQ(list.topLevelItem(0)->textAlignment(1), int(Qt::AlignCenter));
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    // These three texts and the group box caption are fixed on this page; they are not read from
    // the machine.
    EXPECT_EQ(TextOf(*page, 1101), "PCI Express");
    EXPECT_EQ(TextOf(*page, 1102), "X 16");
    EXPECT_EQ(TextOf(*page, 1103), "X 16");
    EXPECT_EQ(page->Item<CXPGroupBox>(1202)->Caption(), "Graphic Interface");
    EXPECT_TRUE(page->HasBackground());
}

}  // namespace
}  // namespace info_test
