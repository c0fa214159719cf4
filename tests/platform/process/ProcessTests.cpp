#include <gtest/gtest.h>

#include <filesystem>

#include "platform/process/Folders.h"
#include "platform/process/SingleInstance.h"
#include "support/TempFolder.h"

using platform::process::SingleInstance;

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    TempFolder folder;
    const std::string lock = folder.File("Tunewright.lock");
    {
        SingleInstance first("Tunewright", lock);
        ASSERT_EQ(first.GetResult(), SingleInstance::Result::First);
        SingleInstance second("Tunewright", lock);
        EXPECT_EQ(second.GetResult(), SingleInstance::Result::AlreadyRunning);
    }
    // The lock goes with its holder; a stale lock file does not block the next run.
    ASSERT_TRUE(folder.Exists("Tunewright.lock"));
    SingleInstance next("Tunewright", lock);
    EXPECT_EQ(next.GetResult(), SingleInstance::Result::First);
}

TEST(SingleInstance, UncreatableLockFileIsReported)
{
    TempFolder folder;
    SingleInstance instance("Tunewright", folder.File("missing/folder/Tunewright.lock"));
    EXPECT_EQ(instance.GetResult(), SingleInstance::Result::CannotCreate);
}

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
