/*
 * Tests the catalogue side of the update check. ReadElementFields turns each matching XML element
 * into a map of its child fields, and VersionApp downloads the catalogue and keeps the entries for
 * one name. URLConnect throttles progress callbacks to a listener. The version comparison and
 * web-path rules decide whether and from where an updater is fetched. Size caps, deep nesting and
 * stop requests must end a read quickly with no entries.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

#include "LoopbackServer.h"
#include "platform/net/Xml.h"
#include "support/TempFolder.h"
#include "update/VersionApp.h"
#include "update/VersionCheck.h"

namespace {

// Records callbacks as words, so a test compares their order.
class CountingListener final : public FtpListener {
public:
    void OnBegin() override { events.push_back("begin"); }
    void OnProgress() override { events.push_back("progress"); }
    void OnEnd() override { events.push_back("end"); }
    std::vector<std::string> events;
};

}  // namespace

// Every UTL element yields one map, nested ones included. For a repeated child name the first
// child wins, and a child's value is its text with descendants joined, so "2.<b>1</b>.30" reads as
// "2.1.30". The reader does no name filtering: lower-case "tunewright" is kept.
TEST(CatalogueTest, UtlElementsAtAnyDepthInDocumentOrderFirstChildOfANameWins)
{
    TempFolder folder;
    folder.Write("c.xml", R"(<?xml version="1.0"?>
<Catalog>
  <UTL><Item>Tunewright</Item><Version>2.1.20</Version><Version>9.9</Version><WebPath>a</WebPath></UTL>
  <Group><Deeper>
    <UTL><Item>Other</Item><Version>1.0</Version></UTL>
    <UTL><Item>Tunewright</Item><Version>2.<b>1</b>.30</Version><WebPath>b</WebPath><Extra>x</Extra></UTL>
  </Deeper></Group>
  <UTL><Item>tunewright</Item><Version>3.0</Version></UTL>
</Catalog>)");
    // Four UTL elements: two at top level and two under Group/Deeper.
    const auto elements = platform::net::ReadElementFields(folder.File("c.xml"), "UTL");
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].at("Version"), "2.1.20");   // the first of two
    EXPECT_EQ(elements[1].at("Item"), "Other");
    EXPECT_EQ(elements[2].at("Version"), "2.1.30");   // text of the child and its descendants
    EXPECT_EQ(elements[2].at("Extra"), "x");
    EXPECT_EQ(elements[3].at("Item"), "tunewright");

    // Not XML, not well-formed, missing: no element and no error.
    folder.Write("bad.xml", "<Catalog><UTL><Item>Tunewright</Item></Catalog>");
    folder.Write("text.xml", "this is not xml");
    for (const char* name : {"bad.xml", "text.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(platform::net::ReadElementFields(folder.File(name), "UTL").empty());
    }
    // Larger than allowed: not read.
    EXPECT_TRUE(platform::net::ReadElementFields(folder.File("c.xml"), "UTL", 100).empty());
}

// Only an exact Item match counts: "TUNEWRIGHT" and the name with a trailing space are dropped,
// while the nested entry stays. The result is 2.1.20 then 2.1.23, in document order.
TEST(CatalogueTest, VersionAppFetchesUtilityXmlAndKeepsTheEntriesOfTheNameExactly)
{
    LoopbackServer server;
    TempFolder cache;
    server.Serve("/updates/catalog/utility_catalog.xml", R"(<Root>
<UTL><Item>Tunewright</Item><Version>2.1.20</Version><WebPath>a</WebPath></UTL>
<UTL><Item>TUNEWRIGHT</Item><Version>2.1.21</Version></UTL>
<UTL><Item>Tunewright </Item><Version>2.1.22</Version></UTL>
<Nested><UTL><Item>Tunewright</Item><Version>2.1.23</Version><WebPath>b</WebPath></UTL></Nested>
</Root>)");
    // The base carries a trailing slash, yet the one request is the plain catalogue path with no
    // doubled slash.
    VersionApp app("Tunewright", nullptr, {server.Base() + "/", cache.Path()});
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/updates/catalog/utility_catalog.xml"});
    EXPECT_TRUE(cache.Exists("Utility.xml"));
    const auto entries = app.GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at("Version"), "2.1.20");
    EXPECT_EQ(entries[1].at("Version"), "2.1.23");

    // A failed catalogue download throws out of the constructor.
    EXPECT_THROW(VersionApp("Tunewright", nullptr, {server.Base() + "/nothing-here", cache.Path()}), std::exception);
}

// No real time passes; settings.tickMs returns whatever the test writes into now.
TEST(CatalogueTest, ProgressReachesTheListenerAtMostOncePer1000Ms)
{
    std::uint32_t now = 0;
    TransferSettings settings;
    settings.tickMs = [&] { return now; };
    URLConnect connect(settings);
    CountingListener listener;

    // Without a listener only a data notification at least 1000 ms on moves the tick.
    now = 5000;
    // Begin sets the tick to 5000. At 5999 only 999 ms have passed, so it stays; 6000 moves it.
    // End and the unknown status 7 leave it alone.
    connect.OnBindProgress(0, 0, platform::net::kBeginDownloadData, nullptr);
    EXPECT_EQ(connect.LastProgressTick(), 5000u);
    now = 5999;
    connect.OnBindProgress(1, 0, platform::net::kDownloadingData, nullptr);
    EXPECT_EQ(connect.LastProgressTick(), 5000u);
    now = 6000;
    connect.OnBindProgress(2, 0, platform::net::kDownloadingData, nullptr);
    EXPECT_EQ(connect.LastProgressTick(), 6000u);
    connect.OnBindProgress(2, 0, platform::net::kEndDownloadData, nullptr);
    connect.OnBindProgress(2, 0, 7, nullptr);
    EXPECT_EQ(connect.LastProgressTick(), 6000u);

    connect.SetListener(&listener);
    // The tick count wraps: the difference is taken unsigned.
    now = 0xFFFFFF00u;
    connect.OnBindProgress(0, 0, platform::net::kBeginDownloadData, nullptr);
    const std::uint32_t steps[] = {0xFFFFFF00u + 999, 0xFFFFFF00u + 1000, 0xFFFFFF00u + 1999, 0xFFFFFF00u + 2000};
    for (const std::uint32_t step : steps) {
        now = step;
        connect.OnBindProgress(1, 0, platform::net::kDownloadingData, nullptr);
    }
    connect.OnBindProgress(2, 0, platform::net::kEndDownloadData, nullptr);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"begin", "progress", "progress", "end"}));
}

// A candidate is newer only when both texts parse, their first parts are equal and the numbers
// then compare greater. "3.0" over "2.9" is false because the first parts differ. Trailing zero
// parts compare equal, and leading zeros parse. Letters, empty parts, signs, a ten-digit part and
// nine parts all fail.
TEST(VersionTextTest, VersionsCompareByTheirNumericPartsWithTheSameFirstPart)
{
    struct Case {
        const char* candidate;
        const char* installed;
        bool newer;
    };
    const Case cases[] = {
        {"2.1.20", "2.1.15", true},  {"2.0", "1.9", false},       {"2.1.100", "2.1.99", true},
        {"2.1.99", "2.1.100", false}, {"2.10", "2.9", true},      {"2.9", "2.10", false},
        {"2.1.15", "2.1.15", false}, {"2.1.0", "2.1", false},     {"2.1.1", "2.1", true},
        {"2.1", "2.1.0.0", false},   {"1.9", "2.0", false},       {"3.0", "2.9", false},
        {"02.1.16", "2.1.15", true}, {"2.x", "2.1", false},       {"2..1", "2.1", false},
        {"2.1.", "2.1", false},      {"", "2.1", false},          {"2.2", "", false},
        {"2.1.16", "2.1.15a", false}, {"-2.2", "-2.1", false},    {"2.1.1234567890", "2.1.1", false},
        {"2.1.1.1.1.1.1.1.1", "2.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " vs " + c.installed);
        EXPECT_EQ(update::IsNewerVersion(c.candidate, c.installed), c.newer);
    }
    // The text shown is bounded.
    EXPECT_FALSE(update::VersionParts("2." + std::string(40, '1')));
    EXPECT_FALSE(update::VersionParts("2.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1.1"));
}

// Accepted paths are relative, 1 to 128 characters, with no ".." segment. Spaces, query, fragment,
// percent escapes, backslash, a scheme, control and non-ASCII characters are all refused.
// UpdaterUrl is empty exactly when the path is refused.
TEST(VersionTextTest, OnlyAPlainRelativeWebPathMakesAnUpdaterAddress)
{
    struct Case {
        std::string webPath;
        bool safe;
    };
    const Case cases[] = {
        {"Tunewright/2.1.20", true}, {"a-b_c.d", true},       {std::string(128, 'a'), true},
        {std::string(129, 'a'), false}, {"", false},           {"/etc", false},
        {"../secret", false},        {"a/../b", false},        {"a/..", false},
        {"a b", false},              {"a?b=1", false},         {"a#b", false},
        {"a%2e%2e", false},          {"a\\b", false},          {"http://x", false},
        {"a\nb", false},             {"\xc3\xa9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.webPath);
        EXPECT_EQ(update::IsSafeWebPath(c.webPath), c.safe);
        EXPECT_EQ(update::UpdaterUrl("https://u.example.com", c.webPath).empty(), !c.safe);
    }
    // A trailing slash on the base is dropped before the fixed updates path is appended.
    EXPECT_EQ(update::UpdaterUrl("https://u.example.com/", "Tunewright/2.1.20"),
              "https://u.example.com/updates/utility/Karvo/Tunewright/2.1.20/Vantrel.exe");
    // The whole address is bounded at 259 characters.
    const std::string base = "https://u.example.com/" + std::string(74, 'p');
    EXPECT_EQ(update::UpdaterUrl(base, std::string(128, 'a')).size(), 259u);
    EXPECT_TRUE(update::UpdaterUrl(base + "p", std::string(128, 'a')).empty());
}

namespace {

// Gives an empty string when count is zero or less.
std::string Repeated(const char* text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

// 59 bytes.
const char* const kEntry = "<UTL><Item>Tunewright</Item><Version>2.1.30</Version></UTL>";

}  // namespace

// Catalogues a server can send under the 1 MiB cap: nesting far past any real
// catalogue gives no entries, a flat one gives all of its entries; each is read
// at once, fetched through the check's own download.
TEST(CatalogueTest, DeepOrUnclosedCataloguesGiveNoEntriesAndAFlatOneGivesAll)
{
    // 16384 entries of 59 bytes plus "<C></C>" come to 966663 bytes.
    const int flatCount = (1 << 20) / 64;  // just under the cap
    struct Case {
        const char* name;
        std::string body;
        std::size_t entries;
        bool refused;  // read only as far as its first limit
    };
    // 140000 nested levels come to 980059 bytes and 300000 open tags to 900000, both under the cap
    // and both refused. 198 wrappers put the Version text 200 levels deep, which is still read.
    const Case cases[] = {
        {"140000 levels, well-formed", Repeated("<a>", 140000) + kEntry + Repeated("</a>", 140000), 0, true},
        {"300000 unclosed", Repeated("<a>", 300000), 0, true},
        {"200 levels", Repeated("<a>", 198) + kEntry + Repeated("</a>", 198), 1, false},
        {"flat", "<C>" + Repeated(kEntry, flatCount) + "</C>", static_cast<std::size_t>(flatCount), false},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.body.size(), kCatalogueMaxBytes);
        TempFolder cache;
        // Serve replaces the route's body for each case, and each case gets a fresh cache.
        server.Serve("/updates/catalog/utility_catalog.xml", QByteArray::fromStdString(c.body));
        VersionApp app("Tunewright", nullptr, {server.Base(), cache.Path()});
        // The timing covers the GetEntries call alone, not the constructor's download.
        const auto start = std::chrono::steady_clock::now();
        const auto entries = app.GetEntries();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(entries.size(), c.entries);
        if (!entries.empty()) {
            EXPECT_EQ(entries.back().at("Version"), "2.1.30");
        }
        // Refused well within a second (generous for sanitizer builds on a busy machine).
        if (c.refused) {
            EXPECT_LT(took, std::chrono::seconds(3));
        }
    }
}

// A stop request while the catalogue is read ends the read within moments, with no entries.
TEST(CatalogueTest, AStopRequestEndsTheReadPromptlyWithNoEntries)
{
    // The stop predicate answers true from its second call on and notes that moment. The read must
    // end within 1 s of it, return nothing and not ask again.
    TempFolder folder;
    folder.Write("flat.xml", "<C>" + Repeated(kEntry, (1 << 20) / 64) + "</C>");
    std::atomic<int> asked{0};
    std::chrono::steady_clock::time_point stoppedAt{};
    const auto stopped = [&] {
        if (++asked == 2) stoppedAt = std::chrono::steady_clock::now();
        return asked >= 2;
    };
    // The 1 MiB cap admits the 966663-byte file, so only the stop request can end the read early.
    const auto entries = platform::net::ReadElementFields(folder.File("flat.xml"), "UTL", 1u << 20, stopped);
    const auto took = std::chrono::steady_clock::now() - stoppedAt;
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(asked, 2);  // asked while reading, and not again once stopped
    EXPECT_LT(took, std::chrono::seconds(1));
}
