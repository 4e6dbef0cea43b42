/*
 * Builds the search's comparison keys and strips spaces from typed text.
 */
#include "search/SearchKey.h"

namespace songdeck::search {

QString SearchKey(QStringView text)
{
    // Below U+0300 (where the combining marks begin) every text is already composed.
    bool composed = true;
    // Any code unit at or above 0x300 sends the text through NFC normalization, surrogate halves
    // included. Plainer text is only case-folded.
    for (QChar c : text) {
        if (c.unicode() >= 0x300) {
            composed = false;
            break;
        }
    }
    if (composed)
        return text.toString().toCaseFolded();
    return text.toString().normalized(QString::NormalizationForm_C).toCaseFolded();
}

QStringView TrimSpaces(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    // Only U+0020 is stripped. An all-space text yields an empty view, because begin reaches end.
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.sliced(begin, end - begin);
}

}  // namespace songdeck::search
