#pragma once
// The disc number of a track file: which disc of a set of several (a box set) the track is on,
// as other taggers write it into TPOS ("2", "2/3").
#include <QString>

namespace songdeck::tagengine {

class Id3Module;

// The file's TPOS as its ID3v2 tag holds it, blanks at its ends removed ("2/3"); "" when the
// file has none, an empty one or no readable tag. Records nothing but the engine's header records.
QString ReadDiscNumber(Id3Module& engine, const QString& path);

// A track's place in its album as the file's ID3v2 tag holds it, as ReadDiscNumber reads it: its
// disc (TPOS) and its track (TRCK, which the tag's reader shows as "0" where the tag has none or
// an empty one).
struct AlbumPlace {
    QString Disc;
    QString Track;
};
AlbumPlace ReadAlbumPlace(Id3Module& engine, const QString& path);

}  // namespace songdeck::tagengine
