// The information pages in the main window's page factory, and pictures of
// them as drawn.
#include <QDir>
#include <QImage>

#include <cstdlib>

#include "InfoFixture.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "pages/info/CpuDlg.h"
#include "pages/info/PciDlg.h"
#include "pages/info/SpdDlg.h"
#include "pages/info/SystemDlg.h"

namespace info_test {
namespace {

TEST(InfoPageSet, TheFactoryBuildsTheFourPagesAndTheExitPausesTheCpuRefresh)
{
    auto m = PageMachine::Factory("QB5136");
    const std::vector<std::pair<unsigned, const char*>> pages = {
        {IDD_SYSTEM_PAGE, "CSYSTEMDlg"}, {IDD_CPU_PAGE, "CCPUDlg"}, {IDD_SPD_PAGE, "CSPDDlg"}, {IDD_PCI_PAGE, "CPCIDlg"}};
    for (const auto& [id, className] : pages) {
        std::unique_ptr<TStackedPage> page(CreatePageObject(id, nullptr));
        ASSERT_NE(page, nullptr) << className;
        EXPECT_EQ(page->TemplateId(), id);
        EXPECT_STREQ(page->metaObject()->className(), className);
        EXPECT_FALSE(page->IsCreated());
    }
    const auto& stops = ExitStopOperations();
    const auto cpu = std::find_if(stops.begin(), stops.end(),
                                  [](const StopOperation& op) { return std::string(op.name) == "CCPUDlg::PauseRefresh"; });
    ASSERT_NE(cpu, stops.end());
    EXPECT_EQ(cpu->stop, &CCPUDlg::PauseRefresh);
}

// Draws each page on a factory board and, when TUNEWRIGHT_PAGE_PICTURES names
// a folder, saves it there as PNG.
TEST(InfoPageSet, PagesAsDrawn)
{
    g_bPauseCpuRefresh = false;
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        sim::Ddr3SpdModule module;
        module.xmp = {sim::Ddr3XmpProfile{}};
        sim::AttachSpdEeprom(machine, 0xA0, sim::BuildDdr3Spd(module));
    });
    m->SetDriver(kDisplayClass, 0, m->identity.videoName, "8.723.0.0");
    m->SetDriver(kNetworkClass, 7, m->identity.networkAdapters.front(), "7.12.1230.2010");
    m->SetDriver(kMediaClass, 2, m->identity.soundDevices.front(), "6.0.1.5980");
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");

    auto draw = [&](TStackedPage* page, const char* name) {
        // As the main window shows a page it has added.
        page->resize(DluRect(0, 0, 388, 270).size());
        page->setEnabled(true);
        page->show();
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        EXPECT_EQ(image.size(), page->size()) << name;
        // The skin is drawn: the background is not the plain dialog colour.
        EXPECT_TRUE(page->HasBackground()) << name;
        if (folder) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name), "PNG")) << name;
        }
    };
    draw(m->Open<CSYSTEMDlg>(), "system-page.png");
    auto* cpu = m->Open<CCPUDlg>();
    ASSERT_TRUE(QTest::qWaitFor([cpu] { return cpu->RefreshCycles() >= 1; }, 3000));
    QTest::qWait(50);
    draw(cpu, "cpu-page.png");
    draw(m->Open<CSPDDlg>(), "memory-page.png");
    draw(m->Open<CPCIDlg>(), "pci-page.png");
}

}  // namespace
}  // namespace info_test
