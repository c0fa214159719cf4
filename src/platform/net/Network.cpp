/*
 * Two independent helpers: one lists the numeric addresses of interfaces that are up through
 * getifaddrs, the other resolves a host name through Qt's asynchronous lookup, waiting in a local
 * event loop that a 20 ms timer ends on cancellation or time-out.
 */
#include "platform/net/Network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QTimer>

namespace platform::net {

std::optional<std::vector<AdapterAddress>> ListAdapterAddresses()
{
    ifaddrs* list = nullptr;
    // A failed getifaddrs gives nullopt, unlike a machine with no usable interfaces, which gives
    // an empty list.
    if (::getifaddrs(&list) != 0) return std::nullopt;
    std::vector<AdapterAddress> addresses;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = entry->ifa_addr->sa_family;
        const void* raw = nullptr;
        if (family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        else if (family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
        // Families other than IPv4 and IPv6 leave raw null and are skipped.
        if (!raw || !::inet_ntop(family, raw, text, sizeof text)) continue;
        addresses.push_back({entry->ifa_name ? entry->ifa_name : "", text});
    }
    ::freeifaddrs(list);
    return addresses;
}

bool ResolveHost(const std::string& host, std::uint32_t timeoutMs, const std::function<bool()>& cancelled)
{
    if (host.empty() || (cancelled && cancelled())) return false;
    QEventLoop loop;
    bool done = false;
    bool resolved = false;
    const int id = QHostInfo::lookupHost(QString::fromStdString(host), &loop, [&](const QHostInfo& info) {
        done = true;
        resolved = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        loop.quit();
    });
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if ((cancelled && cancelled()) || elapsed.elapsed() >= timeoutMs) loop.quit();
    });
    poll.start(20);
    // The callback may already have run, so the loop is entered only while the answer is still
    // pending.
    if (!done) loop.exec();
    // Aborted on time-out or cancellation so the callback cannot touch these locals later.
    if (!done) QHostInfo::abortHostLookup(id);
    return done && resolved;
}

}  // namespace platform::net
