// What the writers write, read back by independent programs: mutagen reads every frame value and
// the pictures, the audio must be unchanged byte for byte, and ffprobe must still decode it all.
#include "WriterFixtures.h"

#include <QJsonObject>
#include <functional>

namespace songdeck::test {
namespace {

struct Expected {
    QByteArray id;
    QString field;
    QString value;
};

class RealReaders : public WriterTest {
protected:
    // Every case compares against what is recorded here: the bytes and ffprobe packet count of a
    // 2-second MP3 without a tag, and two JPEGs of different colours, so the front and back covers
    // cannot be mistaken for each other.
    void SetUp() override
    {
        WriterTest::SetUp();
        SONGDECK_REQUIRE_TOOLS("lame", "sox", "ffmpeg", "ffprobe", "mutagen");
        QString error;
        AudioSpec shape;
        shape.seconds = 2;
        base = MakeMp3(dir.path(), "base.mp3", shape, &error);
        ASSERT_FALSE(base.isEmpty()) << error.toStdString();
        baseBytes = ReadAll(base);
        const auto probe = Ffprobe(base, &error);
        ASSERT_TRUE(probe) << error.toStdString();
        basePackets = probe->packets;
        jpeg = MakeJpeg("cover.jpg", "red");
        backJpeg = MakeJpeg("back.jpg", "blue");
    }

    // ffmpeg's lavfi colour source renders a single 48x32 frame to the file. A failed run is
    // recorded as a test failure, but the method still returns whatever ReadAll gives for the
    // path.
    QByteArray MakeJpeg(const QString& name, const QString& colour)
    {
        const QString path = dir.file(name);
        QString error;
        EXPECT_TRUE(RunTool(
            "ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=" + colour + ":s=48x32", "-frames:v", "1", path},
            &error))
            << error.toStdString();
        return ReadAll(path);
    }

    // Artist needs a Unicode text encoding and Title fits Latin-1 only with its accent, so both
    // encoding paths of the writer are used.
    void FillValues()
    {
        FillTag2Info();
        module.Tag2Info.VA = "Yes";  // a mark none of the files has, so that it is written
        module.Tag2Info.Artist = QString::fromUtf8("Ελληνικά Κύματα");
        module.Tag2Info.Title = QString::fromUtf8("Café");
    }

    // Returns the first APIC of that picture type, decoded from mutagen's base64. An empty array
    // means there is none, which is what cases without a back cover expect.
    static QByteArray PictureOfType(const QJsonArray& tag, int type)
    {
        for (const QJsonObject& f : MutagenFrames(tag, "APIC"))
            if (f.value("type").toInt() == type)
                return QByteArray::fromBase64(f.value("data").toString().toLatin1());
        return {};
    }

