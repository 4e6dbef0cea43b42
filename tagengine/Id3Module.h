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
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

QT_FORWARD_DECLARE_CLASS(QIODevice)

namespace songdeck::tagengine {

class FileBytes;
namespace id3v2 {
struct TagFrames;
}

class Id3Module {
public:
    // dataFolder: the program's scratch folder (with trailing "/"); tagOption: the live switches.
    // The folder is copied (callers may hand a temporary); the switches are referenced and must
    // outlive the module.
    Id3Module(const QString& dataFolder, const TagOptionArray& tagOption);
    const QString& DataFolder() const { return dataFolder_; }

    // ---- ID3v1.1 trailer -------------------------------------------------------------------
    Tag1Record Tag1Info;
    Id3v1RawRecord Id3v1Record;
    void ReadTagV1(const QString& FileName);
    bool WriteTagV1(const QString& FileName);
    bool WriteTagV1Raw(const QString& FileName);
    // The file's trailer, read without a word: none when it has none or cannot be read.
    static std::optional<Id3v1RawRecord> ReadTrailer(const QString& FileName);
    static std::optional<Id3v1RawRecord> ReadTrailer(FileBytes& File);

    // ---- ID3v2 reader --------------------------------------------------------------------------
    // Tags of major versions 2, 3 and 4 are read into the same records: a tag of version 2 or 4
    // as the version 3 frames it becomes (Id3v2Versions.h). A tag of another version or with a
    // broken header is read as no tag and never rewritten.
    Tag2Record Tag2Info;
    Id3v2HeaderRecord Id3v2Header;
    Id3v2FrameHeaderRecord Id3v2FrameHeader;
    QString CommLanguage;
    QString CommDescription;
    QString CommText;

    // False when the file could not be read (LastReadFailure says why): Tag2Info then holds the
    // placeholders of an empty tag, which are no values of the file's.
    bool ReadTagV2(const QString& FileName);
    // The same for a track whose ID3v1.1 trailer reads as Trailer: a value the ID3v2 tag lacks is
    // the trailer's (TakeTrailerValues), as the album dialog shows it and the taggers start from it.
    bool ReadTagV2(const QString& FileName, const Tag1Record& Trailer);
    // Why the last reading of a file's tag (ReadTagV2, ReadTagValues, ReadTagRecord, FrontCover,
    // HasUnreadableTagV2) could not read the file, in the system's words ("Permission denied");
    // "" when it read the file, with or without a tag. A file that cannot be read reads as an
    // empty tag, so a caller that decides from the tag (a new name, a new folder, a rewrite)
    // looks here first.
    QString LastReadFailure;
    // True for a readable tag of version 2, 3 or 4 (Id3v2Header holds its header either way).
    bool IsTagV2(const QString& FileName);
    // True when the file begins with an ID3v2 tag this engine cannot read: another major version
    // or a broken header. The writers leave such a file as it is (WriteTagV2 says so in its error
    // box, the others answer false) and their callers tell the user.
    bool HasUnreadableTagV2(const QString& FileName);
    bool ReadFrameHeader(const QString& FileName, qint64 Pos);
    QString ReadTextFrame(const QString& FileName, qint64 Pos);
    QString ReadCommentFrame(const QString& FileName, qint64 Pos);
    QString ReadCommentFrameFt(const QString& FileName, qint64 Pos);
    static QString FormatTime(qint64 Seconds);

    // What the file's ID3v2 tag holds (an empty reading without a readable tag), its front cover
    // written to CoverFile ("" for none): the one reading of ReadTagV2 and the file-name tagger.
    // Records nothing but Id3v2Header and Id3v2FrameHeader.
    Tag2Reading ReadTagValues(const QString& FileName, const QString& CoverFile);
    Tag2Reading ReadTagValues(FileBytes& File, const QString& CoverFile);
    // The values ReadTagV2 puts into Tag2Info, with its placeholders ("Unknown Artist", track
    // "0"), without its cover and without changing Tag2Info or the comment last read: what a scan
    // of the library stores of the track.
    Tag2Record ReadTagRecord(const QString& FileName);
    // What an album takes of a track file (the album dialog, Add/Play > Album, the album sheets),
    // read in one open of the file: the ID3v2 tag's reading without its cover, what the tag lacks
    // taken from the ID3v1.1 trailer (TakeTrailerValues); nothing when the file cannot be read
    // (LastReadFailure says why). Records nothing but Id3v2Header and Id3v2FrameHeader.
    std::optional<Tag2Reading> ReadAlbumTrack(const QString& FileName);

