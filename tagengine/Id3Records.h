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
#include <optional>

namespace songdeck::tagengine {

// The comment that an empty tag comment becomes on reading and in the taggers.
inline const QString DefaultTagComment = QStringLiteral("Tagged with Songdeck by ZEL (https://songdeck.example.org)");

// What a write keeps of the trailer ReadTagV1 read while the values still read so.
struct TrailerAsRead {
    // Its genre byte: kept while the genre is the one it reads as (TrailerGenreByte).
    std::optional<quint8> Genre = std::nullopt;
    // An ID3v1.0 trailer's comment, all 30 bytes: kept while there is no track and the comment
    // is their text. A comment written anew has 28 characters at most: other readers (mutagen)
    // take the 30th for a track unless it is a blank.
    std::optional<QByteArray> Version10Comment = std::nullopt;
};

// ID3v1.1 values as the editors see them (no padding).
struct Tag1Record {
    QString Artist;
    QString Album;
    quint8 Track = 0;
    QString Title;
    QString Year;
    quint8 Genre = 0;           // index into GenreList(); 148 = "Unknown", also for a byte beyond the list (255: none)
    QString Comment;            // 30 characters in an ID3v1.0 trailer, else up to 28
    TrailerAsRead AsRead = {};  // none without a trailer
};

// The stored 125 bytes after "TAG": fixed-width Latin-1 fields, written as one block. An ID3v1.0
// trailer's comment has 30 characters: its last two stand in Zero (never 0 then) and Track.
struct Id3v1RawRecord {
    QByteArray Title = QByteArray(30, ' ');
    QByteArray Artist = QByteArray(30, ' ');
    QByteArray Album = QByteArray(30, ' ');
    QByteArray Year = QByteArray(4, ' ');
    QByteArray Comment = QByteArray(28, ' ');
    quint8 Zero = 0;
    quint8 Track = 0;
    quint8 Genre = 0;
};

// The genre a trailer's genre byte reads as: its position in GenreList(), "Unknown" for a byte
// beyond the list (other programs' longer lists, 255 for none).
int TrailerGenre(quint8 byte);

// The genre byte a trailer gets for genre (a GenreList() position), read: the byte the trailer
// held. While genre is still the one read reads as, the byte stays as it was (another program's
// 148 "Abstract", 191 or 255 alike). Otherwise the list's "Unknown" and "User Defined", which are
// no genres, go as the byte of none (255; other programs read 148 and 149 as genres), any other
// genre as its number.
quint8 TrailerGenreByte(int genre, std::optional<quint8> read = std::nullopt);

// The trailer's comment: 28 bytes, or 30 in an ID3v1.0 trailer (Zero not 0: no track follows).
QByteArray TrailerComment(const Id3v1RawRecord& record);

// A field's text: Latin-1 up to its first zero byte (other programs pad with zeros), without
// blanks at its ends.
QString TrailerText(const QByteArray& field);

// The record a trailer of these values is written as: texts in Latin-1, cut to their widths and
// padded with blanks, the genre by TrailerGenreByte, the comment cut to 28 characters and the
// track after a zero (ID3v1.1), unless an ID3v1.0 comment read is kept (TrailerAsRead).
Id3v1RawRecord TrailerRecord(const Tag1Record& values);

// The values a trailer's record reads as (ReadTagV1): its texts, the track of an ID3v1.1 trailer
// (none in an ID3v1.0 one, whose comment has 30 characters), the genre by TrailerGenre, and what
// a write keeps of the trailer (TrailerAsRead).
Tag1Record TrailerValues(const Id3v1RawRecord& record);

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
    QString Track;                // TRCK as stored ("3/12"; an empty one reads "0")
    bool HoldsTrack = false;      // a track is held: a TRCK of more than blanks
    QString Disc;                 // TPOS without blanks at its ends ("2/3"); "" for none or an empty one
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

// A track's values each from the tag that holds it: what the ID3v2 tag's reading lacks is taken
// from the values of the file's ID3v1.1 trailer (old rips re-tagged by a tool that wrote only
// some frames keep their track and year in the trailer alone). That is its artist, album and
// title, a track (1 to 255), a year of four digits and a genre: a name of the genre list, or a
// byte the list cannot name (148 to 254, other programs' longer lists) as the reference "(148)"
// by which those programs name it, never as "Unknown"; 255 is no genre. The comment and the
// various-artists mark are the ID3v2 tag's alone.
void TakeTrailerValues(Tag2Reading& reading, const Tag1Record& trailer);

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
