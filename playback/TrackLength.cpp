/*
 * Starts a frame count for the track on a jthread unless IsWavOrWma accepts the path, in which
 * case Counted stays empty. The count's seconds are published through an atomic flag, and the
 * ready callback is posted to receiver_'s thread through its event loop.
 */
#include "playback/TrackLength.h"

#include "playback/PlayClock.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"

namespace songdeck::playback {

TrackLength::TrackLength(const QString& path, std::function<void()> ready) : ready_(std::move(ready))
{
    if (IsWavOrWma(path))
        return;
    worker_ = std::jthread([this, path](std::stop_token stop) {
        tagengine::FileBytes file(path);
        const tagengine::PlayLength length = tagengine::Id3Module::MeasurePlayLength(file, stop);
        // A file that states its frame count (or no longer holds audio) keeps GStreamer's figure.
        if (length.Stopped || !length.Audio || length.StatedCount)
            return;
        // 225306 ms becomes 225.306 s; this is written before the release store, so a reader whose
        // acquire load sees true also sees the seconds.
        countedSeconds_ = double(length.Milliseconds) / 1000.0;
        counted_.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(
            &receiver_,
            [this] {
                if (ready_)
                    ready_();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace songdeck::playback
