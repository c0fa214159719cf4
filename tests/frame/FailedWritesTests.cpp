// The box a page shows for the writes one Apply could not make: the settings
// by name, and, where the driver cut a CMOS write part-way and could not put
// it back, that the CMOS may be half written (told once, in the box that
// follows it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/FailedWrites.h"
#include "hw/HardwareLock.h"
#include "platform/ui/Ui.h"

namespace failed_writes_test {

TEST(FailedWrites, AHalfWrittenCmosIsToldOnceInTheBoxThatFollowsIt)
{
    platform::ui::ScriptedHost host;
    platform::ui::Host* previous = platform::ui::InstallHost(&host);
    hw::TakeHalfWrittenCmos();
    frame::FailedWrites failed;
    failed.Add("CAS Latency (CL)");
    const std::string notWritten = "These settings could not be written: CAS Latency (CL).";
    const std::string halfWritten =
        "The CMOS may be half written: at the next start the BIOS may find its checksum bad and load its defaults.";

    EXPECT_TRUE(failed.Report());
    hw::NoteHalfWrittenCmos();
    EXPECT_TRUE(failed.Report());
    EXPECT_TRUE(failed.Report());
    // Nothing named, nothing shown, and the note waits for a box.
    hw::NoteHalfWrittenCmos();
    EXPECT_FALSE(frame::FailedWrites().Report());
    EXPECT_TRUE(hw::TakeHalfWrittenCmos());

    std::vector<std::string> texts;
    for (const auto& shown : host.Messages()) texts.push_back(shown.text);
    EXPECT_EQ(texts, (std::vector<std::string>{notWritten, notWritten + "\n" + halfWritten, notWritten}));
    platform::ui::InstallHost(previous);
}

// Each setting is named once, in the one sentence that tells what became of
// it: not written outweighs a write that may have landed, which outweighs one
// in effect but not kept, whatever order the page names them in.
TEST(FailedWrites, EachSettingIsNamedOnceForTheWorstOfItsOutcomes)
{
    frame::FailedWrites failed;
    failed.AddNotKept("Base Clock");
    failed.AddUnknown("Base Clock");
    failed.AddNotKept("Base Clock");
    failed.AddUnknown("CPU Vcore (V)");
    failed.Add("CPU Vcore (V)");
    failed.AddUnknown("CPU Vcore (V)");
    failed.AddFailed("DRAM Voltage (V)", true);
    failed.AddFailed("CPU VTT (V)", false);
    failed.AddNotKept("DRAM Voltage (V)");
    failed.AddNotKept("PCH 1.05 (V)");
    EXPECT_EQ(failed.Names(), (std::vector<std::string>{"CPU Vcore (V)", "CPU VTT (V)"}));
    EXPECT_EQ(failed.Unknown(), (std::vector<std::string>{"Base Clock", "DRAM Voltage (V)"}));
    EXPECT_EQ(failed.NotKept(), (std::vector<std::string>{"PCH 1.05 (V)"}));
    EXPECT_EQ(failed.Message(),
              "These settings could not be written: CPU Vcore (V), CPU VTT (V).\n"
              "These settings may not have been written: Base Clock, DRAM Voltage (V).\n"
              "These settings are in effect now but could not be kept for the next start: PCH 1.05 (V).");

    frame::FailedWrites unknownOnly;
    unknownOnly.AddUnknown("All");
    EXPECT_FALSE(unknownOnly.Empty());
    EXPECT_EQ(unknownOnly.Message(), "These settings may not have been written: All.");
}

}  // namespace failed_writes_test
