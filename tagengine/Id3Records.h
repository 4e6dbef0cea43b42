#pragma once
// The records that the tag engine reads into and writes from. Texts are QString throughout;
// ID3v1.1 and ID3v2.3 encoding 0 are Latin-1 on disk.
#include "common/TagOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <cstdint>

namespace songdeck::tagengine {

// The comment that an empty tag comment becomes on reading and in the taggers.
inline const QString DefaultTagComment = QStringLiteral("Tagged with Songdeck by ZEL (https://songdeck.example.org)");

// ID3v1.1 values as the editors see them (no padding).
struct Tag1Record {
    QString Artist;
    QString Album;
    quint8 Track = 0;
    QString Title;
    QString Year;
    quint8 Genre = 0;  // index into GenreList(); 148 = "Unknown", also for no genre (byte 255)
    QString Comment;
};

// The stored 125 bytes after "TAG": fixed-width Latin-1 fields, written as one block.
struct Id3v1RawRecord {
    QByteArray Title = QByteArray(30, ' ');
    QByteArray Artist = QByteArray(30, ' ');
    QByteArray Album = QByteArray(30, ' ');
    QByteArray Year = QByteArray(4, ' ');
    QByteArray Comment = QByteArray(28, ' ');
    quint8 Zero = 0;
    quint8 Track = 0;
    quint8 Genre = 0;  // written as 255 (no genre) for 148 "Unknown" and 149 "User Defined"
};

// The process-wide ID3v2.3 record every editor fills and the library stores.
struct Tag2Record {
    QString Artist;
    QString Album;
    QString Track;
    QString Title;
    QString Time;          // FormatTime text, "" when unknown
    QString Milliseconds;  // decimal text, "" when unknown
    QString Year;
    QString Genre;       // genre name or free text
    int GenreIndex = 0;  // index into GenreList()
    QString VA;          // "Yes" / "No"
    QString Comment;
    QString Frames;            // decimal number of MPEG audio frames, "" when unknown
    bool CoverFlag = false;    // the reader extracted the front cover into CoverExtractFile
    QString CoverExtractFile;  // set by the caller: where the reader puts the front cover, "" = none
    bool NewCover = false;     // set by editors: embed NewCoverFile on the next write
    QString NewCoverFile;      // set by editors: JPEG to embed
};

// What a file's ID3v2 tag holds, as every window that shows a track reads it (the editor panels
// through Tag2Info, the file-name tagger through FtTagInfo): one reading, so that both show the
// same values. Each text is "" when the tag holds none.
struct Tag2Reading {
    QString Artist;  // TPE1, TALB and TIT2 without blanks at either end; "" also for "0"
    QString Album;
    QString Title;
    QString Track;                // TRCK as stored ("3/12")
    QString Year;                 // TYER when it is a year (four digits, "19.." or "20.."), else ""
    QString Genre;                // the genre TCON names, references resolved ("(17)" is "Rock")
    int GenreIndex = -1;          // its position in the genre list, GenreUserDefined for any other text
    QString AlbumArtistMark;      // TPE2 as stored
    bool VariousArtists = false;  // TPE2 is "Various Artists" or "Yes"
    QString Length;               // TLEN as stored
    QString Frames;               // TFRM as stored
    // The COMM frame shown as the comment (ShownCommentPick): its text, language and description.
    QString Comment;
    QString CommentLanguage;
    QString CommentDescription;
    bool Cover = false;  // the front cover was written to the file the reading was given
};

// The first 24 bytes of a file as last read by IsTagV2: the tag header and the room an
// extended header would take.
struct Id3v2HeaderRecord {
    QByteArray Identifier;  // 3 bytes, "ID3" for a tag
    quint8 Version = 0;
    quint8 Revision = 0;
    quint8 Flags = 0;              // 0x80 unsynchronisation, 0x40 extended header
    std::array<quint8, 4> Size{};  // syncsafe
    std::array<quint8, 4> ExtSize{};
    std::array<quint8, 2> ExtFlags{};
    std::array<quint8, 4> ExtPadding{};
    std::array<quint8, 4> ExtCrc{};

