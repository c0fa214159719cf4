/*
 * Checks board::Format, a printf-style formatter that returns std::string, and board::Random15, a
 * seeded generator of 15-bit values, by comparing exact outputs for given inputs. Format is
 * checked for fixed-point rounding, float arguments, integer, string and char conversions, missing
 * or broken conversions, and output that ignores the process locale. Random15 is checked for its
 * sequence from the default seed, its range, reseeding, and swapping in an injected source of
 * draws and back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "board/BoardText.h"
#include "board/Random15.h"

namespace {

struct FixedCase {
    const char* format;
    double value;
    const char* expected;
};

// Exact halves go away from zero where glibc's printf would round to even;
// values built from 10-microvolt ints round by their decimal value.
TEST(BoardText, FixedPointRoundsHalvesAwayFromZero)
{
    // A tie such as 0.125 at two places goes to 0.13, and -0.125 goes to -0.13. In binary, -1.005
    // sits just below its decimal value, yet it is expected as -01.01: it rounds by its decimal
    // value like 1.0635, and the zero padding goes after the sign.
    const std::vector<FixedCase> cases = {
        {"%2.3f V", 106250 / 100000.0, "1.063 V"},
        {"%2.3f V", 106350 / 100000.0, "1.064 V"},  // 1.06349999... in binary
        {"%2.3f V", 106249 / 100000.0, "1.062 V"},
        {"%2.2f", 0.125, "0.13"},
        {"%2.2f", -0.125, "-0.13"},
        {"%2.1f", 0.25, "0.3"},
        {"%2.1f Wh", 12.25, "12.3 Wh"},
        {"%2.3f W", 99.9996, "100.000 W"},
        {"%2.5f V", (118750 + 10000) / 100000.0, "1.28750 V"},
        {"%2.0f MHz", 200.0, "200 MHz"},
        {"%2.0f MHz", 2.5, " 3 MHz"},
        {"%2.2f", 0.0, "0.00"},
        {"%.0f", 0.5, "1"},
        {"%f", 1.5, "1.500000"},
        {"%6.2f|", 3.14159, "  3.14|"},
        {"%-6.1f|", 3.14159, "3.1   |"},
        {"%06.2f", -1.005, "-01.01"},
    };
    for (const FixedCase& c : cases) EXPECT_EQ(board::Format(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(BoardText, FloatArgumentsFormatAsTheirDoubleValue)
{
    // 1.0625f is exact in binary, so it promotes to a true tie and rounds up to 1.063 just as the
    // double does.
    EXPECT_EQ(board::Format("%2.3f V", 1.0625f), "1.063 V");
    EXPECT_EQ(board::Format("%2.2f", 12.0f * 0.125f), "1.50");
}

TEST(BoardText, IntegerTextAndLiteralConversions)
{
    EXPECT_EQ(board::Format("%d rpm", 1500), "1500 rpm");
    EXPECT_EQ(board::Format("%d", -42), "-42");
    EXPECT_EQ(board::Format("%d %%", 100 - (50 - 25 * 1)), "75 %");
    EXPECT_EQ(board::Format("Auto (%d Phase)", 4), "Auto (4 Phase)");
    EXPECT_EQ(board::Format("%02X ", static_cast<unsigned char>(0x0A)), "0A ");
    // -1 prints as eight hex digits, so %x formats it as a 32-bit unsigned value.
    EXPECT_EQ(board::Format("%x", -1), "ffffffff");
    EXPECT_EQ(board::Format("%#x", 255u), "0xff");
    EXPECT_EQ(board::Format("%5s|%-5s|", "ab", "cd"), "   ab|cd   |");
    EXPECT_EQ(board::Format("%s-%s", std::string("P55"), "H55"), "P55-H55");
    EXPECT_EQ(board::Format("%c", 'x'), "x");
    EXPECT_EQ(board::Format("%ld %I64d", 7L, 8LL), "7 8");
}

TEST(BoardText, MissingArgumentsAndBrokenFormatsStaySafe)
{
    EXPECT_EQ(board::Format("%d and %s and %2.1f"), "0 and  and 0.0");
    EXPECT_EQ(board::Format("50 %"), "50 %");
    // The unknown %q is copied as text, and its argument is not printed.
    EXPECT_EQ(board::Format("%q", 1), "%q");
    EXPECT_EQ(board::Format("%d", 2.9), "2");
}

TEST(BoardText, IgnoresTheProcessLocale)
{
    // The application sets the user's locale; board texts keep the C point.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"}) {
        // A locale that is not installed is skipped, so on a system with none of them the loop
        // checks nothing.
        if (!std::setlocale(LC_ALL, name)) continue;
        EXPECT_EQ(board::Format("%2.3f V", 1.2), "1.200 V") << name;
        EXPECT_EQ(board::FormatFixed(1234.5, 1), "1234.5") << name;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

TEST(Random15, ProducesTheClassicSequenceFromSeedOne)
{
    board::Random15 random;
    const std::vector<int> expected = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int value : expected) EXPECT_EQ(random.Next(), value);
}

TEST(Random15, StaysWithinFifteenBitsAndCanBeReseededOrInjected)
{
    board::Random15 random(12345);
    for (int i = 0; i < 1000; ++i) {
        const int value = random();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, board::Random15::kMax);
    }
    random.Seed(1);
    EXPECT_EQ(random.Next(), 41);

    int draws = 0;
    // Injected draws come from the lambda and do not advance the generator, which is why the value
    // after Inject({}) is the second one of the seed-one sequence.
    random.Inject([&draws] { return draws++ % 3; });
    EXPECT_EQ(random.Next(), 0);
    EXPECT_EQ(random.Next(), 1);
    EXPECT_EQ(random.Next(), 2);
    random.Inject({});
    EXPECT_EQ(random.Next(), 18467);  // the generator resumes where it stood
}

}  // namespace
