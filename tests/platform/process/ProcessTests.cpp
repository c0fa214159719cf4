#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process/Folders.h"
#include "support/TempFolder.h"

TEST(Folders, FilesBesideTheProgramGoToTheUserDataFolder)
{
    TempFolder home(true);
    EXPECT_EQ(platform::process::BesideProgram("LWMode.conf"), home.File("LWMode.conf"));
}

// On this computer's own hardware each board has a folder of its own in the
// user data folder, whatever its version text holds: never one that leads out
// of "boards", and never another board's.
TEST(Folders, EachBoardHasItsOwnFolderBelowBoards)
{
    TempFolder home(true);
    const struct {
        const char* board;
        const char* folder;
    } cases[] = {
        {"QB5136@1.0", "boards/QB5136@1.0"},
        {"QB5136@", "boards/QB5136@"},
        {"QB5136@1.0 rev A", "boards/QB5136@1.0%20rev%20A"},
        {"QB5136@1.0/../..", "boards/QB5136@1.0%2F..%2F.."},
        {"QB5136@%20", "boards/QB5136@%2520"},
        {"..", "boards/%2E."},
        {".x", "boards/%2Ex"},
        {"QB5136@1.0\nrev2", "boards/QB5136@1.0%0Arev2"},
        // A byte from 0x80 on is its own escape: two versions, two folders.
        {"QB5136@1.0\xE9", "boards/QB5136@1.0%E9"},
        {"QB5136@1.0\xFF", "boards/QB5136@1.0%FF"},
        {"QB5136@\x80\xC3\xA9", "boards/QB5136@%80%C3%A9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        EXPECT_EQ(platform::process::OwnBoardFolder(c.board), home.File(c.folder));
    }
    platform::process::InstallBoardFolder(home.File("boards/QB5136@1.0"));
    EXPECT_EQ(platform::process::BoardFile("OCMode.conf"), home.File("boards/QB5136@1.0/OCMode.conf"));
    platform::process::InstallBoardFolder({});
    EXPECT_EQ(platform::process::BoardFile("OCMode.conf"), home.File("OCMode.conf"));
}

TEST(Folders, AssetPathsMapBackslashesIntoTheDataFolder)
{
    const std::string path = platform::process::ResolveDataPath("Image\\Default\\Karvo LOGO\\Karvo_Default.bmp");
    EXPECT_EQ(path, (std::filesystem::path(platform::process::ProgramDataFolder()) /
                     "Image/Default/Karvo LOGO/Karvo_Default.bmp").string());
    EXPECT_EQ(platform::process::ResolveDataPath("/tmp/a\\b.bmp"), "/tmp/a/b.bmp");
}
