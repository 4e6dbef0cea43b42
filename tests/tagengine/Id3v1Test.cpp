// The ID3v1.1 trailer: reading, writing in place or appending, and the " Error" box.
#include "EngineTest.h"

#include "platform/MessageBox.h"

namespace songdeck::tagengine {
namespace {

namespace msg = platform::MessageScript;

// Each test runs between Start and Stop of the message script, so any box the engine raises is
// collected for msg::Shown() and not left over for the next test.
class Id3v1Test : public EngineTest {
protected:
    void SetUp() override { msg::Start(); }
    void TearDown() override { msg::Stop(); }
};

// Each case appends a tail to two frames of audio, so the trailer, when there is one, is the
// file's last 128 bytes.
TEST_F(Id3v1Test, ReadsTheTrailer)
{
    struct Case {
        const char* name;
        QByteArray tail;  // the end of the file
        // Filled in the order Artist, Album, Track, Title, Year, Genre, Comment, then AsRead as
        // the raw genre byte and the ID3v1.0 comment as stored.
        Tag1Record expect;
    };
    test::Id3v1Spec zeroPadded{"Title", "Artist", "", "", "", 3, 17, '\0'};
    // An ID3v1.0 comment takes the track's two bytes: lame's --space-id3v1 pads a short one with
    // blanks up to them.
    const QByteArray lamePadded = QByteArray("lame comment").leftJustified(30, ' ');
    // In "blank padded" the title "  Waterloo" reads as "Waterloo", so blanks go at both ends.
    // Bytes 255 and 191 read as genre 148 but keep their byte in AsRead; 149 is kept. The "no
    // trailer" and lower-case "tag" cases expect empty fields, not the "old" ones.
    const Case cases[] = {
        {"blank padded",
         test::Id3v1Trailer({"  Waterloo", "Abba", "Gold", "1974", "Nice", 7, 13}),
         {"Abba", "Gold", 7, "Waterloo", "1974", 13, "Nice", {13}}},
        {"zero padded", test::Id3v1Trailer(zeroPadded), {"Artist", "", 3, "Title", "", 17, "", {17}}},
        {"text ends at a zero",
         test::Id3v1Trailer({QByteArray("AB\0CD", 5), "", "", "", "", 0, 0}),
         {"", "", 0, "AB", "", 0, "", {0}}},
        {"Latin-1",
         test::Id3v1Trailer({"Caf\xE9", "Mot\xF6rhead", "", "", "", 0, 0}),
         {"Mot\u00f6rhead", "", 0, "Caf\u00e9", "", 0, "", {0}}},
        {"genre 150 or more is Unknown",
         test::Id3v1Trailer({"", "", "", "", "", 0, 255}),
         {"", "", 0, "", "", 148, "", {255}}},
        {"genre 191 of a longer list",
         test::Id3v1Trailer({"", "", "", "", "", 0, 191}),
         {"", "", 0, "", "", 148, "", {191}}},
        {"genre 149", test::Id3v1Trailer({"", "", "", "", "", 0, 149}), {"", "", 0, "", "", 149, "", {149}}},
        {"version 1.0 comment of 30 characters: no track",
         test::Id3v1Trailer({"", "", "", "", "123456789012345678901234567890", 0, 1}),
         {"", "", 0, "", "", 1, "123456789012345678901234567890", {1, "123456789012345678901234567890"}}},
        {"version 1.0 comment of 29 characters and a blank: no track",
         test::Id3v1Trailer({"", "", "", "", "12345678901234567890123456789 ", 0, 1}),
         {"", "", 0, "", "", 1, "12345678901234567890123456789", {1, "12345678901234567890123456789 "}}},
        {"version 1.0 comment padded with blanks: no track",
         test::Id3v1Trailer({"Song", "Lame Artist", "", "", lamePadded, 0, 255}),
         {"Lame Artist", "", 0, "Song", "", 148, "lame comment", {255, lamePadded}}},
        {"no trailer", SomeAudio(1), {"", "", 0, "", "", 0, ""}},
        {"lower-case marker",
         "tag" + test::Id3v1Trailer({"T", "A", "B", "", "", 1, 1}).mid(3),
         {"", "", 0, "", "", 0, ""}},
    };
    for (const Case& c : cases) {
        // Filled with "old" before every read so that a file without a trailer proves the reader
        // clears the record instead of keeping the last case's values.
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
        // The decoded Genre folds unknown bytes to 148, so only AsRead shows that 191 or 255
        // survived for a later write.
        EXPECT_EQ(r.AsRead.Genre, c.expect.AsRead.Genre) << c.name;
        EXPECT_EQ(r.AsRead.Version10Comment, c.expect.AsRead.Version10Comment) << c.name;
    }
    // A file of at least 128 bytes, with or without a trailer, raises no box.
    EXPECT_TRUE(msg::Shown().isEmpty());
}

TEST_F(Id3v1Test, WritesInPlaceOrAppends)
{
    const QByteArray audio = SomeAudio(3);
    // The 45-character title and the year "19999" come out cut to 30 and 4 bytes in the expected
    // trailer, and "Motörhead" as its Latin-1 bytes.
    m.Tag1Info = {"Mot\u00f6rhead", "Album", 5,        "A title that is longer than thirty characters",
                  "19999",          17,      "Comment"};
    const QByteArray written =
        test::Id3v1Trailer({"A title that is longer than th", "Mot\xF6rhead", "Album", "1999", "Comment", 5, 17});
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray after;
    };
    // Only an upper-case "TAG" marks a trailer. A lower-case one stays as audio and a second
    // trailer follows it. A file of exactly 128 'x' bytes is appended to, not overwritten.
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
        // Reset because the read above replaced the long title and year with their cut forms.
        m.Tag1Info = {"Mot\u00f6rhead", "Album", 5,        "A title that is longer than thirty characters",
                      "19999",          17,      "Comment"};
    }

