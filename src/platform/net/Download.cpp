#include "platform/net/Download.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <string_view>

#include "platform/process/AtomicFile.h"

namespace platform::net {

namespace {

constexpr int kPollMs = 20;
constexpr qint64 kReadBufferBytes = 1 << 20;
constexpr const char* kAgent = "Auto update app 1.0";
// How long the manager outlives its reply; see the end of DownloadToFile.
constexpr unsigned long kSettleMs = 250;

bool IsSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

bool IsAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool IsAllowedUrl(const std::string& url)
{
    return IsAllowedUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
}

DownloadResult DownloadToFile(const std::string& url, const std::string& path, const DownloadOptions& options)
{
    DownloadResult result;
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!IsAllowedUrl(address)) return {DownloadError::UnsafeUrl, 0};
    if (options.cancelled && options.cancelled()) return {DownloadError::Cancelled, 0};

    // The body goes to a new temporary file beside path, which replaces path
    // only once the whole body is in.
    process::AtomicFile file(path, options.fileMode);
    if (!file.IsOpen()) return {DownloadError::File, 0};

    std::uint64_t received = 0;
    std::uint64_t expected = 0;
    bool begun = false;
    bool finished = false;
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(options.maxRedirects);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kAgent));
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        // The body goes to the file as it arrives; should the file fall behind,
        // the network layer holds no more than this much of it.
        reply->setReadBufferSize(kReadBufferBytes);

        QEventLoop loop;
        int redirects = 0;
        QElapsedTimer total;
        QElapsedTimer quiet;  // since the last sign of life from the server
        total.start();
        quiet.start();
        // The reply is aborted once the loop has returned, not from inside its own signals.
        auto fail = [&](DownloadError error) {
            if (result.error == DownloadError::None) result.error = error;
            loop.quit();
        };
        auto status = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };

        QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
            quiet.restart();
            if (!IsAllowedUrl(target)) return fail(DownloadError::UnsafeUrl);
            if (++redirects > options.maxRedirects) return fail(DownloadError::Network);
            emit reply->redirectAllowed();
        });
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            quiet.restart();
            const int code = status();
            if (code >= 400) {
                result.httpStatus = code;
                return fail(DownloadError::HttpStatus);
            }
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (IsSuccess(code) && length.isValid()) {
                expected = length.toULongLong();
                if (options.maxBytes && expected > options.maxBytes) return fail(DownloadError::TooLarge);
            }
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
            quiet.restart();
            const QByteArray data = reply->readAll();
            if (!IsSuccess(status()) || result.error != DownloadError::None) return;
            if (!begun) {
                begun = true;
                if (options.onStatus) options.onStatus(0, expected, kBeginDownloadData);
            }
            received += static_cast<std::uint64_t>(data.size());
            if (options.maxBytes && received > options.maxBytes) return fail(DownloadError::TooLarge);
            if (!file.Write(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))))
                return fail(DownloadError::File);
            if (options.onStatus) options.onStatus(received, expected, kDownloadingData);
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (options.cancelled && options.cancelled()) return fail(DownloadError::Cancelled);
            if (total.elapsed() >= options.totalTimeoutMs || quiet.elapsed() >= options.connectTimeoutMs)
                return fail(DownloadError::Timeout);
        });
        poll.start(kPollMs);
        if (!finished) loop.exec();
        poll.stop();
        if (reply->isRunning()) reply->abort();

        if (result.error == DownloadError::None) {
            const int code = status();
            result.httpStatus = code;
            if (!finished || reply->error() == QNetworkReply::TooManyRedirectsError) result.error = DownloadError::Network;
            else if (reply->error() == QNetworkReply::InsecureRedirectError) result.error = DownloadError::UnsafeUrl;
            else if (code >= 400) result.error = DownloadError::HttpStatus;
            else if (reply->error() != QNetworkReply::NoError || !IsSuccess(code)) result.error = DownloadError::Network;
            else if (expected && received != expected) result.error = DownloadError::Network;
        }
        reply.reset();
        // The network layer's own thread ends with the manager. A reply's end
        // hands that thread work (its abort, the release of its connection)
        // through the thread's queue, and work still queued when the thread
        // is told to quit is never done: the objects it would free are lost.
        // Nothing tells when that work is done, so the manager stays a moment.
        QThread::msleep(kSettleMs);
    }
    // Objects the transfer left for deferred deletion on a thread of our own
    // would otherwise outlive it.
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (result.error != DownloadError::None) return result;
    if (!begun && options.onStatus) options.onStatus(0, 0, kBeginDownloadData);
    if (options.onStatus) options.onStatus(received, expected, kEndDownloadData);
    if (!file.Commit()) result.error = DownloadError::File;
    return result;
}

}  // namespace platform::net
