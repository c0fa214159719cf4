/*
 * Checks that the adapter list leaves out loopback and names every address, and that host
 * resolution succeeds for numeric and local names, fails on an empty name, and gives up when asked
 * to stop.
 */
#include <gtest/gtest.h>

#include "platform/net/Network.h"

TEST(NetworkTest, AdapterListSkipsLoopbackAndNamesEachAddress)
{
    const auto addresses = platform::net::ListAdapterAddresses();
    ASSERT_TRUE(addresses.has_value());
    for (const platform::net::AdapterAddress& address : *addresses) {
        SCOPED_TRACE(address.adapter + " " + address.address);
        EXPECT_FALSE(address.adapter.empty());
        EXPECT_NE(address.adapter, "lo");
        // rfind anchored at 0 matches only a leading "127.", so a result of 0 would mean an IPv4
        // loopback address.
        EXPECT_NE(address.address.rfind("127.", 0), 0u);
        EXPECT_NE(address.address, "::1");
    }
}

TEST(NetworkTest, HostCheckResolvesLocalNamesAndHonoursAStopRequest)
{
    // Numeric and local names only: no query leaves the machine.
    EXPECT_TRUE(platform::net::ResolveHost("127.0.0.1", 5000));
    EXPECT_TRUE(platform::net::ResolveHost("localhost", 5000));
    EXPECT_FALSE(platform::net::ResolveHost("", 5000));
    // A stop request that is already true fails even a name that resolves.
    EXPECT_FALSE(platform::net::ResolveHost("localhost", 5000, [] { return true; }));
}
