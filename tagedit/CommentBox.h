#pragma once
// The Comment box of the ID3v2.3 editors (the panel and the file-name tagger): what a write puts
// into the tag from it.
#include <QString>

namespace songdeck::tagedit {

// The comment a write of an editor's Comment box puts in the tag. box: the box's text; shown: the
// text the box was given; read: the comment text the tag holds ("" for none). A box left as it was
// given keeps the tag's comment as it stands, blanks at its ends included, so that the writer
// leaves its frame as it was (another program's data under a description, a comment that begins
// with a blank). Otherwise the text without blanks at its ends, ProductTagComment when that is
// empty; so also for a box left showing the default comment of a tag without one.
QString CommentToWrite(const QString& box, const QString& shown, const QString& read);

}  // namespace songdeck::tagedit
