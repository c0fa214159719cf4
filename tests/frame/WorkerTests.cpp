#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "frame/WaitCursor.h"
#include "frame/Workers.h"
#include "platform/ui/Ui.h"

using frame::HardwareBusy;
using frame::WorkerRegistry;
using frame::WorkerThread;

TEST(HardwareBusyFlag, NoTwoWorkersEverHoldTheFlagTogether)
{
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
                if (!HardwareBusy().Claim(0, &self)) return;
                const int now = ++inside;
                worst = std::max(worst.load(), now);
                --inside;
                HardwareBusy().Release();
            }
        });
    }
    go = true;
    for (auto& worker : workers) worker->Join();
    EXPECT_EQ(worst.load(), 1);
    EXPECT_FALSE(HardwareBusy().IsBusy());
}

TEST(HardwareBusyFlag, WaitingWorkerGivesUpWhenStoppedWithoutClaiming)
{
    ASSERT_TRUE(HardwareBusy().TryClaim());  // someone else holds it
    WorkerThread worker;
    std::atomic<bool> claimed{true};
    worker.Start([&](WorkerThread& self) { claimed = HardwareBusy().Claim(100, &self); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.StopAndJoin();
    EXPECT_FALSE(claimed);
    EXPECT_TRUE(HardwareBusy().IsBusy());  // still the first holder's
    HardwareBusy().Release();
}

TEST(WorkerRegistry, StopAllStopsAndJoinsEveryWorker)
{
    WorkerThread looping("looping"), sleeping("sleeping");
    looping.Start([](WorkerThread& self) {
        while (!self.StopRequested()) std::this_thread::yield();
    });
    sleeping.Start([](WorkerThread& self) { self.SleepFor(600000); });  // a long sleep, cut short
    EXPECT_EQ(WorkerRegistry::Instance().RunningCount(), 2u);

    QElapsedTimer timer;
    timer.start();
    WorkerRegistry::Instance().StopAll();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(WorkerRegistry::Instance().RunningCount(), 0u);
}

TEST(WaitCursor, OverlappingWorkersKeepWaitingUntilBothEnd)
{
    EXPECT_FALSE(CPersistentWaitCursor::IsWaiting());
    auto first = std::make_unique<CPersistentWaitCursor>();
    std::unique_ptr<CPersistentWaitCursor> second;
    std::thread([&] { second = std::make_unique<CPersistentWaitCursor>(); }).join();
    first.reset();
    EXPECT_TRUE(CPersistentWaitCursor::IsWaiting());
    std::thread([&] { second.reset(); }).join();
    EXPECT_FALSE(CPersistentWaitCursor::IsWaiting());
    QCoreApplication::processEvents();  // the queued cursor changes of the workers
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(RegistryString, DefaultUnlessTheValueCanBeRead)
{
    platform::registry::TableSource table;
    const std::string key = "SYSTEM\\ControlSet001\\Control\\Class\\{X}\\0000";
    table.SetString(HKEY_LOCAL_MACHINE, key, "DriverDesc", "Display adapter");
    table.SetString(HKEY_LOCAL_MACHINE, key, "Empty", "");
    table.SetString(HKEY_LOCAL_MACHINE, key, "Long", std::string(6000, 'v'));
    table.SetRaw(HKEY_LOCAL_MACHINE, key, "Unterminated", "abc");
    platform::registry::ScopedSource scope(table);
    const QString qkey = QString::fromStdString(key);
    EXPECT_EQ(ReadRegistryString(qkey, "DriverDesc", "d", HKEY_LOCAL_MACHINE), "Display adapter");
    EXPECT_EQ(ReadRegistryString(qkey, "Empty", "d", HKEY_LOCAL_MACHINE), "");
    EXPECT_EQ(ReadRegistryString(qkey, "Long", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString(qkey, "Missing", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString("SYSTEM\\Nothing", "DriverDesc", "d", HKEY_LOCAL_MACHINE), "d");
    EXPECT_EQ(ReadRegistryString(qkey, "Unterminated", "d", HKEY_LOCAL_MACHINE), "abc");
}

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
    EXPECT_EQ(answer, platform::ui::kIdNo);
    QCoreApplication::processEvents();  // the abandoned request must not run late
    EXPECT_TRUE(host.Messages().empty());
}

TEST(FileDialogs, AnswersComeFromTheScript)
{
    platform::ui::ScriptedHost host;
    platform::ui::ScopedHost scope(host);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.Running(); }, 5000));
    EXPECT_FALSE(posted);
    EXPECT_FALSE(HardwareBusy().IsBusy());
    // The worker runs again.
    ASSERT_TRUE(worker.Start([&](WorkerThread&) { ++passes; }));
    worker.Join();
    EXPECT_EQ(passes, 2);
}
