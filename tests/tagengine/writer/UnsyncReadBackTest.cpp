// A tag written with the Unsynchronisation switch on, read back by three independent readers:
// mutagen, TagLib and the engine's own reader. Each resynchronises the whole tag before it walks
// the frames, as the standard asks, so every frame must come back as it was meant: UTF-16 texts,
// the comment, the picture carried from the old tag and the new front cover.
#include "TagLibOracle.h"
#include "WriterFixtures.h"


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
            {"TPE1", c.artist}, {"TALB", "Album"},  {"TRCK", "07"},     {"TYER", "1999"},
            {"TIT2", title},    {"TPE2", "No"},     {"TLEN", "215000"}, {"TCON", "Rock"},
            {"TFRM", "8230"},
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

}  // namespace
}  // namespace songdeck::test
