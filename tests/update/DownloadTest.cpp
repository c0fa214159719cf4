#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <thread>

#include "LoopbackServer.h"
#include "platform/net/Download.h"
#include "platform/process/FolderRule.h"
#include "support/TempFolder.h"

using platform::net::DownloadError;
using platform::net::DownloadOptions;
using platform::net::DownloadResult;
using platform::net::DownloadToFile;

namespace {

unsigned ModeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::size_t FilesIn(const std::string& folder)
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.exists() ? 1 : 0;
    return count;
}

class DownloadTest : public ::testing::Test {
protected:
    LoopbackServer server;
    TempFolder folder;
    const QByteArray payload = QByteArray(200000, 'x') + "end";
};

}  // namespace

TEST_F(DownloadTest, EachRouteEndsAsItShouldAndAFailureLeavesTheEarlierFileAlone)
{
    struct Case {
        const char* path;
        DownloadError error;
        int status;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"/ok", DownloadError::None, 200, {"/ok"}},
        {"/moved", DownloadError::None, 200, {"/moved", "/ok"}},
        {"/relative", DownloadError::None, 200, {"/relative", "/ok"}},
        {"/missing", DownloadError::HttpStatus, 404, {"/missing"}},
        {"/broken", DownloadError::HttpStatus, 500, {"/broken"}},
        {"/cut", DownloadError::Network, 200, {"/cut"}},
        {"/slow", DownloadError::Timeout, 0, {"/slow"}},
        // Plain http to another host is refused, also as a redirect target.
        {"/away", DownloadError::UnsafeUrl, 0, {"/away"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A server per case: the network layer may send a failed request once more after the call.
        LoopbackServer routes;
        routes.Serve("/ok", payload);
        routes.Answer("/missing", 404);
        routes.Answer("/broken", 500);
        routes.Redirect("/moved", routes.Url("/ok"));
        routes.Redirect("/relative", "/ok");
        routes.Truncate("/cut", payload);
        routes.Delay("/slow", payload, 10000);
        routes.Redirect("/away", "http://example.com/ok");
        folder.Write("file", "earlier");
        // Long enough for a loopback answer on a loaded machine, well short of
        // the slow route's delay.
        DownloadOptions options;
        options.connectTimeoutMs = 2000;
        QElapsedTimer elapsed;
        elapsed.start();
        const DownloadResult result = DownloadToFile(routes.Url(c.path), folder.File("file"), options);
        EXPECT_LT(elapsed.elapsed(), 8000);
        EXPECT_EQ(result.error, c.error);
        if (c.status) {
            EXPECT_EQ(result.httpStatus, c.status);
        }
        if (c.error == DownloadError::Network) {
            // The connection closed before the answer was whole: the network
            // layer may send the same GET again on its own. The outcome above
            // is the program's.
            EXPECT_TRUE(routes.AskedEndingInACut(c.requests));
        } else {
            EXPECT_EQ(routes.Requests(), c.requests);
        }
        EXPECT_EQ(folder.Read("file"), c.error == DownloadError::None ? payload.toStdString() : "earlier");
        EXPECT_EQ(FilesIn(folder.Path()), 1u);  // no partial file left beside it
    }

    // A redirect loop ends after the most redirects allowed.
    server.Redirect("/loop", server.Url("/loop"));
    DownloadOptions options;
    options.maxRedirects = 3;
    EXPECT_EQ(DownloadToFile(server.Url("/loop"), folder.File("file"), options).error, DownloadError::Network);
    // The first request and three redirects; the network layer may resend a
    // request on its own, more than once under load (and the server may not
    // have seen the last one yet), so the count is only bounded: far below the
    // network layer's own redirect limit of 50, never a loop that keeps going.
    EXPECT_LE(server.Requests().size(), 16u);
    EXPECT_EQ(folder.Read("file"), "earlier");
}

TEST_F(DownloadTest, OnlyHttpsOrLoopbackHttpIsFetched)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://updates.example.com/x", true}, {"http://127.0.0.1:8080/x", true}, {"http://127.8.9.10/x", true},
        {"http://localhost/x", true},            {"http://[::1]:80/x", true},       {"http://updates.example.com/x", false},
        {"http://10.0.0.1/x", false},            {"ftp://127.0.0.1/x", false},      {"file:///etc/passwd", false},
        {"https:///nohost", false},              {"not a url", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::net::IsAllowedUrl(std::string(c.url)), c.allowed);
    }
    const DownloadResult result = DownloadToFile("http://example.com/x", folder.File("file"));
    EXPECT_EQ(result.error, DownloadError::UnsafeUrl);
    EXPECT_FALSE(folder.Exists("file"));
}

