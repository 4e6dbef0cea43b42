#pragma once
// The default cover: the one picture every window shows where a track, an album or the player has
// no cover of its own (the editor panels, the album dialog, the file-name tagger, the player and
// its cover window, the ripper) and the album sheets print.
#include <QPixmap>

namespace songdeck::library {

// The size the windows show covers at.
inline constexpr int DefaultCoverSize = 200;

// A grey square with a record in it, drawn at size by size pixels (the sheets print it at their
// own resolution).
QPixmap DefaultCoverPicture(int size = DefaultCoverSize);

}  // namespace songdeck::library
