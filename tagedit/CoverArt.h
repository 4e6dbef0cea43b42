#pragma once
// Cover pictures as the tag editors show and choose them.
#include <QPixmap>
#include <QString>

class QObject;

namespace songdeck {
class Global;
}

namespace songdeck::tagedit {

struct TagEditState;

// A picture file loaded at the editors' size (200 by 200); the default cover
// (library::DefaultCoverPicture) when the file is missing or cannot be read.
QPixmap LoadCoverPicture(const QString& path);

// Browse Cover Art: the open dialog for a JPEG in the covers folder (the user's pictures folder
// when none is set yet). An answer that exists and ends in ".jpg" (any letter case) becomes
// LastCoverFile and LastCoverFileName, and its folder the covers folder, which is saved to the
// settings store. The result is the chosen file, or "" when the dialog was cancelled or the
// answer refused; nothing changes then.
QString BrowseCoverArt(QObject* owner, Global& settings, TagEditState& state);

}  // namespace songdeck::tagedit
