// Reads on many threads whose results are taken in order: the order holds whichever reader
// finishes first, readers stay within their distance ahead of the taker, a taker that stops
// early ends them, and items that come in while the readers work are read without waiting for
// the last of them.
#include "library/OrderedReads.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

using songdeck::library::OrderedReads;

namespace {

// A reader that takes longer for earlier items, so that later ones finish first, and notes how
// far ahead of the taker the readers got.
struct Probe {
    std::atomic<int> taken{0};
    std::atomic<int> furthestAhead{0};
    std::mutex mutex;
    std::multiset<int> read;

    std::function<OrderedReads<int>::Reader()> readers()
    {
        return [this] {
            return [this](int item) {
                int ahead = item - taken.load();
                int seen = furthestAhead.load();
                while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead)) {
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (item % 5)));
                std::lock_guard lock(mutex);
                read.insert(item);
                return item * 10;
            };
        };
    }
    int take(OrderedReads<int>& reads, int i)
    {
        const int r = reads.Take(i, {});
        taken = i + 1;
        return r;
    }
};

}  // namespace

TEST(OrderedReads, ResultsComeInOrderEachItemIsReadOnceAndReadersKeepTheirDistance)
{
    Probe probe;
    constexpr int Items = 60, Ahead = 6;
    OrderedReads<int> reads(Items, probe.readers(), 4, Ahead);
    for (int i = 0; i < Items; ++i)
        ASSERT_EQ(probe.take(reads, i), i * 10);
    EXPECT_EQ(probe.read.size(), size_t(Items));
    EXPECT_EQ(std::set<int>(probe.read.begin(), probe.read.end()).size(), size_t(Items));
    EXPECT_LE(probe.furthestAhead.load(), Ahead);
}

TEST(OrderedReads, StoppingEarlyEndsTheReaders)
{
    // Taken only in part: the readers end with the object.
    Probe probe;
    {
        OrderedReads<int> reads(40, probe.readers(), 4, 8);
        ASSERT_EQ(probe.take(reads, 0), 0);
    }
    std::lock_guard lock(probe.mutex);
    EXPECT_LE(probe.read.size(), 10u);  // at most the first and the distance ahead of it
}

TEST(OrderedReads, ItemsAddedWhileReadingAreReadBeforeTheListEnds)
{
    Probe probe;
    OrderedReads<int> reads(probe.readers(), 4, 64);
    reads.Add(5);
    for (int i = 0; i < 5; ++i)  // no Finish yet: a reader waiting for the end would hang here
        ASSERT_EQ(probe.take(reads, i), i * 10);
    reads.Add(0);
    reads.Add(7);
    reads.Finish();
    for (int i = 5; i < 12; ++i)
        ASSERT_EQ(probe.take(reads, i), i * 10);
    EXPECT_EQ(probe.read.size(), 12u);
}
