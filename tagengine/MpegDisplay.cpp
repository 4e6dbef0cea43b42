// The texts of the main window's MPEG panel, and the frame count and milliseconds they complete
// in Tag2Info.
#include "tagengine/Id3Module.h"
#include "tagengine/MpegAudio.h"
#include "tagengine/ReaderCore.h"

namespace songdeck::tagengine {

namespace {

// Seconds of a play time as the ID3v2.3 panel shows it: "mm:ss" or "h:mm:ss" (hours of any
// width); 0 for a text that is not a play time.
qint64 PanelSeconds(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return 0;
    qint64 seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const qint64 v = part.toLongLong(&ok);
        if (!ok || v < 0)
            return 0;
        seconds = seconds * 60 + v;
    }
    return seconds;
}

// a / b rounded to the nearest whole number, a half to the even neighbour.
qint64 DivideRoundingToEven(qint64 a, qint64 b)
{
    qint64 q = a / b;
    const qint64 twice = 2 * (a % b);
    if (twice > b || (twice == b && q % 2 == 1))
        ++q;
    return q;
}

}  // namespace

MpegDisplay Id3Module::MpegDisplayFor(const QString& FileName, const QString& PanelTime)
{
    MpegDisplay d;
    const qint64 audioStart = AudioStart(FileName);
    MpegInfo info;
    const qint64 pos = GetMpegInfo(FileName, info, audioStart);
    if (!info.Valid)
        return d;
    MpegFrameHeader h;
    ParseFrameHeaderAt(FileName, h, pos);
    if (!h.Valid)
        return d;

    // The frame count the tag gave, counted (and kept in Tag2Info) when it gave none.
    auto tagFrames = [&] {
        qint64 n = 0;
        if (!ParseDecimal(Tag2Info.Frames, &n)) {
            n = CountFrames(FileName);
            Tag2Info.Frames = QString::number(n);
        }
        return n;
    };
    auto showCount = [&](qint64 frames, bool completeMilliseconds) {
        d.labLength =
            QStringLiteral("Time: ") + FormatTime(mpeg::FramesToSeconds(frames, h.SamplesPerFrame, h.SampleRate));
        d.LabFramesCount = QStringLiteral("Frames Count: %1").arg(frames);
        if (completeMilliseconds && Tag2Info.Milliseconds.isEmpty())
            Tag2Info.Milliseconds =
                QString::number(mpeg::FramesToMilliseconds(frames, h.SamplesPerFrame, h.SampleRate));
    };

    d.labSize = QStringLiteral("Size: ") + info.FileSizeText;
    const bool panelHasTime = !PanelTime.isEmpty();
    if (info.IsVbr) {
        if (!panelHasTime)
            showCount((info.XingFlags & 1) ? info.XingFrames + 1 : tagFrames(), true);
        else
            showCount(tagFrames(), false);
        d.labBitRate = QStringLiteral("Bitrate: Variable");
        d.LabFrameSize = QStringLiteral("Frame Size: Variable");
    } else {
        if (!panelHasTime) {
            showCount(tagFrames(), true);
        } else {
            d.labLength = QStringLiteral("Time: ") + PanelTime;
            if (!Tag2Info.Frames.isEmpty())
                d.LabFramesCount = QStringLiteral("Frames Count: %1").arg(tagFrames());
            else  // an estimate from the time shown
                d.LabFramesCount =
                    QStringLiteral("Frames Count: >%1")
                        .arg(DivideRoundingToEven(PanelSeconds(PanelTime) * h.SampleRate, h.SamplesPerFrame));
        }
        d.labBitRate = QStringLiteral("Bitrate: ") + info.Bitrate;
        d.LabFrameSize = QStringLiteral("Frame Size: %1 bytes").arg(h.FrameSize);
    }
    d.labLayer = QStringLiteral("Mpeg: ") + info.Version + QLatin1Char(' ') + info.Layer;
    d.labFreqChan = QStringLiteral("Freq: ") + info.Frequency;
    d.labChannels = QStringLiteral("Channels: ") + info.ChannelMode;
    d.LabTagSize = QStringLiteral("Tag2 Size: %1 bytes").arg(audioStart - 1);
    return d;
}

}  // namespace songdeck::tagengine
