// MPEG audio frames: the first frame, its description, frame counts, play times and the copy of
// the audio part.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/MpegAudio.h"
#include "tagengine/ReaderCore.h"

#include "common/SharedTables.h"

#include <QFile>

namespace songdeck::tagengine {

namespace {

// The first frame from the audio start (-1 for none) and its decode.
struct FirstFrame {
    qint64 offset = -1;
    MpegFrameHeader header;
    mpeg::XingHeader xing;
};

// Searches from the 0-based start (FindFirstFrame still skips a leading ID3v2 tag) and sets offset
// to -1 when the frame's four header bytes cannot be read, so callers need only test offset;
// header and xing then keep their defaults.
FirstFrame FindFrom(FileBytes& file, qint64 start)
{
    FirstFrame f;
    f.offset = mpeg::FindFirstFrame(file, start);
    const id3v2::Bytes header = f.offset >= 0 ? file.read(f.offset, 4) : id3v2::Bytes();
    if (header.size() < 4) {
        f.offset = -1;
        return f;
    }
    f.header = mpeg::DecodeHeader(header.data());
    // Present only when "Xing" stands at the side-information distance after this header; an
    // "Info" header leaves it false.
    f.xing = mpeg::ReadXing(file, f.offset);
    return f;
}

FirstFrame FindAudio(FileBytes& file)
{
    return FindFrom(file, mpeg::AudioStartOffset(file));
}

// FindFirstFrame returns only accepted headers, so DecodeHeader gives Version 1, 2 or 3, and
// ChannelMode and Emphasis are two-bit fields; every index stays inside its four-entry table.
void Describe(const FirstFrame& f, qint64 fileSize, MpegInfo& info)
{
    const MpegFrameHeader& h = f.header;
    static const char* const Versions[] = {"", "MPEG 1.0", "MPEG 2.0", "MPEG 2.5"};
    static const char* const Modes[] = {" Stereo", " Joint Stereo", " Dual Channel", " Mono"};
    static const char* const Emphases[] = {" None", " 50/15 microsec", " invalid", " CCIT J.17"};
    info.Version = QString::fromLatin1(Versions[h.Version]);
    info.Layer = QStringLiteral("Layer %1").arg(h.Layer);
    info.Crc = h.Protected ? QStringLiteral("Yes") : QStringLiteral("No");
    // Bitrate is in bits per second: 128000 shows as "128 Kbit".
    info.Bitrate = QStringLiteral("%1 Kbit").arg(h.Bitrate / 1000);
    info.Frequency = QStringLiteral("%1 Hz").arg(h.SampleRate);
    // Only a Xing header marks the stream as VBR; the first frame's bitrate is still shown,
    // followed by " (VBR)".
    if (f.xing.Present) {
        info.IsVbr = true;
        info.XingFlags = f.xing.Flags;
        info.XingFrames = f.xing.Frames;
        info.Bitrate += QStringLiteral(" (VBR)");
    } else {
        info.IsVbr = false;
    }
    info.ChannelMode = QString::fromLatin1(Modes[h.ChannelMode]);
    info.Copyright = h.Copyright ? QStringLiteral(" Yes") : QStringLiteral(" No");
    info.Original = h.Original ? QStringLiteral(" Yes") : QStringLiteral(" No");
    info.Emphasis = QString::fromLatin1(Emphases[h.Emphasis]);
    info.FileSize = fileSize;
    info.FileSizeText = QStringLiteral("%1 bytes").arg(fileSize);
    info.Valid = true;
}

// Frames of the audio: the VBR header's count (plus its own frame) when it carries one, else
// the frames counted.
qint64 AudioFrames(FileBytes& file, const FirstFrame& f)
{
    // Flag bit 0 says the frame count field is filled; the + 1 counts the frame that holds the
    // Xing header itself, so a stated 1000 gives 1001.
    if (f.xing.Present && (f.xing.Flags & 1))
        return qint64(f.xing.Frames) + 1;
    // Without a stated count, frames are walked from the first one to the first byte that is not
    // an accepted header.
    return mpeg::CountFramesFrom(file, f.offset);
}

}  // namespace

qint64 AudioDurationSeconds(FileBytes& file)
{
    const FirstFrame f = FindAudio(file);
    if (f.offset < 0)
        return 0;
    // For example 1001 frames of 1152 samples at 44100 Hz give 1153152 / 44100, rounded down to 26
    // seconds.
    return mpeg::FramesToSeconds(AudioFrames(file, f), f.header.SamplesPerFrame, f.header.SampleRate);
}

AudioLength MeasureAudio(FileBytes& file)
{
    const FirstFrame f = FindAudio(file);
    if (f.offset < 0)
        return {};
    const qint64 frames = AudioFrames(file, f);
    return {frames, mpeg::FramesToMilliseconds(frames, f.header.SamplesPerFrame, f.header.SampleRate)};
}

void CompleteFramesAndMilliseconds(FileBytes& file, QString* frames, QString* milliseconds)
{
    qint64 count = 0, ms = 0;
    // A frame count that is given as a number is kept, and the milliseconds are derived from it
    // rather than from the audio.
    const bool haveCount = frames && ParseDecimal(*frames, &count);
    const bool needFrames = frames && !haveCount;
    const bool needMilliseconds = milliseconds && !ParseDecimal(*milliseconds, &ms);
    if (!needFrames && !needMilliseconds)
        return;
    const FirstFrame f = FindAudio(file);
    if (f.offset < 0)
        return;
    // The file's frames are counted only when the given text did not hold a number.
    if (!haveCount)
        count = AudioFrames(file, f);
    if (needFrames)
        *frames = QString::number(count);
    if (needMilliseconds)
        *milliseconds =
            QString::number(mpeg::FramesToMilliseconds(count, f.header.SamplesPerFrame, f.header.SampleRate));
}

qint64 Id3Module::AudioStart(const QString& FileName)
{
    FileBytes file(FileName);
    // A 1-based position: a 1034-byte tag gives 1035, and no tag gives 1; MpegDisplayFor takes
    // audioStart - 1 as the tag size.
    return mpeg::AudioStartOffset(file) + 1;
}

AudioLength Id3Module::MeasureAudio(const QString& FileName)
{
    FileBytes file(FileName);
    return tagengine::MeasureAudio(file);
}

PlayLength Id3Module::MeasurePlayLength(FileBytes& File, const std::stop_token& Stop)
{
    const FirstFrame first = FindAudio(File);
    PlayLength length;
    length.Audio = first.offset >= 0;
    if (!length.Audio)
        return length;
    length.StatedCount = mpeg::HasFrameCountHeader(File, first.offset);
    // With a stated count, Milliseconds stays 0 and nothing is counted; the caller takes the
    // length from that header.
    if (length.StatedCount)
        return length;
    // Runs of frames, each timed by its own first frame, with whatever is no audio between them.
    // The count and the search take what the last read holds before they read again, so the
    // file is read once whatever the number of runs.
    for (qint64 run = first.offset; run >= 0 && run < File.size();) {
        const id3v2::Bytes header = File.read(run, 4);
        if (header.size() < 4)
            break;
        const MpegFrameHeader h = mpeg::DecodeHeader(header.data());
        qint64 end = run;
        const qint64 frames = mpeg::CountFramesFrom(File, run, &end, Stop);
        length.Milliseconds += mpeg::FramesToMilliseconds(frames, h.SamplesPerFrame, h.SampleRate);
        // end <= run means not even the run's first header was taken, so without this test the
        // loop would search from the same place again; end at or past the size means the last run
        // reached the end of the file.
        if (end <= run || end >= File.size())
            break;
        // FindNextFrame returns -1 when no confirmed frame follows, which ends the loop.
        run = mpeg::FindNextFrame(File, end, Stop);
    }
    // After a stop, Milliseconds holds only the runs timed so far.
    length.Stopped = Stop.stop_requested();
    return length;
}

QString Id3Module::FormatMilliseconds(qint64 Milliseconds)
{
    qint64 seconds = Milliseconds / 1000;
    const qint64 rest = Milliseconds % 1000;
    // Halves round to the even second: 1500 ms gives 2, 2500 ms gives 2, and 2501 ms gives 3.
    if (rest > 500 || (rest == 500 && seconds % 2 == 1))
        ++seconds;
    return FormatTime(seconds);
}

void Id3Module::Tag2LengthFromAudio(const QString& FileName)
{
    const AudioLength audio = MeasureAudio(FileName);
    // A count of 0 leaves Frames empty, while Milliseconds is still written as "0".
    Tag2Info.Frames = audio.Frames > 0 ? QString::number(audio.Frames) : QString();
    Tag2Info.Milliseconds = QString::number(audio.Milliseconds);
    Tag2Info.Time = FormatMilliseconds(audio.Milliseconds);
}

qint64 Id3Module::GetMpegInfo(const QString& FileName, MpegInfo& Info, qint64 Start)
{
    Info.Valid = false;
    FileBytes file(FileName);
    // Start is 1-based and is turned into a 0-based offset here; a Start of 0 or less searches
    // from the file's first byte. The result is 1-based again, and 0 without a frame.
    const FirstFrame f = FindFrom(file, std::max<qint64>(Start, 1) - 1);
    if (f.offset < 0)
        return 0;
    Describe(f, file.size(), Info);
    return f.offset + 1;
}

void Id3Module::ParseFrameHeaderAt(const QString& FileName, MpegFrameHeader& Hdr, qint64 Pos)
{
    Hdr.Valid = false;
    FileBytes file(FileName);
    // Pos is 1-based; a short read leaves Hdr marked invalid.
    const id3v2::Bytes header = file.read(Pos - 1, 4);
    if (header.size() == 4)
        Hdr = mpeg::DecodeHeader(header.data());
}

qint64 Id3Module::CountFrames(const QString& FileName)
{
    FileBytes file(FileName);
    const FirstFrame f = FindAudio(file);
    return f.offset < 0 ? 0 : mpeg::CountFramesFrom(file, f.offset);
}

double Id3Module::GetSecondsPerFrame(const QString& FileName)
{
    FileBytes file(FileName);
    const FirstFrame f = FindAudio(file);
    // An accepted header never has sample-rate index 3, so the rate is nonzero: 1152 / 44100 is
    // about 0.026 seconds.
    return f.offset < 0 ? 0.0 : double(f.header.SamplesPerFrame) / f.header.SampleRate;
}

qint64 Id3Module::GetDurationSeconds(const QString& FileName)
{
    FileBytes file(FileName);
    return GetDurationSeconds(file);
}

qint64 Id3Module::GetDurationSeconds(FileBytes& File)
{
    return AudioDurationSeconds(File);
}

bool Id3Module::IsMpegAudio(const QString& FileName)
{
    FileBytes file(FileName);
    return IsMpegAudio(file);
}

bool Id3Module::IsMpegAudio(FileBytes& File)
{
    return FindAudio(File).offset >= 0;
}

bool Id3Module::IsMpeg1Layer3(const QString& FileName)
{
    FileBytes file(FileName);
    return IsMpeg1Layer3(file);
}

bool Id3Module::IsMpeg1Layer3(FileBytes& File)
{
    const FirstFrame f = FindAudio(File);
    return f.offset >= 0 && f.header.Version == 1 && f.header.Layer == 3;
}

bool Id3Module::StripToAudio(const QString& FileName, const QString& NewFileName)
{
    FileBytes file(FileName);
    const FirstFrame f = FindAudio(file);
    if (f.offset < 0)
        return false;
    // Everything from the first frame to the end of the file is copied, trailing bytes such as an
    // ID3v1 tag included.
    if (QFile::exists(NewFileName))
        QFile::remove(NewFileName);
    QFile out(NewFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    constexpr qint64 Chunk = 1 << 20;
    for (qint64 pos = f.offset; pos < file.size();) {
        const id3v2::Bytes chunk = file.read(pos, Chunk);
        // An empty read would never advance pos, so it ends the copy with false, as does a short
        // write.
        if (chunk.empty()
            || out.write(reinterpret_cast<const char*>(chunk.data()), qint64(chunk.size())) != qint64(chunk.size()))
            return false;
        pos += qint64(chunk.size());
    }
    return out.flush();
}

}  // namespace songdeck::tagengine
