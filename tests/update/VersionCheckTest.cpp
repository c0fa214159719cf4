#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTimer>

#include <cstddef>


#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "LoopbackServer.h"
#include "support/HeapBytes.h"
#include "support/TempFolder.h"
#include "update/VersionCheck.h"

namespace {

constexpr const char* kVersionCatalogue = "/updates/catalog/utility_catalog.xml";
// SHA-256 of "abc".
constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string Prompt(const std::string& version)
{
    return "A new Tunewright version (" + version + ") is now available.\nInstall now?";
}

std::string Updater(const std::string& webPath) { return "/updates/utility/Karvo/" + webPath + "/Vantrel.exe"; }

QByteArray Entry(const std::string& version, const std::string& webPath, const std::string& digest = kAbcDigest)
{
    std::string entry = "<UTL><Item>Tunewright</Item><Version>" + version + "</Version><WebPath>" + webPath + "</WebPath>";
    if (!digest.empty()) entry += "<SHA256>" + digest + "</SHA256>";
    return QByteArray::fromStdString(entry + "</UTL>\n");
}

std::string Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

unsigned FileModeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// The check with fakes for everything but the network, against a loopback server.
struct Harness {
    Harness()
    {
        services.serverBase = server.Base();
        services.cacheFolder = root.File("cache");
        services.adapters = [this] { return adapters; };
        services.resolveHost = [this](const std::string& host, std::uint32_t, const std::function<bool()>&) {
            hosts.push_back(host);
            return resolves;
        };
        services.installedVersion = [this] { return installed; };
        services.ask = [this](const std::string& text) {
            asked.push_back(text);
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return yes;
        };
        services.tell = [this](const std::string& text) { told.push_back(text); };
        services.launch = [this](int fd, const std::string& path) {
            launched.push_back(path);
            if (onLaunch) onLaunch(path);
            // What would be started is the open file, whatever lies at path now.
            launchedBytes.clear();
            char buffer[4096];
            for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(launchedBytes.size()))) > 0;)
                launchedBytes.append(buffer, static_cast<std::size_t>(n));
            struct stat info {};
            launchedMode = ::fstat(fd, &info) == 0 ? (info.st_mode & 0777) : 0;
            return launchError;
        };
        services.exit = [this] { ++exits; };
        services.transfer.connectTimeoutMs = 400;
    }

    void ServeCatalogue(const QByteArray& entries) { server.Serve(kVersionCatalogue, "<Catalog>\n" + entries + "</Catalog>\n"); }
    std::string CacheFile(const std::string& name) const { return services.cacheFolder + "/" + name; }
    // The bytes in the cache folder's files (the download's file among them).
    qint64 CacheBytes() const
    {
        qint64 bytes = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(services.cacheFolder, error)) {
            const auto size = entry.file_size(error);
            if (!error) bytes += static_cast<qint64>(size);
        }
        return bytes;
    }
    void Check() { EXPECT_EQ(update::RunVersionCheck(services), 0); }

    LoopbackServer server;
    TempFolder root;
    update::CheckServices services;
    std::optional<std::vector<platform::net::AdapterAddress>> adapters =
        std::vector<platform::net::AdapterAddress>{{"eth0", "0.0.0.0"}, {"eth0", "192.168.1.20"}};
    bool resolves = true;
    std::string installed = "2.1.15";
    std::vector<bool> answers;
    std::string launchError;  // "" starts
    std::vector<std::string> hosts, asked, told, launched;
    std::string launchedBytes;
    unsigned launchedMode = 0;
    std::function<void(const std::string& path)> onLaunch;
    int exits = 0;
};

class VersionCheckTest : public ::testing::Test, protected Harness {};

}  // namespace

TEST_F(VersionCheckTest, YesDownloadsTheUpdaterChecksItsDigestStartsItAndClosesTheProgram)
{
    ServeCatalogue(Entry("2.1.20", "Tunewright/2.1.20"));
    server.Serve(Updater("Tunewright/2.1.20"), "abc");
    answers = {true};
    Check();
    EXPECT_EQ(hosts, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(asked, std::vector<std::string>{"A new Tunewright version (2.1.20) is now available.\nInstall now?"});
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{kVersionCatalogue, "/updates/utility/Karvo/Tunewright/2.1.20/Vantrel.exe"}));
    ASSERT_EQ(launched, std::vector<std::string>{root.Path() + "/cache/Vantrel.exe"});
    EXPECT_EQ(launched[0].front(), '/');
    EXPECT_EQ(launchedBytes, "abc");
    EXPECT_EQ(launchedMode, 0700u);
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(told.empty());
    // "Utility.xml" and the updater live in the private cache folder.
    EXPECT_EQ(FileModeOf(services.cacheFolder), 0700u);
    EXPECT_EQ(FileModeOf(CacheFile("Utility.xml")), 0600u);
}

