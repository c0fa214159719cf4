/*
 * Downloads one file at a time through platform::net::DownloadToFile and turns its status reports
 * into listener calls, sending at most one progress call per 1000 ticks. VersionApp builds on it:
 * its constructor downloads the catalogue into the cache folder, and GetEntries later reads that
 * file's "UTL" elements, keeping those whose "Item" equals the name. The transfer's stop request
 * is shared by the download and the catalogue reader.
 */
#include "update/VersionApp.h"

#include <chrono>
#include <stdexcept>

#include "platform/net/Xml.h"

URLConnect::URLConnect(TransferSettings settings) : m_settings(std::move(settings)) {}

std::uint32_t URLConnect::Tick() const
{
    // A supplied tickMs replaces the steady clock, so the progress throttle can be driven with
    // chosen tick values.
    if (m_settings.tickMs) return m_settings.tickMs();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Cutting the count to 32 bits makes it wrap after about 49.7 days; the throttle below uses
    // unsigned subtraction, so the elapsed time stays right across the wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void URLConnect::GetFile(const std::string& url, const std::string& file, std::uint64_t maxBytes, unsigned mode)
{
    platform::net::DownloadOptions options;
    options.connectTimeoutMs = m_settings.connectTimeoutMs;
    options.totalTimeoutMs = m_settings.totalTimeoutMs;
    options.maxBytes = maxBytes;
    options.fileMode = mode;
    options.cancelled = m_settings.cancelled;
    // Every status the download reports goes to OnBindProgress, with no status text.
    options.onStatus = [this](std::uint64_t progress, std::uint64_t maximum, std::uint32_t status) {
        OnBindProgress(progress, maximum, status, nullptr);
    };
    // The result is stored before the check, so a caller that catches the exception can still read
    // the error through LastResult.
    m_lastResult = platform::net::DownloadToFile(url, file, options);
    if (!m_lastResult.Ok()) throw std::runtime_error("");
}

int URLConnect::OnBindProgress(std::uint64_t, std::uint64_t, std::uint32_t statusCode, const char*)
{
    switch (statusCode) {
    case platform::net::kBeginDownloadData:
        if (m_pListener) m_pListener->OnBegin();
        m_dwLastProgressTick = Tick();
        break;
    case platform::net::kDownloadingData: {
        const std::uint32_t now = Tick();
        // Unsigned subtraction across a wrap: with a last tick of 4294967000 and now 500, the
        // difference is 796, so no progress call is made yet.
        if (static_cast<std::uint32_t>(now - m_dwLastProgressTick) >= 1000) {
            if (m_pListener) m_pListener->OnProgress();
            m_dwLastProgressTick = now;
        }
        break;
    }
    case platform::net::kEndDownloadData:
        if (m_pListener) m_pListener->OnEnd();
        break;
    default: break;
    }
    return 0;
}

std::string ServerUrl(const std::string& serverBase, const std::string& path)
{
    std::string url = serverBase;
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + path;
}

VersionApp::VersionApp(std::string name, FtpListener* listener, const CatalogueSource& source, TransferSettings settings)
    : m_strName(std::move(name)),
      m_stopped(settings.cancelled),
      m_pConnect(std::make_unique<URLConnect>(std::move(settings))),
      m_catalogueFile(source.cacheFolder + "/" + kCatalogueName)
{
    // The catalogue is fetched before the listener is set, so this transfer calls no listener; a
    // failed download throws and no object is built.
    m_pConnect->GetFile(ServerUrl(source.serverBase, kCataloguePath), m_catalogueFile, kCatalogueMaxBytes);
    m_pConnect->SetListener(listener);
}

VersionApp::~VersionApp() = default;

std::vector<CatalogueEntry> VersionApp::GetEntries() const
{
    std::vector<CatalogueEntry> entries;
    // The same 1 MiB cap and stop request apply while the file is read. Entries without an "Item"
    // field are skipped.
    for (CatalogueEntry& entry : platform::net::ReadElementFields(m_catalogueFile, "UTL", kCatalogueMaxBytes, m_stopped)) {
        const auto item = entry.find("Item");
        if (item != entry.end() && item->second == m_strName) entries.push_back(std::move(entry));
    }
    return entries;
}