    QString base;
    QByteArray baseBytes;
    qint64 basePackets = 0;
    QByteArray jpeg, backJpeg;
};

TEST_F(RealReaders, MutagenAndFfprobeReadWhatTheWriterWrote)
{
    // A mutagen script run before the writer. Here `picture` is the file given to
    // WriteTagWithMutagen, and picture type 4 is the back cover.
    const QString foreignTag = QStringLiteral(
        "tags.add(TPE1(encoding=0, text='Foreign'))\n"
        "tags.add(PRIV(owner='me', data=b'\\x00\\x01\\xff'))\n"
        "tags.add(TXXX(encoding=1, desc='key', text='Wert \\u03a9'))\n"
        "tags.add(APIC(encoding=0, mime='image/jpeg', type=4, desc='', data=picture))\n"
        "tags.add(USLT(encoding=1, lang='eng', desc='', text='words \\u03a9'))\n");
    // Every case must hold each of these frames exactly once, with the field as mutagen renders
    // it.
    const QList<Expected> values = {
        {"TPE1", "text", QString::fromUtf8("Ελληνικά Κύματα")},
        {"TALB", "text", "Album"},
        {"TRCK", "text", "07"},
        {"TYER", "text", "1999"},
        {"TIT2", "text", QString::fromUtf8("Café")},
        {"TPE2", "text", "Yes"},
        {"TLEN", "text", "215000"},
        {"TCON", "text", "Rock"},
        {"TFRM", "text", "8230"},
        {"COMM", "lang", "eng"},
        {"COMM", "desc", ""},
        {"COMM", "text", "Comment"},
    };
    // Frames the writer does not make itself, so they can only be present if they are carried over
    // from the mutagen tag. PRIV data is compared as base64 because that is how mutagen reports
    // bytes.
    const QList<Expected> foreign = {
        {"PRIV", "owner", "me"},
        {"PRIV", "data", QByteArray("\x00\x01\xff", 3).toBase64()},
        {"TXXX", "desc", "key"},
        {"TXXX", "text", QString::fromUtf8("Wert Ω")},
        {"USLT", "text", QString::fromUtf8("words Ω")},
    };
    // A picture this program wrote unsynchronised, in a tag flagged so, with a frame after it.
    const auto unsynchronisedTag = [&] {
        // 0x80 is the unsynchronisation bit of the ID3v2 header. The PRIV body "me\0\x01\xff" is
        // the owner "me", its terminator, and then the data bytes 01 FF.
        Id3TagSpec shape;
        shape.flags = 0x80;
        Id3Frame cover = ApicFrame(jpeg);
        cover.body = Unsynchronise(cover.body);
        Id3Frame priv;
        priv.id = "PRIV";
        priv.body = QByteArray("me\0\x01\xff", 5);
        shape.frames = {TextFrame("TPE1", "Old"), cover, priv};
        return Id3v2Tag(shape);
    };

    // newCover tells the writer to add cover.jpg, unsyncSwitch goes into the options, and carried
    // and backCover list what must survive from the tag made in prepare. In both unsynchronised
    // cases newCover is false, so the front cover that must equal jpeg can only be the one from
    // the old tag.
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::function<bool()> write;
        bool newCover;
        bool unsyncSwitch;
        QList<Expected> carried;
        QByteArray backCover;
    } cases[] = {
        {"no tag", [] {}, [&] { return module.WriteTagV2InPlace(track); }, true, false, {}, {}},
        {"our own tag",
         [&] {
             // The first write gives the second one a tag the writer made itself to replace;
             // FillValues later overwrites "First".
             module.Tag2Info.Artist = "First";
             ASSERT_TRUE(module.WriteTagV2InPlace(track));
         },
         [&] { return module.WriteTagV2InPlace(track); },
         true,
         false,
         {},
         {}},
        {"foreign tag with frames we do not write",
         [&] {
             QString error;
             // The tag is written as version 3 with back.jpg as its picture, which is why backJpeg
             // is expected as the type-4 picture.
             ASSERT_TRUE(WriteTagWithMutagen(track, foreignTag, 3, dir.file("back.jpg"), &error))
                 << error.toStdString();
         },
         [&] { return module.WriteTagV2InPlace(track); }, true, false, foreign, backJpeg},
        {"unsynchronised tag holding the cover",
         [&] { WriteAll(track, unsynchronisedTag() + baseBytes); },
         [&] { return module.WriteTagV2InPlace(track); },
         false,
         false,
         {{"PRIV", "owner", "me"}},
         {}},
        {"unsynchronised tag, quick re-tag",
         [&] { WriteAll(track, unsynchronisedTag() + baseBytes); },
         [&] { return module.RewriteTagV2KeepPicturesInPlace(track); },
         false,
         false,
         {{"PRIV", "owner", "me"}},
         {}},
        {"new cover unsynchronised", [] {}, [&] { return module.WriteTagV2InPlace(track); }, true, true, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the untagged bytes, factory options and an empty record, so
        // no state from an earlier case leaks in.
        WriteAll(track, baseBytes);
        options = FactoryTagOptions();
        options[14] = c.unsyncSwitch;
        module.Tag2Info = {};
        c.prepare();
        // This runs after prepare, so every case writes the same values whatever prepare left in
        // the record.
        FillValues();
        module.CommText = "Comment";
        module.CommLanguage = "eng";
        module.CommDescription = "";
        module.Tag2Info.NewCover = c.newCover;
        module.Tag2Info.NewCoverFile = dir.file("cover.jpg");
        ASSERT_TRUE(c.write());

        QString error;
        const auto tag = ReadTagWithMutagen(track, &error);
        ASSERT_TRUE(tag) << error.toStdString();
        // The "#version" pseudo-frame holds the tag version; the result must be 2.3.0 whatever tag
        // stood before.
        EXPECT_EQ(MutagenFrames(*tag, "#version").value(0).value("text").toString(), "2.3.0");
        QList<Expected> expected = values + c.carried;
        for (const Expected& e : expected) {
            const auto frames = MutagenFrames(*tag, e.id);
            // Exactly one frame per ID, so a carried frame that the writer duplicates fails here.
            ASSERT_EQ(frames.size(), 1) << e.id.toStdString();
            EXPECT_EQ(frames[0].value(e.field).toString(), e.value) << e.id.toStdString();
        }
        EXPECT_EQ(PictureOfType(*tag, 3), jpeg);
        EXPECT_EQ(PictureOfType(*tag, 4), c.backCover);

        const QString extracted = dir.file("extracted.jpg");
        // The file is removed first so that a file left by an earlier case cannot make the check
        // pass.
        QFile::remove(extracted);
        EXPECT_TRUE(module.ExtractCover(track, extracted));
        EXPECT_EQ(ReadAll(extracted), jpeg);

        // The audio after the tag must be byte for byte the base audio, and ffprobe must decode as
        // many packets as before.
        EXPECT_EQ(ParseFile(track).audio, baseBytes);
        const auto probe = Ffprobe(track, &error);
        ASSERT_TRUE(probe) << error.toStdString();
        EXPECT_EQ(probe->packets, basePackets);
    }
}

}  // namespace
}  // namespace songdeck::test
