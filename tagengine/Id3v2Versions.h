#pragma once
// Tags of major versions 2 and 4 as the version 3 tag this system makes of them. Every reader and
// writer above works on version 3 frames; a tag of another version is turned into them once, here,
// so that the values read and the frames a write carries over are the same whatever the version.
#include "tagengine/Id3v2Format.h"

#include <QByteArray>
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
//   compressed body inflated to the length its data length indicator states; an encrypted frame,
//   and a compressed one that does not inflate so, cannot be read and are left out. Texts in
//   UTF-8 or big-endian UTF-16 are written again in Latin-1 when they fit it, else in UTF-16
//   with a byte-order mark; several values of a text frame are joined by "/". TDRC becomes TYER
//   (with TDAT and TIME when it holds a day and a time of day), TDOR becomes TORY. Of the frames
//   version 3 does not define, text frames are kept and the others left out. The status flags
//   move to their version 3 places; no format flag stays.
// - version 2: the tag resynchronised as a whole when it is flagged; the three-letter IDs become
//   their version 3 IDs (PIC becomes APIC with a MIME type for its image format); frames without
//   a version 3 counterpart are left out.
// The walk ends at padding, at an ID that is not well formed or at a frame that does not fit in
// the tag. Nothing for other tags.
std::vector<Frame3> FramesAsVersion3(Bytes tagBytes, const Id3v2HeaderRecord& header);

}  // namespace songdeck::tagengine::id3v2
