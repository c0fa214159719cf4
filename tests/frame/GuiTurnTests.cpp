// The GUI thread's hardware turns: a request made while a worker holds the
// flag waits in line (in order, the latest of a slot replacing the earlier),
// no other worker takes the flag before the GUI thread, and nothing runs for
// an owner that has gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "frame/GuiTurn.h"
#include "frame/Workers.h"

namespace gui_turn_test {

using frame::HardwareBusy;
using frame::WorkerThread;

TEST(GuiTurn, RequestsWaitForAWorkersTurnAndRunInOrderBeforeAnyOtherWorker)
{
    HardwareBusy().Release();
    WorkerThread holder("holder"), other("other");
    std::atomic<bool> letGo{false};
    holder.Start([&](WorkerThread& self) {
        if (!HardwareBusy().Claim(1, &self)) return;
        while (!letGo && !self.StopRequested()) self.SleepFor(1);
        HardwareBusy().Release();
    });
    ASSERT_TRUE(QTest::qWaitFor([] { return HardwareBusy().IsBusy(); }, 5000));

    static const char kSlot = 0;
    std::vector<std::string> ran;
    QObject owner;
    auto gone = std::make_unique<QObject>();
    auto request = [&](QObject* by, const char* what, const void* slot = nullptr) {
        return frame::RunInGuiTurn(by, [&ran, what] { ran.push_back(std::string(what) + (HardwareBusy().HeldByThisThread() ? "" : " outside the turn")); }, slot);
    };
    EXPECT_FALSE(request(&owner, "first"));
    EXPECT_FALSE(request(&owner, "page A", &kSlot));
    EXPECT_FALSE(request(gone.get(), "of a closed page"));
    EXPECT_FALSE(request(&owner, "page B", &kSlot));
    EXPECT_FALSE(request(&owner, "last"));
    gone.reset();
    EXPECT_TRUE(frame::GuiTurnWaiting(&kSlot));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // Another worker that asks meanwhile comes after the GUI thread.
    std::atomic<bool> otherClaimed{false};
    std::atomic<bool> guiDoneFirst{false};
    other.Start([&](WorkerThread& self) {
        if (!HardwareBusy().Claim(1, &self)) return;
        guiDoneFirst = !frame::GuiTurnWaiting();
        otherClaimed = true;
        HardwareBusy().Release();
    });
    QTest::qWait(50);
    EXPECT_TRUE(ran.empty());
    letGo = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return otherClaimed.load(); }, 5000));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "page B", "last"}));
    EXPECT_TRUE(guiDoneFirst);
    EXPECT_FALSE(frame::GuiTurnWaiting());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(HardwareBusy().IsBusy());

    // With the flag free, a request runs at once, in the turn.
    ran.clear();
    EXPECT_TRUE(request(&owner, "now"));
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    EXPECT_FALSE(HardwareBusy().IsBusy());
}

}  // namespace gui_turn_test
