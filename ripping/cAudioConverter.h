#pragma once
// The audio converter: decodes an MP3, WAV or WMA file with FFmpeg and writes it again as MP3,
// WAV or WMA through the shared encoders.
//
// ConvertAudioFile does one conversion on the calling thread. cAudioConverter is the component
// the converter window drives: it is configured through its members, StartConvert runs the
// conversion on a worker thread and returns at once, and the end is reported by exactly one of
// Done, Error or Stopped; Progress (0..100) reports the share of the source read so far. The
// signals are delivered on the component's own (the window's) thread.
#include "ripping/AudioEncoder.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace songdeck::ripping {

// The tag texts a source without tags of its own hands over. They stand for "no value": the
// converter puts the source file's own descriptions (title, artist, ... as FFmpeg reads them
// from WMA, WAV INFO and ID3 tags) in their place, or leaves the field out.
struct PlaceholderTag {
    static inline const QString Album = QStringLiteral("Tag_Album");
    static inline const QString Artist = QStringLiteral("Tag_Artist");
    static inline const QString Comment = QStringLiteral("Tag_Comment");
    static inline const QString Genre = QStringLiteral("148");
    static inline const QString Year = QStringLiteral("0000");
    static inline const QString Title = QStringLiteral("Tag_Title");
    static inline const QString Track = QStringLiteral("00");
};

struct ConvertJob {
    QString input;
    QString output;
    EncoderSettings encoder;
    AudioTags tags;  // empty or placeholder texts are taken from the source file
};

struct ConvertResult {
    enum class Outcome { Done, Failed, Stopped };
    Outcome outcome = Outcome::Failed;
    int errorNumber = 0;  // one of the ConvertError values when Failed
    QString errorText;    // names the file and the reason
};

// The numbers the Error event carries.
enum ConvertError {
    ConvertErrorSource = 1,   // the source cannot be opened or holds no audio
    ConvertErrorDecode = 2,   // the source's audio cannot be decoded
    ConvertErrorTarget = 3,   // the target cannot be written
    ConvertErrorBusy = 4,     // a conversion is already running
    ConvertErrorSettings = 5  // no output kind, or no input or output file
};

// Converts job.input into job.output. stop is polled between blocks; progress gets whole
// percentages as they change. Nothing is left under job.output unless the outcome is Done.
ConvertResult ConvertAudioFile(const ConvertJob& job, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress);

class cAudioConverter : public QObject {
    Q_OBJECT
public:
    explicit cAudioConverter(QObject* parent = nullptr);
    ~cAudioConverter() override;  // stops a running conversion and waits for it

    // Tag texts for the output.
    QString TagAlbum;
    QString TagArtist;
    QString TagComment;
    QString TagGenre;
    QString TagYear;
    QString TagTitle;
    QString TagTrack;
    QString InputFile;
    int OutputKind = 0;  // 1 WAV, 2 MP3, 3 WMA
    int Mp3Bitrate = 128;
    int Mp3MaxVbrBitrate = 128;
    bool Mp3Vbr = true;
    int Mp3VbrQuality = 0;
    int WavSampleRate = 44100;
    short WavBits = 16;
    short WavChannels = 2;
    int WmaCodecIndex = 0;
    int WmaFormatIndex = 0;
    QString OutputFile;
    // Which ID3v2.3 frames the tag of an MP3 output carries.
    TagOptionArray TagOptions = FactoryTagOptions;

    void StartConvert();
    void StopConvert();
    // Waits for the worker and puts every member back to its initial value.
    void CloseConverter();

    bool Running() const { return worker_.joinable() && !finished_; }

signals:
    void Progress(int value);
    void Done();
    void Error(int number, const QString& text);
    void Stopped();

private:
    ConvertJob job() const;
    void join();

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace songdeck::ripping
