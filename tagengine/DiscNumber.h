#pragma once
// The disc number of a track file: which disc of a set of several (a box set) the track is on,
// as other taggers write it into TPOS ("2", "2/3").
#include <QString>

namespace songdeck::tagengine {

class Id3Module;

// The file's TPOS as its ID3v2 tag holds it, blanks at its ends removed ("2/3"); "" when the
// file has none or no readable tag. Records nothing but the engine's header records.
QString ReadDiscNumber(Id3Module& engine, const QString& path);

}  // namespace songdeck::tagengine
