/*
 * Exercises the worker layer. It covers the process-wide hardware-busy flag that gives one worker
 * at a time its turn, the registry that counts and stops running workers, and the wait cursor
 * shared across threads. It also covers registry string reads from a table source, message and
 * file dialogs routed to a scripted UI host, and the rules that stop poll workers once the driver
 * is lost. HardwareBusy, WorkerRegistry and the wait-cursor state are singletons that outlive each
 * test, so several tests release the flag first, and each one ends with its workers joined or
 * stopped. Platform services are swapped in by scoped objects that last for one test only.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "frame/WaitCursor.h"
#include "frame/Workers.h"
#include "platform/driver/DriverPlatform.h"
#include "platform/ui/Ui.h"

using frame::HardwareBusy;
using frame::WorkerRegistry;
using frame::WorkerThread;

// Six workers contend for the flag; each one claims it, counts itself inside, leaves and releases,
// 200 times over, and the peak count inside must stay 1.
TEST(HardwareBusyFlag, NoTwoWorkersEverHoldTheFlagTogether)
{
    // Drops any hold left by an earlier test, since the flag is shared by the whole process.
    HardwareBusy().Release();
    std::atomic<int> inside{0};
    std::atomic<int> worst{0};
    std::atomic<bool> go{false};
    std::vector<std::unique_ptr<WorkerThread>> workers;
    for (int i = 0; i < 6; ++i) {
        workers.push_back(std::make_unique<WorkerThread>());
        workers.back()->Start([&](WorkerThread& self) {
            while (!go) std::this_thread::yield();  // all wake at the same moment
            for (int turn = 0; turn < 200; ++turn) {
                // A failed claim ends this worker's loop early; the test checks only the peak and
                // the final state, not that every turn ran.
                if (!HardwareBusy().Claim(0, &self)) return;
                const int now = ++inside;
                worst = std::max(worst.load(), now);
                --inside;
                HardwareBusy().Release();
            }
        });
    }
    // Set only after all six workers are started, so they all begin contending at once.
    go = true;
    for (auto& worker : workers) worker->Join();
    EXPECT_EQ(worst.load(), 1);
    // Every claim was paired with a release, so the flag must end free.
    EXPECT_FALSE(HardwareBusy().IsBusy());
}

TEST(HardwareBusyFlag, WaitingWorkerGivesUpWhenStoppedWithoutClaiming)
{
    // The test thread now holds the flag, so the worker's claim below has to wait.
    ASSERT_TRUE(HardwareBusy().TryClaim());  // someone else holds it
    WorkerThread worker;
    // Starts as true, so the test passes only if Claim actually returned false.
    std::atomic<bool> claimed{true};
    worker.Start([&](WorkerThread& self) { claimed = HardwareBusy().Claim(100, &self); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.StopAndJoin();
    EXPECT_FALSE(claimed);
    EXPECT_TRUE(HardwareBusy().IsBusy());  // still the first holder's
    // Releases the test thread's own hold, so later tests find the flag free.
    HardwareBusy().Release();
}

// One worker spins on StopRequested and the other sleeps for a long time; StopAll must wake and
// join both, well inside the five-second bound, leaving none running.
TEST(WorkerRegistry, StopAllStopsAndJoinsEveryWorker)
{
    WorkerThread looping("looping"), sleeping("sleeping");
    looping.Start([](WorkerThread& self) {
        while (!self.StopRequested()) std::this_thread::yield();
    });
    sleeping.Start([](WorkerThread& self) { self.SleepFor(600000); });  // a long sleep, cut short
    // Both workers are registered while they run; the count of 2 relies on no earlier test having
    // left a worker running.
    EXPECT_EQ(WorkerRegistry::Instance().RunningCount(), 2u);

    QElapsedTimer timer;
    timer.start();
    WorkerRegistry::Instance().StopAll();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(WorkerRegistry::Instance().RunningCount(), 0u);
}

// The waiting state is counted across threads: a cursor made on this thread and one made on
// another keep it on until both are gone, whichever is destroyed first.
TEST(WaitCursor, OverlappingWorkersKeepWaitingUntilBothEnd)
{
    EXPECT_FALSE(CPersistentWaitCursor::IsWaiting());
    auto first = std::make_unique<CPersistentWaitCursor>();
    std::unique_ptr<CPersistentWaitCursor> second;
    // Made and destroyed on separate threads, as workers would do.
    std::thread([&] { second = std::make_unique<CPersistentWaitCursor>(); }).join();
    first.reset();
    EXPECT_TRUE(CPersistentWaitCursor::IsWaiting());
    std::thread([&] { second.reset(); }).join();
    EXPECT_FALSE(CPersistentWaitCursor::IsWaiting());
    QCoreApplication::processEvents();  // the queued cursor changes of the workers
    // Once the queued changes have run, no override cursor remains.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Covers a stored string, and an empty string returned as it is rather than the default. It also
// covers a 6000-character value, a missing value and a missing key, which all give the default,
// and raw bytes with no terminator, which are still read.
TEST(RegistryString, DefaultUnlessTheValueCanBeRead)
{
    platform::registry::TableSource table;
    const std::string key = "SYSTEM\\ControlSet001\\Control\\Class\\{X}\\0000";
    table.SetString(HKEY_LOCAL_MACHINE, key, "DriverDesc", "Display adapter");
    table.SetString(HKEY_LOCAL_MACHINE, key, "Empty", "");
    table.SetString(HKEY_LOCAL_MACHINE, key, "Long", std::string(6000, 'v'));
    table.SetRaw(HKEY_LOCAL_MACHINE, key, "Unterminated", "abc");
    // Registry reads go to this table only while the scope lives.
    platform::registry::ScopedSource scope(table);
    const QString qkey = QString::fromStdString(key);
    EXPECT_EQ(ReadRegistryString(qkey, "DriverDesc", "d", HKEY_LOCAL_MACHINE), "Display adapter");
    EXPECT_EQ(ReadRegistryString(qkey, "Empty", "d", HKEY_LOCAL_MACHINE), "");
    EXPECT_EQ(ReadRegistryString(qkey, "Long", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString(qkey, "Missing", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString("SYSTEM\\Nothing", "DriverDesc", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString(qkey, "Unterminated", "d", HKEY_LOCAL_MACHINE), "abc");
}

// The worker's question must be shown on the GUI thread; QTRY_VERIFY_WITH_TIMEOUT keeps serving
// events here until the answer arrives, which is when the scripted host answers with the queued
// Cancel.
TEST(MessageBoxes, WorkerQuestionsAreAskedOnTheGuiThread)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    host.QueueAnswer(platform::ui::kIdCancel);
    std::atomic<int> answer{0};
    WorkerThread worker;
    worker.Start([&](WorkerThread&) {
        answer = platform::ui::MessageBox("Not recommended 1.500 V.\nApply the setting?", platform::ui::kOkCancel);
    });
    QTRY_VERIFY_WITH_TIMEOUT(answer != 0, 5000);
    worker.Join();
    EXPECT_EQ(answer, platform::ui::kIdCancel);
    ASSERT_EQ(host.Messages().size(), 1u);
    EXPECT_TRUE(host.Messages()[0].onGuiThread);
    // Every message box carries the application's fixed caption, whatever the caller passed.
    EXPECT_EQ(host.Messages()[0].caption, "Tunewright");
    EXPECT_EQ(host.Messages()[0].style, unsigned(platform::ui::kOkCancel));
}

TEST(MessageBoxes, WorkerStopsWaitingWhenTheGuiThreadShutsDown)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    std::atomic<int> answer{0};
    WorkerThread worker;
    worker.Start([&](WorkerThread&) { answer = platform::ui::MessageBox("Load the file?", platform::ui::kYesNo); });
    // The GUI thread joins the worker without serving events, as shut-down does.
    worker.Join();
    // A question that is never served returns No to the worker.
    EXPECT_EQ(answer, platform::ui::kIdNo);
    QCoreApplication::processEvents();  // the abandoned request must not run late
    // The host recorded no message, so the request the worker gave up on was not shown after it
    // left.
    EXPECT_TRUE(host.Messages().empty());
}

TEST(FileDialogs, AnswersComeFromTheScript)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
    // One queued path answers the first dialog; with the queue then empty, the second returns
    // nullopt, which counts as cancelled, and both requests are still recorded.
    host.QueueFile(std::string("/home/user/fast.oc"));
    platform::ui::FileDialogRequest request;
    request.save = true;
    request.filter = "OC Files (*.oc)|*.oc||";
    request.defaultExt = "oc";
    EXPECT_EQ(platform::ui::FileDialog(request), std::optional<std::string>("/home/user/fast.oc"));
    EXPECT_EQ(platform::ui::FileDialog(request), std::nullopt);  // cancelled
    ASSERT_EQ(host.FileRequests().size(), 2u);
    EXPECT_TRUE(host.FileRequests()[0].save);
}

// The pass that throws ends early, and the HardwareTurn it held gives the flag back while the
// stack unwinds; the same worker object can then be started again.
TEST(WorkerThread, AnExceptionEndsOnlyThatPassAndReleasesTheFlag)
{
    HardwareBusy().Release();
    WorkerThread worker("throws");
    std::atomic<int> passes{0};
    std::atomic<bool> posted{false};
    ASSERT_TRUE(worker.Start([&](WorkerThread& self) {
        frame::HardwareTurn turn(0, &self);
        if (++passes == 1) throw std::runtime_error("a board read failed");
        posted = true;  // what the pass would show
    }));
    // Waits up to five seconds for the pass that threw to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Running(); }, 5000));
    EXPECT_FALSE(posted);
    EXPECT_FALSE(HardwareBusy().IsBusy());
    // The worker runs again.
    ASSERT_TRUE(worker.Start([&](WorkerThread&) { ++passes; }));
    worker.Join();
    // Two passes: the one that threw and the one from the second start.
    EXPECT_EQ(passes, 2);
}

namespace {

// A device channel whose driver has stopped serving, or serves on.
class LosableDevice final : public platform::driver::DeviceChannel {
public:
    // Every open succeeds, with handle 1, and every control request fails with no bytes returned;
    // only Lost changes, through the public flag below.
    platform::driver::Handle Open(const std::string&) override { return 1; }
    bool Control(platform::driver::Handle, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t,
                 std::uint32_t& bytesReturned) override
    {
        bytesReturned = 0;
        return false;
    }
    void Close(platform::driver::Handle) override {}
    bool Lost() const override { return lost.load(); }
    // Atomic because workers read it from their own threads while the test sets it.
    std::atomic<bool> lost{false};
};

}  // namespace

// A poll (a worker that reads the board on its own) takes no turn with the
// hardware once the driver is lost, whichever way it asks, and is asked to
// stop; it starts no run either. A write action's worker goes on: its outcome
// is told after the loss too.
TEST(PollWorkers, NoTurnAndNoRunOnceTheDriverIsLost)
{
    HardwareBusy().Release();
    LosableDevice device;
    const platform::driver::DriverPlatform current = platform::driver::CurrentDriverPlatform();
    // Keeps the current host and services and swaps in only this device channel, for the rest of
    // the test.
    platform::driver::ScopedDriverPlatform scope({current.host, current.services, &device});
    WorkerThread poll("poll", WorkerThread::Kind::Poll);
    WorkerThread action("action");
    // The kind given at construction decides whether the worker counts as a poll.
    ASSERT_TRUE(poll.Polls());
    ASSERT_FALSE(action.Polls());

    // While the driver serves, both take their turns.
    EXPECT_TRUE(HardwareBusy().Claim(0, &poll));
    HardwareBusy().Release();
    EXPECT_TRUE(HardwareBusy().TryClaimFor(poll));
    HardwareBusy().Release();
    EXPECT_TRUE(frame::PollGoesOn(poll));

    // From here on, every way of asking for a turn must refuse a poll and leave the flag free.
    device.lost = true;
    struct Way {
        const char* what;
        std::function<bool(WorkerThread&)> claims;
    };
    const Way ways[] = {
        {"Claim", [](WorkerThread& w) { return HardwareBusy().Claim(0, &w); }},
        {"TryClaimFor", [](WorkerThread& w) { return HardwareBusy().TryClaimFor(w); }},
        {"HardwareTurn", [](WorkerThread& w) { return static_cast<bool>(frame::HardwareTurn(0, &w)); }},
        {"PollGoesOn", [](WorkerThread& w) { return frame::PollGoesOn(w); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // A fresh poll for each way, so a stop requested by one way cannot make the next way look
        // right.
        WorkerThread fresh("poll", WorkerThread::Kind::Poll);
        EXPECT_FALSE(way.claims(fresh));
        EXPECT_TRUE(fresh.StopRequested());
        EXPECT_FALSE(HardwareBusy().IsBusy()) << "a refused poll left the flag held";
    }
    // A worker that is not a poll still gets the flag after the loss and is not asked to stop.
    EXPECT_TRUE(HardwareBusy().Claim(0, &action));
    HardwareBusy().Release();
    EXPECT_FALSE(action.StopRequested());

    std::atomic<bool> ran{false};
    WorkerThread later("poll", WorkerThread::Kind::Poll);
    // Start refuses a poll while the driver is lost, so its body never runs; ran becomes true only
    // through the action's pass.
    EXPECT_FALSE(later.Start([&](WorkerThread&) { ran = true; }));
    EXPECT_TRUE(action.Start([&](WorkerThread&) { ran = true; }));
    action.Join();
    EXPECT_TRUE(ran.load());
}

// Once the loss is told, every poll is asked to stop, and no other worker.
TEST(PollWorkers, TheToldLossStopsEveryPollAndNoAction)
{
    WorkerThread poll("poll", WorkerThread::Kind::Poll);
    WorkerThread made("made a poll");
    // MakePoll turns an ordinary worker into a poll after construction, and StopPolls reaches it
    // too.
    made.MakePoll();
    WorkerThread action("action");
    std::atomic<bool> sleptOut{false};
    // A true result here shows that StopPolls did not cut short the sleep of a worker that is not
    // a poll.
    ASSERT_TRUE(action.Start([&](WorkerThread& self) { sleptOut = self.SleepFor(50); }));
    WorkerRegistry::Instance().StopPolls();
    EXPECT_TRUE(poll.StopRequested());
    EXPECT_TRUE(made.StopRequested());
    action.Join();
    EXPECT_TRUE(sleptOut.load());
}
