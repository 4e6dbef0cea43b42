#include "tagedit/CommentBox.h"

#include "tagedit/TagEditState.h"
#include "tagengine/ReaderCore.h"

namespace songdeck::tagedit {

QString CommentToWrite(const QString& box, const QString& shown, const QString& read)
{
    using tagengine::id3v2::TrimBlanks;
    // The box trims nothing itself: a text it was given comes back as it went in.
    if (box == shown && !TrimBlanks(read).isEmpty())
        return read;
    const QString typed = TrimBlanks(box);
    return typed.isEmpty() ? ProductTagComment : typed;
}

}  // namespace songdeck::tagedit
