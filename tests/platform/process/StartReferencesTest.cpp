// The values a later run measures its modes and presets from: kept by the
// first run of a machine start, used by the later runs of that start only,
// and only from a file the program can trust.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process/StartReferences.h"
#include "support/TempFolder.h"

namespace {

using platform::process::StartReferences;

// The board and machine start that the first run of each case keeps its values under; a case
// changes one of them to stand for another board, another board version or a new machine start.
constexpr const char* kRefBoard = "QB5113@1.0";
constexpr const char* kRefStart = "6d2f0b6e-8b1d-4c59-9f7a-3c1e5a0d2b41";

// Standard error while it lives.
class CapturedErrors {
public:
    // m_text is declared before m_previous, so it is already built when its buffer is handed to
    // std::cerr here; the destructor puts the old buffer back before m_text is destroyed, so
    // nothing is written into a dead stream.
    CapturedErrors() : m_previous(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(m_previous); }
    std::string Text() const { return m_text.str(); }

private:
    std::stringstream m_text;
    std::streambuf* m_previous;
};

}  // namespace

TEST(StartReferencesTest, ARunMeasuresFromTheFirstRunOfItsMachineStartOnly)
{
    // Each case has a first run keep 200, lets between change the file once that run's object has
    // gone, then has a run of the given board and start measure 198.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> between;  // after the first run
        const char* board;
        const char* start;
        std::vector<long> taken;  // what the second run takes when it measures 198
    };
    // Only the unchanged board and start get the first run's 200 back; a different start, board or
    // board version, or a file that is writable by others, damaged, cut or missing, gives the run
    // its own 198.
    const Case cases[] = {
        {"a later run of the same start", {}, kRefBoard, kRefStart, {200}},
        {"the machine started again", {}, kRefBoard, "0a4c3e1f-0000-4000-8000-000000000001", {198}},
        {"another board on the machine", {}, "QB5136@1.0", kRefStart, {198}},
        {"another version of the board", {}, "QB5113@1.1", kRefStart, {198}},
        {"a file others can write", [](const std::string& path) { ::chmod(path.c_str(), 0666); }, kRefBoard, kRefStart,
         {198}},
        {"a damaged file", [](const std::string& path) { std::ofstream(path) << "Tunewright start refer\x01"; },
         kRefBoard, kRefStart, {198}},
        {"a cut file", [](const std::string& path) { std::filesystem::resize_file(path, 60); }, kRefBoard, kRefStart,
         {198}},
        {"no file", [](const std::string& path) { std::filesystem::remove(path); }, kRefBoard, kRefStart, {198}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.File(StartReferences::kFileName);
        {
            StartReferences first(path, kRefBoard, kRefStart);
            EXPECT_EQ(first.Take("item1-start", {200}), std::vector<long>{200});
            EXPECT_EQ(first.Take("item1-start", {197}), std::vector<long>{200});  // the first run's own later reads
        }
        if (c.between) c.between(path);
        {
            // Holds back the damage message that some cases print, so it does not reach the test
            // output; its text is not checked here.
            const CapturedErrors errors;
            StartReferences second(path, c.board, c.start);
            EXPECT_EQ(second.Take("item1-start", {198}), c.taken);
        }
        // What the second run took is what the next run of its start takes.
        StartReferences third(path, c.board, c.start);
        // 150 differs from both 198 and 200, so a third run that measured anew instead of taking
        // the kept values would show up here.
        EXPECT_EQ(third.Take("item1-start", {150}), c.taken);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mode is 0600 in every case, the one that made the file 0666 included, so after a run
        // the file is writable by its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
}

TEST(StartReferencesTest, ADamagedFileIsToldOnceAndReadFromTheBoardAgain)
{
    TempFolder folder;
    const std::string path = folder.File(StartReferences::kFileName);
    // Captures both runs: the same damaged text is written before each run, yet exactly one line
    // is expected, so the second run reports nothing.
    const CapturedErrors errors;
    for (int run = 0; run < 2; ++run) {
        folder.Write(StartReferences::kFileName, "not a reference file\n");
        StartReferences references(path, kRefBoard, kRefStart);
        // A damaged file offers no kept value, so the run keeps what it measures, 207.
        EXPECT_EQ(references.Take("item1-start", {207}), std::vector<long>{207});
    }
    const std::string told = errors.Text();
    const std::string line = "tunewright: The kept start-up values in " + path +
                             " are damaged; they are read from the board again.\n";
    EXPECT_EQ(told, line);
}

TEST(StartReferencesTest, OnlyAWholeFileOfTheLayoutIsRead)
{
    const StartReferences::Content content{kRefBoard, kRefStart, {{"item1-start", {7, 1}}, {"default-oc-clock", {200}}}};
    const std::string good = StartReferences::Format(content);
    EXPECT_EQ(good, "Tunewright start references 1\nboard QB5113@1.0\nstart " + std::string(kRefStart) +
                        "\nitem1-start 7 1\ndefault-oc-clock 200\n");
    const auto back = StartReferences::Parse(good);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->board, content.board);
    EXPECT_EQ(back->start, content.start);
    EXPECT_EQ(back->values, content.values);

    // A valid header, so each case built on it fails on its value line alone.
    const std::string head = "Tunewright start references 1\nboard QB5113@1.0\nstart s\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case bad[] = {
        {"another header", "Tunewright start references 2\nboard b\nstart s\n"},
        {"no start line", "Tunewright start references 1\nboard b\n"},
        {"an empty board", "Tunewright start references 1\nboard \nstart s\n"},
        {"a control character in the start", "Tunewright start references 1\nboard b\nstart s\x7F\n"},
        {"a value line without a value", head + "item1-start\n"},
        {"a value that is no number", head + "item1-start 7x\n"},
        {"a value out of range", head + "item1-start 99999999999999999999\n"},
        {"two spaces", head + "item1-start  7\n"},
        {"a name with a slash", head + "item/1 7\n"},
        {"a name twice", head + "a 1\na 2\n"},
        {"an empty line", head + "\n"},
        {"a last line cut", head + "item1-start 7"},
    };
    for (const Case& c : bad) EXPECT_FALSE(StartReferences::Parse(c.text).has_value()) << c.what;
    // A leading minus is a number, unlike the "7x" case.
    EXPECT_TRUE(StartReferences::Parse(head + "a -1\n").has_value());
}

