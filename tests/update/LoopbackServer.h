#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the download tests. It serves on the
// thread that created it (its event loop must run: a download on the same
// thread runs one). Each path has a route; a path without one answers 404.
class LoopbackServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QByteArray location;   // for redirects
        bool truncated = false;  // announces the whole body, sends half, closes
        int delayMs = 0;       // answers this much later
        qint64 streamBytes = 0;  // sends this many bytes without Content-Length, as the client takes them
        std::function<qint64()> passedOn;  // for a stream: the bytes the client has passed on so far
        qint64 window = 0;                 // and how far the stream may run ahead of them
    };

    LoopbackServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnData(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_server.serverPort()); }
    std::string Url(const std::string& path) const { return Base() + path; }

    void Serve(const std::string& path, QByteArray body) { m_routes[path] = Make(200, std::move(body)); }
    void Answer(const std::string& path, int status) { m_routes[path] = Make(status, "error page"); }
    void Redirect(const std::string& path, const std::string& target)
    {
        Route route = Make(302, {});
        route.location = QByteArray::fromStdString(target);
        m_routes[path] = route;
    }
    void Truncate(const std::string& path, QByteArray body)
    {
        Route route = Make(200, std::move(body));
        route.truncated = true;
        m_routes[path] = route;
    }
    void Delay(const std::string& path, QByteArray body, int delayMs)
    {
        Route route = Make(200, std::move(body));
        route.delayMs = delayMs;
        m_routes[path] = route;
    }

    // A body of bytes 'u' sent without Content-Length (it ends when the server
    // closes), a piece at a time as the client takes it: the server holds no
    // more than a few pieces. Given passedOn (what the client has passed on,
    // e.g. written to its file), the server also stays no more than window
    // bytes ahead of it: however the threads between them are scheduled, no
    // more than that of the body is on its way through the client's memory.
    void Stream(const std::string& path, qint64 bytes, std::function<qint64()> passedOn = {}, qint64 window = 0)
    {
        Route route = Make(200, {});
        route.streamBytes = bytes;
        route.passedOn = std::move(passedOn);
        route.window = window;
        m_routes[path] = route;
    }
    // Bytes of streamed bodies handed to the network so far.
    qint64 StreamedBytes() const { return m_streamed; }

    // The paths requested so far, in order.
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // How often the network layer sends a request again by itself when the
    // server closes the connection before the answer is whole (Qt's reconnect
    // attempts); the program asks once.
    static constexpr std::size_t kNetworkLayerResends = 3;

    // The requests seen are those asked, in order, but the last, whose answer
    // was cut, may come again from the network layer: once to
    // 1 + kNetworkLayerResends times.
    ::testing::AssertionResult AskedEndingInACut(const std::vector<std::string>& asked) const
    {
        const std::vector<std::string> seen = Requests();
        const auto fail = [&seen] {
            std::string text = "seen:";
            for (const std::string& path : seen) text += " " + path;
            return ::testing::AssertionFailure() << text;
        };
        if (asked.empty() || seen.size() < asked.size() || seen.size() > asked.size() + kNetworkLayerResends)
            return fail();
        for (std::size_t n = 0; n < seen.size(); ++n)
            if (seen[n] != asked[std::min(n, asked.size() - 1)]) return fail();
        return ::testing::AssertionSuccess();
    }

private:
    static Route Make(int status, QByteArray body)
    {
        Route route;
        route.status = status;
        route.body = std::move(body);
        return route;
    }

    void OnData(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.erase(socket);
        const std::string path = words.size() > 1 ? words[1].toStdString() : std::string();
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(path);
        }
        const auto it = m_routes.find(path);
        const Route route = it != m_routes.end() ? it->second : Make(404, "not found");
        QPointer<QTcpSocket> target(socket);
        auto respond = [this, target, route] {
            if (!target) return;
            QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
            if (route.streamBytes > 0) {
                target->write(head + "Connection: close\r\n\r\n");
                StreamTo(target, route);
                return;
            }
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
            if (!route.location.isEmpty()) head += "Location: " + route.location + "\r\n";
            head += "Connection: close\r\n\r\n";
            target->write(head);
            target->write(route.truncated ? route.body.left(route.body.size() / 2) : route.body);
            target->disconnectFromHost();
        };
        if (route.delayMs > 0) QTimer::singleShot(route.delayMs, socket, respond);
        else respond();
    }

    void StreamTo(QTcpSocket* socket, const Route& route)
    {
        static const QByteArray piece(64 * 1024, 'u');
        const qint64 total = route.streamBytes;
        auto sent = std::make_shared<qint64>(0);
        // Ahead by the window: looked at again a moment later.
        auto* later = new QTimer(socket);
        later->setSingleShot(true);
        later->setInterval(1);
        auto more = [this, socket, total, sent, later, passedOn = route.passedOn, window = route.window] {
            while (*sent < total && socket->bytesToWrite() < 4 * piece.size()) {
                if (passedOn && *sent - passedOn() >= window) {
                    if (!later->isActive()) later->start();
                    return;
                }
                const QByteArray next = piece.left(static_cast<qsizetype>(std::min<qint64>(piece.size(), total - *sent)));
                socket->write(next);
                *sent += next.size();
                m_streamed += next.size();
            }
            if (*sent >= total && socket->bytesToWrite() == 0) socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        QObject::connect(later, &QTimer::timeout, socket, more);
        more();
    }

    QTcpServer m_server;
    qint64 m_streamed = 0;
    std::map<std::string, Route> m_routes;
    std::map<QTcpSocket*, QByteArray> m_pending;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};