    // ---- Cover pictures and unsynchronisation ----------------------------------------------
    bool ReadApicToFile(const QString& FileName, qint64 Pos, const QString& Target);
    bool ExtractCover(const QString& FileName, const QString& Target);
    // The JPEG ExtractCover would write, in memory; empty when the file has none.
    QByteArray FrontCover(const QString& FileName);
    void RemoveUnsyncFile(const QString& FileName);
    bool ApplyUnsyncFile(const QString& FileName);

    // ---- Synchronised lyrics -----------------------------------------------------------------
    QStringList LyricLines;          // line i (1-based) is LyricLines[i - 1]
    QVector<qint32> LyricLineTimes;  // start of line i in milliseconds at [i - 1]
    int LyricLineCount = 0;
    int LyricLongestLine = 0;  // 1-based index of the first longest line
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
    // The same on a file already open, so that a reader that checks a file, reads its tag, times
    // it or takes its cover opens the file once.
    bool IsMpegAudio(FileBytes& File);
    bool IsMpeg1Layer3(FileBytes& File);
    bool ReadTagV2(FileBytes& File);
    qint64 GetDurationSeconds(FileBytes& File);
    QByteArray FrontCover(FileBytes& File);
    static bool InRange(quint8 X, quint8 Lo, quint8 Hi) { return Lo <= X && X <= Hi; }
    bool StripToAudio(const QString& FileName, const QString& NewFileName);
    // 1-based position of the first byte after the stated length of the file's ID3v2 tag of any
    // version (1 without a tag).
    qint64 AudioStart(const QString& FileName);
    // The length of the audio as every writer puts it into TFRM and TLEN: its frames (the VBR
    // header's count and its own frame when it carries a count, else the frames counted) and
    // their play time in whole milliseconds, rounded down. Zero for both without audio.
    AudioLength MeasureAudio(const QString& FileName);
    // The play time as a player plays the audio, for its clock: nothing is counted when the first
    // frame states the frame count; otherwise every frame is counted, from the first one to the
    // end of the file and past anything between them that is no frame (a decoder skips such
    // junk and plays on). Reads the whole file then; a stop requested through Stop ends the count
    // between two blocks. Touches no record of a module, so any thread may call it.
    static PlayLength MeasurePlayLength(FileBytes& File, const std::stop_token& Stop = {});
    // A play time in milliseconds as the lists show it: whole seconds, a half going to the even
    // neighbour (so a time shown after a write is the one a later reading shows).
    static QString FormatMilliseconds(qint64 Milliseconds);
    // Tag2Info's Frames ("" without audio), Milliseconds and Time from MeasureAudio, as the
    // editors' writers set them before a write.
    void Tag2LengthFromAudio(const QString& FileName);

    // ---- MPEG information display ---------------------------------------------------------------
    // The texts of the MPEG panel for FileName, given the time the ID3v2.3 panel shows; completes
    // Tag2Info.Frames and Tag2Info.Milliseconds where they are empty.
    MpegDisplay MpegDisplayFor(const QString& FileName, const QString& PanelTime);

    // ---- ID3v2.3 writers ---------------------------------------------------------------------
    // Each writes a complete new file NewFileName from FileName, which it only reads. With their
    // switches on, TLEN and TFRM are always written: a frame count or milliseconds that the record
    // (Tag2Info, or FtTagInfo for WriteTagV2Ft) lacks is completed from the audio into the record
    // first. WriteTagV2 with a new cover and switch 14 on unsynchronises the whole tag as the
    // standard does (frame sizes before stuffing) and flags it only when a byte was stuffed.
    bool WriteTagV2(const QString& FileName, const QString& NewFileName);
    bool RewriteTagV2KeepPictures(const QString& FileName, const QString& NewFileName);

    FtTagRecord FtTagInfo;
    void FillFtTimeAndFrames(const QString& FileName);
    bool WriteTagV2Ft(const QString& FileName, const QString& NewFileName);

