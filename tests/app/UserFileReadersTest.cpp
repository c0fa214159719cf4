// Every reader of a file that a user or another program can replace, given
// what such a file can turn out to be: none of them crashes, blocks or reads
// anything from it, and each still reads its own file at its size limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/ModeFiles.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/power/LWSettingsFile.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/net/Xml.h"
#include "platform/process/Folders.h"
#include "platform/process/IntLines.h"
#include "platform/process/StartReferences.h"
#include "sim/Machine.h"
#include "sim/cmos/CmosRtc.h"
#include "sim/memory/SpdImages.h"
#include "support/HostileFiles.h"
#include "support/TempFolder.h"
#include "update/VersionApp.h"
#include "update/VersionCheck.h"

namespace {

struct Reader {
    const char* name;
    std::function<std::string(const TempFolder&)> path;  // where the reader looks
    std::uint64_t maxBytes;                             // its limit, for the over-the-limit file
    std::string valid;                                  // a file it takes
    std::function<bool(const std::string& path)> reads;  // true when it read anything
};

std::function<std::string(const TempFolder&)> Named(const char* name)
{
    return [name](const TempFolder& folder) { return folder.File(name); };
}

std::function<std::string(const TempFolder&)> BesideProgram(const char* name)
{
    return [name](const TempFolder&) { return platform::process::BesideProgram(name); };
}

// The start-up values kept in a machine start, and whether a run takes them.
const std::string kStartReferences =
    "Tunewright start references 1\nboard QB5136@1.0\nstart 1f\nitem1-start 200\n";

bool ReadsStartReferences(const std::string& path)
{
    return platform::process::StartReferences(path, "QB5136@1.0", "1f").Kept("item1-start").has_value();
}

TEST(UserFileReadersTest, NoReaderTakesAnythingFromAHostileFileAndEachTakesItsOwnAtItsLimit)
{
    // Line files: one limit for the format, 8 KiB.
    constexpr std::uint64_t kLineFileLimit = 8 * 1024;
    const std::vector<Reader> readers = {
        {"*.oc", Named("x.oc"), kLineFileLimit, "133\r\n2\r\n",
         [](const std::string& path) { return overclock::OcSettingsFile::Read(path).has_value(); }},
        {"auto.timing", BesideProgram("auto.timing"), kLineFileLimit, "1\r\n5\r\n",
         [](const std::string&) { return timing_file::TimingFile::LoadAuto().has_value(); }},
        {"*.lw", Named("x.lw"), kLineFileLimit, "3\r\n",
         [](const std::string& path) { return lw_file::Load(path).has_value(); }},
        {"OCMode.conf", BesideProgram("OCMode.conf"), 1024, "2\r\n",
         [](const std::string&) { return LoadModeFile(kOCModeFile).has_value(); }},
        {"UpdateServer.conf", BesideProgram("UpdateServer.conf"), 4096, "https://updates.example.com/\n",
         [](const std::string&) { return !update::UpdateServerSetting().empty(); }},
        {"Utility.xml", Named("Utility.xml"), 1u << 20, "<C><UTL><Item>Tunewright</Item></UTL></C>",
         [](const std::string& path) {
             return !platform::net::ReadElementFields(path, "UTL", kCatalogueMaxBytes).empty();
         }},
        {"start.ref", Named("start.ref"), platform::process::StartReferences::kMaxBytes, kStartReferences,
         ReadsStartReferences},
        {"SPD image", Named("spd.txt"), 64 * 1024, "00: 92 10 0b\n",
         [](const std::string& path) {
             sim::SpdImage image;
             std::string error;
             return sim::LoadSpdImage(path, image, error);
         }},
    };

    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        TempFolder home(true);
        const std::string path = reader.path(home);
        // Its own file, padded to exactly its limit, is read.
        hostile::WriteBytes(path, hostile::Padded(reader.valid, reader.maxBytes));
        EXPECT_TRUE(reader.reads(path));
        hostile::Clear(path);

        for (const hostile::Kind& kind : hostile::Kinds(reader.valid)) {
            SCOPED_TRACE(kind.name);
            kind.make(path, reader.maxBytes);
            bool read = true;
            const auto took = hostile::ReturnsAtOnce(path, [&] { read = reader.reads(path); });
            EXPECT_FALSE(read);
            EXPECT_LT(took.count(), 1000);  // nothing here is read far enough to take time
            hostile::Clear(path);
        }
    }
}

