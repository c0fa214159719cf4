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

}  // namespace failed_writes_test
