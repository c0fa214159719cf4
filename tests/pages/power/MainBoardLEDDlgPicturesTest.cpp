// The LED page's picture lists, and the pictures the skin set draws for them.
#include "PowerPageFixture.h"

#include "pages/power/MainBoardLEDDlg.h"
#include "pages/power/PowerPageParts.h"

namespace power_test {
namespace {

// Checks that the LED page names its lamp, digit, slot and back-panel connector pictures in a
// fixed order, that every entry of the bitmap tables built from those names holds a loaded
// picture, and that the skin files load at the sizes the layouts expect. The first test opens a
// page only to read its lists and the global tables. The second test never opens a page: it loads
// each file by name through power_page::LoadBitmap and compares image sizes.
class LedPicturesTest : public PowerPageTest {};

TEST_F(LedPicturesTest, ListsNameEveryPictureInOrder)
{
    auto* page = Open<CMainBoardLEDDlg>();
    // The timers are stopped before anything is read, so no poll fires while the lists and tables
    // are being checked.
    page->StopTimers();
    const QString led = QStringLiteral("Image\\Default\\Leafwatt\\LED\\");
    // Each list is compared whole, so its length and order matter as much as its names: three
    // plain lamps, then the two _2 variants.
    EXPECT_EQ(page->LedFiles(), (std::vector<QString>{led + "Led_Blue.bmp", led + "Led_White.bmp", led + "Led_Green.bmp",
                                                      led + "Led_Blue_2.bmp", led + "Led_White_2.bmp"}));
    // The size is asserted first, so reading index 8 below cannot run past the end of the list.
    ASSERT_EQ(page->DigitFiles().size(), 9u);
    EXPECT_EQ(page->DigitFiles()[0], led + "Number\\0.bmp");
    EXPECT_EQ(page->DigitFiles()[8], led + "Number\\8.bmp");
    const QString pci = QStringLiteral("Image\\Default\\Leafwatt\\PCI\\");
    EXPECT_EQ(page->SlotFiles(),
              (std::vector<QString>{pci + "pci.bmp", pci + "pcie_long.bmp", pci + "pcie_short.bmp", pci + "pcie_vga.bmp",
                                    pci + "pcie_short_soundcard_lighton.bmp", pci + "pcie_short_soundcard_lightoff.bmp"}));
    const QString back = QStringLiteral("Image\\Default\\Leafwatt\\BackView\\");
    // Every connector name ends in a full stop after .bmp, and the comparison is exact, so that
    // full stop must stay in the page's list.
    EXPECT_EQ(page->PortFiles(),
              (std::vector<QString>{back + "PortRJ45.bmp.", back + "PortFiber.bmp.", back + "PortUSBHub.bmp.",
                                    back + "PortKeyMos.bmp.", back + "PortAudio.bmp.", back + "PortUSB.bmp.",
                                    back + "PortUSBSATA.bmp.", back + "PortMS.bmp.", back + "PortDSub.bmp."}));
    // The tables hold what the lists name, each loaded.
    for (std::size_t i = 0; i < g_hLedBitmaps.size(); ++i) EXPECT_FALSE(g_hLedBitmaps[i].IsNull()) << i;
    // The index is streamed into each failure, so a report names the table slot that failed to
    // load.
    for (std::size_t i = 0; i < g_hSlotBitmaps.size(); ++i) EXPECT_FALSE(g_hSlotBitmaps[i].IsNull()) << i;
    for (std::size_t i = 0; i < g_hDigitBitmaps.size(); ++i) EXPECT_FALSE(g_hDigitBitmaps[i].IsNull()) << i;
    // The two one-button pictures are single bitmaps, not tables, so each is checked on its own.
    EXPECT_FALSE(g_hWispEnableBitmap.IsNull());
    EXPECT_FALSE(g_hWispDisableBitmap.IsNull());
}

TEST_F(LedPicturesTest, TheSkinSetDrawsThePicturesAtTheirSizes)
{
    // A file that fails to load gives a null image whose size is empty, so a missing file fails
    // both the exact-size checks and the isEmpty checks below.
    auto size = [](const char* file) { return power_page::LoadBitmap(QString::fromLatin1(file)).image.size(); };
    // Connectors at their fixed sizes, found by their names with the full stop.
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortKeyMos.bmp."), QSize(20, 29));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortFiber.bmp."), QSize(12, 20));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortUSB.bmp."), QSize(29, 20));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortUSBSATA.bmp."), QSize(20, 32));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortRJ45.bmp."), QSize(27, 40));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortAudio.bmp."), QSize(37, 36));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortDSub.bmp."), QSize(41, 41));
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\BackView\\PortMS.bmp."), QSize(24, 16));
    // The USB hub connector only has to load; its size is not fixed here.
    EXPECT_FALSE(size("Image\\Default\\Leafwatt\\BackView\\PortUSBHub.bmp.").isEmpty());
    // Lamps fit the 15 x 15 places of the layouts; the board drawings fill the page.
    EXPECT_EQ(size("Image\\Default\\Leafwatt\\LED\\Led_Blue_2.bmp"), QSize(15, 15));
    // All four board backgrounds must be exactly 582 by 448, so any one of them can fill the same
    // page area.
    for (const char* board : {"Image\\Default\\LED.bmp", "Image\\Default\\LEDX58.bmp", "Image\\Default\\LEDINTEL2RAM.bmp",
                              "Image\\Default\\LEDAMD.bmp"})
        EXPECT_EQ(size(board), QSize(582, 448)) << board;
    // Every skin the two pages name exists.
    const char* skins[] = {
        "Image\\Default\\Leafwatt\\LED\\CPU_Phase_LED_Over.bmp", "Image\\Default\\Leafwatt\\LED\\QPI_Phase_LED_Down.bmp",
        "Image\\Default\\Leafwatt\\LED\\IOH_Phase_LED_Default.bmp", "Image\\Default\\Leafwatt\\LED\\SLOT_LED_Down.bmp",
        "Image\\Default\\Leafwatt\\LED\\HD_LED_Over.bmp", "Image\\Default\\BN_Switch\\Turn On(Default).bmp",
        "Image\\Default\\BN_Switch\\Turn Off(Default).bmp", "Image\\Default\\Leafwatt\\LED\\Chip_Big\\Chip_B 08.bmp",
        "Image\\Default\\Leafwatt\\LED\\Chip_Big_Check\\Chip_B 01.bmp",
        "Image\\Default\\Leafwatt\\LED\\Chip_Small_Check\\Chip_S 02.bmp", "Image\\Default\\Leafwatt\\DRMOS\\C.bmp",
        "Image\\Default\\Leafwatt\\DRMOS\\F.bmp", "Image\\Default\\BN_Temp\\Switch F.bmp",
        "Image\\Default\\Leafwatt\\Chip\\Chip_Disable.bmp", "Image\\Default\\BN_Save\\Save_Disable.bmp"};
    // Each skin only has to load; its size is not checked, and the name is streamed so a failure
    // shows which file is missing.
    for (const char* skin : skins) EXPECT_FALSE(size(skin).isEmpty()) << skin;
}

}  // namespace
}  // namespace power_test