// On a shared machine a file the program keeps under a fixed name counts only
// when it is the user's own: each fixed-name reader refuses another user's
// file (and says so), while a file the user picks in a dialog is taken.
TEST(UserFileReadersTest, FixedNameReadersRefuseAnotherUsersFileAndDialogReadersTakeIt)
{
    struct Case {
        Reader reader;
        bool fixedName;
    };
    const std::vector<Case> cases = {
        {{"auto.timing", BesideProgram("auto.timing"), 0, "1\r\n5\r\n",
          [](const std::string&) { return timing_file::TimingFile::LoadAuto().has_value(); }},
         true},
        {{"default.oc", BesideProgram("default.oc"), 0, "133\r\n2\r\n",
          [](const std::string&) {
              return overclock::OcSettingsFile::Read(overclock::OcSettingsFile::DefaultPath()).has_value();
          }},
         true},
        {{"LWMode.conf", BesideProgram("LWMode.conf"), 0, "1\r\n",
          [](const std::string&) { return LoadModeFile(kLWModeFile).has_value(); }},
         true},
        {{"OCMode.conf", BesideProgram("OCMode.conf"), 0, "2\r\n",
          [](const std::string&) { return LoadModeFile(kOCModeFile).has_value(); }},
         true},
        {{"UpdateServer.conf", BesideProgram("UpdateServer.conf"), 0, "https://updates.example.com/\n",
          [](const std::string&) { return !update::UpdateServerSetting().empty(); }},
         true},
        {{"Utility.xml", Named("Utility.xml"), 0, "<C><UTL><Item>Tunewright</Item></UTL></C>",
          [](const std::string& path) {
              return !platform::net::ReadElementFields(path, "UTL", kCatalogueMaxBytes).empty();
          }},
         true},
        {{"cmos.bin", Named("cmos.bin"), 0, std::string(256, '\x5A'),
          [](const std::string& path) {
              sim::Machine machine;
              machine.SetStateFolder(std::filesystem::path(path).parent_path().string());
              return sim::AttachCmos(machine, {})->Byte(0x40) == 0x5A;
          }},
         true},
        {{"start.ref", Named("start.ref"), 0, kStartReferences, ReadsStartReferences}, true},
        {{"*.oc", Named("x.oc"), 0, "133\r\n2\r\n",
          [](const std::string& path) { return overclock::OcSettingsFile::Read(path).has_value(); }},
         false},
        {{"*.timing", Named("x.timing"), 0, "1\r\n5\r\n",
          [](const std::string& path) { return timing_file::TimingFile::Load(path).has_value(); }},
         false},
        {{"*.lw", Named("x.lw"), 0, "3\r\n",
          [](const std::string& path) { return lw_file::Load(path).has_value(); }},
         false},
    };
    constexpr unsigned kOther = 4242;  // tests run as root: a file can be given away
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader.name);
        TempFolder home(true);
        const std::string path = c.reader.path(home);
        hostile::WriteBytes(path, c.reader.valid);
        EXPECT_TRUE(c.reader.reads(path));  // the user's own
        ASSERT_EQ(::chown(path.c_str(), kOther, kOther), 0);
        testing::internal::CaptureStderr();
        const bool read = c.reader.reads(path);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, !c.fixedName);
        if (c.fixedName) {
            EXPECT_NE(log.find("tunewright: refused " + path + ": it is owned by uid 4242"), std::string::npos) << log;
        }
    }
}

}  // namespace
