// Synchronised lyrics out of the first SYLT frame.
#include "EngineTest.h"

namespace songdeck::tagengine {
namespace {

using test::Id3Frame;
using test::SyltFrame;
using test::TextEnc;

// loaded is what LoadSyncedLyrics should return. longest is the 1-based index of the longest line,
// with the first one winning a tie, and 0 when nothing loads. It is checked only for rows that
// load.
struct LyricsCase {
    const char* name;
    QList<Id3Frame> frames;
    bool loaded;
    QStringList lines;
    QVector<qint32> times;
    int longest;
};

// Body bytes with byte-order marks before each string, as version 3 asks for 16-bit text.
Id3Frame MarkedUtf16Sylt(const QList<test::SyltEntry>& entries, bool littleEndian)
{
    // Both orders take encoding byte 1; the byte-order mark written with each string is what tells
    // the reader which order was used.
    const TextEnc enc = littleEndian ? TextEnc::Utf16Le : TextEnc::Utf16Be;
    // Encoding 1, language, timestamp format 2 and content type 1, followed by an empty descriptor
    // encoded like every entry's text.
    QByteArray body = QByteArray(
                          "\x01"
                          "eng\x02\x01",
                          6)
                      + test::EncodeText("", enc, true);
    for (const test::SyltEntry& e : entries) {
        body += test::EncodeText(e.text, enc, true);
        // The time is stored big-endian, most significant byte first; char() keeps only the low
        // byte of each shift. For example, 1000 becomes 00 00 03 E8.
        body += char(e.timeMs >> 24), body += char(e.timeMs >> 16), body += char(e.timeMs >> 8), body += char(e.timeMs);
    }
    return test::RawFrame("SYLT", body);
}

TEST_F(EngineTest, SyncedLyricsAreReadIntoLinesAndTimes)
{
    // An entry starting with a line feed opens a new line, and the others continue the current
    // one, so the song gives "Hello world" at 1000 and "Bye" at 4000. Only the time of an opening
    // entry is kept.
    const QList<test::SyltEntry> song = {{"\nHello", 1000}, {" world", 1500}, {"\nBye", 4000}};
    Id3Frame truncated = SyltFrame(song);
    // Dropping the last two bytes cuts off half of the final timestamp, and the whole frame is
    // then refused rather than read up to the cut.
    truncated.body.chop(2);
    // When some entries carry line feeds, the first one has to; when none do, each entry is a line
    // of its own. Anything other than millisecond stamps and content type lyrics is refused, and
    // only the first SYLT frame counts.
    const LyricsCase cases[] = {
        {"lines and continuations", {SyltFrame(song)}, true, {"Hello world", "Bye"}, {1000, 4000}, 1},
        {"hyphen joins a word",
         {SyltFrame({{"\nSing", 0}, {"-ing", 300}, {"\nla", 900}})},
         true,
         {"Singing", "la"},
         {0, 900},
         1},
        {"equal lengths: the first is the longest",
         {SyltFrame({{"\nab", 1}, {"\ncde", 2}, {"\nfgh", 3}})},
         true,
         {"ab", "cde", "fgh"},
         {1, 2, 3},
         2},
        {"empty entry continues the line", {SyltFrame({{"\nA", 5}, {"", 6}, {"B", 7}})}, true, {"AB"}, {5}, 1},
        {"UTF-16 without byte-order marks",
         {SyltFrame(song, TextEnc::Utf16Le)},
         true,
         {"Hello world", "Bye"},
         {1000, 4000},
         1},
        {"UTF-16 with byte-order marks",
         {MarkedUtf16Sylt({{"\nΚαλη", 10}, {"μέρα", 20}}, true)},
         true,
         {"Καλημέρα"},
         {10},
         1},
        {"UTF-16 big-endian with byte-order marks",
         {MarkedUtf16Sylt({{"\nПривет", 10}}, false)},
         true,
         {"Привет"},
         {10},
         1},
        // Version 4's encodings, which some taggers write into version 3 too.
        {"UTF-8",
         {test::RawFrame("SYLT", QByteArray("\x03"
                                            "eng\x02\x01"
                                            "d\0\nGr\xC3\xBC\xC3\x9F"
                                            "e\0\0\0\0\x0A",
                                            21))},
         true,
         {"Gr\u00fc\u00dfe"},
         {10},
         1},
        {"UTF-16 big-endian without byte-order marks",
         {test::RawFrame("SYLT", QByteArray("\x02"
                                            "eng\x02\x01\0\0\0\n\x04\x04\0\0\0\0\0\x14",
                                            18))},
         true,
         {"\u0404"},
         {20},
         1},
        {"descriptor is skipped",
         {SyltFrame(song, TextEnc::Latin1, 2, 1, "Lyrics")},
         true,
         {"Hello world", "Bye"},
         {1000, 4000},
         1},
        {"only the first frame", {SyltFrame({{"\nfirst", 1}}), SyltFrame({{"\nsecond", 2}})}, true, {"first"}, {1}, 1},
        {"time stamps in frames", {SyltFrame(song, TextEnc::Latin1, 1)}, false, {}, {}, 0},
        {"not lyrics", {SyltFrame(song, TextEnc::Latin1, 2, 2)}, false, {}, {}, 0},
        {"first entry opens no line", {SyltFrame({{"Hello", 1}, {"\nBye", 2}})}, false, {}, {}, 0},
        // Lyrics by the line, as most taggers write them: no entry has a line feed, each is a line.
        {"an entry a line",
         {SyltFrame({{"First line", 1000}, {"-Second", 2000}, {"", 2500}, {"The longest line", 3000}})},
         true,
         {"First line", "-Second", "", "The longest line"},
         {1000, 2000, 2500, 3000},
         4},
        {"an entry a line, UTF-16 with byte-order marks",
         {MarkedUtf16Sylt({{"Καλη", 10}, {"μέρα", 20}}, true)},
         true,
         {"Καλη", "μέρα"},
         {10, 20},
         1},
        {"no entries", {SyltFrame({})}, false, {}, {}, 0},
        {"entry cut short", {truncated}, false, {}, {}, 0},
        {"behind an unknown frame",
         {test::TextFrame("XXXX", "x"), SyltFrame(song)},
         true,
         {"Hello world", "Bye"},
         {1000, 4000},
         1},
        {"no lyrics frame", {test::TextFrame("TPE1", "x")}, false, {}, {}, 0},
    };
    // Old lyrics are seeded before each row, so a refused frame can be seen to leave them
    // untouched.
    for (const LyricsCase& c : cases) {
        // Earlier lyrics stay when a frame cannot be used.
        m.LyricLines = {"old"};
        m.LyricLineTimes = {7};
        m.LyricLineCount = 1;
        m.LyricLongestLine = 1;
        EXPECT_EQ(m.LoadSyncedLyrics(Put("t.mp3", test::Id3v2Tag(c.frames) + SomeAudio())), c.loaded) << c.name;
        // Only the lines are compared for refused rows; the loop then skips the checks of the
        // loaded state.
        if (!c.loaded) {
            EXPECT_EQ(m.LyricLines, QStringList{"old"}) << c.name;
            continue;
        }
        EXPECT_EQ(m.LyricLines, c.lines) << c.name;
        EXPECT_EQ(m.LyricLineTimes, c.times) << c.name;
        EXPECT_EQ(m.LyricLineCount, c.lines.size()) << c.name;
        EXPECT_EQ(m.LyricLongestLine, c.longest) << c.name;
    }
    // A file with no tag, and a file that does not exist, both report false.
    EXPECT_FALSE(m.LoadSyncedLyrics(Put("none.mp3", SomeAudio())));
    EXPECT_FALSE(m.LoadSyncedLyrics(dir.file("missing.mp3")));
}

// About 3000 entries of roughly 35 bytes each push the body past 64 KiB, so any 16-bit size or
// count would wrap.
TEST_F(EngineTest, LongLyricsHaveNo16BitLimit)
{
    QList<test::SyltEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.append({QString("\nline number %1 of a long song").arg(i), quint32(i * 1000)});
    const Id3Frame frame = SyltFrame(entries);
    // ASSERT confirms the body really exceeds 16 bits before the read is trusted to test that.
    ASSERT_GT(frame.body.size(), 65536);
    ASSERT_TRUE(m.LoadSyncedLyrics(Put("t.mp3", test::Id3v2Tag({frame}) + SomeAudio())));
    EXPECT_EQ(m.LyricLineCount, 3000);
    EXPECT_EQ(m.LyricLines.last(), "line number 2999 of a long song");
    EXPECT_EQ(m.LyricLineTimes.last(), 2999000);
}

}  // namespace
}  // namespace songdeck::tagengine
