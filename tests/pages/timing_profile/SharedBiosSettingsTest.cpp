// The pages that show the same BIOS settings, on simulated H55, P55 and X58
// boards: what one page or a BIOS profile wrote is what the other page shows
// when it comes forward; its switch clicked there and back with no row
// touched writes nothing the page did not show; and the DRAM switch (BIOS
// item 36) reads and writes alike on both pages, in the board's coding.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <ostream>

#include "board/Mainboard.h"
#include "frame/Workers.h"
#include "pages/info/InfoFixture.h"
#include "pages/timing_profile/DDRTimmingDlg.h"
#include "pages/timing_profile/OCProfileDlg.h"
#include "pages/timing_profile/OCWispEnable.h"
#include "platform/ui/Ui.h"
#include "support/GuiTurns.h"
#include "support/TempFolder.h"

namespace shared_bios_test {
namespace {

using info_test::PageMachine;

constexpr int kSwitchItem = 36;
constexpr int kCasItem = 14;
// Both pages place the DRAM switch, the CAS latency row and Apply under these ids.
constexpr int kAdvancedSwitch = 1042;
constexpr int kAdvancedApply = 1041;
constexpr int kWispCheck = 1044;
constexpr int kWispApply = 1043;
constexpr int kCasValue = 1162;
constexpr int kCasPlus = 1288;
constexpr int kProfileApply = 1041;

// A board and how its BIOS keeps the DRAM switch.
struct Board {
    const char* variant;
    int autoValue;
    int manualValue;  // and any value above it
};
const Board kBoards[] = {{"QB5127", 0, 1}, {"QB5110", 0, 1}, {"QB5134", 1, 2}};

enum class Writer {
    WispManual,      // one-button settings page: Manual, CL two up, Apply
    AdvancedManual,  // memory-timing page: Manual, CL three up, Apply
    AdvancedAuto,    // memory-timing page, the BIOS in Manual: Auto, Apply
    Profile,         // memory-timing page: Manual, CL three up, Apply; then the first BIOS profile's Apply
};
enum class Reader { Advanced, Wisp };

struct Pair {
    Writer writer;
    Reader reader;
};
const Pair kPairs[] = {
    {Writer::WispManual, Reader::Advanced}, {Writer::AdvancedManual, Reader::Wisp}, {Writer::AdvancedAuto, Reader::Wisp},
    {Writer::Profile, Reader::Advanced},    {Writer::Profile, Reader::Wisp},
};

// The DRAM switch and the CAS latency, as a page shows them or the BIOS holds them.
struct Dram {
    bool manual;
    int cas;
    bool operator==(const Dram&) const = default;
    friend void PrintTo(const Dram& d, std::ostream* os) { *os << (d.manual ? "Manual" : "Auto") << ", CL " << d.cas; }
};

// The three pages on the board, built while the BIOS holds the switch at startManual.
struct PagesOnBoard {
    PagesOnBoard(const Board& board, bool startManual) : board(board), m(PageMachine::Profile(board.variant))
    {
        SetBios(kSwitchItem, startManual ? board.manualValue : board.autoValue);
        {
            frame::HardwareTurn turn(10);
            EXPECT_TRUE(g_pBoard->FillProfileMask());  // as the main window does before it offers the profile page
        }
        advanced = m->Show<CDDRTimmingDlg>();
        wisp = m->Show<COCWispEnable>();
        wisp->ClockWorker().StopAndJoin();
        profile = m->Show<COCProfileDlg>();
    }

