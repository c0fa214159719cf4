// Two instances of the program on one simulated machine, the second starting
// while the first reads its state or makes its last save: the second either
// is refused or sees the chips as the first left them, never as they were
// before the first one's last change.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "machine/MachineSelection.h"
#include "platform/process/AtomicFile.h"
#include "sim/Machine.h"
#include "support/TempFolder.h"

namespace {

using platform::process::SingleInstance;

constexpr std::uint16_t kMonitorIndex = 0x0A05;  // QB5136's Super I/O monitor at 0x0A00
constexpr std::uint16_t kMonitorData = 0x0A06;
constexpr std::uint8_t kCpuFanDuty = 0xA3;  // a register the chips keep

std::unique_ptr<machine::HeldMachine> Start()
{
    std::string error;
    auto held = machine::HoldMachine({"QB5136", ""}, error);
    EXPECT_TRUE(held) << error;
    return held;
}

sim::Machine& Chips(machine::HeldMachine& held) { return *held.Selection()->SimulatedMachine(); }

void SetDuty(machine::HeldMachine& held, std::uint8_t duty)
{
    Chips(held).WritePort(kMonitorIndex, kCpuFanDuty);
    Chips(held).WritePort(kMonitorData, duty);
}

std::uint8_t Duty(machine::HeldMachine& held)
{
    std::uint8_t duty = 0;
    Chips(held).WritePort(kMonitorIndex, kCpuFanDuty);
    Chips(held).ReadPort(kMonitorData, duty);
    return duty;
}

// The file an open descriptor names.
std::string FileOf(int fd)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error).filename().string();
}

}  // namespace

TEST(InstanceOrder, ASecondInstanceInEitherGapNeverSeesTheChipsBeforeTheFirstOnesLastChange)
{
    enum class Gap { ReadingState, LastSave };
    for (const Gap gap : {Gap::ReadingState, Gap::LastSave}) {
        SCOPED_TRACE(gap == Gap::ReadingState ? "the second starts as the first ends: it reads, then locks"
                                              : "the second starts during the first one's last save");
        TempFolder home(true);
        auto first = Start();
        ASSERT_TRUE(first && first->Selection());
        SetDuty(*first, 0x40);  // saved at once
        SetDuty(*first, 0x20);  // within the second after it: saved when the first ends

        std::unique_ptr<machine::HeldMachine> second;
        bool inGap = false;
        platform::process::FileCalls calls;
        if (gap == Gap::ReadingState) {
            // The first ends the moment the second has read the chips' file.
            calls.read = [&](int fd, void* data, std::size_t size) {
                const ssize_t n = ::read(fd, data, size);
                if (first && FileOf(fd) == sim::Machine::kChipStateFile) {
                    inGap = true;
                    first.reset();
                }
                return n;
            };
            const platform::process::ScopedFileCalls scope(calls);
            second = Start();
            first.reset();
        } else {
            // The second starts while the first writes the chips' file at its end.
            calls.write = [&](int fd, const void* data, std::size_t size) {
                if (!inGap && FileOf(fd).starts_with(sim::Machine::kChipStateFile)) {
                    inGap = true;
                    second = Start();
                }
                return ::write(fd, data, size);
            };
            const platform::process::ScopedFileCalls scope(calls);
            first.reset();
        }
        ASSERT_TRUE(second);
        ASSERT_NE(second->Instance(), nullptr);
        if (second->Instance()->GetResult() == SingleInstance::Result::First) {
            EXPECT_EQ(Duty(*second), 0x20) << "the second runs on the chips as they were before the first one's end";
        } else {
            EXPECT_EQ(second->Instance()->GetResult(), SingleInstance::Result::AlreadyRunning);
            EXPECT_EQ(second->Selection(), nullptr);
            EXPECT_FALSE(inGap && gap == Gap::ReadingState) << "the refused second read the state";
            second.reset();
            // Started again once the first has ended: the first one's last change.
            const auto again = Start();
            ASSERT_TRUE(again && again->Selection());
            EXPECT_EQ(Duty(*again), 0x20);
        }
    }
}

// A build the chips' file cannot name (the board class, "@" and a version
// text longer than its 16-bit length holds) is no machine: refused before
// anything is locked, read or written, with the reason.
TEST(InstanceOrder, AVersionTextTheChipsFileCannotHoldIsRefused)
{
    struct Case {
        std::size_t versionBytes;
        bool accepted;
    };
    // QB5136 + '@' + 65,528 bytes is the longest build: 65,535 bytes.
    for (const Case c : {Case{65528, true}, Case{65529, false}, Case{70000, false}}) {
        SCOPED_TRACE(c.versionBytes);
        TempFolder home(true);
        const std::string version(c.versionBytes, '7');
        std::string error;
        auto held = machine::HoldMachine({"QB5136", version}, error);
        auto selected = machine::SelectMachine({"QB5136", version}, error);
        if (c.accepted) {
            ASSERT_TRUE(held && held->Selection()) << error;
            SetDuty(*held, 0x40);
            held.reset();
            selected.reset();
            // The chips come back at the next run.
            auto next = machine::HoldMachine({"QB5136", version}, error);
            ASSERT_TRUE(next && next->Selection());
            EXPECT_EQ(Duty(*next), 0x40);
        } else {
            EXPECT_EQ(held, nullptr);
            EXPECT_EQ(selected, nullptr);
            EXPECT_NE(error.find("The board version text named by TUNEWRIGHT_MACHINE is " +
                                 std::to_string(c.versionBytes) + " bytes long"),
                      std::string::npos)
                << error.substr(0, 200);
            EXPECT_NE(error.find("at most 65528 bytes"), std::string::npos) << error.substr(0, 200);
            EXPECT_FALSE(std::filesystem::exists(home.File("machines")));
        }
    }
}
