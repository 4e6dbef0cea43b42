/*
 * Encodes texts as fixed-width Latin-1 ID3v1.1 fields and track bytes, gathers the characters
 * those fields cannot hold, and asks the user before such a tag is written.
 */
#include "tagedit/TagV1Text.h"

#include "library/LibraryText.h"
#include "platform/MessageBox.h"

namespace songdeck::tagedit {

QByteArray TagV1Field(const QString& text, int width)
{
    // Truncating again after encoding keeps the result exactly width bytes.
    return text.left(width).toLatin1().leftJustified(width, ' ', true);
}

quint8 TagV1Track(const QString& track)
{
    const int n = library::TrackNumberOf(track);
    // A number above 255 gives 0 rather than wrapping (300 would become 44).
    return quint8(n <= 255 ? n : 0);
}

QString TagV1Losses(const QString& text, int width, QString found)
{
    const QString part = text.left(width);
    for (qsizetype i = 0; i < part.size(); ++i) {
        QString c(part[i]);
        // A surrogate pair stays one entry in found; its high half alone is above 0xFF, so every
        // pair counts as lost.
        if (part[i].isHighSurrogate() && i + 1 < part.size())
            c += part[++i];  // one character in two halves
        if (c[0].unicode() > 0xFF && !found.contains(c))
            found += c;
    }
    return found;
}

bool ConfirmTagV1Losses(const QString& lost)
{
    // Nothing lost means no box.
    if (lost.isEmpty())
        return true;
    const platform::MsgAnswer answer = platform::MessageBox(
        QStringLiteral("The ID3 tag v1.1 can only hold Latin-1 characters. These characters cannot be "
                       "saved in it and would be written as \"?\": %1\n\nWrite the v1.1 tag anyway?")
            .arg(lost),
        platform::MsgButtons::YesNo, QStringLiteral("Tag v1.1"), platform::MsgIcon::Exclamation);
    return answer == platform::MsgAnswer::Yes;
}

}  // namespace songdeck::tagedit
