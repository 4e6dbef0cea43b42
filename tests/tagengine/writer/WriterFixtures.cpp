/*
 * Test-side helpers that work on raw bytes, apart from the engine's reader, plus the WriterTest
 * fixture's methods. ParseFile decodes the tag header's size, resynchronises a flagged tag as a
 * whole, and walks the frame headers until it meets padding or a frame that would run past the
 * tag. It keeps everything after the tag as audio. ReadAndWriteInPlace reads the track with the
 * engine, copies the values into FtTagInfo and writes with the chosen writer. SetUp starts
 * recording message boxes, and TearDown stops it.
 */
#include "WriterFixtures.h"

namespace songdeck::test {
namespace {
// A plain four-byte big-endian value, not a syncsafe one, as version 3 frame sizes are stored; 00
// 00 01 02 gives 258. The caller keeps at + 3 in range, which ParseFile does through its pos + 10
// <= end test.
quint32 BigEndianAt(const QByteArray& b, qsizetype at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}
}  // namespace

QList<QByteArray> ParsedFile::ids() const
{
    QList<QByteArray> out;
    for (const Id3Frame& f : frames)
        out << f.id;
    return out;
}

std::optional<QByteArray> ParsedFile::body(const QByteArray& id) const
{
    for (const Id3Frame& f : frames)
        if (f.id == id)
            return f.body;
    return std::nullopt;
}

ParsedFile ParseFile(const QByteArray& bytes)
{
    ParsedFile p;
    // A file without the marker, or too short for a 10-byte header, is taken as all audio with no
    // tag.
    if (!bytes.startsWith("ID3") || bytes.size() < 10) {
        p.audio = bytes;
        return p;
    }
    p.hasTag = true;
    p.version = quint8(bytes[3]);
    p.flags = quint8(bytes[5]);
    // Syncsafe size: seven bits from each of the four bytes, so 00 00 02 01 gives 2 * 128 + 1 =
    // 257.
    for (int i = 6; i < 10; ++i)
        p.tagSize = (p.tagSize << 7) | (quint8(bytes[i]) & 0x7F);
    // The writers unsynchronise a flagged tag as a whole, after the frames are built.
    QByteArray tag = bytes.mid(10, p.tagSize);
    if (p.flags & 0x80)
        tag = Resynchronise(tag);
    const qsizetype end = tag.size();
    qsizetype pos = 0;
    // A zero byte where a frame ID should start means padding, and fewer than 10 bytes left cannot
    // hold a frame header.
    while (pos + 10 <= end && tag[pos] != '\0') {
        const quint32 size = BigEndianAt(tag, pos + 4);
        // A size reaching past the tag stops the walk rather than reading beyond it; the frames
        // found so far are kept.
        if (size > quint32(end - pos - 10))
            break;
        Id3Frame f;
        f.id = tag.mid(pos, 4);
        f.flags1 = quint8(tag[pos + 8]);
        f.flags2 = quint8(tag[pos + 9]);
        f.body = tag.mid(pos + 10, size);
        p.frames << f;
        pos += 10 + size;
    }
    // The audio is cut from the stored bytes at 10 + tagSize, not at the length of the
    // resynchronised tag.
    p.audio = bytes.mid(10 + p.tagSize);
    return p;
}

ParsedFile ParseFile(const QString& path)
{
    return ParseFile(ReadAll(path));
}

QList<QJsonObject> MutagenFrames(const QJsonArray& tag, const QByteArray& id)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : tag)
        if (v.toObject().value("id").toString() == QLatin1StringView(id))
            out << v.toObject();
    return out;
}

tagengine::TagOptionArray FactoryTagOptions()
{
    tagengine::TagOptionArray o;
    o.fill(true);
    // The other switches stay on; the header names these three as the ones a new library starts
    // with off.
    o[11] = o[12] = o[14] = false;
    return o;
}

QByteArray Latin1Body(const QByteArray& text)
{
    return QByteArray(1, '\0') + text;
}

const char* VariantName(Variant v)
{
    return v == Variant::NewTag ? "WriteTagV2" : v == Variant::Keep ? "RewriteTagV2KeepPictures" : "WriteTagV2Ft";
}

bool WriterTest::ReadAndWriteInPlace(Variant v)
{
    module.Tag2Info = {};
    module.ReadTagV2(track);
    const tagengine::Tag2Record& t = module.Tag2Info;
    tagengine::FtTagRecord& f = module.FtTagInfo;
    f = {};
    f.Artist = t.Artist;
    f.Album = t.Album;
    f.Title = t.Title;
    f.Track = t.Track;
    f.Year = t.Year;
    // The record carries the mark as "Yes" or anything else, and the file-name tagger's record
    // wants the text itself or nothing.
    f.VA = t.VA == "Yes" ? "Various Artists" : "";
    f.Genre = t.Genre;
    f.Comment = t.Comment;
    f.CommOld = module.CommText;
    f.CommLanguage = module.CommLanguage;
    f.CommDescription = module.CommDescription;
    f.CoverChoice = 1;
    switch (v) {
    case Variant::NewTag:
        return module.WriteTagV2InPlace(track);
    case Variant::Keep:
        return module.RewriteTagV2KeepPicturesInPlace(track);
    case Variant::Ft:
        return module.WriteTagV2FtInPlace(track);
    }
    // Reached only by a value outside the three enumerators.
    return false;
}

QByteArray WriterTest::ExtractedCover()
{
    const QString target = dir.file("extracted.jpg");
    // Removed first, so a file left by an earlier call cannot pass for a fresh extraction.
    QFile::remove(target);
    return module.ExtractCover(track, target) ? ReadAll(target) : QByteArray();
}

void WriterTest::SetUp()
{
    // Creates the module's data folder, which then shows up as "data" in the folder listings the
    // tests compare.
    QDir().mkpath(dataFolder);
    platform::MessageScript::Start();
}

void WriterTest::TearDown()
{
    platform::MessageScript::Stop();
}

void WriterTest::MakeTrack(const QByteArray& tag)
{
    WriteAll(track, tag + audio);
}

void WriterTest::FillTag2Info()
{
    auto& t = module.Tag2Info;
    t.Artist = "Artist";
    t.Album = "Album";
    t.Track = "07";
    t.Year = "1999";
    t.Title = "Title";
    t.VA = "No";
    t.Milliseconds = "215000";
    t.Genre = "Rock";
    t.Frames = "8230";
    t.Comment = "Comment";
    t.NewCover = false;
}

QString WriterTest::MakePicture(const QString& name, const QByteArray& bytes)
{
    const QString path = dir.file(name);
    WriteAll(path, bytes);
    return path;
}

}  // namespace songdeck::test