    // A genre left as read keeps the trailer's byte, another program's 148 "Abstract" or 191
    // alike; a genre set goes as its number, the list's "Unknown" and "User Defined" (no genres)
    // as the byte of none, which reads as "Unknown".
    struct GenreCase {
        std::optional<quint8> before;  // the trailer's genre byte, none: no trailer
        std::optional<int> genre;      // the genre set, none: left as read
        quint8 written;
    };
    // For example, {{}, 148, 255}: no trailer, genre 148 set, byte 255 written. {191, {}, 191}: a
    // byte read as 148 but left alone goes back as 191. {17, 148, 255}: setting 148 writes 255. So
    // the written byte depends on whether Genre was changed after ReadTagV1.
    for (const GenreCase& c : {GenreCase{{}, 17, 17},
                               {{}, 147, 147},
                               {{}, 148, 255},
                               {{}, 149, 255},
                               {148, {}, 148},
                               {149, {}, 149},
                               {191, {}, 191},
                               {255, {}, 255},
                               {148, 17, 17},
                               {191, 149, 255},
                               {17, 148, 255},
                               {17, {}, 17}}) {
        // Reads "-1 -> 17" for a file without a trailer and a genre of 17.
        const std::string name = std::to_string(c.before.value_or(-1)) + " -> " + std::to_string(c.genre.value_or(-1));
        const QString file =
            Put("genre.mp3", c.before ? audio + test::Id3v1Trailer({"", "", "", "", "", 0, *c.before}) : audio);
        m.ReadTagV1(file);
        // When no genre is given, Tag1Info.Genre stays as ReadTagV1 left it, for example 148 for
        // byte 191.
        if (c.genre)
            m.Tag1Info.Genre = quint8(*c.genre);
        EXPECT_TRUE(m.WriteTagV1(file)) << name;
        // The genre is the trailer's last byte and so the file's last byte.
        EXPECT_EQ(quint8(test::ReadAll(file).back()), c.written) << name;
        m.ReadTagV1(file);
        EXPECT_EQ(m.Tag1Info.AsRead.Genre, c.written) << name;
    }
    // The raw writer writes the genre byte as the caller filled it.
    m.Id3v1Record.Genre = 148;
    // Same file as dir.file("genre.mp3") below. Genre 148 goes out unchanged, unlike WriteTagV1,
    // which would write 255 for it.
    EXPECT_TRUE(m.WriteTagV1Raw(Put("genre.mp3", audio)));
    EXPECT_EQ(quint8(test::ReadAll(dir.file("genre.mp3")).back()), 148);

