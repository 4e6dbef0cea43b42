/*
 * Turns what mutagen reads from a file into lookup tables for test assertions. MutagenFrames keys
 * the frames from ReadTagWithMutagen by ID, and MutagenV1 runs a short Python script on the file's
 * last 128 bytes. When mutagen fails, both add a non-fatal test failure and return an empty table,
 * so the test goes on.
 */
#include "support/MutagenTags.h"

#include "support/Mp3Fixtures.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

namespace songdeck::test {

QHash<QString, QJsonObject> MutagenFrames(const QString& mp3)
{
    QString error;
    const std::optional<QJsonArray> frames = ReadTagWithMutagen(mp3, &error);
    EXPECT_TRUE(frames.has_value()) << error.toStdString();
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue& v : frames.value_or(QJsonArray())) {
        const QJsonObject o = v.toObject();
        // Keeps the first frame of each ID; later frames with the same ID are dropped.
        if (!byId.contains(o["id"].toString()))
            byId.insert(o["id"].toString(), o);
    }
    return byId;
}

QHash<QString, QString> MutagenV1(const QString& mp3)
{
    static const QString script = QStringLiteral(R"PY(
import sys, json
from mutagen.id3 import ParseID3v1
data = open(sys.argv[1], "rb").read()[-128:]
frames = ParseID3v1(data) or {}
print(json.dumps({k: str(v) for k, v in frames.items()}))
)PY");
    QString error;
    const auto out = RunPython(script, {mp3}, &error);
    EXPECT_TRUE(out.has_value()) << error.toStdString();
    QHash<QString, QString> texts;
    const QJsonObject o = QJsonDocument::fromJson(out.value_or("{}")).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

}  // namespace songdeck::test