// Someone who swaps the file at the updater's path after its digest was
// checked changes nothing: the start uses the checked file.
TEST_F(VersionCheckTest, TheUpdaterStartedIsTheFileWhoseDigestWasChecked)
{
    ServeCatalogue(Entry("2.1.20", "a"));
    server.Serve(Updater("a"), "abc");
    answers = {true};
    onLaunch = [](const std::string& path) {
        std::filesystem::remove(path);
        std::ofstream(path, std::ios::binary) << "#!/bin/sh\necho swapped\n";
    };
    Check();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launchedBytes, "abc");
    EXPECT_EQ(exits, 1);
}

TEST_F(VersionCheckTest, NoGoesOnToTheNextNewerEntryAndNoToEveryOneInstallsNothing)
{
    const QByteArray second = "second updater";
    ServeCatalogue(Entry("2.1.16", "first") + Entry("2.1.17", "second", Digest(second)));
    server.Serve(Updater("first"), "abc");
    server.Serve(Updater("second"), second);
    answers = {false, true};
    Check();
    EXPECT_EQ(asked, (std::vector<std::string>{Prompt("2.1.16"), Prompt("2.1.17")}));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{kVersionCatalogue, Updater("second")}));
    EXPECT_EQ(launchedBytes, second.toStdString());
    EXPECT_EQ(exits, 1);

    asked.clear();
    launched.clear();
    answers = {false, false};
    Check();
    EXPECT_EQ(asked, (std::vector<std::string>{Prompt("2.1.16"), Prompt("2.1.17")}));
    EXPECT_EQ(server.Requests().size(), 3u);  // the catalogue again, no updater
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(exits, 1);
}

TEST_F(VersionCheckTest, EqualOlderAndOtherFirstPartVersionsAreNotOffered)
{
    installed = "2.1.99";
    ServeCatalogue(Entry("2.1.99", "a") + Entry("2.1.9", "b") + Entry("3.0", "c") + Entry("1.9", "d") +
                   Entry("2.1.100", "e") + Entry("2.10", "f"));
    Check();
    EXPECT_EQ(asked, (std::vector<std::string>{Prompt("2.1.100"), Prompt("2.10")}));
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kVersionCatalogue});
}

TEST_F(VersionCheckTest, WithoutAnInstalledVersionNothingIsOffered)
{
    installed = "";
    ServeCatalogue(Entry("2.1.20", "a"));
    Check();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kVersionCatalogue});
}

