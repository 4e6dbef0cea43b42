#pragma once
// What mutagen reads back from a file the program wrote, in the forms the tests compare.
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace songdeck::test {

// The frames of the ID3v2 tag as mutagen reads them, by ID (the first frame of each ID).
QHash<QString, QJsonObject> MutagenFrames(const QString& mp3);
// The ID3v1 trailer as mutagen parses it, frame ID to text; empty without a trailer.
QHash<QString, QString> MutagenV1(const QString& mp3);

}  // namespace songdeck::test
