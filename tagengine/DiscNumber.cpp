/*
 * Reads a track file's TPOS and TRCK in one walk over its ID3v2 frames; ReadDiscNumber uses this
 * walk and keeps only the disc.
 */
#include "tagengine/DiscNumber.h"

#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"
#include "tagengine/Id3v2Text.h"
#include "tagengine/ReaderCore.h"

namespace songdeck::tagengine {

QString ReadDiscNumber(Id3Module& engine, const QString& path)
{
    return ReadAlbumPlace(engine, path).Disc;
}

AlbumPlace ReadAlbumPlace(Id3Module& engine, const QString& path)
{
    FileBytes file(path);
    const id3v2::TagFrames tag = engine.ReadTagFrames(file);
    AlbumPlace place;
    bool disc = false, track = false;
    // A frame's values as they stand: an empty frame holds nothing (the readers show "0" for it).
    const auto text = [](id3v2::Bytes body) {
        // Several values in one frame, separated by NUL, are joined by "/" (so "2", NUL, "3" reads
        // "2/3"), and blanks at the ends are cut.
        return id3v2::TrimBlanks(id3v2::DecodeTextValues(body).replace(QChar(0), QLatin1Char('/')));
    };
    id3v2::WalkFrames(tag, engine.Id3v2Header, engine.Id3v2FrameHeader, [&](id3v2::Bytes body) {
        const QByteArray& id = engine.Id3v2FrameHeader.Id;
        // Only the first TPOS and the first TRCK count; a later duplicate is skipped.
        if (id == "TPOS" && !disc) {
            place.Disc = text(body);
            disc = true;
        } else if (id == "TRCK" && !track) {
            place.Track = text(body);
            track = true;
        }
        // The walk stops once both frames have been seen.
        return !(disc && track);
    });
    return place;
}

}  // namespace songdeck::tagengine
