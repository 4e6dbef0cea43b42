#pragma once
// Shared pieces of the writer tests: a test-side parse of a written file (independent of the
// engine's reader), the factory tag options and a fixture that owns a module, a scratch folder
// and a small track.
#include "platform/MessageBox.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

namespace songdeck::test {

// A file as the writers lay it out: a version 3 tag (resynchronised as a whole when it is flagged
// as unsynchronised), then everything after the tag.
struct ParsedFile {
    bool hasTag = false;
    quint8 version = 0;
    quint8 flags = 0;
    quint32 tagSize = 0;
    QList<Id3Frame> frames;
    QByteArray audio;

    QList<QByteArray> ids() const;
    // The body of the first frame with this ID; no value when there is none.
    std::optional<QByteArray> body(const QByteArray& id) const;
};
ParsedFile ParseFile(const QByteArray& bytes);
ParsedFile ParseFile(const QString& path);

// The frames with this ID of a tag as ReadTagWithMutagen gives it, in tag order.
QList<QJsonObject> MutagenFrames(const QJsonArray& tag, const QByteArray& id);

// The switches as a new library starts with them: all on but 11, 12 and 14.
tagengine::TagOptionArray FactoryTagOptions();

// Latin-1 text frame body as the writers write it: encoding 0, no terminator.
QByteArray Latin1Body(const QByteArray& text);

// The three writers: WriteTagV2, RewriteTagV2KeepPictures and WriteTagV2Ft.
enum class Variant { NewTag, Keep, Ft };
const char* VariantName(Variant v);

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the track: the given tag bytes, then the audio.
    void MakeTrack(const QByteArray& tag);
    // Fills every Tag2Info field that the writers write with a distinct value.
    void FillTag2Info();
    // Writes a picture file and returns its path.
    QString MakePicture(const QString& name, const QByteArray& bytes);
    // Reads the track as the editors do (the file-name tagger's record from the same values, the
    // file's own cover kept) and writes it in place with the variant's writer.
    bool ReadAndWriteInPlace(Variant v);
    // The front cover ExtractCover finds in the track; empty without one.
    QByteArray ExtractedCover();

    ScratchDir dir;
    QString dataFolder = dir.path() + "/data/";
    tagengine::TagOptionArray options = FactoryTagOptions();
    tagengine::Id3Module module{dataFolder, options};
    QString track = dir.file("track.mp3");
    QString newFile = dir.file("new.mp3");
    FrameSpec shape;
    QByteArray audio = CbrStream(shape, 12);
};

}  // namespace songdeck::test
