#pragma once
// Disc images for the CD tests and benchmarks: a cue sheet and its BINARY file of generated audio
// (and data) tracks, which the ripping component opens as a drive.
#include <QByteArray>
#include <QString>
#include <vector>

namespace songdeck::test {

struct ImageTrack {
    bool Audio = true;
    int Sectors = 150;
};

struct CueImage {
    QString CuePath;
    std::vector<QByteArray> Pcm;  // per track in order: the audio bytes written, empty for data
};

// Writes "<name>.bin" and "<name>.cue" into folder: one BINARY file, audio tracks of
// pseudo-random samples (different for every track, so a shifted read shows), data tracks of
// zeros in MODE1/2352.
CueImage MakeCueImage(const QString& folder, const QString& name, const std::vector<ImageTrack>& tracks);

}  // namespace songdeck::test
