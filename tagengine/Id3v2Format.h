#pragma once
// The ID3v2 byte layout shared by the tag readers and writers: big-endian and syncsafe numbers,
// the tag and frame headers, the frame-ID rules, the head of an APIC body and unsynchronisation.
// Everything here works on bytes already in memory and never reads outside the span it is given.
#include "tagengine/Id3Records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <span>

namespace songdeck::tagengine::id3v2 {

using Bytes = std::span<const uchar>;

inline Bytes AsBytes(QByteArrayView v)
{
    return {reinterpret_cast<const uchar*>(v.data()), static_cast<std::size_t>(v.size())};
}

constexpr qint64 TagHeaderSize = 10;
constexpr qint64 FrameHeaderSize = 10;
constexpr qint64 HeaderRecordSize = 24;  // tag header plus the room of an extended header
constexpr quint8 FlagUnsynchronised = 0x80;
constexpr quint8 FlagExtendedHeader = 0x40;
constexpr quint8 FlagFooter = 0x10;  // version 4 only
constexpr quint8 ExtFlagCrc = 0x80;  // first extended-flags byte

inline quint32 BigEndian32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

inline std::array<uchar, 4> BigEndian32Bytes(quint32 v)
{
    return {uchar(v >> 24), uchar(v >> 16), uchar(v >> 8), uchar(v)};
}

// Four 7-bit groups, most significant first.
inline quint32 Syncsafe32(const uchar* p)
{
    return (quint32(p[0] & 0x7F) << 21) | (quint32(p[1] & 0x7F) << 14) | (quint32(p[2] & 0x7F) << 7)
           | quint32(p[3] & 0x7F);
}

inline std::array<uchar, 4> SyncsafeBytes(quint32 v)
{
    return {uchar((v >> 21) & 0x7F), uchar((v >> 14) & 0x7F), uchar((v >> 7) & 0x7F), uchar(v & 0x7F)};
}

// The header record from the first bytes of a file; bytes the file does not have read as zero.
Id3v2HeaderRecord ParseTagHeader(Bytes fileHead);

// What the first bytes of a file say about an ID3v2 tag there.
enum class TagState {
    None,        // the file does not begin with "ID3"
    Readable,    // a tag of major version 2, 3 or 4 whose header holds together
    Unreadable,  // another major version, or a broken header: never read, never replaced
};
// Readable needs: major version 2, 3 or 4, a revision other than 0xFF, a syncsafe size, no
// compression flag on a version 2 tag (no scheme was ever defined for it) and, in version 4, an
// extended header whose syncsafe size lies inside the tag.
TagState StateOf(const Id3v2HeaderRecord& h);
inline bool IsReadableTag(const Id3v2HeaderRecord& h)
{
    return StateOf(h) == TagState::Readable;
}

// "ID3" with major version 3, the version the writers write.
inline bool IsVersion3Tag(const Id3v2HeaderRecord& h)
{
    return h.Identifier == "ID3" && h.Version == 3;
}

// Offset of the first frame header: after the tag header and, when flagged, an extended header.
// Version 3: 10 bytes (14 with its CRC), its own size field not trusted; version 4: the
// extended header's syncsafe size, which counts itself; version 2 has none.
qint64 FirstFrameOffset(const Id3v2HeaderRecord& h);

// Bytes from the start of the file to the end of the tag's frames and padding (a version 4
// footer follows them).
inline qint64 TagLength(const Id3v2HeaderRecord& h)
{
    return TagHeaderSize + h.TagSize();
}

// Where the audio may begin: the stated length of an ID3v2 tag of any major version at the start
// of the file (its version 4 footer included), readable by this system or not; 0 when the file
// does not start with one or its header states no length (a size that is not syncsafe, a
// version or revision of 0xFF).
qint64 AnyVersionTagLength(Bytes fileHead);

// A frame header at p (10 bytes must be readable).
Id3v2FrameHeaderRecord ParseFrameHeader(const uchar* p);

// The frame IDs version 3 defines: every ID beginning with "T" or "W" and the 26 others.
bool IsKnownFrameId(QByteArrayView id);

// The one rule of every frame walk, whatever the version: a frame whose ID is four letters
// (either case) or digits and whose size fits in the tag is a frame and is stepped over when it
// is not wanted; anything else (padding's zero bytes among it) ends the walk.
bool IsWellFormedFrameId(QByteArrayView id);

// An ID with a lower-case letter: no version defines one, so a writer can only copy it into a
// tag that breaks the standard or lose it. Such a tag is not rewritten.
bool HasLowerCaseLetter(QByteArrayView id);

// The head of an APIC body: encoding, MIME type (8-bit whatever the encoding), picture type and
// description, in that order.
struct ApicHead {
    bool HasType = false;  // encoding, MIME type and picture type could be read
    quint8 Encoding = 0;
    QByteArray Mime;  // without its terminator
    quint8 PictureType = 0;
    bool HasPicture = false;   // the description ended inside the body
    qint64 PictureOffset = 0;  // offset of the picture data in the body
};
ApicHead ReadApicHead(Bytes body);

constexpr quint8 PictureTypeFrontCover = 3;

// Unsynchronisation: a zero byte after every 0xFF that is followed by 0x00 or a byte of 0xE0 or
// more. ApplyUnsync sets *changed when it inserted a byte.
QByteArray ApplyUnsync(Bytes data, bool* changed = nullptr);
// Drops every zero byte that directly follows a 0xFF.
QByteArray RemoveUnsync(Bytes data);
// Whether data can be the unsynchronised form of any bytes at all. Unsynchronisation leaves no
// false synchronisation (0xFF followed by 0xE0 or more), puts a zero after a 0xFF only in front
// of 0x00 or a byte of 0xE0 or more, and never makes data end in FF 00; bytes that break one of
// these rules were stored as they are.
bool CouldBeUnsynchronised(Bytes data);

// How the frames of a version 3 tag are stored.
enum class FrameLayout {
    // Not unsynchronised: the frames stand as they are.
    Plain,
    // The standard form: the frames were built with their plain sizes and the whole tag after
    // its header was unsynchronised as one block; it is resynchronised before the frames are walked.
    WholeTag,
    // Frame sizes count the stored bytes, stuffed ones included (as older writers, this
    // program's among them, wrote them): the frames are walked as stored and each body that can
    // have been stuffed is resynchronised on its own. Those writers stuffed only the frames they
    // made (this program's only its new cover) and copied the others as they stood.
    PerFrame,
};

// The frames of a version 3 tag, from the first frame header (after an extended header) to the
// end of the tag, in the layout that fits them.
struct FrameArea {
    FrameLayout Layout = FrameLayout::Plain;
    Bytes Stored;               // the frames as they stand in the file
    QByteArray Resynchronised;  // the WholeTag layout: the frames with unsynchronisation removed

    // The bytes to walk frame by frame.
    Bytes Frames() const { return Layout == FrameLayout::WholeTag ? AsBytes(Resynchronised) : Stored; }
    // A body found in Frames() as its readers take it: in the PerFrame layout, when it can have
    // been stuffed, resynchronised into storage, which then holds the bytes.
    Bytes PlainBody(Bytes body, QByteArray& storage) const;
};

// tagBytes: the tag from the first byte of the file (cut at the end of the file); the result's
// Stored points into it. A tag flagged as unsynchronised is read in the layout whose frame walk
// fits: frame headers of well-formed IDs whose sizes lead from one to the next and end exactly at
// the end of the tag or where its zero padding begins. When both fit and differ, the one that
// ends exactly where the padding begins wins (a frame that swallowed padding bytes is the wrong
// reading), else the standard form. When neither fits, the one that walks more frames is taken,
// the standard form on a tie.
FrameArea LocateFrames(Bytes tagBytes, const Id3v2HeaderRecord& header);

}  // namespace songdeck::tagengine::id3v2
