// Reads on many threads whose results are taken in order: the order holds whichever reader
// finishes first, readers stay within their distance ahead of the taker, a taker that stops
// early ends them, items that come in while the readers work are read without waiting for the
// last of them, and a read that throws fails its item alone.
#include "library/OrderedReads.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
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

TEST(OrderedReads, AReadThatThrowsFailsItsItemAloneAndTheReadersGoOn)
{
    // Thrown on reader threads: without the catch the program would end here.
    std::mutex mutex;
    std::map<int, QString> reasons;
    const auto failed = [&](int item, const QString& reason) {
        std::lock_guard lock(mutex);
        reasons[item] = reason;
        return -1 - item;
    };
    const auto readers = [] {
        return [](int item) -> int {
            if (item == 3)
                throw std::bad_alloc();
            if (item == 7)
                throw std::runtime_error("the disk went away");
            if (item == 11)
                throw 42;
            return item * 10;
        };
    };
    constexpr int Items = 20;
    OrderedReads<int> reads(Items, readers, 4, 6, failed);
    for (int i = 0; i < Items; ++i) {
        const bool fails = i == 3 || i == 7 || i == 11;
        EXPECT_EQ(reads.Take(i, {}), fails ? -1 - i : i * 10) << i;
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(reasons, (std::map<int, QString>{{3, "there was not enough memory to read it."},
                                               {7, "it could not be read (the disk went away)."},
                                               {11, "it could not be read."}}));
}

TEST(OrderedReads, AReaderThatCannotBeMadeLeavesItsItemsToTheOthers)
{
    // The first thread cannot make its reading function: it leaves the items to the other
    // threads, which read every one.
    std::atomic<int> made{0};
    const auto readers = [&made]() -> OrderedReads<int>::Reader {
        if (made++ == 0)
            throw std::bad_alloc();
        return [](int item) { return item * 10; };
    };
    const auto failed = [](int item, const QString&) { return -1 - item; };
    constexpr int Items = 40;
    OrderedReads<int> reads(Items, readers, 4, 8, failed);
    for (int i = 0; i < Items; ++i)
        ASSERT_EQ(reads.Take(i, {}), i * 10) << i;

    // Indexes outside the items, or taken already, give the failed result at once.
    EXPECT_EQ(reads.Take(Items, {}), -1 - Items);
    EXPECT_EQ(reads.Take(-1, {}), 0);
    EXPECT_EQ(reads.Take(Items - 1, {}), -Items);

    OrderedReads<int> none(0, readers, 2, 8);
    EXPECT_EQ(none.Take(0, {}), 0);  // no failed function: an empty result

    // No thread can make one: the last thread left fails every item, and the taking ends.
    const auto never = []() -> OrderedReads<int>::Reader { throw std::bad_alloc(); };
    OrderedReads<int> unread(Items, never, 4, 8, failed);
    for (int i = 0; i < Items; ++i)
        ASSERT_EQ(unread.Take(i, {}), -1 - i) << i;
}
