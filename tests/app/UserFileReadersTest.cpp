// Every reader of a file that a user or another program can replace, given
// what such a file can turn out to be: none of them crashes, blocks or reads
// anything from it, and each still reads its own file at its size limit.
#include <gtest/gtest.h>

#include "app/ModeFiles.h"
#include "pages/overclock/OcSettingsFile.h"
#include "pages/power/LWSettingsFile.h"
#include "pages/timing_profile/TimingFiles.h"
#include "platform/net/Xml.h"
#include "platform/process/Folders.h"
#include "platform/process/IntLines.h"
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

}  // namespace
