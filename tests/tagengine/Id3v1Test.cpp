// The ID3v1.1 trailer: reading, writing in place or appending, and the " Error" box.
#include "EngineTest.h"

#include "platform/MessageBox.h"

namespace songdeck::tagengine {
namespace {

namespace msg = platform::MessageScript;

class Id3v1Test : public EngineTest {
protected:
    void SetUp() override { msg::Start(); }
    void TearDown() override { msg::Stop(); }
};

TEST_F(Id3v1Test, ReadsTheTrailer)
{
    struct Case {
        const char* name;
        QByteArray tail;  // the end of the file
        Tag1Record expect;
    };
    test::Id3v1Spec zeroPadded{"Title", "Artist", "", "", "", 3, 17, '\0'};
    const Case cases[] = {
        {"blank padded",
         test::Id3v1Trailer({"  Waterloo", "Abba", "Gold", "1974", "Nice", 7, 13}),
         {"Abba", "Gold", 7, "Waterloo", "1974", 13, "Nice"}},
        {"zero padded", test::Id3v1Trailer(zeroPadded), {"Artist", "", 3, "Title", "", 17, ""}},
        {"text ends at a zero",
         test::Id3v1Trailer({QByteArray("AB\0CD", 5), "", "", "", "", 0, 0}),
         {"", "", 0, "AB", "", 0, ""}},
        {"Latin-1",
         test::Id3v1Trailer({"Caf\xE9", "Mot\xF6rhead", "", "", "", 0, 0}),
         {"Mot\u00f6rhead", "", 0, "Caf\u00e9", "", 0, ""}},
        {"genre 150 or more is Unknown",
         test::Id3v1Trailer({"", "", "", "", "", 0, 255}),
         {"", "", 0, "", "", 148, ""}},
        {"genre 149", test::Id3v1Trailer({"", "", "", "", "", 0, 149}), {"", "", 0, "", "", 149, ""}},
        {"version 1.0 comment of 30 characters",
         test::Id3v1Trailer({"", "", "", "", "123456789012345678901234567890", 0, 1}),
         {"", "", quint8('0'), "", "", 1, "1234567890123456789012345678"}},
        {"no trailer", SomeAudio(1), {"", "", 0, "", "", 0, ""}},
        {"lower-case marker",
         "tag" + test::Id3v1Trailer({"T", "A", "B", "", "", 1, 1}).mid(3),
         {"", "", 0, "", "", 0, ""}},
    };
    for (const Case& c : cases) {
        m.Tag1Info = {"old", "old", 9, "old", "old", 9, "old"};
        m.ReadTagV1(Put("t.mp3", SomeAudio(2) + c.tail));
        const Tag1Record& r = m.Tag1Info;
        EXPECT_EQ(r.Artist, c.expect.Artist) << c.name;
        EXPECT_EQ(r.Album, c.expect.Album) << c.name;
        EXPECT_EQ(r.Track, c.expect.Track) << c.name;
        EXPECT_EQ(r.Title, c.expect.Title) << c.name;
        EXPECT_EQ(r.Year, c.expect.Year) << c.name;
        EXPECT_EQ(r.Genre, c.expect.Genre) << c.name;
        EXPECT_EQ(r.Comment, c.expect.Comment) << c.name;
    }
    EXPECT_TRUE(msg::Shown().isEmpty());
}

TEST_F(Id3v1Test, WritesInPlaceOrAppends)
{
    const QByteArray audio = SomeAudio(3);
    m.Tag1Info = {"Mot\u00f6rhead", "Album", 5,        "A title that is longer than thirty characters",
                  "19999",          17,      "Comment"};
    const QByteArray written =
        test::Id3v1Trailer({"A title that is longer than th", "Mot\xF6rhead", "Album", "1999", "Comment", 5, 17});
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    const Case cases[] = {
        {"no trailer: appended", audio, audio + written},
        {"trailer: overwritten in place", audio + test::Id3v1Trailer({"x", "y", "z", "2000", "c", 1, 2}),
         audio + written},
        {"lower-case marker: a second trailer", audio + "tag" + QByteArray(125, ' '),
         audio + "tag" + QByteArray(125, ' ') + written},
        {"exactly 128 bytes", QByteArray(128, 'x'), QByteArray(128, 'x') + written},
    };
    for (const Case& c : cases) {
        const QString file = Put("t.mp3", c.before);
        EXPECT_TRUE(m.WriteTagV1(file)) << c.name;
        EXPECT_EQ(test::ReadAll(file), c.after) << c.name;
        m.ReadTagV1(file);
        EXPECT_EQ(m.Tag1Info.Title, "A title that is longer than th") << c.name;
        EXPECT_EQ(m.Tag1Info.Year, "1999") << c.name;
        m.Tag1Info = {"Mot\u00f6rhead", "Album", 5,        "A title that is longer than thirty characters",
                      "19999",          17,      "Comment"};
    }

    // The list's "Unknown" and "User Defined" are no genres: the trailer gets the byte of none,
    // which reads as "Unknown"; a genre goes as its number, by either writer.
    for (const auto& [genre, byte, read] :
         {std::tuple{17, 17, 17}, {147, 147, 147}, {148, 255, 148}, {149, 255, 148}}) {
        const QString file = Put("genre.mp3", audio);
        m.Tag1Info.Genre = quint8(genre);
        EXPECT_TRUE(m.WriteTagV1(file)) << genre;
        EXPECT_EQ(quint8(test::ReadAll(file).back()), byte) << genre;
        m.ReadTagV1(file);
        EXPECT_EQ(m.Tag1Info.Genre, read) << genre;
        m.Id3v1Record.Genre = quint8(genre);
        EXPECT_TRUE(m.WriteTagV1Raw(file)) << genre;
        EXPECT_EQ(quint8(test::ReadAll(file).back()), byte) << genre;
    }

    // The raw writer writes the record as the caller filled it.
    m.Id3v1Record = Id3v1RawRecord();
    m.Id3v1Record.Title = QByteArray("Raw\0title", 9).leftJustified(30, '\0');
    m.Id3v1Record.Track = 12;
    const QString file = Put("raw.mp3", audio);
    EXPECT_TRUE(m.WriteTagV1Raw(file));
    EXPECT_EQ(test::ReadAll(file).right(128).mid(3, 30), m.Id3v1Record.Title);
    EXPECT_EQ(test::ReadAll(file).right(128).at(126), 12);
    EXPECT_TRUE(msg::Shown().isEmpty());
}

TEST_F(Id3v1Test, FilesTooShortOrMissingShowTheErrorBox)
{
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        {"shorter than 128 bytes", Put("short.mp3", QByteArray(127, 'x'))},
        {"empty", Put("empty.mp3", QByteArray())},
        {"missing", dir.file("missing.mp3")},
    };
    for (const Case& c : cases) {
        const QByteArray before = test::ReadAll(c.path);
        m.Tag1Info = {"keep", "keep", 1, "keep", "keep", 2, "keep"};
        m.Id3v1Record.Title = "dirty";
        m.ReadTagV1(c.path);
        EXPECT_EQ(m.Tag1Info.Artist, "keep") << c.name;
        EXPECT_EQ(m.Id3v1Record.Title, QByteArray(30, ' ')) << c.name;
        EXPECT_FALSE(m.WriteTagV1(c.path)) << c.name;
        EXPECT_FALSE(m.WriteTagV1Raw(c.path)) << c.name;
        EXPECT_EQ(test::ReadAll(c.path), before) << c.name;
        EXPECT_EQ(QFile::exists(c.path), !c.path.endsWith("missing.mp3")) << c.name;

        const QList<platform::MessageRecord> shown = msg::Shown();
        ASSERT_EQ(shown.size(), 3) << c.name;
        for (const platform::MessageRecord& box : shown) {
            EXPECT_EQ(box.title, " Error");
            EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
            EXPECT_TRUE(box.text.startsWith(c.path + ": ")) << box.text.toStdString();  // it names its file
            EXPECT_GT(box.text.size(), c.path.size() + 2);
        }
        msg::Stop();
        msg::Start();
    }
}

}  // namespace
}  // namespace songdeck::tagengine
