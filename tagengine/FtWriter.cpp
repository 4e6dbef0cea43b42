// The file-name tagger's side of the writers: it keeps its own record, FtTagInfo, and writes it
// through the shared writer routine without events or message boxes.
#include "tagengine/Id3Module.h"
#include "tagengine/MpegAudio.h"
#include "tagengine/TrackFileSwap.h"

namespace songdeck::tagengine {

void Id3Module::FillFtTimeAndFrames(const QString& FileName)
{
    MpegInfo info;
    const qint64 pos = GetMpegInfo(FileName, info, WriterAudioSearchStart(FileName));
    if (!info.Valid || pos < 1)
        return;
    MpegFrameHeader header;
    ParseFrameHeaderAt(FileName, header, pos);
    if (!header.Valid || header.SampleRate <= 0)
        return;

    qint64 frames = 0;
    if (info.IsVbr && (info.XingFlags & 0x01)) {
        // The Xing header counts the frames after itself.
        frames = info.XingFrames + 1;
    } else {
        if (FtTagInfo.Frames.isEmpty())
            FtTagInfo.Frames = QString::number(CountFrames(FileName));
        bool isNumber = false;
        frames = FtTagInfo.Frames.toLongLong(&isNumber);
        if (!isNumber)
            return;  // a frame count typed as text gives no duration
    }
    // To the millisecond, as every writer times the audio.
    if (FtTagInfo.Milliseconds.isEmpty())
        FtTagInfo.Milliseconds =
            QString::number(mpeg::FramesToMilliseconds(frames, header.SamplesPerFrame, header.SampleRate));
}

bool Id3Module::WriteTagV2Ft(const QString& FileName, const QString& NewFileName)
{
    return WriteTagV2Core(FileName, NewFileName, WriterVariant::FileNameTagger);
}

bool Id3Module::WriteTagV2FtInPlace(const QString& TrackPath)
{
    return SwapInTrack(TrackPath,
                       [this](const QString& source, const QString& newFile) { return WriteTagV2Ft(source, newFile); });
}

bool Id3Module::WriteTagV2FtAndV1RawInPlace(const QString& TrackPath)
{
    return SwapInTrack(TrackPath, [this, &TrackPath](const QString& source, const QString& newFile) {
        return WriteTagV2Ft(source, newFile) && TrailerIntoNewFile(TrackPath, newFile);
    });
}

}  // namespace songdeck::tagengine
