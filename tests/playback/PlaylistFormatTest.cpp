// The playlist file formats on their own: the own form written and read back, and the reading of
// extended m3u and plain lists (line ends, encodings, relative paths, streams).
#include "playback/PlaylistFormat.h"
#include "playback/PlaylistModel.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

using namespace songdeck::playback;

namespace {

// Decodes the bytes as UTF-8 and splits them at CR LF. Every line the writer makes ends in CR LF,
// so the list always ends with one empty piece after the last line end.
QStringList lines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split("\r\n");
}

// The own form doubles each "|" inside a value and joins the four info fields with " | ", so
// values that hold separators must come back unchanged. The file is read back against the folder
// "/elsewhere" to show that absolute paths do not depend on the list's folder.
TEST(PlaylistFormat, OwnFormRoundTripKeepsEveryTextAndSeparatorsInsideValues)
{
    // The third row has all four info fields empty, so its info line is nothing but separators and
    // must still read back as four empty texts.
    const QVector<PlaylistRow> rows = {
        {"Ελληνικά | Ensemble", "東京 Album", "Ünïcödé ||x", "03:45", "/music/日本", "曲.mp3"},
        {"x |", "| y", " | ", "01:02:03", "/music", "b.mp3"},
        {"", "", "", "", "/m", "c.mp3"},
    };
    const QStringList paths = {"/music/日本/曲.mp3", "/music/b.mp3", "/m/c.mp3"};
    const QByteArray bytes = OwnFormText(rows, paths, {});

    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList l = lines(bytes);
    // With 3 rows there are 3 info and 3 path lines, plus the header, plus the empty piece after
    // the last CR LF: 6 + 1 + 1 = 8.
    ASSERT_EQ(l.size(), 2 * 3 + 1 + 1);  // 2n + 1 lines, each ended by CR LF
    EXPECT_EQ(l[0], "#ZELM3U");
    // Worked: "Ελληνικά | Ensemble" becomes "Ελληνικά || Ensemble" and "Ünïcödé ||x" becomes
    // "Ünïcödé ||||x", with every "|" doubled, before the fields are joined by " | ".
    EXPECT_EQ(l[1], "#ZELINF:Ελληνικά || Ensemble | 東京 Album | Ünïcödé ||||x | 03:45");
    EXPECT_EQ(l[2], "/music/日本/曲.mp3");
    // The fields "x ||", "|| y", " || " and "01:02:03" joined by " | " give the run of bars and
    // double blanks expected here; the reader must tell them apart again.
    EXPECT_EQ(l[3], "#ZELINF:x || | || y |  ||  | 01:02:03");
    EXPECT_EQ(l[5], "#ZELINF: |  |  | ");

    const ParsedPlaylist read = ParsePlaylist(bytes, "/elsewhere");
    EXPECT_EQ(read.Format, PlaylistFormat::Own);
    ASSERT_EQ(read.Entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlaylistFileEntry& e = read.Entries[i];
        EXPECT_TRUE(e.HasInfo);
        EXPECT_EQ(e.Artist, rows[i].Artist);
        EXPECT_EQ(e.Album, rows[i].Album);
        EXPECT_EQ(e.Title, rows[i].Title);
        EXPECT_EQ(e.Time, rows[i].Time);
        EXPECT_EQ(e.Path, paths[i]);
    }
}

