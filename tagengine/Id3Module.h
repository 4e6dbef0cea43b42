#pragma once
// The ID3 tag and MPEG engine.
//
// One Id3Module holds the engine's records (Tag1Info, Tag2Info, the header records, the last
// comment, the lyrics, FtTagInfo) and performs every tag and MPEG operation on them. The program
// owns one instance; tests make their own. Every operation opens the file itself and closes it
// before it returns. Operations never run concurrently on one instance.
//
// Positions passed to and returned by the frame operations are 0-based byte offsets of a frame
// header in the file, unless a comment says otherwise. MPEG positions (GetMpegInfo,
// ParseFrameHeaderAt) are 1-based: the first byte of the file is position 1.
#include "tagengine/Id3Records.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace songdeck::tagengine {

class Id3Module {
public:
    // dataFolder: the program's scratch folder (with trailing "/"); tagOption: the live switches.
    // Both are referenced, not copied: they must outlive the module.
    Id3Module(const QString& dataFolder, const TagOptionArray& tagOption);

    // ---- ID3v1.1 trailer -------------------------------------------------------------------
    Tag1Record Tag1Info;
    Id3v1RawRecord Id3v1Record;
    void ReadTagV1(const QString& FileName);
    bool WriteTagV1(const QString& FileName);
    bool WriteTagV1Raw(const QString& FileName);

    // ---- ID3v2.3 reader ---------------------------------------------------------------------
    Tag2Record Tag2Info;
    Id3v2HeaderRecord Id3v2Header;
    Id3v2FrameHeaderRecord Id3v2FrameHeader;
    QString CommLanguage;
    QString CommDescription;
    QString CommText;

    void ReadTagV2(const QString& FileName);
    bool IsTagV2(const QString& FileName);
    bool ReadFrameHeader(const QString& FileName, qint64 Pos);
    QString ReadTextFrame(const QString& FileName, qint64 Pos);
    QString ReadCommentFrame(const QString& FileName, qint64 Pos);
    QString ReadCommentFrameFt(const QString& FileName, qint64 Pos);
    static QString FormatTime(qint64 Seconds);

    // ---- Cover pictures and unsynchronisation ----------------------------------------------
    bool ReadApicToFile(const QString& FileName, qint64 Pos, const QString& Target);
    bool ExtractCover(const QString& FileName, const QString& Target);
    void RemoveUnsyncFile(const QString& FileName);
    bool ApplyUnsyncFile(const QString& FileName);

    // ---- Synchronised lyrics -----------------------------------------------------------------
    QStringList LyricLines;         // line i (1-based) is LyricLines[i - 1]
    QVector<qint32> LyricLineTimes;  // start of line i in milliseconds at [i - 1]
    int LyricLineCount = 0;
    int LyricLongestLine = 0;        // 1-based index of the first longest line
    bool LoadSyncedLyrics(const QString& FileName);
    bool ReadSyltFrame(const QString& FileName, qint64 Pos);

    // ---- MPEG audio frames -------------------------------------------------------------------
    // Start and the result are 1-based positions; 0 = no frame found.
    qint64 GetMpegInfo(const QString& FileName, MpegInfo& Info, qint64 Start);
    void ParseFrameHeaderAt(const QString& FileName, MpegFrameHeader& Hdr, qint64 Pos);
    qint64 CountFrames(const QString& FileName);
    double GetSecondsPerFrame(const QString& FileName);
    qint64 GetDurationSeconds(const QString& FileName);
    bool IsMpegAudio(const QString& FileName);
    bool IsMpeg1Layer3(const QString& FileName);
    static bool InRange(quint8 X, quint8 Lo, quint8 Hi) { return Lo <= X && X <= Hi; }
    bool StripToAudio(const QString& FileName, const QString& NewFileName);
    // 1-based position of the first byte after the file's ID3v2.3 tag (1 without a tag).
    qint64 AudioStart(const QString& FileName);

    // ---- MPEG information display ---------------------------------------------------------------
    // The texts of the MPEG panel for FileName, given the time the ID3v2.3 panel shows; completes
    // Tag2Info.Frames and Tag2Info.Milliseconds where they are empty.
    MpegDisplay MpegDisplayFor(const QString& FileName, const QString& PanelTime);

    // ---- ID3v2.3 writers ---------------------------------------------------------------------
    // Each writes a complete new file NewFileName from FileName, which it only reads.
    bool WriteTagV2(const QString& FileName, const QString& NewFileName);
    bool RewriteTagV2KeepPictures(const QString& FileName, const QString& NewFileName);

    FtTagRecord FtTagInfo;
    void FillFtTimeAndFrames(const QString& FileName);
    bool WriteTagV2Ft(const QString& FileName, const QString& NewFileName);

private:
    const QString& dataFolder_;
    const TagOptionArray& tagOption_;
};

}  // namespace songdeck::tagengine
