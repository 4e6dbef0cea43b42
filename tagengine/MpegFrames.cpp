// MPEG audio frames: the first frame, its description, frame counts, play times and the copy of
// the audio part.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/MpegAudio.h"
#include "tagengine/ReaderCore.h"

#include "frame/SharedTables.h"

#include <QFile>

namespace songdeck::tagengine {

namespace {

// The first frame from the audio start (-1 for none) and its decode.
struct FirstFrame {
    qint64 offset = -1;
    MpegFrameHeader header;
    mpeg::XingHeader xing;
};

FirstFrame FindFrom(id3v2::Bytes file, qint64 start)
{
    FirstFrame f;
    f.offset = mpeg::FindFirstFrame(file, start);
    if (f.offset >= 0) {
        f.header = mpeg::DecodeHeader(&file[f.offset]);
        f.xing = mpeg::ReadXing(file, f.offset);
    }
    return f;
}

FirstFrame FindAudio(id3v2::Bytes file) { return FindFrom(file, mpeg::AudioStartOffset(file)); }

void Describe(const FirstFrame& f, qint64 fileSize, MpegInfo& info)
{
    const MpegFrameHeader& h = f.header;
    static const char* const Versions[] = {"", "MPEG 1.0", "MPEG 2.0", "MPEG 2.5"};
    static const char* const Modes[] = {" Stereo", " Joint Stereo", " Dual Channel", " Mono"};
    static const char* const Emphases[] = {" None", " 50/15 microsec", " invalid", " CCIT J.17"};
    info.Version = QString::fromLatin1(Versions[h.Version]);
    info.Layer = QStringLiteral("Layer %1").arg(h.Layer);
    info.Crc = h.Protected ? QStringLiteral("Yes") : QStringLiteral("No");
    info.Bitrate = QStringLiteral("%1 Kbit").arg(h.Bitrate / 1000);
    info.Frequency = QStringLiteral("%1 Hz").arg(h.SampleRate);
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
qint64 AudioFrames(id3v2::Bytes file, const FirstFrame& f)
{
    if (f.xing.Present && (f.xing.Flags & 1))
        return qint64(f.xing.Frames) + 1;
    return mpeg::CountFramesFrom(file, f.offset);
}

}  // namespace

qint64 AudioDurationSeconds(id3v2::Bytes file)
{
    const FirstFrame f = FindAudio(file);
    if (f.offset < 0)
        return 0;
    return mpeg::FramesToSeconds(AudioFrames(file, f), f.header.SamplesPerFrame, f.header.SampleRate);
}

qint64 Id3Module::AudioStart(const QString& FileName)
{
    return IsTagV2(FileName) ? id3v2::TagLength(Id3v2Header) + 1 : 1;
}

qint64 Id3Module::GetMpegInfo(const QString& FileName, MpegInfo& Info, qint64 Start)
{
    Info.Valid = false;
    const FileBytes file(FileName);
    const FirstFrame f = FindFrom(file.bytes(), std::max<qint64>(Start, 1) - 1);
    if (f.offset < 0)
        return 0;
    Describe(f, file.size(), Info);
    return f.offset + 1;
}

void Id3Module::ParseFrameHeaderAt(const QString& FileName, MpegFrameHeader& Hdr, qint64 Pos)
{
    Hdr.Valid = false;
    const FileBytes file(FileName);
    if (Pos >= 1 && Pos - 1 + 4 <= file.size())
        Hdr = mpeg::DecodeHeader(&file.bytes()[Pos - 1]);
}

qint64 Id3Module::CountFrames(const QString& FileName)
{
    const FileBytes file(FileName);
    const FirstFrame f = FindAudio(file.bytes());
    return f.offset < 0 ? 0 : mpeg::CountFramesFrom(file.bytes(), f.offset);
}

double Id3Module::GetSecondsPerFrame(const QString& FileName)
{
    const FileBytes file(FileName);
    const FirstFrame f = FindAudio(file.bytes());
    return f.offset < 0 ? 0.0 : double(f.header.SamplesPerFrame) / f.header.SampleRate;
}

qint64 Id3Module::GetDurationSeconds(const QString& FileName)
{
    const FileBytes file(FileName);
    return AudioDurationSeconds(file.bytes());
}

bool Id3Module::IsMpegAudio(const QString& FileName)
{
    const FileBytes file(FileName);
    return FindAudio(file.bytes()).offset >= 0;
}

bool Id3Module::IsMpeg1Layer3(const QString& FileName)
{
    const FileBytes file(FileName);
    const FirstFrame f = FindAudio(file.bytes());
    return f.offset >= 0 && f.header.Version == 1 && f.header.Layer == 3;
}

bool Id3Module::StripToAudio(const QString& FileName, const QString& NewFileName)
{
    const FileBytes file(FileName);
    const FirstFrame f = FindAudio(file.bytes());
    if (f.offset < 0)
        return false;
    if (QFile::exists(NewFileName))
        QFile::remove(NewFileName);
    QFile out(NewFileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const id3v2::Bytes audio = file.bytes().subspan(f.offset);
    constexpr std::size_t Chunk = 1 << 20;
    for (std::size_t done = 0; done < audio.size();) {
        const std::size_t n = std::min(Chunk, audio.size() - done);
        if (out.write(reinterpret_cast<const char*>(audio.data() + done), qint64(n)) != qint64(n))
            return false;
        done += n;
    }
    return out.flush();
}

}  // namespace songdeck::tagengine
