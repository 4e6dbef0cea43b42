#include "tagedit/FilenameWords.h"

#include "tagengine/ReaderCore.h"

namespace songdeck::tagedit {

namespace {

const QChar Blank = QLatin1Char(' ');

using tagengine::id3v2::TrimBlanks;

// One pass over the name: separators become blanks and blanks are collapsed in pairs.
QString NormalisingPass(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == QLatin1Char('_') || c == QLatin1Char('-')) {
            out += Blank;
        } else if (c == QLatin1Char('%')) {
            out += Blank;
            if (name.mid(i, 3) == QLatin1String("%20"))
                i += 2;
        } else if (c == Blank) {
            out += Blank;
            if (i + 1 < name.size() && name[i + 1] == Blank)
                ++i;
        } else {
            out += c;
        }
    }
    return TrimBlanks(out);
}

}  // namespace

QString FileNameStem(const QString& fileName)
{
    return fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
}

QString NormaliseFileNameWords(const QString& name)
{
    QString words = TrimBlanks(name);
    // A pass that leaves a double blank has shortened the text, so the passes end.
    do
        words = NormalisingPass(words);
    while (words.contains(QLatin1String("  ")));
    return words;
}

QStringList WordRuns(const QString& normalisedName)
{
    // Word bounds: 0, the position (1-based) of every blank, and the length + 1.
    QList<qsizetype> bounds{0};
    for (qsizetype i = 0; i < normalisedName.size(); ++i)
        if (normalisedName[i] == Blank)
            bounds.append(i + 1);
    bounds.append(normalisedName.size() + 1);
    const qsizetype n = bounds.size() - 1;
    QStringList runs;
    runs.reserve(n * (n + 1) / 2);
    for (qsizetype a = 0; a < n; ++a)
        for (qsizetype c = a + 1; c <= n; ++c)
            runs.append(normalisedName.mid(bounds[a], bounds[c] - bounds[a] - 1));
    return runs;
}

QStringList FileNameWordRuns(const QString& fileName)
{
    return WordRuns(NormaliseFileNameWords(FileNameStem(fileName)));
}

}  // namespace songdeck::tagedit