    int Bios(int item) const
    {
        frame::HardwareTurn turn(10);
        return g_pBoard->GetBiosItem(item) & 0xFF;
    }
    void SetBios(int item, int value) const
    {
        frame::HardwareTurn turn(10);
        ASSERT_NE(g_pBoard->SetBiosItem(item, value, true), 0);
    }
    Dram Holds() const
    {
        return {Bios(kSwitchItem) >= board.manualValue, Bios(kCasItem)};
    }
    CTimingPage& Page(Reader reader) const
    {
        return reader == Reader::Advanced ? static_cast<CTimingPage&>(*advanced) : *wisp;
    }
    Dram Shows(Reader reader) const
    {
        // The figure beside the slider (the slider stops at its range's ends).
        const int cas = Page(reader).Label(kCasValue)->text().toInt();
        return {reader == Reader::Advanced ? advanced->ConfigSwitch() : wisp->AutoTimingChecked(), cas};
    }
    // The page's DRAM switch clicked, to manual or back.
    void ClickSwitch(Reader reader) const
    {
        Page(reader).Button(reader == Reader::Advanced ? kAdvancedSwitch : kWispCheck)->click();
    }
    void Apply(Reader page) const
    {
        if (page == Reader::Advanced) {
            advanced->SendCommand(kAdvancedApply);
        } else {
            wisp->SendCommand(kWispApply);
            wisp->JoinPasses();
            QCoreApplication::processEvents();
        }
        SettleGuiTurns();
    }
    // Manual, the CAS latency steps up, Apply.
    void ApplyManual(Reader page, int steps) const
    {
        if (!Shows(page).manual) ClickSwitch(page);
        for (int k = 0; k < steps; ++k) Page(page).SendCommand(kCasPlus);
        Apply(page);
    }
    void ComeForward(Reader reader) const
    {
        Page(reader).ComeForward();
        SettleGuiTurns();
    }

    TempFolder home{true};
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope{host};
    Board board;
    std::unique_ptr<PageMachine> m;
    CDDRTimmingDlg* advanced = nullptr;
    COCWispEnable* wisp = nullptr;
    COCProfileDlg* profile = nullptr;
};

void RunPair(const Board& board, const Pair& pair)
{
    PagesOnBoard pages(board, pair.writer == Writer::AdvancedAuto);
    const int cas = pages.Bios(kCasItem);
    ASSERT_EQ(pages.Shows(pair.reader), (Dram{pair.writer == Writer::AdvancedAuto, cas})) << "as the page opens";

    switch (pair.writer) {
    case Writer::WispManual:
        pages.ApplyManual(Reader::Wisp, 2);
        EXPECT_EQ(pages.Bios(kSwitchItem), board.manualValue);
        EXPECT_EQ(pages.Bios(kCasItem), cas + 2);
        break;
    case Writer::AdvancedManual:
        pages.ApplyManual(Reader::Advanced, 3);
        EXPECT_EQ(pages.Bios(kSwitchItem), board.manualValue);
        EXPECT_EQ(pages.Bios(kCasItem), cas + 3);
        break;
    case Writer::AdvancedAuto:
        pages.ClickSwitch(Reader::Advanced);
        ASSERT_FALSE(pages.advanced->ConfigSwitch());
        pages.Apply(Reader::Advanced);
        EXPECT_EQ(pages.Bios(kSwitchItem), board.autoValue);
        break;
    case Writer::Profile:
        pages.ApplyManual(Reader::Advanced, 3);
        ASSERT_EQ(pages.Holds(), (Dram{true, cas + 3}));
        pages.profile->SendCommand(kProfileApply);
        // The profile keeps the timings the BIOS chose by itself.
        ASSERT_NE(pages.Holds(), (Dram{true, cas + 3})) << "the profile changed nothing";
        break;
    }

    pages.ComeForward(pair.reader);
    const Dram held = pages.Holds();
    EXPECT_EQ(pages.Shows(pair.reader), held) << "what the BIOS holds, as the page comes forward";

    // The switch there and back, no row touched, Apply: the BIOS holds what the page showed.
    pages.ClickSwitch(pair.reader);
    pages.ClickSwitch(pair.reader);
    EXPECT_EQ(pages.Shows(pair.reader).manual, held.manual);
    const Dram shown = pages.Shows(pair.reader);
    pages.Apply(pair.reader);
    EXPECT_EQ(pages.Holds(), shown) << "Apply after the switch went there and back";
}

TEST(SharedBiosSettings, WhatOnePageWroteTheOtherShowsWhenItComesForward)
{
    for (const Board& board : kBoards)
        for (const Pair& pair : kPairs) {
            SCOPED_TRACE(testing::Message() << board.variant << " writer " << static_cast<int>(pair.writer) << " reader "
                                            << static_cast<int>(pair.reader));
            RunPair(board, pair);
        }
}

}  // namespace
}  // namespace shared_bios_test