TEST_F(VersionCheckTest, EachFailedStepEndsTheCheckQuietlyWithNoFurtherRequest)
{
    struct Case {
        const char* what;
        std::function<void(Harness&)> setUp;
        std::vector<std::string> requests;
        std::size_t resolved;
        bool catalogueIntact;
    };
    using A = std::vector<platform::net::AdapterAddress>;
    const std::vector<Case> cases = {
        {"no update server set", [](Harness& t) { t.services.serverBase.clear(); }, {}, 0, true},
        {"plain http to another host",
         [](Harness& t) { t.services.serverBase = "http://updates.example.com"; }, {}, 0, true},
        {"no adapter list", [](Harness& t) { t.adapters.reset(); }, {}, 0, true},
        {"no adapter", [](Harness& t) { t.adapters = A{}; }, {}, 0, true},
        {"only 0.0.0.0", [](Harness& t) { t.adapters = A{{"eth0", "0.0.0.0"}, {"wlan0", "0.0.0.0"}}; }, {}, 0,
         true},
        {"host does not resolve", [](Harness& t) { t.resolves = false; }, {}, 1, true},
        {"catalogue 404", [](Harness& t) { t.server.Answer(kVersionCatalogue, 404); }, {kVersionCatalogue}, 1, true},
        {"catalogue 500", [](Harness& t) { t.server.Answer(kVersionCatalogue, 500); }, {kVersionCatalogue}, 1, true},
        {"catalogue truncated",
         [](Harness& t) { t.server.Truncate(kVersionCatalogue, "<Catalog>" + Entry("2.1.20", "a") + "</Catalog>"); },
         {kVersionCatalogue}, 1, true},
        {"catalogue too slow",
         [](Harness& t) { t.server.Delay(kVersionCatalogue, "<Catalog>" + Entry("2.1.20", "a") + "</Catalog>", 10000); },
         {kVersionCatalogue}, 1, true},
        {"catalogue not XML", [](Harness& t) { t.server.Serve(kVersionCatalogue, "<Catalog><UTL>"); }, {kVersionCatalogue}, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(std::filesystem::create_directories(h.services.cacheFolder));
        { std::ofstream(h.CacheFile("Utility.xml")) << "earlier"; }
        c.setUp(h);
        QElapsedTimer elapsed;
        elapsed.start();
        h.Check();
        EXPECT_LT(elapsed.elapsed(), 5000);
        // A cut answer's request may come again from the network layer on its own.
        if (std::string_view(c.what).ends_with("truncated")) {
            EXPECT_TRUE(h.server.AskedEndingInACut(c.requests));
        } else {
            EXPECT_EQ(h.server.Requests(), c.requests);
        }
        EXPECT_EQ(h.hosts.size(), c.resolved);
        if (c.catalogueIntact) {
            std::ifstream in(h.CacheFile("Utility.xml"));
            std::string text;
            std::getline(in, text);
            EXPECT_EQ(text, "earlier");
        }
        EXPECT_TRUE(h.launched.empty());
        EXPECT_EQ(h.exits, 0);
        EXPECT_TRUE(h.told.empty());
        EXPECT_FALSE(std::filesystem::exists(h.CacheFile("Vantrel.exe")));
        // Nothing half-written is left in the cache folder.
        for (const auto& entry : std::filesystem::directory_iterator(h.services.cacheFolder))
            EXPECT_EQ(entry.path().filename(), "Utility.xml");
    }
}

TEST_F(VersionCheckTest, AnEntryWhoseWebPathIsNotPlainIsNeverOffered)
{
    ServeCatalogue(Entry("2.1.16", "../../../etc") + Entry("2.1.17", "/abs") + Entry("2.1.18", "a b") +
                   Entry("2.1.19", "a?x=1") + Entry("2.1.20", "") + Entry("2.1.21", "a/..") +
                   Entry("2.1.22", std::string(129, 'w')) + "<UTL><Item>Tunewright</Item><Version>2.1.23</Version></UTL>");
    answers = {true, true, true, true, true, true, true, true};
    Check();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kVersionCatalogue});
}

