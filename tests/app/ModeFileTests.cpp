/*
 * Checks how the leading integer of a mode file's text becomes a mode, and that saved mode files
 * in a temporary home hold that integer and a CRLF.
 */
#include <gtest/gtest.h>

#include "app/ModeFiles.h"
#include "support/TempFolder.h"

TEST(ModeFiles, LeadingIntegerIsTheMode)
{
    struct Case {
        const char* text;
        std::optional<int> mode;
    };
    // Leading whitespace is skipped and trailing text ignored, so "12x" gives 12. A sign must be
    // followed directly by a digit, and a value too large for int, such as 99999999999, gives no
    // mode.
    const Case cases[] = {
        {"2\r\n", 2},          {" 2 and further words", 2}, {"-7\r\n", -7}, {"\t\n 3", 3},
        {"", std::nullopt},    {"abc", std::nullopt},       {"-", std::nullopt}, {"- 4", std::nullopt},
        {"12x", 12},           {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseModeText(c.text), c.mode) << '"' << c.text << '"';
}

TEST(ModeFiles, SavedFileHoldsTheModeAndOneLineEnd)
{
    TempFolder home(true);
    ASSERT_TRUE(SaveModeFile(kLWModeFile, 2));
    // The file is written as the number followed by CRLF, and a negative mode keeps its minus
    // sign.
    EXPECT_EQ(home.Read("LWMode.conf"), "2\r\n");
    ASSERT_TRUE(SaveModeFile(kLWModeFile, -7));
    EXPECT_EQ(home.Read("LWMode.conf"), "-7\r\n");
    EXPECT_EQ(LoadModeFile(kLWModeFile), -7);
    EXPECT_EQ(LoadModeFile(kOCModeFile), std::nullopt);  // missing file
}