TEST(StartReferencesTest, AValueOfAnotherShapeOrWithoutAMachineStartIsMeasured)
{
    TempFolder folder;
    const std::string path = folder.File(StartReferences::kFileName);
    {
        StartReferences first(path, kRefBoard, kRefStart);
        first.Take("auto-timing", {0, 1, 2});
    }
    StartReferences second(path, kRefBoard, kRefStart);
    // The rows changed: the kept values are not this value's any more.
    EXPECT_EQ(second.Take("auto-timing", {0, 1, 2, 3}), (std::vector<long>{0, 1, 2, 3}));
    // Kept shows the four values just measured, so a value whose row count changed is replaced in
    // the file; a name never taken has no kept value.
    EXPECT_EQ(second.Kept("auto-timing"), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_FALSE(second.Kept("default-oc-clock").has_value());

    // A machine start that cannot be told keeps nothing: every run measures.
    TempFolder unknown;
    const std::string unknownPath = unknown.File(StartReferences::kFileName);
    // An empty start writes no file, so the next run below measures 4 rather than taking 3.
    StartReferences(unknownPath, kRefBoard, "").Take("item1-start", {3});
    EXPECT_FALSE(std::filesystem::exists(unknownPath));
    EXPECT_EQ(StartReferences(unknownPath, kRefBoard, "").Take("item1-start", {4}), std::vector<long>{4});
    // Without a folder the references last for the run.
    StartReferences runOnly("", kRefBoard, kRefStart);
    EXPECT_EQ(runOnly.Take("item1-start", {5}), std::vector<long>{5});
    // With an empty path the first value, 5, is still kept in memory, so the second read returns
    // 5, not 6.
    EXPECT_EQ(runOnly.Take("item1-start", {6}), std::vector<long>{5});
}

TEST(StartReferencesTest, TheKernelNamesThisMachineStart)
{
    // The kernel's boot identity: one UUID for as long as the machine runs.
    const std::string id = platform::process::KernelBootId();
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id, platform::process::KernelBootId());
    // 36 characters with dashes at 8, 13, 18 and 23 is the 8-4-4-4-12 text form of a UUID; a
    // second call must give the same one.
    for (std::size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-');
}