    // An ID3v1.0 comment (no track, the track's two bytes its last) left as read is kept byte
    // for byte; one written anew has 28 characters, as has one with a track.
    const QByteArray v10 = test::Id3v1Trailer({"T", "A", "B", "2001", "123456789012345678901234567890", 0, 9});
    const QByteArray v10Blank = test::Id3v1Trailer({"T", "A", "B", "2001", "12345678901234567890123456789 ", 0, 9});
    const QByteArray v10Short =
        test::Id3v1Trailer({"T", "A", "B", "2001", QByteArray("lame comment").leftJustified(30, ' '), 0, 9});
    struct LayoutCase {
        const char* name;
        QByteArray before;
        quint8 track;         // set before the write
        const char* comment;  // set before the write unless none
        QByteArray after;
    };
    // A track of 5 takes the comment's last two bytes, leaving 28 characters. In the control case,
    // "\n", "\t" and 0x7F become blanks, while U+0085 goes out as byte 0x85.
    const LayoutCase layouts[] = {
        {"30 characters kept", v10, 0, nullptr, v10},
        {"29 characters and a blank kept", v10Blank, 0, nullptr, v10Blank},
        {"a short one padded with blanks kept", v10Short, 0, nullptr, v10Short},
        {"a track set: the comment cut to 28", v10, 5, nullptr,
         test::Id3v1Trailer({"T", "A", "B", "2001", "1234567890123456789012345678", 5, 9})},
        {"another comment: cut to 28", v10, 0, "abcdefghijklmnopqrstuvwxyzABCD",
         test::Id3v1Trailer({"T", "A", "B", "2001", "abcdefghijklmnopqrstuvwxyzAB", 0, 9})},
        // A trailer holds one line of text (a comment of several lines from the ID3v2 tag): a
        // control character goes as a blank. Bytes 0x80 to 0x9F are kept: other programs write
        // typographic quotes and dashes there.
        {"control characters written as blanks", v10, 3, "two\nlines,\ta tab\x7f\u0085!",
         test::Id3v1Trailer({"T", "A", "B", "2001", "two lines, a tab \x85!", 3, 9})},
        {"bytes 0x80 to 0x9F of another program kept",
         test::Id3v1Trailer({"Don\x92t Stop", "Rock \x85 Roll", "B", "2001", "x \x96 y", 2, 9}), 3, nullptr,
         test::Id3v1Trailer({"Don\x92t Stop", "Rock \x85 Roll", "B", "2001", "x \x96 y", 3, 9})},
    };
    for (const LayoutCase& c : layouts) {
        const QString file = Put("layout.mp3", audio + c.before);
        m.ReadTagV1(file);
        // Set even when 0, which keeps the ID3v1.0 layout of the trailer as read.
        m.Tag1Info.Track = c.track;
        if (c.comment)
            m.Tag1Info.Comment = c.comment;
        EXPECT_TRUE(m.WriteTagV1(file)) << c.name;
        // Only the trailer is compared; the audio before it is checked in the cases above.
        EXPECT_EQ(test::ReadAll(file).right(128), c.after) << c.name;
    }

    // The raw writer writes the record as the caller filled it.
    m.Id3v1Record = Id3v1RawRecord();
    // The embedded zero and the zero padding must be written byte for byte, at offsets 3 to 32
    // after "TAG"; byte 126 holds the track.
    m.Id3v1Record.Title = QByteArray("Raw\0title", 9).leftJustified(30, '\0');
    m.Id3v1Record.Track = 12;
    const QString file = Put("raw.mp3", audio);
    EXPECT_TRUE(m.WriteTagV1Raw(file));
    EXPECT_EQ(test::ReadAll(file).right(128).mid(3, 30), m.Id3v1Record.Title);
    EXPECT_EQ(test::ReadAll(file).right(128).at(126), 12);
    EXPECT_TRUE(msg::Shown().isEmpty());
}

// A file shorter than 128 bytes, an empty one and a missing one each make the read and both
// writers fail with a box.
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
        // Tag1Info is set to "keep" and must survive the failed read, while Id3v1Record.Title must
        // come back as 30 blanks.
        m.Tag1Info = {"keep", "keep", 1, "keep", "keep", 2, "keep"};
        m.Id3v1Record.Title = "dirty";
        m.ReadTagV1(c.path);
        EXPECT_EQ(m.Tag1Info.Artist, "keep") << c.name;
        EXPECT_EQ(m.Id3v1Record.Title, QByteArray(30, ' ')) << c.name;
        EXPECT_FALSE(m.WriteTagV1(c.path)) << c.name;
        EXPECT_FALSE(m.WriteTagV1Raw(c.path)) << c.name;
        // A failed write leaves the file byte for byte as it was, and a missing file is not
        // created.
        EXPECT_EQ(test::ReadAll(c.path), before) << c.name;
        EXPECT_EQ(QFile::exists(c.path), !c.path.endsWith("missing.mp3")) << c.name;

        const QList<platform::MessageRecord> shown = msg::Shown();
        // Three boxes: one each from ReadTagV1, WriteTagV1 and WriteTagV1Raw.
        ASSERT_EQ(shown.size(), 3) << c.name;
        for (const platform::MessageRecord& box : shown) {
            EXPECT_EQ(box.title, " Error");
            EXPECT_EQ(box.buttons, platform::MsgButtons::Ok);
            EXPECT_TRUE(box.text.startsWith(c.path + ": ")) << box.text.toStdString();  // it names its file
            // The text holds more than the file name and ": ".
            EXPECT_GT(box.text.size(), c.path.size() + 2);
        }
        // Restarting clears the collected boxes, so each case counts only its own three.
        msg::Stop();
        msg::Start();
    }
}

}  // namespace
}  // namespace songdeck::tagengine
