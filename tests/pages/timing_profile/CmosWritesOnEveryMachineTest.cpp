// Every page that writes the BIOS's settings, on every machine variant whose
// board offers it, leaves a CMOS its board's BIOS accepts: BIOS Profile Apply
// (a stored profile, and a profile loaded from a file made from the board's own
// CMOS), the memory-timing page's Apply (Manual, then Auto; the Intel page or
// the AMD page), the one-button settings page's Apply, the one-button switch on
// and off (each answer of its question), and the BIOS records the base clock
// and the voltage items make. The power-on CMOS is judged too.
//
// After each write the CMOS is judged three ways: by the board's checksum mask
// as the board tests type it, or the range a board without a mask counts
// (boards/BoardMasks.h: both checksums counted under the mask, the standard one
// over 0x10-0x2D into 0x2E/0x2F, the upper one over 0x30-0xFF into 0x3E/0x3F);
// by the simulated BIOS's own rule; and, at the end of each path, by that BIOS
// at the restart the program records (a bad checksum there loads its defaults,
// and the machine's log says so).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PageIds.h"
#include "board/BoardBase.h"
#include "board/Mainboard.h"
#include "board/SystemInfo.h"
#include "boards/BoardMasks.h"
#include "frame/BitmapSlider.h"
#include "frame/Workers.h"
#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/DDRTimmingAMDDlg.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispDisable.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "pages/timing_profile/OcProfileFile.h"
#include "platform/ui/Ui.h"
#include "sim/bios/BiosImages.h"
#include "sim/bios/ProfileFlash.h"
#include "sim/cmos/CmosRtc.h"
#include "support/GuiTurns.h"
#include "support/MachineVariants.h"
#include "support/TempFolder.h"

namespace cmos_writes_test {
namespace {

using info_test::PageMachine;

constexpr const char* kKeepQuestion = "Do you want to keep the OC Wisp Lite settings?";
constexpr const char* kRestartQuestion =
    "You need to restart your system before the OC Wisp settings get complete.\nRestart now?";

// Answers the one-button switch's keep question with the path's answer and
// its restart question with Cancel (the CMOS is judged as the writes left
// it); every other question Yes or OK.
class Answers final : public platform::ui::Host {
public:
    int MessageBox(const std::string& text, const std::string&, unsigned style) override
    {
        using namespace platform::ui;
        told.push_back(text);
        if (text == kKeepQuestion) return keep;
        if (text == kRestartQuestion) return kIdCancel;
        const unsigned buttons = style & 0x0F;
        return buttons == kYesNo || buttons == kYesNoCancel ? kIdYes : kIdOk;
    }
    std::optional<std::string> FileDialog(const platform::ui::FileDialogRequest&) override { return file; }
    void OpenUrl(const std::string&) override {}