// After the user's Yes every failure is told in one box, and the program goes on.
TEST_F(VersionCheckTest, AnyFailureAfterYesIsToldInOneBoxAndTheProgramGoesOn)
{
    struct Case {
        const char* what;
        std::function<void(Harness&)> setUp;
        std::string told;
        bool downloaded;  // the updater was requested
        bool launched;    // and its start tried
    };
    constexpr qint64 kMiB = 1 << 20;
    const std::vector<Case> cases = {
        {"updater 404", [](Harness& t) { t.server.Answer(Updater("a"), 404); },
         "The update could not be installed: the server answered 404.", true, false},
        {"updater truncated", [](Harness& t) { t.server.Truncate(Updater("a"), "abcabc"); },
         "The update could not be installed: the download failed.", true, false},
        {"300 MiB without Content-Length",
         [](Harness& t) { t.server.Stream(Updater("a"), 300 * kMiB, [&t] { return t.CacheBytes(); }, 4 * kMiB); },
         "The update could not be installed: the updater is larger than 256 MiB.", true, false},
        {"wrong digest", [](Harness& t) { t.ServeCatalogue(Entry("2.1.20", "a", Digest("something else"))); },
         "The update could not be installed: its SHA-256 digest does not match the catalogue's.", true, false},
        {"no digest", [](Harness& t) { t.ServeCatalogue(Entry("2.1.20", "a", "")); },
         "The update could not be installed: the catalogue gives no SHA-256 digest to check it against.", false,
         false},
        {"malformed digest",
         [](Harness& t) { t.ServeCatalogue(Entry("2.1.20", "a", std::string(kAbcDigest).replace(0, 1, "g"))); },
         "The update could not be installed: the catalogue gives no SHA-256 digest to check it against.", false,
         false},
        {"not startable",
         [](Harness& t) {
             // "abc" is no program: the real start fails as the system says.
             t.services.launch = [&t](int fd, const std::string& path) {
                 t.launched.push_back(path);
                 return update::StartProgram(fd, path);
             };
         },
         "The update could not be installed: the updater could not be started (Exec format error).", true, true},
        {"start refused", [](Harness& t) { t.launchError = "Permission denied"; },
         "The update could not be installed: the updater could not be started (Permission denied).", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.services.transfer.connectTimeoutMs = 5000;
        // No case here is a time-out: 300 MiB streamed through the sanitizers
        // on a loaded machine may take longer than the five minutes a user waits.
        h.services.transfer.totalTimeoutMs = 30 * 60 * 1000;
        h.ServeCatalogue(Entry("2.1.20", "a"));
        h.server.Serve(Updater("a"), "abc");
        h.answers = {true};
        c.setUp(h);
        // The heap while the check runs, sampled on the thread whose event loop carries the download.
        const std::size_t heapBefore = LiveHeapBytes();
        std::size_t heapPeak = heapBefore;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&] { heapPeak = std::max(heapPeak, LiveHeapBytes()); });
        sample.start(1);
        h.Check();
        sample.stop();
        EXPECT_EQ(h.asked, std::vector<std::string>{Prompt("2.1.20")});
        EXPECT_EQ(h.told, std::vector<std::string>{c.told});
        const std::vector<std::string> requests =
            c.downloaded ? std::vector<std::string>{kVersionCatalogue, Updater("a")} : std::vector<std::string>{kVersionCatalogue};
        // A cut answer's request may come again from the network layer on its own.
        if (std::string_view(c.what).ends_with("truncated")) {
            EXPECT_TRUE(h.server.AskedEndingInACut(requests));
        } else {
            EXPECT_EQ(h.server.Requests(), requests);
        }
        EXPECT_EQ(h.launched.size(), c.launched ? 1u : 0u);
        EXPECT_EQ(h.exits, 0);
        // Nothing of the updater is left in the cache folder.
        for (const auto& entry : std::filesystem::directory_iterator(h.services.cacheFolder))
            EXPECT_EQ(entry.path().filename(), "Utility.xml");
        // A body without a length is refused as it passes the limit, the memory flat meanwhile: the
        // server stays within 4 MiB of what reached the file, so the heap holds no more than a few
        // copies of that and the transfer's own buffers, however the threads are scheduled, while a
        // body kept in memory would pass 256 MiB.
        RecordProperty(std::string("heap_growth_kib_") + std::to_string(&c - cases.data()),
                       static_cast<int>((heapPeak - heapBefore) >> 10));
        EXPECT_LT(heapPeak - heapBefore, static_cast<std::size_t>(32 * kMiB));
        EXPECT_LT(h.server.StreamedBytes(), 280 * kMiB);  // less than the whole 300 MiB
    }
}

TEST_F(VersionCheckTest, AStopRequestEndsASlowDownloadPromptly)
{
    server.Delay(kVersionCatalogue, "<Catalog/>", 10000);
    services.transfer.connectTimeoutMs = 60000;
    QElapsedTimer elapsed;
    elapsed.start();
    // Stopped once the download is under way: the server has the request.
    services.cancelled = [&] { return !server.Requests().empty() && elapsed.elapsed() > 150; };
    Check();
    // Well before the server's answer at 10 s, however loaded the machine.
    EXPECT_LT(elapsed.elapsed(), 7000);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{kVersionCatalogue});
}

// The updater runs from the descriptor whose digest was checked: what lies at
// its path by the time it starts does not matter. A script runs too (its
// interpreter reads it through /proc/self/fd).
TEST(StartProgramTest, RunsTheOpenFileNotWhatLiesAtItsPath)
{
    TempFolder folder;
    const std::string script = folder.File("updater");
    const auto writeScript = [&](const std::string& marker) {
        const std::string temporary = script + ".new";
        { std::ofstream(temporary) << "#!/bin/sh\necho started > '" << folder.File(marker) << "'\n"; }
        ::chmod(temporary.c_str(), 0700);
        std::filesystem::rename(temporary, script);
    };
    writeScript("checked");
    const int fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Swapped after the check, before the start.
    writeScript("swapped");
    ASSERT_EQ(update::StartProgram(fd, script), "");
    for (int i = 0; i < 500 && !folder.Exists("checked"); ++i) ::usleep(10000);
    EXPECT_TRUE(folder.Exists("checked"));
    EXPECT_FALSE(folder.Exists("swapped"));
    ::close(fd);

    EXPECT_EQ(update::StartProgram(-1, script), "Bad file descriptor");
    // No program at all: the exec's own error.
    folder.Write("data", "abc");
    ::chmod(folder.File("data").c_str(), 0700);
    const int data = ::open(folder.File("data").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(update::StartProgram(data, folder.File("data")), "Exec format error");
    ::close(data);
}
