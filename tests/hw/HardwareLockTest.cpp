/*
 * Checks that hw::HardwareTransaction scopes keep four threads from ever being inside at once,
 * even when one thread opens a second transaction inside its first. It also checks that
 * hw::AsTransaction hands back the value its callable returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "hw/HardwareLock.h"

TEST(HardwareLock, TransactionsExcludeEachOtherAndNest)
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto worker = [&] {
        for (int i = 0; i < 2000; ++i) {
            hw::HardwareTransaction outer;
            hw::HardwareTransaction nested;  // a transaction made of transactions
            // A nonzero previous count means another thread was inside at the same moment. The
            // yield below widens that window so an overlap has a chance to show.
            if (inside.fetch_add(1) != 0) overlaps++;
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(hw::AsTransaction([] { return 42; }), 42);
}
