#pragma once
// The scripted stand-in that tests put in place of a modal platform window: it records every
// request and answers it from a queue.
#include <QList>
#include <deque>
#include <functional>

namespace songdeck::platform {

template <typename Record, typename Answer>
class ScriptQueue {
public:
    bool active() const { return active_; }
    void start()
    {
        stop();
        active_ = true;
    }
    void stop()
    {
        active_ = false;
        answers_.clear();
        shown_.clear();
        watch_ = nullptr;
    }
    void queue(const Answer& a) { answers_.push_back(a); }
    QList<Record> shown() const { return shown_; }
    // Runs at every request, before it is answered: a test looks at the windows as they are
    // while the request stands.
    void watch(std::function<void(const Record&)> w) { watch_ = std::move(w); }

    // Records (and watches) a request that takes no answer.
    void record(const Record& r)
    {
        shown_.append(r);
        if (watch_)
            watch_(r);
    }
    // Records the request; the next queued answer, or fallback when the queue is empty.
    Answer answer(const Record& r, const Answer& fallback)
    {
        record(r);
        if (answers_.empty())
            return fallback;
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }

private:
    bool active_ = false;
    std::deque<Answer> answers_;
    QList<Record> shown_;
    std::function<void(const Record&)> watch_;
};

}  // namespace songdeck::platform
