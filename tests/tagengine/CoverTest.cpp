// Front covers out of APIC frames, and unsynchronisation of picture files.
#include "EngineTest.h"

namespace songdeck::tagengine {
namespace {

using test::ApicFrame;
using test::Id3Frame;
using test::TextEnc;
using test::TextFrame;

TEST_F(EngineTest, OnlyFrontCoverJpegsAreExtracted)
{
    const QByteArray picture = test::SamplePicture();
    Id3Frame unterminated = ApicFrame(QByteArray(), 3, "image/jpeg", "no end");
    unterminated.body.chop(1);
    struct Case {
        const char* name;
        Id3Frame apic;
        bool extracted;
    };
    const Case cases[] = {
        {"JPEG front cover", ApicFrame(picture), true},
        {"image/jpg", ApicFrame(picture, 3, "image/jpg"), true},
        {"with a description", ApicFrame(picture, 3, "image/jpeg", "Front"), true},
        {"UTF-16 description, little-endian", ApicFrame(picture, 3, "image/jpeg", "Front", TextEnc::Utf16Le), true},
        {"UTF-16 description, big-endian", ApicFrame(picture, 3, "image/jpeg", "Front", TextEnc::Utf16Be), true},
        {"Greek description", ApicFrame(picture, 3, "image/jpeg", "Εξώφυλλο", TextEnc::Utf16Le), true},
        {"UTF-8 description", test::RawFrame("APIC", QByteArray("\x03image/jpeg\0\x03Vorn \xC3\xBC\0", 21) + picture),
         true},
        {"big-endian UTF-16 description without a mark",
         test::RawFrame("APIC", QByteArray("\x02image/jpeg\0\x03\0F\0\0", 17) + picture), true},
        {"PNG", ApicFrame(picture, 3, "image/png"), false},
        {"upper-case MIME", ApicFrame(picture, 3, "image/JPEG"), false},
        {"bare JPG", ApicFrame(picture, 3, "JPG"), false},
        {"back cover", ApicFrame(picture, 4), false},
        {"other picture", ApicFrame(picture, 0), false},
        {"description without end", unterminated, false},
    };
    const QString target = dir.file("cover.jpg");
    for (const Case& c : cases) {
        const QString file = Put("t.mp3", test::Id3v2Tag({c.apic}) + SomeAudio());
        QFile::remove(target);
        EXPECT_EQ(m.ExtractCover(file, target), c.extracted) << c.name;
        EXPECT_EQ(QFile::exists(target), c.extracted) << c.name;
        if (c.extracted) {
            EXPECT_EQ(test::ReadAll(target), picture) << c.name;
        }

        // The reader extracts the same picture while it reads the tag.
        QFile::remove(target);
        m.Tag2Info.CoverExtractFile = target;
        m.ReadTagV2(file);
        EXPECT_EQ(m.Tag2Info.CoverFlag, c.extracted) << c.name;
        EXPECT_EQ(QFile::exists(target), c.extracted) << c.name;
    }
}

TEST_F(EngineTest, CoverExtractionPicksTheFirstFrontCover)
{
    const QByteArray front = test::SamplePicture(200);
    const QByteArray other = test::SamplePicture(100) + "other";
    const QString target = dir.file("cover.jpg");
    struct Case {
        const char* name;
        QList<Id3Frame> frames;
        bool extracted;
        QByteArray picture;
    };
    const Case cases[] = {
        {"back cover, then front cover", {ApicFrame(other, 4), ApicFrame(front, 3)}, true, front},
        {"two front covers", {ApicFrame(front, 3), ApicFrame(other, 3)}, true, front},
        {"front cover, then back cover", {ApicFrame(front, 3), ApicFrame(other, 4)}, true, front},
        {"PNG front cover, then JPEG", {ApicFrame(other, 3, "image/png"), ApicFrame(front, 3)}, true, front},
        {"front cover behind an unknown frame", {test::TextFrame("XXXX", "x"), ApicFrame(front, 3)}, true, front},
        {"no picture", {test::TextFrame("TPE1", "A")}, false, {}},
    };
    for (const Case& c : cases) {
        const QString file = Put("t.mp3", test::Id3v2Tag(c.frames) + SomeAudio());
        // A longer file of the target's name does not leave its tail behind.
        test::WriteAll(target, QByteArray(5000, 'x'));
        EXPECT_EQ(m.ExtractCover(file, target), c.extracted) << c.name;
        if (c.extracted) {
            EXPECT_EQ(test::ReadAll(target), c.picture) << c.name;
        }
        // The same picture in memory, for callers that only decode it.
        const QByteArray inMemory = m.FrontCover(file);
        EXPECT_EQ(inMemory.isNull(), !c.extracted) << c.name;
        EXPECT_EQ(inMemory, c.picture) << c.name;

        test::WriteAll(target, QByteArray(5000, 'x'));
        m.Tag2Info.CoverExtractFile = target;
        m.ReadTagV2(file);
        EXPECT_EQ(m.Tag2Info.CoverFlag, c.extracted) << c.name;
        if (c.extracted) {
            EXPECT_EQ(test::ReadAll(target), c.picture) << c.name;
        }
    }
}

TEST_F(EngineTest, NoCoverWithoutAReadableTagOrFile)
{
    const QString target = dir.file("cover.jpg");
    test::Id3TagSpec v5;
    v5.version = 5;
    v5.frames = {ApicFrame(test::SamplePicture())};
    EXPECT_FALSE(m.ExtractCover(Put("v5.mp3", test::Id3v2Tag(v5) + SomeAudio()), target));
    EXPECT_FALSE(m.ExtractCover(Put("none.mp3", SomeAudio()), target));
    EXPECT_FALSE(m.ExtractCover(dir.file("missing.mp3"), target));
    EXPECT_FALSE(QFile::exists(dir.file("missing.mp3")));
    EXPECT_FALSE(QFile::exists(target));

    // The reader leaves the cover alone when no file is named for it.
    m.Tag2Info.CoverExtractFile.clear();
    m.ReadTagV2(Put("t.mp3", test::Id3v2Tag({ApicFrame(test::SamplePicture())}) + SomeAudio()));
    EXPECT_FALSE(m.Tag2Info.CoverFlag);
}

TEST_F(EngineTest, UnsynchronisedTagGivesThePlainPicture)
{
    struct Case {
        QByteArray stored;  // as the picture stands in the tag
        QByteArray plain;
    };
    const Case cases[] = {
        {QByteArray("\xFF\x00\x00", 3), QByteArray("\xFF\x00", 2)},
        {QByteArray("\xFF\x00\xE0", 3), QByteArray("\xFF\xE0", 2)},
        // Stuffing puts a zero after 0xFF only before 0x00 or 0xE0 and up: these bytes were never
        // stuffed, so they are the picture's own.
        {QByteArray("\xFF\x00\xD8", 3), QByteArray("\xFF\x00\xD8", 3)},
        {QByteArray("\xFF\x00\x00\xFF\xE1", 5), QByteArray("\xFF\x00\x00\xFF\xE1", 5)},
        {test::Unsynchronise(test::SamplePicture()), test::SamplePicture()},
        {QByteArray("\xD8\xFF", 2), QByteArray("\xD8\xFF", 2)},
    };
    const QString target = dir.file("cover.jpg");
    for (const Case& c : cases) {
        test::Id3TagSpec shape;
        shape.flags = 0x80;
        shape.frames = {ApicFrame(c.stored)};
        const QString file = Put("t.mp3", test::Id3v2Tag(shape) + SomeAudio());
        ASSERT_TRUE(m.ExtractCover(file, target));
        EXPECT_EQ(test::ReadAll(target), c.plain);
        m.Tag2Info.CoverExtractFile = target;
        m.ReadTagV2(file);
        EXPECT_EQ(test::ReadAll(target), c.plain);
    }
}

// A tag flagged as unsynchronised is read whether its frames were built plain and the whole tag
// unsynchronised afterwards (the standard) or each frame's body unsynchronised with its size
// counting the stuffed bytes (older writers): every frame, before and after the picture, reads
// as it was made.
TEST_F(EngineTest, UnsynchronisedTagIsReadInEitherStoredLayout)
{
    // A JPEG-like picture whose bytes hold FF 00, FF E0 and FF FF pairs.
    const QByteArray picture = test::SamplePicture(3251);
    ASSERT_GE(test::Unsynchronise(picture).size(), picture.size() + 3);
    const QString greek = QString::fromUtf8("Ελένη");
    const QString comment = QString::fromUtf8("Über");
    // A body of 0x1FF bytes: its header's size ends in FF before the zero flags, so the standard
    // form stuffs the header itself.
    const Id3Frame sizedFF = test::RawFrame("PRIV", "owner" + QByteArray(0x1FF - 5, 'p'));
    const QList<Id3Frame> around = {TextFrame("TPE1", greek, TextEnc::Utf16Le),
                                    ApicFrame(picture),
                                    sizedFF,
                                    TextFrame("TIT2", "After"),
                                    test::SyltFrame({{"\nLa", 1000}}),
                                    test::CommFrame(comment, "", "deu", TextEnc::Utf16Le)};
    const struct {
        const char* name;
        QList<Id3Frame> frames;
        int padding;
        QString artist;
        bool lyrics;
    } cases[] = {
        {"frames around the picture", around, 0, greek, true},
        {"the same with padding", around, 256, greek, true},
        // Every stuffed byte in the last frame: the frame walk fits both layouts, and the wrong
        // one would take padding bytes for the end of the picture.
        {"picture last", {TextFrame("TPE1", "Abba"), ApicFrame(picture)}, 0, "Abba", false},
        {"picture last, then padding", {TextFrame("TPE1", "Abba"), ApicFrame(picture)}, 64, "Abba", false},
    };
    const QString target = dir.file("cover.jpg");
    for (const auto& c : cases) {
        for (const test::UnsyncLayout layout : {test::UnsyncLayout::WholeTag, test::UnsyncLayout::PerFrame}) {
            SCOPED_TRACE(std::string(c.name)
                         + (layout == test::UnsyncLayout::WholeTag ? ", whole tag" : ", per frame"));
            const QString file = Put("t.mp3", test::UnsynchronisedTag(c.frames, layout, c.padding) + SomeAudio());
            QFile::remove(target);
            ASSERT_TRUE(m.ExtractCover(file, target));
            EXPECT_EQ(test::ReadAll(target), picture);

            QFile::remove(target);
            m.Tag2Info = Tag2Record();
            m.Tag2Info.CoverExtractFile = target;
            m.ReadTagV2(file);
            EXPECT_TRUE(m.Tag2Info.CoverFlag);
            EXPECT_EQ(test::ReadAll(target), picture);
            EXPECT_EQ(m.Tag2Info.Artist, c.artist);
            if (!c.lyrics)
                continue;
            EXPECT_EQ(m.Tag2Info.Title, "After");
            EXPECT_EQ(m.Tag2Info.Comment, comment);
            EXPECT_EQ(m.CommLanguage, "deu");
            ASSERT_TRUE(m.LoadSyncedLyrics(file));
            EXPECT_EQ(m.LyricLines, QStringList{"La"});
        }
    }
}

TEST_F(EngineTest, UnsynchronisationOfPictureFiles)
{
    struct Case {
        QByteArray plain;
        QByteArray applied;  // equal to plain when nothing needs it
    };
    const Case cases[] = {
        {QByteArray("\xFF\xE0", 2), QByteArray("\xFF\x00\xE0", 3)},
        {QByteArray("\xFF\x00", 2), QByteArray("\xFF\x00\x00", 3)},
        {QByteArray("\xFF\xFF\xFF", 3), QByteArray("\xFF\x00\xFF\x00\xFF", 5)},
        {QByteArray("\xFF\xD8", 2), QByteArray("\xFF\xD8", 2)},
        {QByteArray("ab\xFF", 3), QByteArray("ab\xFF", 3)},
        {QByteArray("plain"), QByteArray("plain")},
        {QByteArray(), QByteArray()},
        {test::SamplePicture(), test::Unsynchronise(test::SamplePicture())},
    };
    const QString file = dir.file("picture.jpg");
    for (const Case& c : cases) {
        test::WriteAll(file, c.plain);
        EXPECT_EQ(m.ApplyUnsyncFile(file), c.applied != c.plain) << c.plain.toHex().toStdString();
        EXPECT_EQ(test::ReadAll(file), c.applied);
        m.RemoveUnsyncFile(file);
        EXPECT_EQ(test::ReadAll(file), c.plain) << "removing gives back the picture";
    }
    // Neither creates a file that is not there.
    EXPECT_FALSE(m.ApplyUnsyncFile(dir.file("missing.jpg")));
    m.RemoveUnsyncFile(dir.file("missing.jpg"));
    EXPECT_FALSE(QFile::exists(dir.file("missing.jpg")));
}

}  // namespace
}  // namespace songdeck::tagengine
