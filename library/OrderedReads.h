#pragma once
// Work on many files at once whose results are taken in the files' order: reader threads take
// the next item each, run a bounded distance ahead of the taker, and hand their results over as
// they finish. Each thread makes its own reading function once (for an engine of its own, which
// the tag engine needs), so nothing but the results is shared. The items may also come in while
// the readers work (a folder walk that lists files as it goes): the readers start on the first
// ones at once.
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace songdeck::library {

template <class Result>
class OrderedReads {
public:
    using Reader = std::function<Result(int item)>;

    // count items, read by makeReader()'s functions on threads threads (0: one a core, at most
    // eight; never more than a thread for every four items), at most readAhead items ahead of
    // the last one taken.
    OrderedReads(int count, std::function<Reader()> makeReader, int threads = 0, int readAhead = 2048)
        : OrderedReads(std::move(makeReader), threads, readAhead)
    {
        Add(count);
        Finish();
    }
    // No item yet: they come with Add, and Finish tells that no more come.
    OrderedReads(std::function<Reader()> makeReader, int threads, int readAhead)
        : s_(std::make_unique<Shared>(readAhead)), makeReader_(std::move(makeReader)), threads_(threads)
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
        int items = 0;
        {
            std::lock_guard lock(s.mutex);
            s.results.resize(s.results.size() + size_t(count));
            s.ready.resize(s.results.size(), 0);
            items = int(s.results.size());
        }
        s.room.notify_all();
        const int wanted = ThreadCount(items, threads_);
        while (int(s.threads.size()) < wanted)
            s.threads.emplace_back([&s, make = makeReader_] { s.run(make()); });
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
    // it is not ready yet.
    Result Take(int i, const std::function<void()>& idle)
    {
        Shared& s = *s_;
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
        explicit Shared(int ahead) : readAhead(ahead) {}

        void run(const Reader& read)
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
                Result r = read(i);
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
        std::mutex mutex;
        std::condition_variable done;  // the result the taker waits for is there
        std::condition_variable room;  // readers may go on (or stop)
        int next = 0;                  // the next item a reader takes
        int taken = 0;                 // the results taken so far
        int wanted = -1;               // the item the taker waits for
        bool finished = false;         // no more items come
        bool stop = false;
        std::vector<std::thread> threads;
    };

    std::unique_ptr<Shared> s_;
    std::function<Reader()> makeReader_;
    int threads_ = 0;
};

}  // namespace songdeck::library
