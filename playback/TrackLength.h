#pragma once
// The length of the playing track, as the position slider and the clock show it.
//
// GStreamer knows the length of a WAV or WMA file from its header, and of an MP3 file whose first
// frame states its frame count (a Xing, Info or VBRI frame). Of any other MP3 file it has only an
// estimate, from the bit rate of the audio parsed so far and the size of the file: wrong by
// seconds for a short VBR file, by many minutes for a long one, and for a file with junk before
// its first frame. For such a file the program counts every frame itself (the engine's
// MeasurePlayLength), on a worker thread since a long file is read whole, and that count is the
// length from the moment it is known; until then GStreamer's figure stands in.
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace songdeck::playback {

class TrackLength {
public:
    // Begins on the file (an MP3 file: the count starts on its thread; a WAV or WMA file has
    // GStreamer's length). ready is called on the thread that made the object, through its event
    // loop, once the count is known; never after the object has gone.
    TrackLength(const QString& path, std::function<void()> ready);
    TrackLength(const TrackLength&) = delete;
    TrackLength& operator=(const TrackLength&) = delete;

    // The program's count in seconds once it is known; until then GStreamer's figure stands.
    std::optional<double> Counted() const
    {
        return counted_.load(std::memory_order_acquire) ? std::optional(countedSeconds_) : std::nullopt;
    }

private:
    QObject receiver_;  // lives on the making thread: ready is handed to it
    std::function<void()> ready_;
    double countedSeconds_ = 0;  // written by the worker before counted_ is set
    std::atomic<bool> counted_{false};
    // Last: it goes first, before what it writes to. Going, it stops a count under way (within a
    // block of the file) and waits for its thread, so nothing is handed to a receiver that has
    // gone, and what was handed to it goes with it.
    std::jthread worker_;
};

}  // namespace songdeck::playback
