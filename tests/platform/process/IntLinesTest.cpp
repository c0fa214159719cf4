/*
 * Tests IntLines, which splits text into lines and holds at most one integer per line, and
 * SaveIntLines, which writes integers one per line. Parse keeps a slot for each line even when it
 * holds no value, and At past the last line answers nullopt. Load answers nothing for a missing
 * file and otherwise parses the file's text.
 */
#include "platform/process/IntLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace {

using platform::process::IntLines;

TEST(IntLinesTest, EachLineIsOneIntegerOrNothing)
{
    // Yields eight lines: the CR before an LF is dropped, surrounding spaces and a leading '+' are
    // accepted, and a number past the integer range counts as no value.
    const IntLines lines = IntLines::Parse("12\r\n-1\n  +7 \n\nabc\n12abc\n99999999999999999999\n3");
    ASSERT_EQ(lines.Count(), 8u);
    EXPECT_EQ(lines.At(0), 12);
    EXPECT_EQ(lines.At(1), -1);
    EXPECT_EQ(lines.At(2), 7);
    EXPECT_EQ(lines.At(3), std::nullopt);  // empty
    EXPECT_EQ(lines.At(4), std::nullopt);  // not a number
    EXPECT_EQ(lines.At(5), std::nullopt);  // trailing text
    EXPECT_EQ(lines.At(6), std::nullopt);  // out of range
    EXPECT_EQ(lines.At(7), 3);             // last line without an end
    EXPECT_EQ(lines.At(8), std::nullopt);  // missing
    EXPECT_TRUE(lines.AnyValue());
    // A text whose lines all fail to parse has no value even though it has lines.
    EXPECT_FALSE(IntLines::Parse("x\n\n").AnyValue());
}

TEST(IntLinesTest, SavedLinesReadBackAndAMissingFileReadsAsNothing)
{
    TempFolder folder;
    const std::string path = folder.File("a.oc");
    EXPECT_FALSE(IntLines::Load(path).has_value());
    ASSERT_TRUE(platform::process::SaveIntLines(path, {5, -1, 140}));
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Every line ends in CRLF, the last one included.
    EXPECT_EQ(text, "5\r\n-1\r\n140\r\n");
    const auto lines = IntLines::Load(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->Count(), 3u);
    EXPECT_EQ(lines->At(2), 140);
}

}  // namespace
