// The one-button settings page on every simulated machine. Its "Advanced DRAM
// Configuration" rows stand for BIOS items 13-23, which only the Intel boards'
// BIOSes record: elsewhere the rows, their caption and their check are hidden
// and left out of Save, Load and Apply. No group caption stands without a row.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace {

using info_test::PageMachine;

// The template's controls: the DRAM rows' captions and sliders, the check,
// and each group caption with the captions of its rows.
constexpr int kTimingNames[] = {1156, 1157, 1158, 1159, 1160, 1176, 1177, 1178, 1179, 1180, 1187};
constexpr int kTimingSliders[] = {1700, 1701, 1702, 1703, 1704, 1705, 1706, 1707, 1708, 1709, 1710};
constexpr int kAutoCheck = 1044;
struct Group {
    int caption;
    std::vector<int> rows;
};
const Group kGroups[] = {
    {1099, {1023, 1024, 1025, 1026, 1027, 1053}},  // OverClock/OverVoltage
    {1101, {1038, 1039, 1040, 1041}},              // DDR VREF
    {1100, {1063, 1064, 1065, 1066, 1067}},        // Threshold
    {1120, {1156, 1157, 1158, 1159, 1160, 1176, 1177, 1178, 1179, 1180, 1187, kAutoCheck}},
};

bool Shown(COCWispEnable& page, int id)
{
    QWidget* control = page.GetDlgItem(id);
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control && !control->isHidden();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(OneButtonSettingsOnMachines, DramRowsTheBoardDoesNotRecordAreHiddenAndLeftOutOfSaveLoadAndApply)
{
    for (const char* variant : kMachineVariants) {
        SCOPED_TRACE(variant);
        TempFolder home(true);
        platform::ui::ScriptedHost ui;
        platform::ui::ScopedHost scope(ui);
        auto m = PageMachine::Profile(variant);
        std::string vendor = g_pBoard->GetInfoString(0);
        std::transform(vendor.begin(), vendor.end(), vendor.begin(), [](unsigned char c) { return std::toupper(c); });
        const bool recorded = vendor == "INTEL";
        auto* page = m->Open<COCWispEnable>();
        page->setEnabled(true);
        page->show();
        page->ClockWorker().StopAndJoin();

        for (int id : kTimingNames) EXPECT_EQ(Shown(*page, id), recorded) << id;
        for (int id : kTimingSliders) EXPECT_EQ(Shown(*page, id), recorded) << id;
        EXPECT_EQ(Shown(*page, kAutoCheck), recorded);
        for (const Group& group : kGroups) {
            const bool anyRow = std::any_of(group.rows.begin(), group.rows.end(), [&](int id) { return Shown(*page, id); });
            EXPECT_EQ(Shown(*page, group.caption), anyRow) << "group " << group.caption;
        }

        // Save: the check's line and the DRAM rows' lines (16-27) hold values
        // only where the rows are shown.
        ui.QueueFile(home.File("w.ocwisp"));
        page->SendCommand(COCWispEnable::IDC_SAVE);
        const std::vector<std::string> saved = Lines(home.Read("w.ocwisp"));
        ASSERT_EQ(saved.size(), 27u);
        for (std::size_t line = 15; line < 27; ++line) EXPECT_EQ(saved[line] == "-1", !recorded) << "line " << line + 1;
        if (recorded) continue;

        // Load a file that sets the check and every DRAM row, then Apply:
        // nothing is written for them, so nothing fails and no reboot notice.
        std::string text;
        for (int line = 0; line < 27; ++line) text += line < 15 ? "-1\r\n" : line == 15 ? "1\r\n" : "7\r\n";
        home.Write("dram.ocwisp", text);
        ui.QueueFile(home.File("dram.ocwisp"));
        page->SendCommand(COCWispEnable::IDC_LOAD);
        page->JoinPasses();
        QCoreApplication::processEvents();
        page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
        page->JoinPasses();
        QCoreApplication::processEvents();
        std::vector<std::string> messages;
        for (const auto& shown : ui.Messages()) messages.push_back(shown.text);
        EXPECT_EQ(messages, std::vector<std::string>{});
        EXPECT_EQ(page->TimingDirty(), 0u);
    }
}

// The group caption the report named stands alone no more.
TEST(OneButtonSettingsOnMachines, QB5124At5HidesTheDdrVrefCaptionWithoutItsRows)
{
    TempFolder home(true);
    auto m = PageMachine::Profile("QB5124@5.0");
    auto* page = m->Open<COCWispEnable>();
    page->ClockWorker().StopAndJoin();
    EXPECT_EQ(page->Label(COCWispEnable::IDC_CAPTION_VREF)->text().toStdString(), "DDR VREF / NB");
    EXPECT_TRUE(page->Label(COCWispEnable::IDC_CAPTION_VREF)->isHidden());
}

}  // namespace
