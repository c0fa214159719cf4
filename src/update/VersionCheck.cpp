/*
 * Reads the update server setting, builds the program's default services, parses and compares
 * version strings, checks catalogue paths, and starts a program from an open descriptor with fork
 * and execveat. RunVersionCheck passes a series of gates: a server is set, an adapter has an
 * address, the host resolves, and the cache folder opens. Only then does it build a VersionCheck,
 * whose construction downloads the catalogue. CheckOwnVersion offers the newer entries in order;
 * after a Yes, Install downloads the updater. It checks the updater's SHA-256 on one open
 * descriptor, starts it from that same descriptor, and then calls exit.
 */
#include "update/VersionCheck.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "frame/WaitCursor.h"
#include "platform/net/Download.h"
#include "platform/process/Descriptor.h"
#include "platform/process/FolderRule.h"
#include "platform/process/Folders.h"
#include "platform/process/UserFile.h"
#include "platform/ui/Ui.h"

extern char** environ;

namespace update {

namespace {

// Only the first "%s" is replaced; text without one is returned unchanged.
std::string Format(const char* text, const std::string& value)
{
    std::string result = text;
    const auto at = result.find("%s");
    if (at != std::string::npos) result.replace(at, 2, value);
    return result;
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // For " 1.2 \n", first is 1 and the last non-blank is at 3, so the length is 3 and the result
    // is "1.2"; text that is all blanks gives "".
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Field(const CatalogueEntry& entry, const char* name)
{
    const auto it = entry.find(name);
    return it == entry.end() ? std::string() : it->second;
}

// A missing cancelled callback counts as never stopped.
bool Stopped(const CheckServices& services) { return services.cancelled && services.cancelled(); }

// The digest as 64 lower-case hex digits, or "" when the text is not one.
std::string DigestText(const std::string& text)
{
    std::string digest = Trimmed(text);
    if (digest.size() != 64) return {};
    for (char& c : digest) {
        // A single non-hex character empties the whole result, which InstallFailure treats as
        // having no digest.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return digest;
}

// The digest of the open updater; "" when it cannot be read whole or the
// check was stopped meanwhile.
std::string FileDigest(int fd, const CheckServices& services)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reading stops at kUpdaterMaxBytes. The piece callback returns false once the check is
    // stopped, which ends the read early; that is reported as a failure, so the result is "".
    const auto failure = platform::process::ReadOpenFileInPieces(fd, kUpdaterMaxBytes, [&](std::string_view piece) {
        hash.addData(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
        return !Stopped(services);
    });
    if (failure != platform::process::ReadFailure::None) return {};
    // toHex gives lower-case digits, the same form DigestText produces, so a plain string
    // comparison is enough.
    return hash.result().toHex().toStdString();
}

}  // namespace

std::string UpdateServerSetting()
{
    const std::string folder = platform::process::UserDataFolder();
    // Without a user data folder there is no server setting, and so no check.
    if (folder.empty()) return {};
    const auto text = platform::process::ReadOwnFile((std::filesystem::path(folder) / kUpdateServerFile).string(),
                                                     kUpdateServerMaxBytes);
    if (!text) return {};
    // Only the first line counts, trimmed; the rest of the file is ignored.
    const std::string line = Trimmed(text->substr(0, text->find('\n')));
    const QUrl url(QString::fromStdString(line), QUrl::StrictMode);
    // A query or fragment is rejected because ServerUrl appends paths to this text.
    if (!platform::net::IsAllowedUrl(url) || url.hasQuery() || url.hasFragment()) return {};
    return line;
}

CheckServices DefaultCheckServices()
{
    CheckServices services;
    services.serverBase = UpdateServerSetting();
    services.cacheFolder = platform::process::CacheFolder();
    services.adapters = &platform::net::ListAdapterAddresses;
    services.resolveHost = &platform::net::ResolveHost;
    services.installedVersion = [] {
        return ReadRegistryString(QStringLiteral("SOFTWARE\\Karvo\\Tunewright"), QStringLiteral("AppVersion"),
                                  QString(), HKEY_LOCAL_MACHINE)
            .toStdString();
    };
    services.ask = [](const std::string& text) {
        // Only Yes counts as consent; any other answer declines.
        return platform::ui::MessageBox(text, platform::ui::kYesNo, "") == platform::ui::kIdYes;
    };
    services.tell = [](const std::string& text) { platform::ui::MessageBox(text, platform::ui::kIconWarning); };
    // exit is left unset here, so after a launch Install calls nothing unless the caller supplies
    // it.
    services.launch = &StartProgram;
    return services;
}

std::optional<std::vector<std::uint32_t>> VersionParts(const std::string& version)
{
    if (version.empty() || version.size() > 32) return std::nullopt;
    std::vector<std::uint32_t> parts;
    std::size_t digits = 0;
    std::uint32_t value = 0;
    // The loop runs one step past the end, so the last part is closed just like a part ended by a
    // dot.
    for (std::size_t i = 0; i <= version.size(); ++i) {
        if (i == version.size() || version[i] == '.') {
            // "2..1" fails at the second dot because no digits came before it, and "1.2." fails at
            // the end; a ninth part is rejected.
            if (digits == 0 || parts.size() == 8) return std::nullopt;
            parts.push_back(value);
            digits = 0;
            value = 0;
        } else if (version[i] >= '0' && version[i] <= '9' && digits < 9) {
            value = value * 10 + static_cast<std::uint32_t>(version[i] - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

bool IsNewerVersion(const std::string& candidate, const std::string& installed)
{
    const auto newer = VersionParts(candidate);
    const auto current = VersionParts(installed);
    // A different first part is never newer: "3.0" against "2.9" gives false.
    if (!newer || !current || newer->front() != current->front()) return false;
    // "2.1" against "2.1.0" pads to 2,1,0, which is equal, so the result is false; "2.1.15"
    // against "2.1.9" finds 15 > 9, so it is true.
    const std::size_t count = std::max(newer->size(), current->size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = i < newer->size() ? (*newer)[i] : 0;
        const std::uint32_t b = i < current->size() ? (*current)[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

bool IsSafeWebPath(const std::string& webPath)
{
    if (webPath.empty() || webPath.size() > 128 || webPath.front() == '/') return false;
    // Any "..", even inside a name such as "a..b", is refused.
    if (webPath.find("..") != std::string::npos) return false;
    for (const char c : webPath) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '/' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

std::string UpdaterUrl(const std::string& serverBase, const std::string& webPath)
{
    if (!IsSafeWebPath(webPath)) return {};
    // The result is the base without trailing slashes, then kUpdaterPath, the web path, "/" and
    // kUpdaterName.
    const std::string url = ServerUrl(serverBase, std::string(kUpdaterPath) + webPath + "/" + kUpdaterName);
    return url.size() <= 259 ? url : std::string();
}

bool HasNetworkAddress(const CheckServices& services)
{
    // A missing adapters callback is treated like a list that cannot be had.
    const auto addresses = services.adapters ? services.adapters() : std::nullopt;
    if (!addresses) throw std::runtime_error("");
    for (const platform::net::AdapterAddress& address : *addresses)
        if (address.address != "0.0.0.0" && address.address != "::" && !address.address.empty()) return true;
    // No usable address throws instead of returning false; RunVersionCheck's catch ends the check
    // quietly either way.
    throw std::runtime_error("");
}

bool PingHost(const std::string& host, const CheckServices& services)
{
    // A missing resolver means false. The stop request is passed on so the lookup can end early.
    return services.resolveHost && services.resolveHost(host, services.resolveTimeoutMs, services.cancelled);
}

std::string StartProgram(int fd, const std::string& name)
{
    // A negative descriptor gives the EBADF text without forking.
    if (fd < 0) return std::strerror(EBADF);
    std::string program = name;
    char* argv[] = {program.data(), nullptr};
    // The child reports a failed exec through this pipe; it closes by itself
    // when the exec succeeds.
    int report[2];
    // Both pipe ends are close-on-exec: a successful exec closes the child's write end, so the
    // parent reads end-of-file; only a failed exec writes an errno.
    if (::pipe2(report, O_CLOEXEC) != 0) return std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::strerror(error);
    }
    if (child == 0) {
        // Only async-signal-safe calls from here. A copy without close-on-exec:
        // a script's interpreter opens its file through /proc/self/fd.
        const int file = ::dup(fd);
        int error = file < 0 ? errno : 0;
        if (file >= 0) {
            ::syscall(SYS_execveat, file, "", argv, environ, AT_EMPTY_PATH);
            error = errno;
        }
        // The child sends the whole errno, then leaves through _exit(127), which skips the exit
        // handlers and stdio flushing in the forked copy.
        [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    // The parent closes its own write end first; otherwise the read could never see end-of-file.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A full int means the exec failed, and the child is reaped. A started child is not waited
    // for. End-of-file or a short read counts as started.
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(child, nullptr, 0);
        return std::strerror(error);
    }
    return {};
}

int RunVersionCheck(const CheckServices& services)
{
    try {
        // No update server set: nothing to ask.
        if (services.serverBase.empty() || !platform::net::IsAllowedUrl(services.serverBase)) return 0;
        // Every gate checks the stop request first.
        if (Stopped(services) || !HasNetworkAddress(services)) return 0;
        const std::string host = QUrl(QString::fromStdString(services.serverBase)).host().toStdString();
        if (Stopped(services) || !PingHost(host, services)) return 0;
        // The cache folder must open through OwnFolder before anything is written there.
        if (Stopped(services) || !platform::process::OwnFolder(services.cacheFolder, true).IsOpen()) return 0;
        // Building the check downloads the catalogue; a failure throws into the catch below.
        VersionCheck check(kAppName, services);
        check.Run();
    } catch (...) {
        // Offline, no server, an unreadable catalogue: the check just ends.
    }
    // The result is 0 whether the check ran, stopped early or threw.
    return 0;
}

}  // namespace update

namespace {

TransferSettings WithStop(const update::CheckServices& services)
{
    TransferSettings settings = services.transfer;
    // The transfer's own stop request wins; otherwise the check's cancelled is used, so a
    // shut-down also ends the downloads.
    if (!settings.cancelled) settings.cancelled = services.cancelled;
    return settings;
}

}  // namespace

// The header declares m_strName before m_app, so name is copied before it is moved. m_services is
// a reference, so services must outlive this object.
VersionCheck::VersionCheck(std::string name, const update::CheckServices& services)
    : m_strName(name), m_services(services),
      m_app(std::move(name), nullptr, CatalogueSource{services.serverBase, services.cacheFolder}, WithStop(services))
{
}

void VersionCheck::Run()
{
    // Only the program's own name starts a comparison; any other name does nothing.
    if (m_strName == update::kAppName) CheckOwnVersion();
}

void VersionCheck::CheckOwnVersion()
{
    const std::vector<CatalogueEntry> entries = m_app.GetEntries();
    const std::string installed = m_services.installedVersion ? m_services.installedVersion() : std::string();
    // Without an installed version nothing can be compared, so nothing is offered.
    if (installed.empty()) return;
    for (const CatalogueEntry& entry : entries) {
        const std::string version = update::Trimmed(update::Field(entry, "Version"));
        if (!update::IsNewerVersion(version, installed)) continue;
        // An entry whose updater cannot be fetched safely is not offered.
        if (update::UpdaterUrl(m_services.serverBase, update::Field(entry, "WebPath")).empty()) continue;
        if (update::Stopped(m_services)) return;
        // A No moves on to the next newer entry; without ask, nothing is offered.
        if (!m_services.ask || !m_services.ask(update::Format(update::kNewVersionText, version))) continue;
        if (update::Stopped(m_services)) return;
        Install(entry);
        // The check returns after the first accepted entry whether Install succeeds or not, so
        // there is at most one install attempt.
        return;
    }
}

bool VersionCheck::Install(const CatalogueEntry& entry)
{
    // The updater is saved under one fixed name in the cache folder.
    const std::string path = m_services.cacheFolder + "/" + update::kUpdaterName;
    const std::string failure = InstallFailure(entry, path);
    if (failure.empty()) {
        // exit runs only after the updater has started.
        if (m_services.exit) m_services.exit();
        return true;
    }
    std::error_code error;
    // The error_code overload keeps a missing file from throwing.
    std::filesystem::remove(path, error);
    // A check stopped by the program's own shut-down tells nothing.
    if (!update::Stopped(m_services) && m_services.tell) m_services.tell(update::Format(update::kNotInstalledText, failure));
    return false;
}

std::string VersionCheck::InstallFailure(const CatalogueEntry& entry, const std::string& path)
{
    using platform::net::DownloadError;
    const std::string url = update::UpdaterUrl(m_services.serverBase, update::Field(entry, "WebPath"));
    const std::string digest = update::DigestText(update::Field(entry, update::kDigestField));
    // A refused path and a missing or bad digest give the same text.
    if (url.empty() || digest.empty()) return "the catalogue gives no SHA-256 digest to check it against.";
    try {
        // Mode 0700 makes the file executable by its owner only.
        m_app.Connect().GetFile(url, path, update::kUpdaterMaxBytes, 0700);
    } catch (const std::exception&) {
        const platform::net::DownloadResult& result = m_app.Connect().LastResult();
        switch (result.error) {
        case DownloadError::HttpStatus: return "the server answered " + std::to_string(result.httpStatus) + ".";
        case DownloadError::Timeout: return "the download timed out.";
        case DownloadError::TooLarge:
            // kUpdaterMaxBytes is 256 << 20, so the shift back gives "256 MiB".
            return "the updater is larger than " + std::to_string(update::kUpdaterMaxBytes >> 20) + " MiB.";
        case DownloadError::File: return "it could not be saved in " + m_services.cacheFolder + ".";
        case DownloadError::UnsafeUrl: return "the server sent it to an address that is not allowed.";
        default: return "the download failed.";
        }
    }
    // From here on the updater is this open file: its digest is checked on it
    // and it is started from it, whatever becomes of its path meanwhile.
    const platform::process::Descriptor updater(platform::process::OpenOwnFile(path));
    // A descriptor that failed to open is not hashed, and the result is "".
    const std::string actual = updater.Get() < 0 ? std::string() : update::FileDigest(updater.Get(), m_services);
    if (actual.empty()) return "the downloaded updater could not be read.";
    if (actual != digest) return "its SHA-256 digest does not match the catalogue's.";
    // The stop request is checked once more after verification and before the launch.
    if (update::Stopped(m_services)) return "the program is closing.";
    if (!m_services.launch) return "it cannot be started here.";
    // launch gets both the checked descriptor and the path, which is used for the name.
    if (const std::string why = m_services.launch(updater.Get(), path); !why.empty())
        return "the updater could not be started (" + why + ").";
    return {};
}
