// A text the program did not make (a board version as DMI or TUNEWRIGHT_MACHINE
// gives it) is kept in the program's files and folder names by one rule, and
// every file that keeps one reads back the text it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/process/AtomicFile.h"
#include "platform/process/Folders.h"
#include "platform/process/KeptText.h"
#include "platform/process/OwnSaves.h"
#include "platform/process/StartReferences.h"
#include "platform/process/UserFile.h"
#include "sim/ChipStateFile.h"
#include "support/KeptStartValues.h"
#include "support/TempFolder.h"

namespace {

using platform::process::EscapeText;
using platform::process::NameForText;
using platform::process::UnescapeText;

// Version texts a board may give, each with a byte a file or a name cannot
// hold as it stands.
struct OddText {
    const char* what;
    std::string text;
};

std::vector<OddText> OddVersionTexts()
{
    return {
        {"a line break", "1.0\nrev2"},
        {"a carriage return", "1.0\r"},
        {"a CR LF at the end", "1.0\r\n"},
        {"control characters", "1.0\t\x01\x1B\x1F\x7F"},
        {"a NUL", std::string("1.0\0rev2", 8)},
        {"an equals sign", "rev=2"},
        {"a percent sign", "100%"},
        {"an escape as text", "1.0%0Arev2"},
        {"bytes from 0x80 on", "1.0\x80\xE9\xFF"},
        {"UTF-8", "1.0 \xC3\xA9t\xC3\xA9"},
        {"spaces round it", " 1.0 "},
        {"a path", "/../../x"},
        {"only a dot", "."},
        {"300 characters", std::string(300, 'A')},
        {"300 characters, one more at the end", std::string(299, 'A') + "B"},
        {"60000 bytes from 0x80 on", std::string(60000, '\xFF')},
    };
}

std::string RepeatedText(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

}  // namespace

// Each byte other than a letter, a digit, '_', '-', '@' and a '.' that is not
// first is its own "%XX": a byte from 0x80 on too, never "%FF" for all of them.
TEST(KeptText, EveryByteOutsideThePlainOnesIsItsOwnEscape)
{
    const struct {
        std::string text;
        const char* escaped;
    } cases[] = {
        {"QB5136@1.0", "QB5136@1.0"},
        {"az_AZ-09@.", "az_AZ-09@."},
        {"1.0\nrev2", "1.0%0Arev2"},
        {"\r", "%0D"},
        {std::string(1, '\0'), "%00"},
        {"a=b c%d/e~f", "a%3Db%20c%25d%2Fe%7Ef"},
        {"\x7F\x80\xE9\xFE\xFF", "%7F%80%E9%FE%FF"},
        {".x.", "%2Ex."},
        {"..", "%2E."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(EscapeText(c.text), c.escaped);
        EXPECT_EQ(UnescapeText(c.escaped), c.text);
    }
    // Every byte alone reads back as itself, and no two bytes share an escape.
    std::set<std::string> escapes;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string text(1, static_cast<char>(byte));
        const std::string escaped = EscapeText("x" + text);
        EXPECT_EQ(UnescapeText(escaped), "x" + text) << byte;
        escapes.insert(escaped);
    }
    EXPECT_EQ(escapes.size(), 256u);
}

// What no escape wrote is no text: the file holding it is damaged. Texts
// written before the rule (a space, bytes from 0x80 on as they stood) still read.
TEST(KeptText, OnlyWhatAnEscapeCanHaveWrittenIsRead)
{
    const std::vector<std::string> bad = {"%", "1.0%", "1.0%0", "%G0", "%0g", "a\nb", "a\rb", "\x7F", std::string("a\0b", 3)};
    for (const std::string& text : bad)
        EXPECT_EQ(UnescapeText(text), std::nullopt) << EscapeText(text);
    EXPECT_EQ(UnescapeText("1.0 rev A"), "1.0 rev A");
    EXPECT_EQ(UnescapeText("1.0\xE9"), "1.0\xE9");
    EXPECT_EQ(UnescapeText("%e9%0a"), "\xE9\n");
}

TEST(KeptText, Sha256OfKnownTexts)
{
    EXPECT_EQ(platform::process::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::process::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length goes into a second block.
    EXPECT_EQ(platform::process::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// A name fits the shortest name limit of a file system (143 bytes) whatever
// the text: a short one as it always was, a long one cut and told apart by
// the digest of the whole text, never cut inside an escape.
TEST(KeptText, ANameFitsEveryFileSystemAndTellsTextsApart)
{
    const struct {
        const char* what;
        std::string text;
        std::string name;
    } cases[] = {
        {"short", "QB5136@1.0", "QB5136@1.0"},
        {"143 bytes escaped", "QB5136@" + std::string(136, 'A'), "QB5136@" + std::string(136, 'A')},
        {"300 characters", "QB5136@" + std::string(300, 'A'),
         "QB5136@" + std::string(103, 'A') + "~a001ad1a56005e67a3c30938c9b5a07f"},
        {"300 characters, the last another", "QB5136@" + std::string(299, 'A') + "B",
         "QB5136@" + std::string(103, 'A') + "~c98e4239a56bfb79a570fc9581a3520b"},
        {"a cut before an escape's digits", "QB5136@" + std::string(100, '\xFF'),
         "QB5136@" + RepeatedText("%FF", 34) + "~b942d92659d70054b1cbbf93f67ce961"},
        {"a cut between an escape's digits", "QB5136@xy" + std::string(100, '\xFF'),
         "QB5136@xy" + RepeatedText("%FF", 33) + "~9f9ab6f05b29ce51380264975ecac405"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = NameForText(c.text);
        EXPECT_EQ(name, c.name);
        EXPECT_LE(name.size(), platform::process::kLongestTextName);
    }
}

// Every file that keeps a version text, written and read back by the program's
// own writer and reader, for every odd text: the references of the machine
// start ("start.ref"), a simulated machine's build in "chips.bin", and the
// folder of the board's files on this computer's own hardware.
TEST(KeptText, EveryFileKeepingABoardTextReadsItBack)
{
    using platform::process::StartReferences;
    TempFolder home(true);
    const std::vector<OddText> texts = OddVersionTexts();
    std::set<std::string> folders;
    for (const OddText& odd : texts) {
        SCOPED_TRACE(odd.what);
        const std::string board = "QB5136@" + odd.text;

        // start.ref: the board and the start as given; the next run of the
        // machine start takes what the first kept, without a word.
        for (const bool oddStart : {false, true}) {
            SCOPED_TRACE(oddStart ? "as the machine start" : "as the board");
            const std::string start = oddStart ? odd.text : "6d2f0b6e-8b1d-4c59-9f7a-3c1e5a0d2b41";
            const std::string owner = oddStart ? "QB5136@1.0" : board;
            TempFolder folder;
            const std::string path = folder.File(StartReferences::kFileName);
            const CapturedErrors errors;
            StartReferences(path, owner, start).Take("default-oc-clock", {140});
            const auto kept = ReadKeptStartValues(path);
            EXPECT_TRUE(kept.has_value());
            if (kept) {
                EXPECT_EQ(kept->board, owner);
                EXPECT_EQ(kept->start, start);
            }
            EXPECT_EQ(StartReferences(path, owner, start).Take("default-oc-clock", {147}), std::vector<long>{140});
            EXPECT_EQ(errors.Text(), "");
            // Another text is another board (or start): not its values.
            const std::string other = oddStart ? owner : owner + "x";
            EXPECT_EQ(StartReferences(path, other, oddStart ? start + "x" : start).Kept("default-oc-clock"),
                      std::nullopt);
        }

        // chips.bin: the machine's build names its kept state.
        const sim::ChipState state{board, {{"smbus", {{0x2E, 7}}}}};
        const auto bytes = sim::EncodeChipState(state);
        EXPECT_TRUE(bytes.has_value());
        if (bytes) {
            EXPECT_EQ(sim::DecodeChipState(*bytes), state);
        }

        // The board's folder: a name any file system takes, below "boards",
        // and a file saved in it lands and reads back.
        const std::filesystem::path folder = platform::process::OwnBoardFolder(board);
        EXPECT_EQ(folder.parent_path(), std::filesystem::path(home.File("boards")));
        EXPECT_LE(folder.filename().string().size(), platform::process::kLongestTextName);
        EXPECT_TRUE(folders.insert(folder.string()).second) << "another version's folder";
        const std::string file = (folder / "OCMode.conf").string();
        EXPECT_TRUE(platform::process::SaveOwnFile(file, "3\r\n"));
        EXPECT_EQ(platform::process::ReadOwnFile(file, 1024), "3\r\n");
    }
}

// A board text longer than any machine gives (DMI: one page, a simulated
// machine: 64 KiB) would make a file its reader refuses: the values then last
// for the run, and nothing is written or told damaged.
TEST(KeptText, StartValuesOfABoardTextTooLongForTheFileLastForTheRun)
{
    using platform::process::StartReferences;
    TempFolder folder;
    const std::string path = folder.File(StartReferences::kFileName);
    const CapturedErrors errors;
    StartReferences references(path, "QB5136@" + std::string(StartReferences::kMaxBytes / 3, '\xFF'), "1f");
    EXPECT_EQ(references.Take("default-oc-clock", {133}), std::vector<long>{133});
    EXPECT_EQ(references.Take("default-oc-clock", {140}), std::vector<long>{133});
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(errors.Text(), "");
}

// A file the user names is saved under any name the file system takes: its
// temporary file beside it fits as well.
TEST(KeptText, AFileOfTheLongestNameIsSaved)
{
    TempFolder folder;
    for (const std::size_t length : {std::size_t{1}, std::size_t{200}, std::size_t{255}}) {
        const std::string path = folder.File(std::string(length - 1, 'x') + "o");
        EXPECT_TRUE(platform::process::WriteFileAtomically(path, "3\r\n")) << length;
        EXPECT_EQ(platform::process::ReadUserFile(path, 1024), "3\r\n") << length;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              3);
}
