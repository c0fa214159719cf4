// The memory-timing pages and the DRAM rows of the one-button settings page on
// their boards' simulated machines, which start in Auto: a row drawn disabled
// under Auto is never changed. A settings file
// that leaves the switches as they are moves no such row, and Apply then
// writes nothing; a row changed in Manual and then put under Auto again shows
// what the BIOS holds, and Apply writes the switch alone, whether the switch
// or a loaded file put it under Auto.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "support/TempFolder.h"

namespace {

using info_test::PageMachine;

template <class Page>
CTimingPage* Show(PageMachine& m)
{
    return m.Show<Page>();
}

CTimingPage* ShowWisp(PageMachine& m)
{
    auto* page = m.Show<COCWispEnable>();
    page->ClockWorker().StopAndJoin();
    return page;
}

// The one-button page writes through its worker: the load's and Apply's writes end first.
void Settle(CTimingPage* page)
{
    if (auto* wisp = dynamic_cast<COCWispEnable*>(page)) wisp->JoinPasses();
    QCoreApplication::processEvents();
}

std::vector<std::uint8_t> Cmos(sim::Machine& machine)
{
    std::vector<std::uint8_t> bytes;
    for (int index = 0; index < 256; ++index) {
        std::uint8_t value = 0;
        EXPECT_TRUE(machine.WritePort(0x72, static_cast<std::uint8_t>(index)));
        EXPECT_TRUE(machine.ReadPort(0x73, value));
        bytes.push_back(value);
    }
    return bytes;
}

struct AutoCase {
    const char* page;
    const char* variant;
    CTimingPage* (*open)(PageMachine&);
    std::vector<int> switches;  // the Auto/Manual switches, outermost first
    int switchItem;             // the BIOS item of the outermost
    // The file's lines in order: a switch's line, a row's slider or 0 (a line left at -1).
    std::vector<int> lines;
    int apply;
    int stepped;  // the "-" of a row changed in Manual
    int steppedSlider;
};

// Intel layout: switch 1042, sliders 1700-1710, switch 1043, sliders 1711-1725.
std::vector<int> IntelLines()
{
    std::vector<int> lines = {1042};
    for (int id = 1700; id <= 1710; ++id) lines.push_back(id);
    lines.push_back(1043);
    for (int id = 1711; id <= 1725; ++id) lines.push_back(id);
    return lines;
}

// One-button settings: 15 lines of other rows, the DRAM check 1044, sliders 1700-1710.
std::vector<int> WispLines()
{
    std::vector<int> lines(15, 0);
    lines.push_back(1044);
    for (int id = 1700; id <= 1710; ++id) lines.push_back(id);
    return lines;
}

// AMD layout: switch 1042, then the 18 rows' sliders 1700-1717.
std::vector<int> AmdLines()
{
    std::vector<int> lines = {1042};
    for (int id = 1700; id <= 1717; ++id) lines.push_back(id);
    return lines;
}

bool IsSwitch(const AutoCase& c, int id)
{
    return std::find(c.switches.begin(), c.switches.end(), id) != c.switches.end();
}

// The offset layout (P55), the direct one (P45), X58 (Auto stored as 1), AMD,
// and the one-button settings page's DRAM rows.
const AutoCase kAutoCases[] = {
    {"memory timing", "QB5136", &Show<CDDRTimmingDlg>, {1042, 1043}, 36, IntelLines(), 1041, 1298, 1701},
    {"memory timing", "QB5103", &Show<CDDRTimmingDlg>, {1042, 1043}, 36, IntelLines(), 1041, 1298, 1701},
    {"memory timing", "QB5134", &Show<CDDRTimmingDlg>, {1042, 1043}, 36, IntelLines(), 1041, 1298, 1701},
    {"memory timing AMD", "QB5122", &Show<CDDRTimmingAMDDlg>, {1042}, 241, AmdLines(), 1041, 1298, 1701},
    {"one-button settings", "QB5136", &ShowWisp, {1044}, 36, WispLines(), COCWispEnable::IDC_WISP_APPLY, 1298, 1701},
    {"one-button settings", "QB5134", &ShowWisp, {1044}, 36, WispLines(), COCWispEnable::IDC_WISP_APPLY, 1298, 1701},
};

TEST(TimingRowsUnderAuto, NoLoadOrApplyChangesARowDrawnDisabled)
{
    for (const AutoCase& c : kAutoCases) {
        SCOPED_TRACE(std::string(c.page) + " page on " + c.variant);
        TempFolder home(true);
        platform::ui::ScriptedHost host;
        platform::ui::ScopedHost scope(host);
        auto m = PageMachine::Profile(c.variant);
        CTimingPage* page = c.open(*m);

        // The shown rows, each drawn disabled under Auto, and where they stand.
        std::vector<int> rows;
        for (int id : c.lines) {
            if (id == 0) continue;
            if (IsSwitch(c, id)) {
                ASSERT_FALSE(page->Item<CxSkinButton>(id)->isChecked()) << "switch " << id << " in Auto";
                continue;
            }
            CBitmapSlider* slider = page->Slider(id);
            if (!slider->isVisibleTo(page)) continue;
            ASSERT_FALSE(slider->isEnabledTo(page)) << id;
            rows.push_back(id);
        }
        ASSERT_FALSE(rows.empty());
        auto positions = [&] {
            std::vector<int> at;
            for (int id : rows) at.push_back(page->Slider(id)->GetPos());
            return at;
        };
        const std::vector<int> before = positions();
        const std::vector<std::uint8_t> cmos = Cmos(m->Machine());

        // A file with another value, in range, for every row; the switches as they are.
        std::string text;
        for (int id : c.lines) {
            long value = -1;
            if (id != 0 && !IsSwitch(c, id)) {
                const CBitmapSlider& slider = *page->Slider(id);
                value = slider.GetPos() == slider.GetRangeMin() ? slider.GetRangeMin() + 1 : slider.GetRangeMin();
            }
            text += std::to_string(value) + "\r\n";
        }
        home.Write("rows.timing", text);
        host.QueueFile(home.File("rows.timing"));
        page->SendCommand(CTimingPage::IDC_LOAD);
        Settle(page);
        EXPECT_EQ(positions(), before) << "a load moved a row drawn disabled";
        page->SendCommand(c.apply);
        Settle(page);
        EXPECT_EQ(Cmos(m->Machine()), cmos) << "Apply wrote a row drawn disabled";

        // Manual, one row changed, Auto again ("auto.timing" not written yet):
        // the row shows the BIOS's value again, and Apply writes only the switch.
        page->Item<CxSkinButton>(c.switches.front())->click();
        ASSERT_TRUE(page->Slider(c.steppedSlider)->isEnabledTo(page));
        const int steppedBefore = page->Slider(c.steppedSlider)->GetPos();
        page->SendCommand(c.stepped);
        ASSERT_EQ(page->Slider(c.steppedSlider)->GetPos(), steppedBefore - 1);
        page->Item<CxSkinButton>(c.switches.front())->click();
        EXPECT_EQ(page->Slider(c.steppedSlider)->GetPos(), steppedBefore);
        page->SendCommand(c.apply);
        Settle(page);
        std::uint8_t info[4] = {};  // value, shift, CMOS index, width of the switch's item
        g_pBoard->GetBiosItemInfo(c.switchItem, info);
        auto expectOnlySwitchWritten = [&](const char* how) {
            const std::vector<std::uint8_t> after = Cmos(m->Machine());
            for (std::size_t index = 0; index < after.size(); ++index) {
                const bool switchOrChecksum =
                    index == info[2] || index == 0x2E || index == 0x2F || index == 0x3E || index == 0x3F;
                if (!switchOrChecksum) {
                    EXPECT_EQ(after[index], cmos[index]) << how << ": CMOS " << index;
                }
            }
            EXPECT_EQ(positions(), before) << how;
        };
        expectOnlySwitchWritten("the switch put back to Auto");

        // The same, with a file that puts the switch back to Auto and holds no
        // value for any row: the row changed in Manual is dropped all the same.
        page->Item<CxSkinButton>(c.switches.front())->click();
        ASSERT_TRUE(page->Slider(c.steppedSlider)->isEnabledTo(page));
        page->SendCommand(c.stepped);
        ASSERT_EQ(page->Slider(c.steppedSlider)->GetPos(), steppedBefore - 1);
        std::string toAuto;
        for (int id : c.lines) toAuto += id == c.switches.front() ? "0\r\n" : "-1\r\n";
        home.Write("auto-again.timing", toAuto);
        host.QueueFile(home.File("auto-again.timing"));
        page->SendCommand(CTimingPage::IDC_LOAD);
        Settle(page);
        ASSERT_FALSE(page->Item<CxSkinButton>(c.switches.front())->isChecked()) << "the file's switch line";
        EXPECT_FALSE(page->Slider(c.steppedSlider)->isEnabledTo(page));
        EXPECT_EQ(page->Slider(c.steppedSlider)->GetPos(), steppedBefore);
        page->SendCommand(c.apply);
        Settle(page);
        expectOnlySwitchWritten("a file put the switch back to Auto");
    }
}

}  // namespace
