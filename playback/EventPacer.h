#pragma once
// Keeps the windows responsive during a long loop on the user-interface thread without paying
// for an event round on every pass: pending events run at the first call and then at most
// every interval milliseconds.
#include "platform/JobFiber.h"

#include <QElapsedTimer>

namespace songdeck::playback {

class EventPacer {
public:
    explicit EventPacer(int intervalMs = 50) : interval_(intervalMs) {}

    // Whether the next Pump runs the pending events.
    bool Due() const { return !timer_.isValid() || timer_.elapsed() >= interval_; }

    void Pump()
    {
        if (!Due())
            return;
        platform::JobFiber::ProcessEvents();
        timer_.start();
    }

private:
    int interval_;
    QElapsedTimer timer_;
};

}  // namespace songdeck::playback
