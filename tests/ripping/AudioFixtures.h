#pragma once
// Audio files for the encoder and converter tests, made at test time with sox and ffmpeg, and
// what ffprobe says about the files written.
#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace songdeck::test {

// A WAV file of a tone (sox); "" when sox fails.
QString MakeWav(const QString& folder, const QString& name, double seconds, int sampleRate = 44100, int channels = 2);
// A WMA (wmav2) file of a tone with the given descriptions ("title", "artist", ...) (ffmpeg).
QString MakeWma(const QString& folder, const QString& name, double seconds,
                const QMap<QString, QString>& metadata = {});
// 16-bit interleaved samples of a tone, as a CD delivers them.
QByteArray ToneS16(double seconds, int sampleRate = 44100, int channels = 2);

struct AudioProbe {
    QString codec;        // "mp3", "pcm_s16le", "pcm_u8", "wmav2"
    QString container;    // "mp3", "wav", "asf"
    double duration = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;
    QJsonObject tags;  // the container's descriptions, keys in lower case
};
// ffprobe's view of a file; the codec stays empty when it finds no audio.
AudioProbe ProbeAudio(const QString& file);

// The hidden scratch files of the encoders and the converter left in a folder.
QStringList StrayFiles(const QString& folder);

}  // namespace songdeck::test
