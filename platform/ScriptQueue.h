#pragma once
// The scripted stand-in that tests put in place of a modal platform window: it records every
// request and answers it from a queue.
#include <QList>
#include <deque>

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
    }
    void queue(const Answer& a) { answers_.push_back(a); }
    QList<Record> shown() const { return shown_; }

    // Records the request; the next queued answer, or fallback when the queue is empty.
    Answer answer(const Record& r, const Answer& fallback)
    {
        shown_.append(r);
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
};

}  // namespace songdeck::platform
