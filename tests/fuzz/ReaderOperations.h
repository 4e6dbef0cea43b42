#pragma once
// Every reading operation of the engine on one file, as the fuzzer and the regression test run
// them. Besides not crashing, hanging or reading outside the file, the results must hold
// together; RunReaders returns "" when they do and otherwise says what broke.
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Format.h"

#include <QFile>
#include <QString>

namespace songdeck::fuzz {

inline QString RunReaders(tagengine::Id3Module& m, const QString& path, const QString& scratch)
{
    using namespace tagengine;
    const QString cover = scratch + "cover.jpg";
    QFile::remove(cover);
    m.Tag2Info.CoverExtractFile = cover;
    m.ReadTagV2(path);
    m.ReadTagV1(path);
    m.ExtractCover(path, cover);
    m.LoadSyncedLyrics(path);

    // The single-frame readers at the first frame header, whatever stands there.
    if (m.IsTagV2(path) && m.ReadFrameHeader(path, id3v2::FirstFrameOffset(m.Id3v2Header))) {
        const qint64 pos = id3v2::FirstFrameOffset(m.Id3v2Header);
        m.ReadTextFrame(path, pos);
        m.ReadCommentFrame(path, pos);
        m.ReadCommentFrameFt(path, pos);
        m.ReadApicToFile(path, pos, cover);
        m.ReadSyltFrame(path, pos);
    }

    MpegInfo info;
    const qint64 first = m.GetMpegInfo(path, info, m.AudioStart(path));
    m.GetMpegInfo(path, info, 1);
    const qint64 frames = m.CountFrames(path);
    const qint64 seconds = m.GetDurationSeconds(path);
    m.GetSecondsPerFrame(path);
    const bool audio = m.IsMpegAudio(path);
    m.IsMpeg1Layer3(path);
    MpegFrameHeader header;
    if (first > 0)
        m.ParseFrameHeaderAt(path, header, first);
    m.Tag2Info.Frames.clear();
    m.Tag2Info.Milliseconds.clear();
    m.MpegDisplayFor(path, "");
    m.MpegDisplayFor(path, "03:35");

    if (audio != (first > 0))
        return "the frame search and the audio test disagree";
    if (audio && (frames < 1 || !header.Valid))
        return "a first frame that does not count or decode";
    if (seconds < 0)
        return "a negative play time";

    // Unsynchronisation undone gives back the bytes.
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = in.read(1 << 16);
        const id3v2::Bytes span = id3v2::AsBytes(bytes);
        const QByteArray applied = id3v2::ApplyUnsync(span);
        if (id3v2::RemoveUnsync(id3v2::AsBytes(applied)) != bytes)
            return "unsynchronisation does not round-trip";
    }
    return {};
}

}  // namespace songdeck::fuzz
