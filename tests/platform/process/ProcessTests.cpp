#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process/Folders.h"
#include "support/TempFolder.h"

TEST(Folders, FilesBesideTheProgramGoToTheUserDataFolder)
{
    TempFolder home(true);
    EXPECT_EQ(platform::process::BesideProgram("LWMode.conf"), home.File("LWMode.conf"));
}

TEST(Folders, AssetPathsMapBackslashesIntoTheDataFolder)
{
    const std::string path = platform::process::ResolveDataPath("Image\\Default\\Karvo LOGO\\Karvo_Default.bmp");
    EXPECT_EQ(path, (std::filesystem::path(platform::process::ProgramDataFolder()) /
                     "Image/Default/Karvo LOGO/Karvo_Default.bmp").string());
    EXPECT_EQ(platform::process::ResolveDataPath("/tmp/a\\b.bmp"), "/tmp/a/b.bmp");
}

TEST(Folders, AtomicWriteReplacesTheWholeFileAndLeavesNoTemporary)
{
    TempFolder folder;
    folder.Write("mode.conf", "old content that is longer\r\n");
    ASSERT_TRUE(platform::process::WriteFileAtomically(folder.File("mode.conf"), "2\r\n"));
    EXPECT_EQ(folder.Read("mode.conf"), "2\r\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Folders, FailedAtomicWriteLeavesTheOldFile)
{
    TempFolder folder;
    folder.Write("mode.conf", "1\r\n");
    // A folder where the file should be: the rename cannot replace it.
    std::filesystem::create_directory(folder.File("blocked"));
    std::ofstream(folder.File("blocked/inner")) << "x";
    EXPECT_FALSE(platform::process::WriteFileAtomically(folder.File("blocked"), "2\r\n"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("blocked")));
    EXPECT_FALSE(platform::process::WriteFileAtomically(folder.File("no/such/mode.conf"), "2\r\n"));
    EXPECT_EQ(folder.Read("mode.conf"), "1\r\n");
}