    // The syncsafe size: bytes of the tag after its 10-byte header.
    quint32 TagSize() const
    {
        return (quint32(Size[0] & 0x7F) << 21) | (quint32(Size[1] & 0x7F) << 14) | (quint32(Size[2] & 0x7F) << 7)
               | quint32(Size[3] & 0x7F);
    }
};

// One 10-byte frame header as last read by ReadFrameHeader.
struct Id3v2FrameHeaderRecord {
    QByteArray Id;     // 4 bytes
    quint32 Size = 0;  // plain big-endian body size
    std::array<quint8, 2> Flags{};
};

// Display strings of the first MPEG audio frame (a caller's local).
struct MpegInfo {
    bool Valid = false;
    QString Bitrate;       // "128 Kbit", " (VBR)" appended for a Xing header
    QString ChannelMode;   // " Stereo", " Joint Stereo", " Dual Channel", " Mono"
    QString Copyright;     // " Yes" / " No"
    QString Crc;           // "Yes" / "No"
    QString Emphasis;      // " None", " 50/15 microsec", " invalid", " CCIT J.17"
    QString Frequency;     // "44100 Hz"
    QString Layer;         // "Layer 1".."Layer 3"
    QString Version;       // "MPEG 1.0", "MPEG 2.0", "MPEG 2.5"
    QString Original;      // " Yes" / " No"
    QString FileSizeText;  // "4012345 bytes"
    qint64 FileSize = 0;
    bool IsVbr = false;
    quint8 XingFlags = 0;  // last byte of the Xing flags field
    qint64 XingFrames = 0;
};

// Numeric decode of one MPEG audio frame header (a caller's local).
struct MpegFrameHeader {
    bool Valid = false;
    int Version = 0;  // 1 = MPEG 1, 2 = MPEG 2, 3 = MPEG 2.5
    int Layer = 0;    // 1..3
    bool Protected = false;
    int Bitrate = 0;  // bit/s
    int BitrateIndex = 0;
    int SampleRate = 0;
    int SamplesPerFrame = 0;
    int Padding = 0;
    int FrameSize = 0;  // bytes
    bool Private = false;
    int ChannelMode = 0;
    int ModeExtension = 0;
    bool Copyright = false;
    bool Original = false;
    int Emphasis = 0;
};

// The length of a file's audio (Id3Module::MeasureAudio).
struct AudioLength {
    qint64 Frames = 0;
    qint64 Milliseconds = 0;
};

// The play time of a file's audio as a decoder plays it (Id3Module::MeasurePlayLength).
struct PlayLength {
    bool Audio = false;        // an MPEG frame was found
    bool StatedCount = false;  // the first frame states the frame count (a Xing, Info or VBRI frame):
                               // decoders take the length from there, and nothing was counted
    qint64 Milliseconds = 0;   // otherwise the play time of every frame, counted to the end of the file
    bool Stopped = false;      // a stop ended the count early: Milliseconds covers only a part
};

// The nine texts of the main window's MPEG panel.
struct MpegDisplay {
    QString labSize = QStringLiteral("Size:");
    QString labLength = QStringLiteral("Time:");
    QString LabFramesCount = QStringLiteral("Frames Count:");
    QString labBitRate = QStringLiteral("Bitrate:");
    QString LabFrameSize = QStringLiteral("Frame Size:");
    QString labLayer = QStringLiteral("Mpeg:");
    QString labFreqChan = QStringLiteral("Freq:");
    QString labChannels = QStringLiteral("Channels:");
    QString LabTagSize = QStringLiteral("Tag2 Size:");
};

// The file-name tagger's own tag record.
struct FtTagRecord {
    QString Artist;
    QString Album;
    QString Title;
    QString Track;
    QString Year;
    QString VA;  // "Various Artists" or ""
    QString Genre;
    QString Comment;
    QString CommOld;
    QString CommLanguage;  // 3 characters
    QString CommDescription;
    QString Milliseconds;
    QString Time;
    std::array<QString, 3> CoverFiles;  // 0 no cover, 1 cover in the file, 2 picked JPEG
    int CoverChoice = 0;
    QString Frames;
};

// The fifteen switches that decide which frames the tag writers write or keep.
using TagOptionArray = songdeck::TagOptionArray;

}  // namespace songdeck::tagengine