    int keep = platform::ui::kIdYes;
    std::optional<std::string> file;
    std::vector<std::string> told;
};


// The board's checksum mask, as typed in the board tests; for a board without
// a mask, the range its BIOS counts, as typed there. The class is the one the
// factory built for the variant (a version text may pick another class of the
// model); the masks of QB5126 go by the baseboard version text.
std::optional<boards_test::CmosMask> TypedMask(Mainboard& board)
{
    auto* base = dynamic_cast<BoardBase*>(&board);
    if (!base || !base->ClassInfo()) return std::nullopt;
    const std::string boardClass = base->ClassInfo()->name;
    if (auto mask = boards_test::TypedBoardMask(boardClass, board.GetBoardVersion(), SystemInfo().GetBaseboardVersion()))
        return mask;
    return boards_test::TypedRangeMask(boardClass);
}

std::array<std::uint8_t, 256> Cmos(sim::Machine& machine)
{
    std::array<std::uint8_t, 256> bytes{};
    for (int index = 0; index < 256; ++index) {
        std::uint8_t value = 0;
        EXPECT_TRUE(machine.WritePort(0x72, static_cast<std::uint8_t>(index)));
        EXPECT_TRUE(machine.ReadPort(0x73, value));
        bytes[static_cast<std::size_t>(index)] = value;
    }
    return bytes;
}

std::string Hex(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%.4X", value & 0xFFFF);
    return text;
}

// What is wrong with the CMOS under the mask: each checksum stored otherwise
// than counted. Empty when the BIOS accepts it.
std::string Judge(const std::array<std::uint8_t, 256>& cmos, const boards_test::CmosMask& mask)
{
    const auto sum = [&](int first, int last) {
        int total = 0;
        for (int i = first; i <= last; ++i) total += cmos[static_cast<std::size_t>(i)] & mask[static_cast<std::size_t>(i)];
        return total & 0xFFFF;
    };
    const auto stored = [&](int high) { return cmos[static_cast<std::size_t>(high)] << 8 | cmos[static_cast<std::size_t>(high + 1)]; };
    std::string wrong;
    if (stored(0x2E) != sum(0x10, 0x2D))
        wrong += " standard checksum " + Hex(stored(0x2E)) + " stored, " + Hex(sum(0x10, 0x2D)) + " counted;";
    if (stored(0x3E) != sum(0x30, 0xFF))
        wrong += " upper checksum " + Hex(stored(0x3E)) + " stored, " + Hex(sum(0x30, 0xFF)) + " counted;";
    return wrong;
}

// One fresh machine of the variant with the program's objects on it, as the
// program starts on it.
struct PathRun {
    explicit PathRun(const char* variant) : m(PageMachine::Profile(variant)) {}

    Mainboard& Board() const { return *g_pBoard; }
    template <class Page>
    Page* Show()
    {
        return m->Show<Page>();
    }

