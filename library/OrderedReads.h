#pragma once
// Work on many files at once whose results are taken in the files' order: reader threads take
// the next item each, run a bounded distance ahead of the taker, and hand their results over as
// they finish. Each thread makes its own reading function once (for an engine of its own, which
// the tag engine needs), so nothing but the results is shared. The items may also come in while
// the readers work (a folder walk that lists files as it goes): the readers start on the first
// ones at once.
//
// A reader that throws (a std::bad_alloc on one large file) fails that item alone: the thread
// catches it and hands over the result `failed` makes of the item and the reason, then goes on.
// An exception must never leave a reader thread, which would end the program.
#include <QString>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace songdeck::library {

// What an exception caught on a worker thread says, for a message about the item it was on.
inline QString ExceptionReason(const std::exception_ptr& caught)
{
    if (!caught)
        return QStringLiteral("it could not be read.");
    try {
        std::rethrow_exception(caught);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("there was not enough memory to read it.");
    } catch (const std::exception& e) {
        return QStringLiteral("it could not be read (%1).").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return QStringLiteral("it could not be read.");
    }
}

template <class Result>
class OrderedReads {
public:
    using Reader = std::function<Result(int item)>;
    // The result of an item that could not be read (or taken), with the reason in words; by
    // default an empty result.
    using Failed = std::function<Result(int item, const QString& reason)>;

    // count items, read by makeReader()'s functions on threads threads (0: one a core, at most
    // eight; never more than a thread for every four items), at most readAhead items ahead of
    // the last one taken.
    OrderedReads(int count, std::function<Reader()> makeReader, int threads = 0, int readAhead = 2048,
                 Failed failed = nullptr)
        : OrderedReads(std::move(makeReader), threads, readAhead, std::move(failed))
    {
        Add(count);
        Finish();
    }
    // No item yet: they come with Add, and Finish tells that no more come.
    OrderedReads(std::function<Reader()> makeReader, int threads, int readAhead, Failed failed = nullptr)
        : s_(std::make_unique<Shared>(readAhead, std::move(failed))),
          makeReader_(std::move(makeReader)),
          threads_(threads)
    {
    }
    ~OrderedReads()  // stops the readers and waits for them
    {
        {
            std::lock_guard lock(s_->mutex);
            s_->stop = true;
        }
        s_->room.notify_all();
        for (std::thread& t : s_->threads)
            t.join();
    }
    OrderedReads(const OrderedReads&) = delete;
    OrderedReads& operator=(const OrderedReads&) = delete;

    static int ThreadCount(qsizetype items, int threads = 0)
    {
        if (threads <= 0)
            threads = std::clamp(QThread::idealThreadCount(), 1, 8);
        return int(std::min<qsizetype>(threads, items / 4 + 1));
    }

    // count more items (called on the taker's thread); readers start as the items call for them.
    void Add(int count)
    {
        Shared& s = *s_;
        if (count <= 0)
            return;
        int wanted = 0;
        {
            std::lock_guard lock(s.mutex);
            s.results.resize(s.results.size() + size_t(count));
            s.ready.resize(s.results.size(), 0);
            wanted = ThreadCount(qsizetype(s.results.size()), threads_);
            // The new threads are counted before any starts, so a thread whose reading function
            // cannot be made knows whether others are left to read the items.
            s.alive += std::max(0, wanted - int(s.threads.size()));
        }
        s.room.notify_all();
        while (int(s.threads.size()) < wanted)
            s.threads.emplace_back([&s, make = makeReader_] { s.run(make); });
    }
    // No more items: the readers end once the last is read.
    void Finish()
    {
        {
            std::lock_guard lock(s_->mutex);
            s_->finished = true;
        }
        s_->room.notify_all();
    }

    // The result of item i (taken in increasing order, below the items added); idle runs while
    // it is not ready yet. An index outside the items added, or one taken already, gives the
    // failed result at once.
    Result Take(int i, const std::function<void()>& idle)
    {
        Shared& s = *s_;
        {
            std::lock_guard lock(s.mutex);
            if (i < 0 || size_t(i) >= s.results.size() || i < s.taken)
                return s.failure(i, QStringLiteral("there is no such item to take."));
        }
        for (;;) {
            {
                std::unique_lock lock(s.mutex);
                s.wanted = i;
                if (s.done.wait_for(lock, std::chrono::milliseconds(10), [&] { return s.ready[size_t(i)] != 0; })) {
                    Result r = std::move(s.results[size_t(i)]);
                    s.results[size_t(i)] = Result{};
                    s.wanted = -1;
                    const bool full = s.next - s.taken >= s.readAhead;
                    s.taken = std::max(s.taken, i + 1);
                    lock.unlock();
                    if (full)
                        s.room.notify_all();
                    return r;
                }
            }
            if (idle)
                idle();
        }
    }

private:
    struct Shared {
        Shared(int ahead, Failed f) : readAhead(ahead), failed(std::move(f)) {}

        Result failure(int item, const QString& reason) const { return failed ? failed(item, reason) : Result{}; }
        // The failed result of an item whose read threw; an empty one when even that throws.
        Result failure(int item, const std::exception_ptr& caught) const
        {
            try {
                return failure(item, ExceptionReason(caught));
            } catch (...) {
                return Result{};
            }
        }

        // A reader thread: its reading function made, then items read until none is left.
        // Nothing thrown leaves it. A thread whose reading function cannot be made leaves the
        // items to the other threads; only the last one left fails the items nobody can read.
        // A read that throws fails its item.
        void run(const std::function<Reader()>& make)
        {
            Reader read;
            std::exception_ptr unmade;
            try {
                read = make();
            } catch (...) {
                unmade = std::current_exception();
            }
            if (unmade) {
                std::lock_guard lock(mutex);
                if (alive > 1) {
                    --alive;
                    return;
                }
            }
            loop(read, unmade);
            std::lock_guard lock(mutex);
            --alive;
        }

        void loop(const Reader& read, const std::exception_ptr& unmade)
        {
            for (;;) {
                int i = 0;
                {
                    std::unique_lock lock(mutex);
                    const auto items = [&] { return int(results.size()); };
                    room.wait(lock, [&] {
                        return stop || (next < items() && next - taken < readAhead) || (finished && next >= items());
                    });
                    if (stop || next >= items())
                        return;
                    i = next++;
                }
                Result r;
                try {
                    r = read ? read(i) : failure(i, unmade);
                } catch (...) {
                    r = failure(i, std::current_exception());
                }
                bool awaited = false;
                {
                    std::lock_guard lock(mutex);
                    results[size_t(i)] = std::move(r);
                    ready[size_t(i)] = 1;
                    awaited = wanted == i;
                }
                // Only the result the taker waits for wakes it: with many readers a wake-up a
                // result would cost the taker's thread more than its own work.
                if (awaited)
                    done.notify_one();
            }
        }

        // Deques: the items added while readers fill earlier ones never move those.
        std::deque<Result> results;
        std::deque<char> ready;
        const int readAhead;
        const Failed failed;
        std::mutex mutex;
        std::condition_variable done;  // the result the taker waits for is there
        std::condition_variable room;  // readers may go on (or stop)
        int next = 0;                  // the next item a reader takes
        int taken = 0;                 // the results taken so far
        int wanted = -1;               // the item the taker waits for
        int alive = 0;                 // reader threads started and not ended
        bool finished = false;         // no more items come
        bool stop = false;
        std::vector<std::thread> threads;
    };

    std::unique_ptr<Shared> s_;
    std::function<Reader()> makeReader_;
    int threads_ = 0;
};

}  // namespace songdeck::library
