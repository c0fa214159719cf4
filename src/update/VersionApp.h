#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Download.h"

// The update catalogue client: fetches the maker's catalogue "Utility.xml" and
// picks out the entries of one application.

// Told when a transfer begins, goes on and ends.
class FtpListener {
public:
    virtual ~FtpListener() = default;
    virtual void OnBegin() = 0;
    virtual void OnProgress() = 0;
    virtual void OnEnd() = 0;
};

// How transfers run: time-outs, the stop request and the tick count behind the
// progress throttle.
struct TransferSettings {
    std::uint32_t connectTimeoutMs = 15000;
    std::uint32_t totalTimeoutMs = 300000;
    std::function<bool()> cancelled;
    // Milliseconds of a monotonic clock (the system's unless a test gives one).
    std::function<std::uint32_t()> tickMs;
};

// The transfer object: downloads one file at a time and passes progress to its
// listener, at most once a second while data arrives.
class URLConnect {
public:
    explicit URLConnect(TransferSettings settings = {});

    void SetListener(FtpListener* listener) { m_pListener = listener; }
    // Downloads url into file (written whole, then renamed into place). Throws a
    // standard exception with an empty message when the download fails.
    void GetFile(const std::string& url, const std::string& file, std::uint64_t maxBytes = 0, unsigned mode = 0600);
    // A download status notification: 4 begin, 5 data, 6 end (any other: nothing). Returns 0.
    int OnBindProgress(std::uint64_t progress, std::uint64_t progressMax, std::uint32_t statusCode,
                       const char* statusText);

    std::uint32_t LastProgressTick() const { return m_dwLastProgressTick; }
    const platform::net::DownloadResult& LastResult() const { return m_lastResult; }

private:
    std::uint32_t Tick() const;

    TransferSettings m_settings;
    FtpListener* m_pListener = nullptr;
    std::uint32_t m_dwLastProgressTick = 0;
    platform::net::DownloadResult m_lastResult;
};

// Where the catalogue comes from and goes to.
struct CatalogueSource {
    std::string serverBase;   // "https://host[:port][/prefix]"
    std::string cacheFolder;  // private folder for "Utility.xml" and the updater
};

// The address of path ("/updates/...") on the update server.
std::string ServerUrl(const std::string& serverBase, const std::string& path);

// One catalogue entry: child element name -> text ("Item", "Version", "WebPath", ...).
using CatalogueEntry = std::map<std::string, std::string>;

// Downloads the catalogue when constructed (a failure throws out of the
// constructor); GetEntries reads the entries of the name from it.
class VersionApp : public FtpListener {
public:
    VersionApp(std::string name, FtpListener* listener, const CatalogueSource& source, TransferSettings settings = {});
    ~VersionApp() override;

    void OnBegin() override {}
    void OnProgress() override {}
    void OnEnd() override {}

    // The entries whose "Item" is exactly the name, in document order; none
    // when the catalogue passes a limit of the reader (platform/net/Xml.h) or
    // the transfer's stop request comes while it is read.
    std::vector<CatalogueEntry> GetEntries() const;
    URLConnect& Connect() { return *m_pConnect; }
    const std::string& CatalogueFile() const { return m_catalogueFile; }

private:
    std::string m_strName;
    std::function<bool()> m_stopped;
    std::unique_ptr<URLConnect> m_pConnect;
    std::string m_catalogueFile;
};

inline constexpr const char* kCatalogueName = "Utility.xml";
inline constexpr const char* kCataloguePath = "/updates/catalog/utility_catalog.xml";
// The catalogue is small; anything larger is not it.
inline constexpr std::uint64_t kCatalogueMaxBytes = 1u << 20;
