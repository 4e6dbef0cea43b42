// A tag written with the Unsynchronisation switch on, read back by three independent readers:
// mutagen, TagLib and the engine's own reader. Each resynchronises the whole tag before it walks
// the frames, as the standard asks, so every frame must come back as it was meant: UTF-16 texts,
// the comment, the picture carried from the old tag and the new front cover.
#include "TagLibOracle.h"
#include "WriterFixtures.h"
#include "support/LibraryFixtures.h"

namespace songdeck::test {
namespace {

using UnsyncReadBack = WriterTest;

TEST_F(UnsyncReadBack, EveryReaderReadsTheUnsynchronisedTag)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    // Pictures with FF 00, FF E0 and FF FF pairs; the old tag ends with a frame that ends in FF.
    const QByteArray cover = SamplePicture(3251);
    const QByteArray back = SamplePicture(700) + "back";
    const QByteArray oldFront = SamplePicture(400) + "old";
    const QByteArray privData("\x01\xFF\x00\xFF", 4);
    const QString pictureFile = MakePicture("cover.jpg", cover);
    const QString title = QString::fromUtf8("A東");
    const QString comment = QString::fromUtf8("Ωμέγα ÿ");

    const struct {
        const char* name;
        QString artist;
    } cases[] = {
        {"Latin-1 artist", "Artist"},
        {"UTF-16 artist", QString::fromUtf8("Ελληνικά Κύματα")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTrack(Id3v2Tag({TextFrame("TPE1", "Old"), ApicFrame(oldFront, 3), ApicFrame(back, 4),
                            RawFrame("PRIV", "owner" + QByteArray(1, '\0') + privData)}));
        options[14] = true;
        FillTag2Info();
        module.Tag2Info.VA = "Yes";  // a mark the file lacks, so that it is written
        module.Tag2Info.Artist = c.artist;
        module.Tag2Info.Title = title;
        module.Tag2Info.Comment = comment;
        module.CommText = "an older comment";
        module.Tag2Info.NewCover = true;
        module.Tag2Info.NewCoverFile = pictureFile;
        ASSERT_TRUE(module.WriteTagV2InPlace(track));
        EXPECT_EQ(ReadAll(pictureFile), cover);
        const ParsedFile written = ParseFile(track);
        EXPECT_EQ(written.flags, 0x80);
        EXPECT_EQ(written.audio, audio);

        const struct {
            QByteArray id;
            QString text;
        } texts[] = {
            {"TPE1", c.artist}, {"TALB", "Album"},  {"TRCK", "07"},   {"TYER", "1999"}, {"TIT2", title},
            {"TPE2", "Yes"},    {"TLEN", "215000"}, {"TCON", "Rock"}, {"TFRM", "8230"},
        };

        QString error;
        const auto mutagen = ReadTagWithMutagen(track, &error);
        ASSERT_TRUE(mutagen) << error.toStdString();
        for (const auto& t : texts) {
            const auto frames = MutagenFrames(*mutagen, t.id);
            ASSERT_EQ(frames.size(), 1) << "mutagen " << t.id.toStdString();
            EXPECT_EQ(frames[0].value("text").toString(), t.text) << "mutagen " << t.id.toStdString();
        }
        const auto mComm = MutagenFrames(*mutagen, "COMM");
        ASSERT_EQ(mComm.size(), 1);
        EXPECT_EQ(mComm[0].value("text").toString(), comment);
        EXPECT_EQ(mComm[0].value("desc").toString(), "");
        EXPECT_EQ(mComm[0].value("lang").toString(), "eng");
        const auto mApic = MutagenFrames(*mutagen, "APIC");
        ASSERT_EQ(mApic.size(), 2);
        EXPECT_EQ(mApic[0].value("type").toInt(), 3);
        EXPECT_EQ(QByteArray::fromBase64(mApic[0].value("data").toString().toLatin1()), cover);
        EXPECT_EQ(mApic[1].value("type").toInt(), 4);
        EXPECT_EQ(QByteArray::fromBase64(mApic[1].value("data").toString().toLatin1()), back);
        const auto mPriv = MutagenFrames(*mutagen, "PRIV");
        ASSERT_EQ(mPriv.size(), 1);
        EXPECT_EQ(QByteArray::fromBase64(mPriv[0].value("data").toString().toLatin1()), privData);

        const auto taglib = ReadTagWithTagLib(track);
        ASSERT_TRUE(taglib);
        EXPECT_EQ(taglib->majorVersion, 3);
        for (const auto& t : texts) {
            // TagLib holds version 3 frames in their version 4 form: the year is a recording time.
            const auto frames = taglib->all(t.id == "TYER" ? QByteArray("TDRC") : t.id);
            ASSERT_EQ(frames.size(), 1) << "TagLib " << t.id.toStdString();
            EXPECT_EQ(frames[0].text, t.text) << "TagLib " << t.id.toStdString();
        }
        const auto tComm = taglib->all("COMM");
        ASSERT_EQ(tComm.size(), 1);
        EXPECT_EQ(tComm[0].text, comment);
        EXPECT_EQ(tComm[0].description, "");
        EXPECT_EQ(tComm[0].language, "eng");
        const auto tApic = taglib->all("APIC");
        ASSERT_EQ(tApic.size(), 2);
        EXPECT_EQ(tApic[0].pictureType, 3);
        EXPECT_EQ(tApic[0].data, cover);
        EXPECT_EQ(tApic[1].pictureType, 4);
        EXPECT_EQ(tApic[1].data, back);
        const auto tPriv = taglib->all("PRIV");
        ASSERT_EQ(tPriv.size(), 1);
        EXPECT_EQ(tPriv[0].owner, "owner");
        EXPECT_EQ(tPriv[0].data, privData);

        const QString extracted = dir.file("extracted.jpg");
        QFile::remove(extracted);
        module.Tag2Info = {};
        module.Tag2Info.CoverExtractFile = extracted;
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Artist, c.artist);
        EXPECT_EQ(module.Tag2Info.Title, title);
        EXPECT_EQ(module.Tag2Info.Comment, comment);
        EXPECT_EQ(module.Tag2Info.Milliseconds, "215000");
        EXPECT_EQ(module.Tag2Info.Frames, "8230");
        EXPECT_TRUE(module.Tag2Info.CoverFlag);
        EXPECT_EQ(ReadAll(extracted), cover);
    }
}

// The layout this program's older writer made with the Unsynchronisation switch on: the flag set,
// only its new front cover stuffed (the frame size counting the stuffed bytes) and the frames it
// carried after it copied as they stood. A re-tag by any writer gives every picture back byte for
// byte and the lyrics their time stamps.
TEST_F(UnsyncReadBack, OlderPerFrameLayoutKeepsEveryFrameItDidNotStuff)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QByteArray front = CoverJpeg(40, 5);
    // 65280 is 00 00 FF 00, followed by the line feed of the next entry.
    const QList<SyltEntry> lines = {{"\nHello", 1000}, {"\nWorld", 65280}, {"\nBye", 70000}};
    const struct {
        const char* name;
        QByteArray back;
    } cases[] = {
        {"JPEG back cover", CoverJpeg(30, 9)},
        // No false synchronisation at all, only FF 00 pairs that stuffing never makes.
        {"back cover with FF 00 41", QByteArray("\x89PNG\r\n\x1A\n\xFF\x00\x41\x10\xFF\x00\x42tail", 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Id3TagSpec older;
        older.flags = 0x80;
        older.frames = {TextFrame("TPE1", "Artist"), CommFrame("Comment"),
                        RawFrame("APIC", Unsynchronise(ApicFrame(front, 3).body)), ApicFrame(c.back, 4),
                        SyltFrame(lines)};
        MakeTrack(Id3v2Tag(older));
        const QByteArray original = ReadAll(track);

        EXPECT_EQ(ExtractedCover(), front);
        ASSERT_TRUE(module.LoadSyncedLyrics(track));
        EXPECT_EQ(module.LyricLines, (QStringList{"Hello", "World", "Bye"}));
        EXPECT_EQ(module.LyricLineTimes, (QVector<qint32>{1000, 65280, 70000}));

        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(VariantName(v));
            WriteAll(track, original);
            ASSERT_TRUE(ReadAndWriteInPlace(v));
            EXPECT_EQ(ParseFile(track).flags, 0);
            EXPECT_EQ(ParseFile(track).audio, audio);
            QString error;
            const auto m = ReadTagWithMutagen(track, &error);
            ASSERT_TRUE(m) << error.toStdString();
            const auto mApic = MutagenFrames(*m, "APIC");
            ASSERT_EQ(mApic.size(), 2);
            EXPECT_EQ(QByteArray::fromBase64(mApic[0].value("data").toString().toLatin1()), front);
            EXPECT_EQ(QByteArray::fromBase64(mApic[1].value("data").toString().toLatin1()), c.back);
            EXPECT_EQ(
                MutagenFrames(*m, "SYLT").value(0).value("entries").toArray(),
                QJsonArray({QJsonArray{"\nHello", 1000}, QJsonArray{"\nWorld", 65280}, QJsonArray{"\nBye", 70000}}));
            const auto tl = ReadTagWithTagLib(track);
            ASSERT_TRUE(tl);
            const auto tApic = tl->all("APIC");
            ASSERT_EQ(tApic.size(), 2);
            EXPECT_EQ(tApic[0].data, front);
            EXPECT_EQ(tApic[1].data, c.back);
            EXPECT_EQ(tl->all("SYLT").value(0).lyrics,
                      (QList<std::pair<QString, quint32>>{{"\nHello", 1000}, {"\nWorld", 65280}, {"\nBye", 70000}}));
            EXPECT_EQ(ExtractedCover(), front);
        }
    }
}

// A flagged tag with padding whose only stuffed frame is the last and ends in a zero byte fits
// both layouts: the frames walked as stored end where the zeros begin, and the standard reading
// lets the last frame run on into the padding. The engine reads it as the standard has it, as
// mutagen and TagLib do: the picture and as many zero bytes as were stuffed (after a JPEG's or
// PNG's end, where their decoders never look).
TEST_F(UnsyncReadBack, PaddedTagWhoseLastFrameEndsInZeroIsReadAsTheStandardHasIt)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QByteArray picture = CoverJpeg(40, 5) + QByteArray(1, '\0');
    const QByteArray stuffed = Unsynchronise(picture);
    const qsizetype stuffedBytes = stuffed.size() - picture.size();
    ASSERT_GT(stuffedBytes, 0);
    Id3TagSpec padded;
    padded.flags = 0x80;
    padded.padding = 64;
    padded.frames = {TextFrame("TPE1", "Artist"), RawFrame("APIC", QByteArray("\0image/jpeg\0\x03\0", 14) + stuffed)};
    MakeTrack(Id3v2Tag(padded));
    const QByteArray read = picture + QByteArray(stuffedBytes, '\0');

    QString error;
    const auto m = ReadTagWithMutagen(track, &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(MutagenFrames(*m, "APIC").value(0).value("data").toString().toLatin1()), read);
    const auto tl = ReadTagWithTagLib(track);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->all("APIC").value(0).data, read);
    EXPECT_EQ(ExtractedCover(), read);

    // A re-tag writes what it read, as the other programs would.
    ASSERT_TRUE(ReadAndWriteInPlace(Variant::Keep));
    EXPECT_EQ(ExtractedCover(), read);
    EXPECT_EQ(ParseFile(track).audio, audio);
}

}  // namespace
}  // namespace songdeck::test
