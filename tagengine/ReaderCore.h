#pragma once
// Pieces the reading operations of the engine share across their topic files: the frame walk
// over a version 3 tag in memory, the cover copy and the play time of the audio.
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Records.h"
#include "tagengine/Id3v2Format.h"
#include "tagengine/Id3v2Versions.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

namespace songdeck::tagengine {

namespace id3v2 {

// The frames of a tag as the readers walk them (Id3Module::ReadTagFrames makes it): a version 3
// tag without compressed frames is walked where it stands; any other readable tag as the version 3
// frames it becomes, made once and kept while the tag's bytes stay the same, so that showing a
// track (its tag, cover, lyrics and the file-name tagger's reading) converts and inflates it once.
struct TagFrames {
    bool Readable = false;  // a readable tag whose compressed frames stay within TagInflateLimit
    Bytes TagBytes;         // the tag from the first byte of the file
    std::shared_ptr<const std::vector<Frame3>> Converted;
};

// The value of a frame's plain body: without the group byte that a grouped frame's body begins
// with.
inline Bytes FrameValue(std::array<quint8, 2> flags, Bytes body)
{
    return (flags[1] & Flag3Grouping) && !body.empty() ? body.subspan(1) : body;
}

// The walk over the frames of a readable tag: a version 3 tag by WalkVersion3 (every well-formed
// frame that fits is visited, padding or anything else ends the walk), in the layout LocateFrames
// finds for an unsynchronised tag; any other as its converted frames. visit gets each frame's body
// free of unsynchronisation and compression, and without the group byte that a grouped frame's
// body begins with (the writers carry the frame as it stands), and returns false to end the walk
// (a frame still in its stored form is stepped over); lastHeader always holds the header of the
// frame visited last.
template <class Visit>
void WalkFrames(const TagFrames& tag, const Id3v2HeaderRecord& header, Id3v2FrameHeaderRecord& lastHeader,
                Visit&& visit)
{
    if (!tag.Readable)
        return;
    // A frame still in its stored form (compressed data that does not inflate) cannot be read.
    if (tag.Converted) {
        for (const Frame3& frame : *tag.Converted) {
            if (IsStoredForm(frame.Flags))
                continue;
            lastHeader = {frame.Id, quint32(frame.Body.size()), frame.Flags};
            if (!visit(FrameValue(frame.Flags, AsBytes(frame.Body))))
                return;
        }
        return;
    }
    WalkVersion3(LocateFrames(tag.TagBytes, header), [&](const Id3v2FrameHeaderRecord& frame, Bytes body) {
        if (IsStoredForm(frame.Flags))
            return true;
        lastHeader = frame;
        return visit(FrameValue(frame.Flags, body));
    });
}

// The body of a frame whose header stands at pos and gives size, cut at the end of the file.
Bytes FrameBodyAt(FileBytes& file, qint64 pos, quint32 size);

// Reads the header record from the start of the file and, for a readable tag of any version,
// returns the tag's bytes (cut at the end of the file); nothing for other files.
Bytes ReadTagBytes(FileBytes& file, Id3v2HeaderRecord& header);

// Spaces removed at both ends (other white space and zero characters stay).
QString TrimBlanks(const QString& s);

// The value the readers take from the body of a text frame the writers write themselves: TPE1,
// TALB and TIT2 without blanks at their ends, TCON as the genres it names ("0" for an empty one),
// the others as DecodeTextFrame reads them. A write whose value for the frame is this one keeps
// the frame as it stands.
QString OwnTextReading(QByteArrayView id, Bytes body);

// Whether a TPE2 text, as the readers read it, is one of the various-artists marks: "Yes" and
// "Various Artists" (read as VA "Yes"), "No", or nothing ("", or the "0" an empty frame reads
// as). Any other text is an album artist another tagger wrote; it reads as VA "No".
inline bool IsVariousArtistsMark(const QString& tpe2)
{
    return tpe2.isEmpty() || tpe2 == QLatin1String("0") || tpe2 == QLatin1String("Yes") || tpe2 == QLatin1String("No")
           || tpe2 == QLatin1String("Various Artists");
}

// Whether a TPE2 text, as the readers read it, reads as VA "Yes".
inline bool MarksVariousArtists(const QString& tpe2)
{
    return tpe2 == QLatin1String("Various Artists") || tpe2 == QLatin1String("Yes");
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
