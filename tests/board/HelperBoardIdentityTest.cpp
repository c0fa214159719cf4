// How the driver helper knows the board it serves: the baseboard's product
// and version from DMI, read as the program reads them (SystemInfo on the
// real machine's management provider) and picked by the program's own board
// table; a board the table does not name is unknown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "board/BoardFactory.h"
#include "board/SystemInfo.h"
#include "platform/driver/BoardWrites.h"
#include "platform/wmi/linux/LinuxWmi.h"
#include "support/TempFolder.h"

namespace helper_board_identity {
namespace {

TEST(HelperBoardIdentity, TheDmiBaseboardTextsPickTheClassAsTheProgramDoes)
{
    const struct {
        const char* product;  // nullptr: no DMI tables at all
        const char* version;
        const char* expected;  // nullptr: a board the program does not know
        const char* served;    // the board the helper serves ("" none)
        const char* servedVersion;  // the version of it whose chips are served
    } cases[] = {
        {"QB5136", "1.0", "QB5136", "QB5136@1.0", ""},
        {"QB5121", "1.0", "QB5121_1", "QB5121_1@1.0", ""},   // the version text picks the class
        {"QB5121", "2.1", "QB5121_2", "QB5121_2@2.1", ""},
        {"QB5121", "", "QB5121", "QB5121@", ""},
        {"Karvo Kelda-4D", "7.0", "QB5119_7", "QB5119_7@7.0", ""},  // by the board's name
        // QB5122's versions are told apart by the version text, never the product text.
        {"QB5122", "5.00", "QB5122", "QB5122@5.00", "5"},
        {"QB5122", "3.1", "QB5122", "QB5122@3.1", "3"},
        {"QB5122", "1.0", "QB5122", "QB5122@1.0", "other"},
        {"QB5122 5.0", "3.0", "QB5122", "QB5122@3.0", "3"},
        {"QB5122 3.0", "", "QB5122", "QB5122@", "other"},
        {"5136", "1.0", nullptr, "", ""},         // a model number at the text's start counts for none
        {"Z99-Pro", "1.0", nullptr, "", ""},
        {"Some Other Board 9999", "1.0", nullptr, "", ""},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product ? std::string(c.product) + " " + c.version : std::string("no DMI tables"));
        TempFolder folder;
        platform::wmi::SysfsPaths paths;
        paths.dmi = (std::filesystem::path(folder.Path()) / "dmi").string();
        paths.pci = (std::filesystem::path(folder.Path()) / "pci").string();
        if (c.product) {
            std::filesystem::create_directories(paths.dmi);
            std::ofstream(std::filesystem::path(paths.dmi) / "board_name") << c.product << '\n';
            std::ofstream(std::filesystem::path(paths.dmi) / "board_version") << c.version << '\n';
        }
        platform::wmi::LinuxWmiProvider provider(paths);
        platform::wmi::ScopedWmiProvider scope(provider);
        SystemInfo info;
        const std::string served = board::ServedBoardOf(info);
        EXPECT_EQ(served, c.served);
        const auto at = served.find('@');
        if (at != std::string::npos) {
            EXPECT_EQ(platform::driver::SmbusBoardVersion(served.substr(0, at), served.substr(at + 1)),
                      c.servedVersion);
        }
        const std::optional<board::BoardPick> pick = board::PickBoardClass(info);
        if (c.expected) {
            ASSERT_TRUE(pick.has_value());
            EXPECT_EQ(pick->className, c.expected);
        } else {
            EXPECT_FALSE(pick.has_value()) << pick->className;
        }
    }
}

}  // namespace
}  // namespace helper_board_identity
