// The profile page and the switch page with the factory's QB5136 on its
// simulated machine: flash profiles as the BIOS stores them, CMOS as the
// BIOS reads it at the next boot.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <cstdlib>

#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/ProfileFixture.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/profiles/DigitalPwmProfiles.h"

namespace {

using info_test::PageMachine;
using profile_test::PageHarness;

std::unique_ptr<PageMachine> MachineWith(const std::vector<sim::BiosProfileRecord>& records)
{
    return PageMachine::Factory("QB5136", [records](sim::Machine& machine) { sim::MapProfileFlash(machine, records); });
}

template <class Page>
Page* Open(PageMachine& m)
{
    Page* page = m.Open<Page>();
    page->setEnabled(true);
    page->show();
    return page;
}

int Sum(const sim::CmosImage& cmos, int first, int last)
{
    int sum = 0;
    for (int i = first; i <= last; ++i) sum += cmos[static_cast<std::size_t>(i)];
    return sum & 0xFFFF;
}

int Stored(const sim::CmosImage& cmos, int index)
{
    return cmos[static_cast<std::size_t>(index)] << 8 | cmos[static_cast<std::size_t>(index + 1)];
}

TEST(OCProfileDlgOnMachine, CountsTheStoredProfilesOfTheFlash)
{
    struct Case {
        int stored;
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {0, {false, false, false, false, false, false}},
        {1, {true, false, false, false, false, false}},
        {6, {true, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        PageHarness harness;
        auto m = MachineWith(sim::StoredProfiles(c.stored, 5136));
        auto* page = Open<COCProfileDlg>(*m);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(page->Button(1321 + k)->isEnabled(), c.enabled[static_cast<std::size_t>(k)]) << c.stored << " " << k;
        EXPECT_EQ(page->Button(1041)->isEnabled(), c.stored > 0);
        EXPECT_EQ(harness.home.Exists("profile.rep"), c.stored > 0);
        if (c.stored == 6) {
            EXPECT_EQ(page->Button(1326)->text().toStdString(), "Profile 6");
        }
    }
}

// Applying a stored profile writes its image to CMOS with both checksums:
// the standard one over 0x10-0x2D at 0x2E/0x2F and the BIOS's over the
// settings at 0x3E/0x3F, each high byte first.
TEST(OCProfileDlgOnMachine, ApplyWritesTheImageAndBothChecksums)
{
    sim::CmosImage image{};
    image[0x10] = 0x11;
    image[0x2D] = 0xF0;
    image[0x40] = 0x0C;  // item 0
    image[0x41] = 0xC8;  // item 4
    image[0x42] = 0x1E;  // item 5; StoredProfile(2) adds 3: base clock 133
    image[0x49] = 0x01;  // item 39
    sim::BiosProfileRecord unused = sim::UnusedProfile();
    sim::BiosProfileRecord full = sim::StoredProfile(2, 5136, image);
    full.name = sim::kFullFieldName;
    auto m = MachineWith({unused, sim::StoredProfile(1, 5136), full});
    PageHarness harness;
    ASSERT_TRUE(g_pBoard->FillProfileMask());  // as the main window does before it offers the page
    auto* page = Open<COCProfileDlg>(*m);
    EXPECT_FALSE(page->Button(1321)->isEnabled());
    EXPECT_EQ(page->Button(1323)->text().toStdString(), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(page->Label(1332)->text().toStdString(), "100 MHz");  // profile 2 (slot 1) holds 0 at 0x42

    QTest::mouseClick(page->Button(1323), Qt::LeftButton);
    EXPECT_EQ(page->Label(1327)->text().toStdString(), "Profile : ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(page->Label(1332)->text().toStdString(), "133 MHz");
    QTest::mouseClick(page->Button(1041), Qt::LeftButton);

    const sim::CmosImage cmos = m->parts.cmos->Bytes();
    image[0x42] = 0x21;
    for (int i = 0x10; i <= 0xFF; ++i) {
        if (i == 0x2E || i == 0x2F || i == 0x3E || i == 0x3F) continue;
        EXPECT_EQ(cmos[static_cast<std::size_t>(i)], image[static_cast<std::size_t>(i)]) << std::hex << i;
    }
    EXPECT_EQ(Stored(cmos, 0x2E), 0x11 + 0xF0);
    EXPECT_EQ(Stored(cmos, 0x3E), 0x0C + 0xC8 + 0x21 + 0x01);
    EXPECT_EQ(Stored(cmos, 0x2E), Sum(cmos, 0x10, 0x2D));
    EXPECT_EQ(Stored(cmos, 0x3E), Sum(cmos, 0x40, 0xFF));
    EXPECT_EQ(g_pBoard->GetBiosItem(5), 0x21);
}

// A profile saved on this board loads back and applies; its BIOS version
// carries the board's id.
TEST(OCProfileDlgOnMachine, SavedProfileOfThisBoardLoadsAndApplies)
{
    auto m = MachineWith(sim::StoredProfiles(2, 5136));
    PageHarness harness;
    ASSERT_TRUE(g_pBoard->FillProfileMask());
    auto* page = Open<COCProfileDlg>(*m);
    harness.dialogs.QueueFile(harness.home.File("p.ocprofile"));
    QTest::mouseClick(page->Button(1021), Qt::LeftButton);
    harness.dialogs.QueueFile(harness.home.File("p.ocprofile"));
    QTest::mouseClick(page->Button(1022), Qt::LeftButton);
    EXPECT_TRUE(page->Button(1041)->isEnabled());
    EXPECT_EQ(page->Label(1317)->text().toStdString(), "5136 V1.0");
    QTest::mouseClick(page->Button(1041), Qt::LeftButton);
    EXPECT_EQ(m->parts.cmos->Byte(0x40), 1);  // profile 1 marks byte 0x40
}

// CMOS the platform cannot reach (its upper bank refuses reads): the store
// writes nothing, and the page says so in place of the reboot notice.
TEST(OCProfileDlgOnMachine, ARefusedCmosWriteIsReportedInsteadOfTheRebootNotice)
{
    auto m = MachineWith(sim::StoredProfiles(2, 5136));
    PageHarness harness;
    ASSERT_TRUE(g_pBoard->FillProfileMask());
    auto* page = Open<COCProfileDlg>(*m);
    const sim::CmosImage before = m->parts.cmos->Bytes();
    m->Machine().GetFaults().FailRange(sim::RequestKind::PortRead, 0x73, 0x73);
    QTest::mouseClick(page->Button(1041), Qt::LeftButton);
    EXPECT_EQ(harness.Messages().back(),
              "These settings could not be written: BIOS profile " + page->Button(1321)->text().toStdString() + ".");
    EXPECT_EQ(m->parts.cmos->Bytes(), before);

    m->Machine().GetFaults().Clear();
    QTest::mouseClick(page->Button(1041), Qt::LeftButton);
    EXPECT_EQ(harness.Messages().back(), "The settings will take effect after system reboot!");
    EXPECT_NE(m->parts.cmos->Bytes(), before);
}

// A BIOS whose table lacks the switch item (39): nothing is written, the
// switch is named, no restart is offered, and the switch shows what CMOS holds.
TEST(OCWispDisableOnMachine, ASwitchItemTheBiosLacksIsReportedAndNotRestartedFor)
{
    auto m = PageMachine::Factory("QB5136", [](sim::Machine& machine) { sim::MapDigitalPwmSetupTable(machine, 39); });
    PageHarness harness;
    sim::PressWispButton(m->parts, false);
    const sim::CmosImage before = m->parts.cmos->Bytes();
    auto* page = Open<COCWispDisable>(*m);
    EXPECT_TRUE(page->Switch().isChecked()) << "item 39 reads 0: set";
    QTest::mouseClick(&page->Switch(), Qt::LeftButton);
    EXPECT_EQ(harness.Messages(), std::vector<std::string>{"These settings could not be written: OC Wisp switch."});
    EXPECT_EQ(m->parts.cmos->Bytes(), before);
    EXPECT_TRUE(page->Switch().isChecked());
    EXPECT_EQ(page->PicturePath(COCWispDisable::IDC_STATE_PICTURE), page->m_vecSwitchPicture[0]);
}

TEST(OCWispDisableOnMachine, SwitchWritesItem39WithItsChecksumAndFollowsTheButton)
{
    auto m = MachineWith(sim::StoredProfiles(1, 5136));
    PageHarness harness;
    sim::PressWispButton(m->parts, false);
    const sim::CmosImage before = m->parts.cmos->Bytes();
    auto* page = Open<COCWispDisable>(*m);
    EXPECT_TRUE(page->Switch().isChecked());
    harness.dialogs.QueueAnswer(platform::ui::kIdCancel);
    QTest::mouseClick(&page->Switch(), Qt::LeftButton);
    const sim::CmosImage after = m->parts.cmos->Bytes();
    EXPECT_EQ(after[0x49] & 1, 1);
    EXPECT_EQ(Stored(after, 0x3E), Stored(before, 0x3E) + 1);
    EXPECT_EQ(g_pBoard->GetBiosItem(39), 1);

    sim::PressWispButton(m->parts, true);
    auto* pressed = Open<COCWispDisable>(*m);
    EXPECT_FALSE(pressed->Switch().isVisibleTo(pressed));
    EXPECT_TRUE(qobject_cast<CPictureEx*>(pressed->Control(1294))->IsPlaying());
}

// The restart the user agrees to is recorded by the simulated machine (whose
// chips then start at power-on next time); one the user declines is not.
TEST(OCWispDisableOnMachine, ARestartTheUserAgreesToReachesTheMachine)
{
    auto m = MachineWith(sim::StoredProfiles(1, 5136));
    PageHarness harness;
    sim::PressWispButton(m->parts, false);
    auto* page = Open<COCWispDisable>(*m);
    harness.dialogs.QueueAnswer(platform::ui::kIdCancel);
    QTest::mouseClick(&page->Switch(), Qt::LeftButton);
    EXPECT_FALSE(m->Machine().RebootRecorded());
    harness.dialogs.QueueAnswer(platform::ui::kIdOk);
    QTest::mouseClick(&page->Switch(), Qt::LeftButton);
    EXPECT_TRUE(m->Machine().RebootRecorded());
}

// Draws both pages and, when TUNEWRIGHT_PAGE_PICTURES names a folder, saves them there.
TEST(OCProfileDlgOnMachine, PagesAsDrawn)
{
    sim::BiosProfileRecord unused = sim::UnusedProfile();
    auto m = MachineWith({sim::StoredProfile(0, 5136), sim::StoredProfile(1, 5136), unused, sim::StoredProfile(3, 5136)});
    PageHarness harness;
    sim::PressWispButton(m->parts, false);
    const char* folder = std::getenv("TUNEWRIGHT_PAGE_PICTURES");
    auto draw = [&](TStackedPage* page, const char* name) {
        QCoreApplication::processEvents();
        const QImage image = page->grab().toImage();
        EXPECT_EQ(image.size(), QSize(590, 404)) << name;
        EXPECT_TRUE(page->HasBackground()) << name;
        if (folder) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(name), "PNG")) << name;
        }
    };
    draw(Open<COCProfileDlg>(*m), "bios-profile-page.png");
    draw(Open<COCWispDisable>(*m), "oc-wisp-switch-page.png");
}

}  // namespace
