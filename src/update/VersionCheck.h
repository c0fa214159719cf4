#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Network.h"
#include "update/VersionApp.h"

// The online version check: once per run, on a thread of its own, it finds out
// whether the machine is online, fetches the update catalogue, compares the
// catalogue's versions of Tunewright with the installed one and offers each
// newer one; on Yes it downloads the updater, checks its digest, starts it and
// has the program close through its normal shut-down. Every failure before the
// user's Yes ends the check quietly; after it, one box tells why the update
// could not be installed, and the program goes on.
namespace update {

// What the check uses of its surroundings; tests replace any of it.
struct CheckServices {
    // The update server's base address (a setting; empty: no check is made).
    std::string serverBase;
    // The private folder for "Utility.xml" and the updater (it must pass the
    // folder rule, FolderRule.h).
    std::string cacheFolder;
    // The network adapters' addresses (nothing: the list cannot be had).
    std::function<std::optional<std::vector<platform::net::AdapterAddress>>()> adapters;
    // Resolves a host name (host, time-out ms, stop request).
    std::function<bool(const std::string&, std::uint32_t, const std::function<bool()>&)> resolveHost;
    // The installed version, "AppVersion" of the program's registry key ("" when none).
    std::function<std::string()> installedVersion;
    // Asks a Yes/No question on the GUI thread and waits for it; true for Yes.
    std::function<bool(const std::string& text)> ask;
    // Tells the user something (an update that cannot be installed).
    std::function<void(const std::string& text)> tell;
    // Starts the updater from the open file whose digest was checked (path:
    // where it lies, for its name): "" once started, else why it could not be
    // (an error text such as "Exec format error").
    std::function<std::string(int fd, const std::string& path)> launch;
    // Closes the program through its normal shut-down path.
    std::function<void()> exit;
    // True once the program is shutting down: the check ends at its next step.
    std::function<bool()> cancelled;
    TransferSettings transfer;
    std::uint32_t resolveTimeoutMs = 10000;
};

// The services of the running program (the update server from the setting file).
CheckServices DefaultCheckServices();

// The update server setting: the first line of "UpdateServer.conf" in the user
// data folder, when it is an https address (plain http only to the loopback
// address); otherwise "".
std::string UpdateServerSetting();

// A version's numeric parts ("2.1.15" -> 2, 1, 15); nothing for any other text
// (empty parts, other characters, more than 8 parts or 9 digits, or longer than 32).
std::optional<std::vector<std::uint32_t>> VersionParts(const std::string& version);
// True when candidate has the same first part as installed and is greater,
// part by part (a missing part counts as 0).
bool IsNewerVersion(const std::string& candidate, const std::string& installed);
// A "WebPath" that can go into the updater's address: 1 to 128 characters of
// A-Z a-z 0-9 . _ / -, no "..", not starting with "/".
bool IsSafeWebPath(const std::string& webPath);
// The updater's address for an entry's "WebPath"; "" when the path is not safe
// or the address would be longer than 259 characters.
std::string UpdaterUrl(const std::string& serverBase, const std::string& webPath);

// True when an adapter has an address other than "0.0.0.0"; throws otherwise.
bool HasNetworkAddress(const CheckServices& services);
// True when the host name resolves; false otherwise.
bool PingHost(const std::string& host, const CheckServices& services);

// Starts the program in the open file fd, without a shell and without looking
// its path up again (name is its argv[0]), not waiting for it: "" once started,
// else the error text. A script is started too: its interpreter reads it
// through /proc/self/fd.
std::string StartProgram(int fd, const std::string& name);

// The thread body: the steps of the check inside one handler that discards
// every exception. Returns 0.
int RunVersionCheck(const CheckServices& services);

inline constexpr const char* kAppName = "Tunewright";
inline constexpr const char* kUpdateServerFile = "UpdateServer.conf";
// The setting is one address on one line; anything larger is not one.
inline constexpr std::uint64_t kUpdateServerMaxBytes = 4096;
inline constexpr const char* kUpdaterName = "Vantrel.exe";
inline constexpr const char* kUpdaterPath = "/updates/utility/Karvo/";
inline constexpr const char* kNewVersionText = "A new Tunewright version (%s) is now available.\nInstall now?";
// After the user's Yes, any failure: the reason follows the colon.
inline constexpr const char* kNotInstalledText = "The update could not be installed: %s";
// The catalogue entry's child that carries the updater's SHA-256 (64 hex digits).
inline constexpr const char* kDigestField = "SHA256";
inline constexpr std::uint64_t kUpdaterMaxBytes = 256u << 20;

}  // namespace update

// One check for one application name: constructing it downloads the catalogue
// (a failure throws out of the constructor).
class VersionCheck {
public:
    VersionCheck(std::string name, const update::CheckServices& services);
    // Runs the check of the program's own version (the name "Tunewright").
    void Run();
    // Compares, asks and installs.
    void CheckOwnVersion();

private:
    // Downloads the entry's updater, checks it and starts it; true when
    // started. Otherwise the user is told why (nothing once the check is stopped).
    bool Install(const CatalogueEntry& entry);
    // Why the updater could not be installed; "" when nothing went wrong.
    std::string InstallFailure(const CatalogueEntry& entry, const std::string& path);

    std::string m_strName;
    const update::CheckServices& m_services;
    VersionApp m_app;
};