TEST(PlaylistFormat, InfoFieldsOfOlderFilesAndOddLines)
{
    // Each case is an info text after its "#ZELINF:" prefix, with the four fields SplitInfoFields
    // must return: artist, album, title and time.
    const struct {
        QString info;
        QStringList fields;
    } cases[] = {
        {"A | B | C | 01:00", {"A", "B", "C", "01:00"}},
        {"A | B", {"A", "B", "", ""}},                                   // fewer fields: the rest empty
        {"A | B | C | 01:00 | extra | more", {"A", "B", "C", "01:00"}},  // further fields ignored
        {"A|B | C | D | E", {"A|B", "C", "D", "E"}},                     // a "|" without blanks is text
        {"", {"", "", "", ""}},
        // Empty fields, also where two separators share a blank.
        {"Artist | | Title | 03:00", {"Artist", "", "Title", "03:00"}},
        {"Artist |  | Title | 03:00", {"Artist", "", "Title", "03:00"}},  // as the writer writes it
        {" | | | ", {"", "", "", ""}},
        {"A || B | | T | 1", {"A | B", "", "T", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info.toStdString());
        EXPECT_EQ(SplitInfoFields(c.info), c.fields);
    }
    // The same case goes through the whole parser, so an empty album between separators that share
    // a blank reaches the entry as empty text, with the title still in its own place.
    const ParsedPlaylist read = ParsePlaylist("#ZELM3U\r\n#ZELINF:Artist | | Title | 03:00\r\n/m/a.mp3\r\n", "/m");
    ASSERT_EQ(read.Entries.size(), 1);
    EXPECT_EQ(read.Entries[0].Album, "");
    EXPECT_EQ(read.Entries[0].Title, "Title");
}

TEST(PlaylistFormat, ReadingInSmallBlocksGivesWhatReadingWholeGives)
{
    // Line ends of every kind, a byte-order mark, an info line, a stream with its "#EXTINF:" line,
    // and lines that can name no file: a control character, and one longer than any line kept.
    const QByteArray tooLong(MaxPlaylistLineBytes + 1, 'x');
    const QByteArray own =
        "\xEF\xBB\xBF#ZELM3U\r\n#ZELINF:A | B | C | 01:00\r\n/m/a.mp3\r"
        "#EXTINF:-1,Radio\nhttp://radio.example/live\r\n#ZELINF:D | E | F | 02:00\n/m/\x01.mp3\n"
        "#ZELINF:G | H | I | 03:00\r\n/m/b.mp3";
    // The bare "\r" before "\r\n" leaves an empty line to skip. The last line ends in a lone CR
    // and must still count.
    const QByteArray plain = "a.mp3\r\r\n" + tooLong + "\nb.mp3\r\n\x02\x03\nc.mp3\r";
    // The summary puts the format as a number, each entry, and each stream joined by "+" into one
    // list, so a whole read and a block read can be compared in one check.
    const auto summary = [](const ParsedPlaylist& p) {
        QStringList out{QString::number(int(p.Format))};
        for (const PlaylistFileEntry& e : p.Entries)
            out << (e.HasInfo ? e.Path + "|" + e.Artist + "|" + e.Album + "|" + e.Title + "|" + e.Time : e.Path);
        for (const QStringList& stream : p.Streams)
            out << stream.join("+");
        return out;
    };
    for (const QByteArray& bytes : {own, plain}) {
        const ParsedPlaylist whole = ParsePlaylist(bytes, "/m");
        for (const qsizetype step : {qsizetype(1), qsizetype(2), qsizetype(7)}) {
            SCOPED_TRACE(step);
            ParsedPlaylist blocks;
            // Entries reach the callback while bytes are fed. The format and the streams are
            // fetched only after Finish.
            PlaylistParser parser("/m", [&](PlaylistFileEntry&& e) { blocks.Entries.append(std::move(e)); });
            for (qsizetype at = 0; at < bytes.size(); at += step)
                parser.Feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
            // The own text ends in "/m/b.mp3" with no line end, so without Finish its entry would
            // never be emitted.
            parser.Finish();
            blocks.Format = parser.Format();
            blocks.Streams = parser.TakeStreams();
            EXPECT_EQ(summary(blocks), summary(whole));
            EXPECT_FALSE(parser.IsNotAPlaylist());
        }
    }
    // "0" is the own form and "2" the plain list, as the two headers make them.
    EXPECT_EQ(summary(ParsePlaylist(own, "/m")), (QStringList{"0", "/m/a.mp3|A|B|C|01:00", "/m/b.mp3|G|H|I|03:00",
                                                              "#EXTINF:-1,Radio+http://radio.example/live"}));
    EXPECT_EQ(summary(ParsePlaylist(plain, "/m")), (QStringList{"2", "/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));

    // Nothing but lines that can name no file: no playlist.
    PlaylistParser junk("/m", {});
    // Both lines are ones that can name no file. That alone, and not an empty input, must mark the
    // bytes as no playlist.
    junk.Feed(tooLong + "\n\x01\n");
    junk.Finish();
    EXPECT_TRUE(junk.IsNotAPlaylist());
}

// Relative lines are joined to "/lists". The file URL is decoded ("%20" to a blank). The empty
// line is skipped. The lone CR ends "/abs/x.mp3".
TEST(PlaylistFormat, ReadsExtendedAndPlainListsWhateverTheirLineEnds)
{
    const QByteArray extended =
        "#EXTM3U\r\n#EXTINF:123,Artist - Song\r\nsong.mp3\r\n"
        "#EXTINF:-1,Radio\r\nhttp://radio.example/stream\r\n"
        "https://secure.example/live\nwww.example.org/a.mp3\r\n"
        "file:///music/with%20blank.mp3\n\n/abs/x.mp3\rsub/y.mp3";
    const ParsedPlaylist e = ParsePlaylist(extended, "/lists");
    EXPECT_EQ(e.Format, PlaylistFormat::Extended);
    QStringList paths;
    for (const auto& entry : e.Entries)
        paths << entry.Path;
    EXPECT_EQ(paths, (QStringList{"/lists/song.mp3", "/music/with blank.mp3", "/abs/x.mp3", "/lists/sub/y.mp3"}));
    // A stream after its "#EXTINF:" line keeps both lines as one stream; bare addresses form
    // one-line streams.
    ASSERT_EQ(e.Streams.size(), 3);
    EXPECT_EQ(e.Streams[0], (QStringList{"#EXTINF:-1,Radio", "http://radio.example/stream"}));
    EXPECT_EQ(e.Streams[1], QStringList{"https://secure.example/live"});
    EXPECT_EQ(e.Streams[2], QStringList{"www.example.org/a.mp3"});

    // Neither header: a plain list from its first line on.
    const ParsedPlaylist plain = ParsePlaylist("first.mp3\nC:\\Music\\x.mp3\r\n", "/lists");
    EXPECT_EQ(plain.Format, PlaylistFormat::Plain);
    ASSERT_EQ(plain.Entries.size(), 2);
    EXPECT_EQ(plain.Entries[0].Path, "/lists/first.mp3");
    EXPECT_FALSE(plain.Entries[0].WindowsPath);
    // A path with backslashes and a drive letter is flagged and kept as written, not joined to the
    // list's folder.
    EXPECT_EQ(plain.Entries[1].Path, "C:\\Music\\x.mp3");  // never made relative
    EXPECT_TRUE(plain.Entries[1].WindowsPath);

    // A file holding only the header, or nothing, or an info line without its path.
    EXPECT_TRUE(ParsePlaylist("#ZELM3U\r\n", "/l").Entries.isEmpty());
    EXPECT_TRUE(ParsePlaylist("", "/l").Entries.isEmpty());
    // An info line with no path after it gives no entry.
    EXPECT_TRUE(ParsePlaylist("#ZELM3U\r\n#ZELINF:a | b | c | d", "/l").Entries.isEmpty());
}

// Each line is decoded on its own terms. The lone 0xE9 in the second line is not valid UTF-8, so
// that line is read as Latin-1, yet it yields the same "Café" as the UTF-8 line before it.
TEST(PlaylistFormat, TakesUtf8WhenValidAndLatin1Otherwise)
{
    // A byte-order mark, a UTF-8 line and a Latin-1 line in one file.
    const QByteArray bytes = "\xEF\xBB\xBF/m/Caf\xC3\xA9.mp3\n/m/Caf\xE9.mp3\n/m/\xE6\x9D\xB1.mp3\n";
    const QStringList l = PlaylistLines(bytes);
    EXPECT_EQ(l, (QStringList{"/m/Café.mp3", "/m/Café.mp3", "/m/東.mp3"}));
}

// Each case gives the Latin-1 reading of a path and what must come back. Only complete UTF-8
// sequences are turned back into their characters; a lead byte without its follow-up bytes stays,
// and text already right is untouched.
TEST(PlaylistFormat, FixUtf8AccentsRepairsOnlyWhatLatin1Garbled)
{
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QString::fromLatin1("/m/Caf\xC3\xA9.mp3"), "/m/Café.mp3"},
        {QString::fromLatin1("/m/\xC3\xBA \xC3\xA0.mp3"), "/m/ú à.mp3"},
        {QString::fromLatin1("/m/\xE6\x9D\xB1.mp3"), "/m/東.mp3"},                             // any UTF-8 sequence
        {QString::fromLatin1("/m/\xC3 alone.mp3"), QString::fromLatin1("/m/\xC3 alone.mp3")},  // kept
        {QString::fromLatin1("/m/\xC3"), QString::fromLatin1("/m/\xC3")},
        {"/m/already é.mp3", "/m/already é.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(FixUtf8Accents(c.in), c.out);
    }
}

TEST(PlaylistFormat, PathsAreReadWithDotFoldersResolved)
{
    const struct {
        const char* line;
        const char* path;
    } cases[] = {
        {"/music/./Alpha One.mp3", "/music/Alpha One.mp3"},
        {"/music/old/../Alpha One.mp3", "/music/Alpha One.mp3"},
        {"./Alpha One.mp3", "/lists/Alpha One.mp3"},
        {"../music/Alpha One.mp3", "/music/Alpha One.mp3"},
        {"sub//x.mp3", "/lists/sub/x.mp3"},
        {"file:///music/./a/../with%20blank.mp3", "/music/with blank.mp3"},
        {"C:\\Music\\..\\x.mp3", "C:\\Music\\..\\x.mp3"},  // a Windows path stays as written
        // absolute paths: the clean ones stand as written, every other one is cleaned
        {"/music/a.mp3", "/music/a.mp3"},
        {"/music/.hidden/..x.mp3", "/music/.hidden/..x.mp3"},
        {"/music//a.mp3", "/music/a.mp3"},
        {"//music/a.mp3", "/music/a.mp3"},
        {"/music/a/..", "/music"},
        {"/music/a/.", "/music/a"},
        {"/music/a/", "/music/a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePlaylistPath(c.line, "/lists"), c.path) << c.line;
        // The header and info line make the parser take the case's line as an entry path, so the
        // parser must resolve it the same way ResolvePlaylistPath does.
        const ParsedPlaylist own = ParsePlaylist(QByteArray("#ZELM3U\r\n#ZELINF:a | b | c | d\r\n") + c.line, "/lists");
        ASSERT_EQ(own.Entries.size(), 1);
        EXPECT_EQ(own.Entries[0].Path, c.path) << c.line;
    }
}

// Text cleaning of ".." is only right when the folder before it is a real folder. Through a
// symbolic link the file system climbs from the link's target, so such a path is kept as written.
TEST(PlaylistFormat, ADotDotIsResolvedOnlyWhereTheFileSystemAgrees)
{
    // music/link leads to elsewhere/sub: "music/link/../x.mp3" is elsewhere/x.mp3 to the file
    // system, while its cleaned text would name music/x.mp3, another file.
    songdeck::test::ScratchDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/elsewhere/sub");
    QDir().mkpath(root + "/music/real");
    // QFile::link makes a symbolic link here. If it fails, the test stops, since no case could
    // hold.
    ASSERT_TRUE(QFile::link(root + "/elsewhere/sub", root + "/music/link"));
    songdeck::test::WriteAll(root + "/elsewhere/x.mp3", "the file behind the link");
    songdeck::test::WriteAll(root + "/music/x.mp3", "the file the text names");
    songdeck::test::WriteAll(root + "/music/only.mp3", "only here");
    const struct {
        QString line;
        QString folder;
        QString path;
    } cases[] = {
        // through the link: kept as written
        {root + "/music/link/../x.mp3", "/lists", root + "/music/link/../x.mp3"},
        {"link/../x.mp3", root + "/music", root + "/music/link/../x.mp3"},
        {"file://" + root + "/music/link/../x.mp3", "/lists", root + "/music/link/../x.mp3"},
        {root + "/music/link/../only.mp3", "/lists", root + "/music/link/../only.mp3"},  // names nothing
        // through a real folder, or naming nothing either way: cleaned
        {root + "/music/real/../x.mp3", "/lists", root + "/music/x.mp3"},
        {"real/./../x.mp3", root + "/music", root + "/music/x.mp3"},
        {root + "/music/link/../missing.mp3", "/lists", root + "/music/missing.mp3"},
        {root + "/music/link/./x.mp3", "/lists", root + "/music/link/x.mp3"},  // no "..": text alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvePlaylistPath(c.line, c.folder), c.path) << c.line.toStdString();
    }
    // Opening the resolved text reaches the file behind the link, not music/x.mp3.
    EXPECT_EQ(songdeck::test::ReadAll(ResolvePlaylistPath("link/../x.mp3", root + "/music")),
              "the file behind the link");
}

TEST(PlaylistFormat, ALineBreakInAPathLeavesTheEntryOutOfTheFile)
{
    const QVector<PlaylistRow> rows = {
        {"A", "B", "First", "01:00", "/m", "a.mp3"},
        {"A", "B", "Broken", "01:00", "/m", "two\nlines.mp3"},
        {"A", "B", "Return", "01:00", "/m", "cr\rhere.mp3"},
        {"Line\nbreak", "B", "Last\r\n", "01:00", "/m", "z.mp3"},
    };
    const QStringList paths = {"/m/a.mp3", "/m/two\nlines.mp3", "/m/cr\rhere.mp3", "/m/z.mp3"};
    QStringList leftOut;
    // A path holding CR or LF cannot fit on one line, so its entry is left out of the file and
    // reported through leftOut. Line breaks inside info fields become blanks instead: "Last\r\n"
    // gives "Last" plus two blanks.
    const QByteArray bytes = OwnFormText(rows, paths, {}, &leftOut);
    EXPECT_EQ(leftOut, (QStringList{"/m/two\nlines.mp3", "/m/cr\rhere.mp3"}));
    EXPECT_EQ(lines(bytes), (QStringList{"#ZELM3U", "#ZELINF:A | B | First | 01:00", "/m/a.mp3",
                                         "#ZELINF:Line break | B | Last   | 01:00", "/m/z.mp3", ""}));
    const ParsedPlaylist read = ParsePlaylist(bytes, "/m");
    ASSERT_EQ(read.Entries.size(), 2);
    EXPECT_EQ(read.Entries[1].Path, "/m/z.mp3");
    EXPECT_EQ(read.Entries[1].Artist, "Line break");
}

TEST(PlaylistFormat, StreamAndWindowsLines)
{
    for (const char* stream : {"http://a", "http:a", "https://a/b", "rtsp://x", "mms://x", "www.x.org"})
        EXPECT_TRUE(IsStreamLine(stream)) << stream;
    for (const char* path : {"file:///m/a.mp3", "/m/a://b.mp3", "a.mp3", "C:\\x.mp3", "#EXTINF:1,x"})
        EXPECT_FALSE(IsStreamLine(path)) << path;
    // A drive letter or a backslash marks a Windows path. "C:" after a slash does not.
    for (const char* windows : {"C:\\Music\\a.mp3", "d:/Music/a.mp3", "Music\\a.mp3"})
        EXPECT_TRUE(IsWindowsPath(windows)) << windows;
    for (const char* linux : {"/m/a.mp3", "a.mp3", "/m/C:x.mp3"})
        EXPECT_FALSE(IsWindowsPath(linux)) << linux;
}

}  // namespace
