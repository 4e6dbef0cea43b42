#pragma once
// Texts in an ID3v1.1 tag, which holds Latin-1 only in fields of fixed widths. Characters it
// cannot hold are never dropped silently: the user is asked before such a tag is written.
#include <QByteArray>
#include <QString>

namespace songdeck::tagedit {

// A text as an ID3v1.1 field of width bytes: cut to width characters, in Latin-1, padded with
// blanks.
QByteArray TagV1Field(const QString& text, int width);

// A tag's track text as the ID3v1.1 track byte: the number it begins with (3 of "03/12"), 0 for
// none and for one a byte cannot hold.
quint8 TagV1Track(const QString& track);

// The characters beyond Latin-1 in the part of text that fits a field of width, appended to
// found unless it holds them already.
QString TagV1Losses(const QString& text, int width, QString found = {});

// Before an ID3v1.1 tag is written that cannot hold the characters lost: a Yes/No box "Tag v1.1"
// lists them. True when nothing is lost or the user chose to write anyway.
bool ConfirmTagV1Losses(const QString& lost);

}  // namespace songdeck::tagedit