TEST_F(DownloadTest, StatusGoesBeginDataEndAndTheFileGetsTheAskedMode)
{
    server.Serve("/ok", payload);
    std::vector<std::uint32_t> codes;
    std::uint64_t last = 0;
    DownloadOptions options;
    options.fileMode = 0700;
    options.onStatus = [&](std::uint64_t progress, std::uint64_t maximum, std::uint32_t status) {
        codes.push_back(status);
        EXPECT_EQ(maximum, static_cast<std::uint64_t>(payload.size()));
        if (status == platform::net::kDownloadingData) {
            EXPECT_GT(progress, last);
            last = progress;
        }
    };
    ASSERT_TRUE(DownloadToFile(server.Url("/ok"), folder.File("file"), options).Ok());
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), platform::net::kBeginDownloadData);
    EXPECT_EQ(codes.back(), platform::net::kEndDownloadData);
    for (std::size_t i = 1; i + 1 < codes.size(); ++i) EXPECT_EQ(codes[i], platform::net::kDownloadingData);
    EXPECT_EQ(last, static_cast<std::uint64_t>(payload.size()));
    EXPECT_EQ(ModeOf(folder.File("file")), 0700u);
}

TEST_F(DownloadTest, TooLargeBodiesAndStopRequestsEndTheTransfer)
{
    server.Serve("/ok", payload);
    server.Delay("/slow", payload, 20000);
    DownloadOptions small;
    small.maxBytes = 1000;
    EXPECT_EQ(DownloadToFile(server.Url("/ok"), folder.File("file"), small).error, DownloadError::TooLarge);
    EXPECT_FALSE(folder.Exists("file"));

    QElapsedTimer elapsed;
    elapsed.start();
    DownloadOptions stoppable;
    stoppable.cancelled = [&] { return elapsed.elapsed() > 200; };
    EXPECT_EQ(DownloadToFile(server.Url("/slow"), folder.File("file"), stoppable).error, DownloadError::Cancelled);
    EXPECT_LT(elapsed.elapsed(), 3000);
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

TEST_F(DownloadTest, ALinkInTheFilesPlaceIsReplacedNotFollowed)
{
    server.Serve("/ok", payload);
    folder.Write("victim", "keep me");
    std::filesystem::create_symlink(folder.File("victim"), folder.File("file"));
    ASSERT_TRUE(DownloadToFile(server.Url("/ok"), folder.File("file")).Ok());
    EXPECT_EQ(folder.Read("victim"), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.File("file")));
    EXPECT_EQ(folder.Read("file"), payload.toStdString());
}

TEST_F(DownloadTest, WorksFromAThreadOfItsOwn)
{
    server.Serve("/ok", payload);
    std::atomic<bool> done{false};
    DownloadResult result;
    std::thread worker([&] {
        result = DownloadToFile(server.Url("/ok"), folder.File("file"));
        done = true;
    });
    // The server answers on this thread.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    worker.join();
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(folder.Read("file"), payload.toStdString());
}

TEST(PrivateFolderTest, IsMadeOwnerOnlyAndAnotherUsersLinkIsRefused)
{
    TempFolder folder;
    const std::string cache = folder.File("a/b/cache");
    ASSERT_TRUE(platform::process::OwnFolder(cache, true).IsOpen());
    EXPECT_EQ(ModeOf(cache), 0700u);
    // The folders made above it are the owner's only too.
    EXPECT_EQ(ModeOf(folder.File("a")), 0700u);
    EXPECT_EQ(ModeOf(folder.File("a/b")), 0700u);

    std::filesystem::create_directory(folder.File("elsewhere"));
    std::filesystem::create_directory_symlink(folder.File("elsewhere"), folder.File("linked"));
    ASSERT_EQ(::lchown(folder.File("linked").c_str(), 4242, 4242), 0);
    EXPECT_EQ(platform::process::OwnFolder(folder.File("linked"), true).Refusal(),
              folder.File("linked") + " is a link owned by uid 4242");
    folder.Write("plain", "x");
    EXPECT_EQ(platform::process::OwnFolder(folder.File("plain"), true).Refusal(), folder.File("plain") + " is not a folder");
}
