// The information pages in the main window's page factory, and pictures of
// them as drawn.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>

#include "InfoFixture.h"
#include "app/PageFactory.h"
#include "app/PageIds.h"
#include "app/TunewrightDlg.h"
#include "frame/Workers.h"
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

// A factory QB5136 with a DDR3 module with an XMP profile and the drivers of
// its adapters in the class keys.
std::unique_ptr<PageMachine> DrawnMachine()
{
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) {
        sim::Ddr3SpdModule module;
        module.xmp = {sim::Ddr3XmpProfile{}};
        sim::AttachSpdEeprom(machine, 0xA0, sim::BuildDdr3Spd(module));
    });
    m->SetDriver(kDisplayClass, 0, m->identity.videoName, "8.723.0.0");
    m->SetDriver(kNetworkClass, 7, m->identity.networkAdapters.front(), "7.12.1230.2010");
    m->SetDriver(kMediaClass, 2, m->identity.soundDevices.front(), "6.0.1.5980");
    return m;
}

// Draws each page on a factory board and, when TUNEWRIGHT_PAGE_PICTURES names
// a folder, saves it there as PNG.
TEST(InfoPageSet, PagesAsDrawn)
{
    g_bPauseCpuRefresh = false;
    auto m = DrawnMachine();
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");

    auto draw = [&](TStackedPage* page, const char* name) {
        // As the main window shows a page it has added.
        page->setEnabled(true);
        page->show();
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        // The page fills the main window's page area.
        EXPECT_EQ(page->size(), DluRect(0, 0, 337, 231).size()) << name;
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

// The pages keep the template font, so that on a desktop with a larger font
// every caption and value still fits the place the layout gives it.
TEST(InfoPageSet, TextsFitTheirLabelsWhateverTheDesktopsFontSize)
{
    g_bPauseCpuRefresh = false;
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPointSize(14);
    QApplication::setFont(large);
    {
        auto m = DrawnMachine();
        const std::vector<std::pair<TStackedPage*, const char*>> pages = {
            {m->Open<CSYSTEMDlg>(), "system"}, {m->Open<CCPUDlg>(), "cpu"}, {m->Open<CSPDDlg>(), "memory"},
            {m->Open<CPCIDlg>(), "pci"}};
        for (const auto& [page, name] : pages) {
            int checked = 0;
            for (CLabel* label : page->findChildren<CLabel*>()) {
                if (label->isHidden() || label->text().isEmpty()) continue;
                ++checked;
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
                    << name << " " << label->Id() << " \"" << label->text().toStdString() << "\"";
                EXPECT_LE(label->fontMetrics().height(), label->height()) << name << " " << label->Id();
            }
            EXPECT_GT(checked, 5) << name;
        }
    }
    QApplication::setFont(desktop);
}

// The whole program on a simulated QB5136: start-up adds the information
// pages and shows the system page; the exit button pauses the CPU refresh
// and every worker has ended before the board goes.
TEST(InfoPageSet, MainWindowShowsTheSystemPageAndItsExitEndsTheCpuRefresh)
{
    g_bPauseCpuRefresh = false;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("TUNEWRIGHT_HOME", home.path().toLocal8Bit());
    sim::SimulatedSystem system;
    ASSERT_TRUE(sim::BuildDigitalPwmMachine(system.GetMachine(), "QB5136", "", nullptr));
    // The driver versions of the machine's adapters.
    const sim::BoardIdentity identity = sim::TypicalBoardIdentity(sim::Chipset::IntelP55, "QB5136", "1.0");
    SetClassDriver(system.GetMachine(), kDisplayClass, 0, identity.videoName, "8.723.0.0");
    SetClassDriver(system.GetMachine(), kNetworkClass, 0, identity.networkAdapters.front(), "7.12.1230.2010");
    SetClassDriver(system.GetMachine(), kMediaClass, 0, identity.soundDevices.front(), "6.0.1.5980");
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");

    unsigned shownPage = 0;
    bool cpuRefreshing = false;
    bool memoryListed = false;
    std::string lanDriver;
    CTunewrightApp::Services services;
    services.lockPath = QDir(home.path()).filePath(QStringLiteral("tunewright.lock")).toStdString();
    services.boards = boards::RegisteredBoards();
    services.onMainWindowShown = [&](CTunewrightDlg& window) {
        shownPage = window.ActivePage() ? window.ActivePage()->m_nId : 0;
        auto* cpu = window.FindPage(IDD_CPU_PAGE) ? dynamic_cast<CCPUDlg*>(window.FindPage(IDD_CPU_PAGE)->GetPage())
                                                  : nullptr;
        cpuRefreshing = cpu && cpu->RefreshRunning();
        auto* memory = window.FindPage(IDD_SPD_PAGE) ? dynamic_cast<CSPDDlg*>(window.FindPage(IDD_SPD_PAGE)->GetPage())
                                                     : nullptr;
        memoryListed = memory && memory->Dimms().size() == 2;
        if (auto* systemPage = dynamic_cast<CSYSTEMDlg*>(window.FindPage(IDD_SYSTEM_PAGE)->GetPage()))
            lanDriver = TextOf(*systemPage, 1116);
        if (folder) {
            QCoreApplication::processEvents();
            window.grab().toImage().save(QDir(QString::fromLocal8Bit(folder)).filePath("main-window-system-page.png"), "PNG");
        }
        window.SendCommand(IDC_BN_EXIT);
    };
    {
        CTunewrightApp app(services);
        app.InitInstance();
        EXPECT_EQ(app.m_pBoard, nullptr);  // released after the window
    }
    EXPECT_EQ(shownPage, IDD_SYSTEM_PAGE);
    EXPECT_EQ(lanDriver, "7.12.1230.2010");
    EXPECT_TRUE(cpuRefreshing);
    EXPECT_TRUE(memoryListed);
    EXPECT_TRUE(g_bPauseCpuRefresh.load());
    EXPECT_EQ(frame::WorkerRegistry::Instance().RunningCount(), 0u);
    g_bPauseCpuRefresh = false;
    qunsetenv("TUNEWRIGHT_HOME");
}

}  // namespace
}  // namespace info_test
