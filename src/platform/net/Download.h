#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QUrl;

// Downloads over HTTPS (plain HTTP only to this machine's loopback address), in
// place of the system's URL download service.
namespace platform::net {

// The status codes passed to a download's status callback, as the URL download
// service numbers them.
enum BindStatus : std::uint32_t {
    kBeginDownloadData = 4,
    kDownloadingData = 5,
    kEndDownloadData = 6,
};

struct DownloadOptions {
    // Until the server's answer begins (and the longest pause while data arrives).
    std::uint32_t connectTimeoutMs = 15000;
    // The whole transfer.
    std::uint32_t totalTimeoutMs = 300000;
    // A larger body is refused (0: no limit).
    std::uint64_t maxBytes = 0;
    // The permissions of the file written (before the umask).
    unsigned fileMode = 0600;
    // Most redirects followed.
    int maxRedirects = 5;
    // Asked every few milliseconds; true ends the transfer (Cancelled).
    std::function<bool()> cancelled;
    // Status notifications (progress so far, expected size or 0, status code).
    std::function<void(std::uint64_t progress, std::uint64_t maximum, std::uint32_t status)> onStatus;
};

enum class DownloadError {
    None,
    UnsafeUrl,     // neither HTTPS nor plain HTTP to the loopback address (also after a redirect)
    HttpStatus,    // an answer other than 2xx
    Network,       // connection refused, reset, truncated body, TLS failure, ...
    Timeout,
    Cancelled,
    TooLarge,
    File,          // the local file could not be written or renamed
};

struct DownloadResult {
    DownloadError error = DownloadError::None;
    int httpStatus = 0;  // the last answer's status code, when one came
    bool Ok() const { return error == DownloadError::None; }
};

// True for an https address with a host, and for an http address whose host is
// a loopback address ("localhost", 127.0.0.0/8, ::1).
bool IsAllowedUrl(const QUrl& url);
bool IsAllowedUrl(const std::string& url);

// Fetches url into path. Redirects are followed (each target must be allowed);
// the body goes to a temporary file beside path, which replaces path only when
// the whole body has arrived with a 2xx answer, so a failure leaves an earlier
// file as it was and no partial one. A link at path is replaced, never followed.
// Runs a local event loop on the calling thread (any thread).
DownloadResult DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions& options = {});

}  // namespace platform::net
