#pragma once
// Tags of major versions 2 and 4 as the version 3 tag this system makes of them. Every reader and
// writer above works on version 3 frames; a tag of another version is turned into them once, here,
// so that the values read and the frames a write carries over are the same whatever the version.
#include "tagengine/Id3v2Format.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <vector>

namespace songdeck::tagengine::id3v2 {

// A frame as a version 3 tag holds it: its ID, the two flag bytes of version 3 and its body,
// free of unsynchronisation.
struct Frame3 {
    QByteArray Id;
    std::array<quint8, 2> Flags{};
    QByteArray Body;
};

// The frames of a readable tag of major version 2 or 4 (tagBytes: the tag from the first byte of
// the file, cut at the end of the file), in tag order, as version 3 frames:
// - version 4: syncsafe frame sizes (plain ones, as some taggers wrote them, when only those
//   lead from frame to frame to the end of the tag). Each frame's group byte and data length
//   indicator are dropped, its unsynchronisation (its own flag or the tag's) removed and a
//   compressed body inflated to the length its data length indicator states. An encrypted frame
//   cannot be read and is left out; a compressed one that does not inflate so stays in version
//   3's compressed form (IsStoredForm) when its ID is one its readable form keeps, and is left
//   out otherwise (RVA2 and the other frames version 3 has no place for, TDRC, TDOR, TIPL and
//   TMCL, whose values version 3 holds in frames of other IDs). Texts in
//   UTF-8 or big-endian UTF-16 are written again in Latin-1 when they fit it, else in UTF-16
//   with a byte-order mark; several values of a text frame are joined by "/". TDRC becomes TYER
//   (with TDAT and TIME when it holds a day and a time of day), TDOR becomes TORY. Of the frames
//   version 3 does not define, text frames are kept and the others left out. The status flags
//   move to their version 3 places; no format flag stays.
// - version 2: the tag resynchronised as a whole when it is flagged; the three-letter IDs become
//   their version 3 IDs (PIC becomes APIC with a MIME type for its image format); frames without
//   a version 3 counterpart are left out.
// - both: the frames version 3 holds as well, though its own list lacks them, are kept: the
//   chapters CHAP and CTOC (their embedded frames turned into version 3 frames the same way),
//   GRP1, MVNM, MVIN and PCST (version 2: GP1, MVN, MVI, PCS), the sort and compilation frames of
//   version 2 (TCP, TS2, TSA, TSP, TST, TSC as TCMP, TSO2, TSOA, TSOP, TSOT, TSOC). A frame with a
//   lower-case letter in its ID is kept as it is, so that a writer sees it and refuses the tag.
//   Genre references in TCON ("17", "(17)", "(17)Rock", "RX", "CR", several values) become the
//   names of the genre list.
// The walk steps over every well-formed frame that fits (IsWellFormedFrameId) and ends at padding,
// at an ID that is not well formed or at a frame that does not fit in the tag. Nothing for other
// tags.
std::vector<Frame3> FramesAsVersion3(Bytes tagBytes, const Id3v2HeaderRecord& header);

// The frames of a version 3 tag, walked as the readers walk them (a compressed frame inflated).
// Each body is an owned copy, except one that stands as it is in holder's bytes: that frame points
// into holder, which must then outlive the frames.
std::vector<Frame3> Version3Frames(Bytes tagBytes, const Id3v2HeaderRecord& header, const QByteArray* holder = nullptr);

// ---- Compressed frames -----------------------------------------------------------------------

// The most that the compressed frames of one tag may inflate to, all together. Real tags hold a
// few compressed text frames, if any; a tag that claims more is hostile or broken, reads as
// unreadable and is never rewritten, so that neither reading nor a write that carries its frames
// uncompressed can grow past this.
constexpr qint64 TagInflateLimit = qint64(16) << 20;

// What the compressed frames of a readable tag of version 3 or 4 state they inflate to, all
// together (their data length indicators or decompressed sizes); how many there are in *count.
// Only frame headers are read: nothing is inflated.
qint64 StatedInflation(Bytes tagBytes, const Id3v2HeaderRecord& header, int* count = nullptr);

// The state of a tag, its frames considered: StateOf its header, and Unreadable also when its
// compressed frames claim more than TagInflateLimit.
TagState StateOfTag(Bytes tagBytes, const Id3v2HeaderRecord& header);

// Version 3 frame flags (second byte).
constexpr quint8 Flag3Compression = 0x80;
constexpr quint8 Flag3Encryption = 0x40;
constexpr quint8 Flag3Grouping = 0x20;

// Whether a version 3 frame's body is still in a stored form nobody can read as it stands:
// compressed data that does not inflate, or an encrypted frame.
inline bool IsStoredForm(std::array<quint8, 2> flags)
{
    return flags[1] & (Flag3Compression | Flag3Encryption);
}

// The plain body of a compressed version 3 frame (stored: the body behind the frame header, with
// its 4-byte decompressed size first and a group byte after it when grouped); a null array when
// it does not inflate to exactly the size it states. An encrypted frame is not inflated.
QByteArray InflateVersion3Body(Bytes stored, std::array<quint8, 2> flags);

// The walk over the frames of a version 3 tag laid out as area: each well-formed frame that fits
// is visited with its header and its plain body (resynchronised as the layout asks, a compressed
// frame inflated, its header then giving the inflated size and no format flag). A compressed
// frame whose zlib data does not inflate to the size it states is visited as it is stored, its
// header still flagged (IsStoredForm): the readers step over it, the writers carry it so. visit
// returns false to end the walk.
template <class Visit>
void WalkVersion3(const FrameArea& area, Visit&& visit)
{
    const Bytes frames = area.Frames();
    const std::size_t end = frames.size();
    QByteArray storage, inflated;
    for (std::size_t pos = 0; pos + FrameHeaderSize <= end;) {
        Id3v2FrameHeaderRecord header = ParseFrameHeader(&frames[pos]);
        if (!IsWellFormedFrameId(header.Id) || header.Size > end - pos - FrameHeaderSize)
            return;
        Bytes body = area.PlainBody(frames.subspan(pos + FrameHeaderSize, header.Size), storage);
        pos += FrameHeaderSize + header.Size;
        if ((header.Flags[1] & Flag3Compression) && !(header.Flags[1] & Flag3Encryption)) {
            inflated = InflateVersion3Body(body, header.Flags);
            if (inflated.isNull()) {  // visited as it is stored, still flagged
                if (!visit(header, body))
                    return;
                continue;
            }
            header.Flags[1] = 0;
            header.Size = quint32(inflated.size());
            body = AsBytes(inflated);
        }
        if (!visit(header, body))
            return;
    }
}

// ---- Genres ------------------------------------------------------------------------------------

// The genres a TCON text names, as the genre list names them: in each of its values (separated
// by separator) a reference by number ("17", "(17)", "(17)Rock"), "RX" (Remix) or "CR" (Cover),
// with or without brackets, and a refinement after a bracketed reference; other text as it is.
// The names are joined by "/" with repeats left out; one value that refers to nothing is given
// back as it is (shared, not copied). Time and memory grow with the text alone.
QString GenreNames(const QString& text, QChar separator);

}  // namespace songdeck::tagengine::id3v2
