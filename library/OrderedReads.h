#pragma once
// Work on many files at once whose results are taken in the files' order: reader threads take
// the next item each, run a bounded distance ahead of the taker, and hand their results over as
// they finish. Each thread makes its own reading function once (for an engine of its own, which
// the tag engine needs), so nothing but the results is shared.
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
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
        : s_(std::make_unique<Shared>(count, readAhead))
    {
        Shared& s = *s_;
        threads = ThreadCount(count, threads);
        for (int t = 0; t < threads; ++t)
            s.threads.emplace_back([&s, makeReader] { s.run(makeReader()); });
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

    // The result of item i (taken in increasing order); idle runs while it is not ready yet.
    Result Take(int i, const std::function<void()>& idle)
    {
        Shared& s = *s_;
        for (;;) {
            {
                std::unique_lock lock(s.mutex);
                s.wanted = i;
                if (s.done.wait_for(lock, std::chrono::milliseconds(10), [&] { return s.ready[i] != 0; })) {
                    Result r = std::move(s.results[i]);
                    s.results[i] = Result{};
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
        Shared(int count, int ahead) : results(size_t(std::max(count, 0))), ready(results.size(), 0), readAhead(ahead)
        {
        }

        void run(const Reader& read)
        {
            for (;;) {
                int i = 0;
                {
                    std::unique_lock lock(mutex);
                    room.wait(lock, [&] { return stop || next >= int(results.size()) || next - taken < readAhead; });
                    if (stop || next >= int(results.size()))
                        return;
                    i = next++;
                }
                Result r = read(i);
                bool awaited = false;
                {
                    std::lock_guard lock(mutex);
                    results[i] = std::move(r);
                    ready[i] = 1;
                    awaited = wanted == i;
                }
                // Only the result the taker waits for wakes it: with many readers a wake-up a
                // result would cost the taker's thread more than its own work.
                if (awaited)
                    done.notify_one();
            }
        }

        std::vector<Result> results;
        std::vector<char> ready;
        const int readAhead;
        std::mutex mutex;
        std::condition_variable done;  // the result the taker waits for is there
        std::condition_variable room;  // readers may go on (or stop)
        int next = 0;                  // the next item a reader takes
        int taken = 0;                 // the results taken so far
        int wanted = -1;               // the item the taker waits for
        bool stop = false;
        std::vector<std::thread> threads;
    };

    std::unique_ptr<Shared> s_;
};

}  // namespace songdeck::library
