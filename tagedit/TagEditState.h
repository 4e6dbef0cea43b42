#pragma once
// The tag editors' state of one run, shared by the editor panels and the taggers, and the texts
// they write.
#include <QString>

namespace songdeck::tagedit {

// The comment that the ID3v2.3 panel's Write and the file-name tagger write when the comment is
// empty.
inline const QString ProductTagComment = QStringLiteral("Tagged with Tunewell (https://songdeck.example.org)");

struct TagEditState {
    // The cover picture chosen last in a cover dialog: its full path and its file-name part.
    QString LastCoverFile;
    QString LastCoverFileName;
    // True while the file-name tagging window is open: a click in the library list then hands
    // the clicked track to it.
    bool FilenameTagActive = false;
};

}  // namespace songdeck::tagedit
