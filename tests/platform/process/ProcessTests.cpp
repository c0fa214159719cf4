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