    TempFolder home{true};
    Answers answers;
    platform::ui::ScopedHost scope{answers};
    std::unique_ptr<PageMachine> m;
};

// The main window's menu entries that lead to the pages (in the GUI thread's turn).
bool AdvancedOffered(Mainboard& board)
{
    frame::HardwareTurn turn(10);
    const std::string vendor = board.GetInfoString(0);
    return board.IsBiosSetupMapFound() && board.GetInfoString(1) != "AMD7s" && board.GetInfoString(37).empty() &&
           (vendor == "AMD" || vendor == "Intel" || vendor == "INTEL");
}
bool ProfileOffered(Mainboard& board)
{
    frame::HardwareTurn turn(10);
    return board.FillProfileMask() && board.GetInfoString(1) != "AMD7s" && board.GetInfoString(37).empty();
}
bool SwitchOffered(Mainboard& board)
{
    frame::HardwareTurn turn(10);
    return board.HasOCWispSwitch() && board.IsOCWispSwitchReady() && board.GetInfoString(37).empty();
}
bool SettingsOffered(Mainboard& board)
{
    frame::HardwareTurn turn(10);
    return SwitchOffered(board) && board.IsOCWispButtonOff() && board.GetBiosItem(39) == 0;
}

// Every slider the page shows open one step along, as a user drags it.
void MoveEverySlider(QWidget& page)
{
    for (CBitmapSlider* slider : page.findChildren<CBitmapSlider*>()) {
        if (!slider->isVisibleTo(&page) || !slider->isEnabled() || slider->GetRangeMax() <= slider->GetRangeMin()) continue;
        const int position = slider->GetPos() < slider->GetRangeMax() ? slider->GetPos() + 1 : slider->GetPos() - 1;
        slider->SetPos(position);
        emit slider->notify(CBitmapSlider::kMovedMessage, slider->Id(), position);
    }
}

// One write path: its name, and what it does on a fresh machine; false when
// the board does not offer it. judge is called after each write it makes.
struct WritePath {
    const char* name;
    std::function<bool(PathRun&, const std::function<void(const std::string&)>& judge)> run;
};

bool TimingApplies(PathRun& run, const std::function<void(const std::string&)>& judge)
{
    if (!AdvancedOffered(run.Board())) return false;
    const bool amd = run.Board().GetInfoString(0) == "AMD";
    CTimingPage* page = amd ? static_cast<CTimingPage*>(run.Show<CDDRTimmingAMDDlg>())
                            : static_cast<CTimingPage*>(run.Show<CDDRTimmingDlg>());
    page->SendCommand(ID_PAGE_ENTERED);
    SettleGuiTurns();
    CxSkinButton* config = page->Button(CTimingPage::IDC_CONFIG_SWITCH);
    if (!config->isChecked()) config->click();
    MoveEverySlider(*page);
    page->SendCommand(CTimingPage::IDC_APPLY);
    SettleGuiTurns();
    judge(amd ? "AMD timing Manual Apply" : "Intel timing Manual Apply");
    config->click();
    page->SendCommand(CTimingPage::IDC_APPLY);
    SettleGuiTurns();
    judge(amd ? "AMD timing Auto Apply" : "Intel timing Auto Apply");
    return true;
}

bool ProfileApplies(PathRun& run, const std::function<void(const std::string&)>& judge, bool loaded)
{
    if (!ProfileOffered(run.Board())) return false;
    auto* page = run.Show<COCProfileDlg>();
    if (loaded) {
        // A profile of this board's BIOS made from the board's own CMOS.
        const sim::BiosProfileRecord record = sim::StoredProfiles(1, run.Board().GetBoardId(), Cmos(run.m->Machine()))[0];
        const std::vector<std::uint8_t> bytes = sim::BuildProfileRecord(record);
        // Written as the page's Save writes a profile file.
        run.home.Write("own.ocprofile", ocprofile::EncodeFile(bytes.data()));
        run.answers.file = run.home.File("own.ocprofile");
        page->SendCommand(COCProfileDlg::IDC_LOAD);
        SettleGuiTurns();
    } else {
        CxSkinButton* first = page->Button(COCProfileDlg::IDC_PROFILE_FIRST);
        if (!first->isEnabled()) return false;  // no stored profile
        first->click();
    }
    // Apply as the user clicks it: a load that did not take leaves it disabled.
    CxSkinButton* apply = page->Button(COCProfileDlg::IDC_APPLY);
    EXPECT_TRUE(apply->isEnabled()) << (loaded ? "the loaded profile" : "the stored profile") << " cannot be applied: "
                                  << ::testing::PrintToString(run.answers.told);
    apply->click();
    SettleGuiTurns();
    judge(loaded ? "loaded profile Apply" : "stored profile Apply");
    return true;
}

bool SettingsApply(PathRun& run, const std::function<void(const std::string&)>& judge)
{
    if (!SettingsOffered(run.Board())) return false;
    auto* page = run.Show<COCWispEnable>();
    page->ClockWorker().StopAndJoin();
    MoveEverySlider(*page);
    CxSkinButton* dram = page->Button(COCWispEnable::IDC_AUTO_TIMING);
    if (dram->isVisibleTo(page) && dram->isEnabled()) dram->click();
    page->SendCommand(COCWispEnable::IDC_WISP_APPLY);
    page->JoinPasses();
    QCoreApplication::processEvents();
    SettleGuiTurns();
    judge("one-button settings Apply");
    return true;
}

// The switch clicked both ways; the keep question (where the board asks it)
// answered with keep.
bool SwitchClicks(PathRun& run, const std::function<void(const std::string&)>& judge, int keep, const char* answer)
{
    if (!SwitchOffered(run.Board())) return false;
    run.answers.keep = keep;
    auto* page = run.Show<COCWispDisable>();
    for (int click = 0; click < 2; ++click) {
        const bool on = !page->Switch().isChecked();
        const std::size_t before = run.answers.told.size();
        QTest::mouseClick(&page->Switch(), Qt::LeftButton);
        SettleGuiTurns();
        bool asked = false;
        for (std::size_t k = before; k < run.answers.told.size(); ++k) asked = asked || run.answers.told[k] == kKeepQuestion;
        judge(std::string("switch ") + (on ? "on" : "off") + (asked ? std::string(", ") + answer : std::string()));
    }
    return true;
}

bool BiosRecords(PathRun& run, const std::function<void(const std::string&)>& judge)
{
    Mainboard& board = run.Board();
    {
        frame::HardwareTurn turn(10);
        board.SetBaseClock(board.GetBaseClock() + 1);
    }
    judge("base clock record");
    {
        frame::HardwareTurn turn(10);
        for (int item = 0; item <= 10; ++item) {
            const int max = ItemMaxIndex(board, item);
            if (max <= 0) continue;
            const int index = ItemCurrentIndex(board, item);
            SetItem(board, item, index < max ? index + 1 : index - 1);
        }
    }
    judge("voltage records");
    return true;
}

const WritePath kPaths[] = {
    {"power-on", [](PathRun&, const auto& judge) { judge("power-on"); return true; }},
    {"stored profile", [](PathRun& run, const auto& judge) { return ProfileApplies(run, judge, false); }},
    {"loaded profile", [](PathRun& run, const auto& judge) { return ProfileApplies(run, judge, true); }},
    {"timing", TimingApplies},
    {"settings", SettingsApply},
    {"switch Yes", [](PathRun& run, const auto& judge) { return SwitchClicks(run, judge, platform::ui::kIdYes, "Yes"); }},
    {"switch No", [](PathRun& run, const auto& judge) { return SwitchClicks(run, judge, platform::ui::kIdNo, "No"); }},
    {"switch Cancel", [](PathRun& run, const auto& judge) { return SwitchClicks(run, judge, platform::ui::kIdCancel, "Cancel"); }},
    {"records", BiosRecords},
};

class CmosWrites : public ::testing::TestWithParam<const char*> {};

TEST_P(CmosWrites, EveryPageLeavesACmosTheBoardsBiosAccepts)
{
    const char* variant = GetParam();
    std::vector<std::string> judged;   // the writes judged, each once
    std::vector<std::string> rejected;
    for (const WritePath& path : kPaths) {
        SCOPED_TRACE(path.name);
        PathRun run(variant);
        sim::Machine& machine = run.m->Machine();
        const std::optional<boards_test::CmosMask> mask = TypedMask(run.Board());
        ASSERT_TRUE(mask.has_value()) << variant << ": neither a mask nor a range typed for its board";
        std::array<std::uint8_t, 256> last = Cmos(machine);
        const auto judge = [&](const std::string& what) {
            const std::array<std::uint8_t, 256> now = Cmos(machine);
            // The clock's own bytes tick by themselves.
            const bool wrote = !std::equal(now.begin() + 0x10, now.end(), last.begin() + 0x10);
            last = now;
            // Only what a step wrote is its own; a click that asks nothing is
            // judged once, whatever answer the run had ready.
            if ((!wrote && what != "power-on") || std::find(judged.begin(), judged.end(), what) != judged.end()) return;
            judged.push_back(what);
            // The board's BIOS on the simulated machine judges it too.
            if (const sim::CmosRtc* cmos = sim::MachineCmos(machine); cmos && !cmos->Judge().Valid())
                rejected.push_back(what + ": " + cmos->Judge().Text() + " under the simulated BIOS's rule");
            const std::string wrong = Judge(now, *mask);
            if (!wrong.empty()) rejected.push_back(what + ":" + wrong);
        };
        path.run(run, judge);
        // At the restart the program records, the BIOS checks both checksums
        // (and, where one is bad, loads its defaults and the machine's log says so).
        machine.RecordReboot();
        for (const std::string& flagged : machine.GetViolations().List())
            if (flagged.find("CMOS at restart") != std::string::npos) rejected.push_back(std::string(path.name) + ": " + flagged);
    }
    EXPECT_EQ(rejected, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Machines, CmosWrites, ::testing::ValuesIn(kMachineVariants),
                         [](const ::testing::TestParamInfo<const char*>& info) { return VariantTestName(info.param); });

}  // namespace
}  // namespace cmos_writes_test
