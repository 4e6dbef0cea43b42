#pragma once
// How the library search compares texts. Two values are the same, and a value begins with a
// typed prefix, by their keys: the text with its letter case folded and its accented letters in
// one (composed) form, so that "Σωκράτης", "ΣΩΚΡΆΤΗΣ" and a spelling with a separate accent
// mark are one value, and "σωκ" is a prefix of all three. Every comparison of the search goes
// through SearchKey: the value lists, the prefix filters, the picks and playing the matches.
#include <QString>
#include <QStringView>

namespace songdeck::search {

QString SearchKey(QStringView text);

// The text without its leading and trailing space characters (tabs and other blanks stay).
QStringView TrimSpaces(QStringView text);

}  // namespace songdeck::search