    // The same three writers applied to a track through ReplaceTrackFile (TrackFileSwap.h): the
    // new file is written beside the track and renamed over it only when it is complete. Every
    // caller that re-tags a track uses these.
    bool WriteTagV2InPlace(const QString& TrackPath);
    bool RewriteTagV2KeepPicturesInPlace(const QString& TrackPath);
    bool WriteTagV2FtInPlace(const QString& TrackPath);
    // WriteTagV2InPlace and WriteTagV2FtInPlace with the ID3v1.1 trailer (as WriteTagV1 makes it
    // from Tag1Info, WriteTagV1Raw from Id3v1Record) written into the same new file, so that a
    // write that fails in either part leaves the track byte for byte as it was; a trailer that
    // cannot be made fails the whole write (LastWriteFailure says so) and shows no box.
    bool WriteTagV2AndV1InPlace(const QString& TrackPath);
    bool WriteTagV2FtAndV1RawInPlace(const QString& TrackPath);
    // Why the last of these writes (or of the three writers above) failed, naming the file: a
    // failure of the file system as the system tells it ("No space left on device"), the tag
    // data the writer could not build, or a track that changed while it was written. "" after a
    // write that succeeded. WriteTagV2 shows its own failures in a box; for the rest the callers
    // tell it.
    QString LastWriteFailure;

    // Copies Count bytes from the current position of Old to the current position of New and
    // leaves Count at 0; a Count below 1 copies nothing and stays as it was. Between two files
    // the kernel copies; otherwise each step moves the largest power of two up to
    // CopyChunkLimit that does not exceed what is left. Pending events are processed first and
    // then at most every CopyEventInterval ms when PumpEvents is set. False on a short read or a
    // failed write (Count then holds what was not copied).
    static bool CopyBytes(QIODevice& Old, QIODevice& New, qint64& Count, bool PumpEvents = true);
    static constexpr qint64 CopyChunkLimit = qint64(1) << 17;
    static constexpr int CopyEventInterval = 50;

    // The frames of the file's readable ID3v2 tag as every reader walks them (ReaderCore.h);
    // reads Id3v2Header. A tag whose compressed frames claim more than TagInflateLimit reads as
    // none (HasUnreadableTagV2 is true for it).
    id3v2::TagFrames ReadTagFrames(FileBytes& File);

private:
    // LastReadFailure of a reading of File; true when it read the file.
    bool NoteRead(const FileBytes& File);
    // ReadTagV2, with the values the tag lacks taken from trailer where there is one.
    bool readTagV2(FileBytes& File, const Tag1Record* trailer);
    // The frames ReadTagFrames converted last, with the tag's bytes they were made from.
    struct ConvertedTag;
    std::shared_ptr<const ConvertedTag> convertedTag_;
    // Id3v1Record from Tag1Info, as WriteTagV1 writes it.
    void TakeTag1Info();
    // The trailer of Id3v1Record written into a writer's new file of the track; false, with
    // LastWriteFailure naming the track, when it cannot be.
    bool TrailerIntoNewFile(const QString& TrackPath, const QString& NewFile);
    // Parses a SYLT body (free of unsynchronisation) into the lyric variables; they stay as they
    // were when it cannot be read.
    bool StoreLyrics(std::span<const uchar> SyltBody);

    // The three writers are one routine; they differ in the frames they write, the comment
    // form, the cover, the header flag, whether failures are shown and whether events run.
    enum class WriterVariant { NewTag, KeepPictures, FileNameTagger };
    bool WriteTagV2Core(const QString& FileName, const QString& NewFileName, WriterVariant Variant);
    // Runs Writer through ReplaceTrackFile; a failure of the swap itself goes to LastWriteFailure.
    bool SwapInTrack(const QString& TrackPath, const std::function<bool(const QString&, const QString&)>& Writer);
    // 1-based position after the ID3v2 tag of any version at the start of the file (1 without
    // one): where the writers search for the first audio frame.
    static qint64 WriterAudioSearchStart(const QString& FileName);

    const QString dataFolder_;  // the program's scratch folder
    const TagOptionArray& tagOption_;
};

}  // namespace songdeck::tagengine
