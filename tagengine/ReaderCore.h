#pragma once
// Pieces the reading operations of the engine share across their topic files: the frame walk
// over a version 3 tag in memory, the cover copy and the play time of the audio.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Records.h"
#include "tagengine/Id3v2Format.h"
#include "tagengine/Id3v2Versions.h"

#include <QString>
#include <algorithm>

namespace songdeck::tagengine {

namespace id3v2 {

// The walk over the frames of a readable tag (its bytes from the start of the file). A version 3
// tag is walked from the first frame header (after an extended header) to the end of the tag,
// frame after frame by the sizes in their headers, in the layout LocateFrames finds for an
// unsynchronised tag; the walk ends at a frame whose ID is not a known one (padding ends it so),
// at a header that is not all inside the tag, or at a frame whose body would reach past the end
// of the tag or the file. A tag of version 2 or 4 is walked as the version 3 frames
// FramesAsVersion3 makes of it. visit gets each frame's body free of unsynchronisation and
// returns false to end the walk; lastHeader always holds the header of the frame visited last.
template <class Visit>
void WalkFrames(Bytes tagBytes, const Id3v2HeaderRecord& tag, Id3v2FrameHeaderRecord& lastHeader, Visit&& visit)
{
    if (!IsReadableTag(tag))
        return;
    if (tag.Version != 3) {
        for (const Frame3& frame : FramesAsVersion3(tagBytes, tag)) {
            lastHeader = {frame.Id, quint32(frame.Body.size()), frame.Flags};
            if (!visit(AsBytes(frame.Body)))
                return;
        }
        return;
    }
    const FrameArea area = LocateFrames(tagBytes, tag);
    const Bytes frames = area.Frames();
    const qint64 end = qint64(frames.size());
    QByteArray storage;
    for (qint64 pos = 0; pos + FrameHeaderSize <= end;) {
        lastHeader = ParseFrameHeader(&frames[pos]);
        if (!IsKnownFrameId(lastHeader.Id))
            return;
        const qint64 bodyStart = pos + FrameHeaderSize;
        if (qint64(lastHeader.Size) > end - bodyStart)
            return;
        if (!visit(area.PlainBody(frames.subspan(bodyStart, lastHeader.Size), storage)))
            return;
        pos = bodyStart + lastHeader.Size;
    }
}

// The body of a frame whose header stands at pos and gives size, cut at the end of the file.
Bytes FrameBodyAt(FileBytes& file, qint64 pos, quint32 size);

// Reads the header record from the start of the file and, for a readable tag of any version,
// returns the tag's bytes (cut at the end of the file); nothing for other files.
Bytes ReadTagBytes(FileBytes& file, Id3v2HeaderRecord& header);

// Spaces removed at both ends (other white space and zero characters stay).
QString TrimBlanks(const QString& s);

// Whether a TPE2 text, as the readers read it, is one of the various-artists marks: "Yes" and
// "Various Artists" (read as VA "Yes"), "No", or nothing ("", or the "0" an empty frame reads
// as). Any other text is an album artist another tagger wrote; it reads as VA "No".
inline bool IsVariousArtistsMark(const QString& tpe2)
{
    return tpe2.isEmpty() || tpe2 == QLatin1String("0") || tpe2 == QLatin1String("Yes") || tpe2 == QLatin1String("No")
           || tpe2 == QLatin1String("Various Artists");
}

}  // namespace id3v2

// Writes the front cover of an APIC body into target (replacing its content): only a JPEG
// ("image/jpeg" or "image/jpg") of picture type 3. unsynchronised: the tag is flagged so and the
// picture is given back its plain bytes.
bool WriteFrontCover(id3v2::Bytes apicBody, bool unsynchronised, const QString& target);

// The play time of the audio of a file in whole seconds (0 without a frame).
qint64 AudioDurationSeconds(FileBytes& file);
// The frames of the audio and their milliseconds, as Id3Module::MeasureAudio gives them.
AudioLength MeasureAudio(FileBytes& file);

// A whole number written in decimal digits (blanks around them allowed), as TLEN and TFRM hold
// frame counts and milliseconds; false for anything else.
bool ParseDecimal(const QString& text, qint64* value);

// Completes a frame count and a play time in milliseconds from the file's audio where they do
// not hold a number: the frame count is the VBR header's (plus its own frame) when it carries one,
// else the frames counted; the milliseconds are those of the frame count (the one given, when
// it is a number). A null pointer is neither read nor completed. Nothing changes without audio.
void CompleteFramesAndMilliseconds(FileBytes& file, QString* frames, QString* milliseconds);

}  // namespace songdeck::tagengine
