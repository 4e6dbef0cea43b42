#pragma once
// The words of a track's file name, offered by the file-name tagger as tag values.
#include <QString>
#include <QStringList>

namespace songdeck::tagedit {

// The file name without its extension (the last four characters, ".mp3").
QString FileNameStem(const QString& fileName);

// A name made of words: "_", "-" and "%" become blanks ("%20" one blank), blanks never stand two
// in a row, and none lead or trail. "Artist - Album_01%20Title" gives "Artist Album 01 Title".
// Characters outside Latin-1 are words like any other.
QString NormaliseFileNameWords(const QString& name);

// Every run of consecutive words of a normalised name, ordered by its first word and, for the
// same first word, from one word to all remaining ones: n words give n(n + 1) / 2 runs. An
// empty name gives one empty run.
QStringList WordRuns(const QString& normalisedName);

// The runs of a file name (with extension) that the tagger offers.
QStringList FileNameWordRuns(const QString& fileName);

}  // namespace songdeck::tagedit
