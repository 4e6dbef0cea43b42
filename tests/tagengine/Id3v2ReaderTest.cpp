// The ID3v2.3 reader: frames into Tag2Info with its defaults and rules, text encodings, the frame
// walk, and the handling of broken tags.
#include "EngineTest.h"
#include "tagengine/Id3v2Versions.h"

#include <functional>
#include <map>

namespace songdeck::tagengine {
namespace {

using test::CommFrame;
using test::Id3Frame;
using test::Id3TagSpec;
using test::TextEnc;
using test::TextFrame;

// The fields of Tag2Info by name, for compact expectations.
QString Field(const Tag2Record& r, const std::string& name)
{
    // The table of accessors is built once on the first call; a name missing from it makes
    // fields.at throw std::out_of_range, so a misspelt expectation fails loudly instead of
    // comparing against nothing.
    static const std::map<std::string, std::function<QString(const Tag2Record&)>> fields = {
        {"Artist", [](auto& t) { return t.Artist; }},
        {"Album", [](auto& t) { return t.Album; }},
        {"Track", [](auto& t) { return t.Track; }},
        {"Title", [](auto& t) { return t.Title; }},
        {"Time", [](auto& t) { return t.Time; }},
        {"Milliseconds", [](auto& t) { return t.Milliseconds; }},
        {"Year", [](auto& t) { return t.Year; }},
        {"Genre", [](auto& t) { return t.Genre; }},
        {"GenreIndex", [](auto& t) { return QString::number(t.GenreIndex); }},
        {"VA", [](auto& t) { return t.VA; }},
        {"Comment", [](auto& t) { return t.Comment; }},
        {"Frames", [](auto& t) { return t.Frames; }},
        {"CoverFlag", [](auto& t) { return QString(t.CoverFlag ? "True" : "False"); }},
        {"NewCover", [](auto& t) { return QString(t.NewCover ? "True" : "False"); }},
    };
    // GenreIndex and the two flags are turned into text here, so every expectation can be written
    // as a string: GenreIndex 17 compares as "17" and a true CoverFlag as "True".
    return fields.at(name)(r);
}

using Expect = std::map<std::string, QString>;

// Only the names listed in the expectation are compared, so a case that lists Artist alone says
// nothing about the other fields. EmptyTag lists every field and so pins the whole record.
void ExpectFields(const Tag2Record& r, const Expect& expect, const std::string& where)
{
    // The case name and the field name go into each failure message, so a failing row in a table
    // of many cases can be found.
    for (const auto& [name, value] : expect)
        EXPECT_EQ(Field(r, name), value) << where << ": " << name;
}

// What a file without a tag, or with a tag of no frames, gives.
const Expect EmptyTag = {
    {"Artist", "Unknown Artist"},
    {"Album", "Unknown Album"},
    {"Track", "0"},
    {"Title", "Unknown Title"},
    {"Time", ""},
    {"Milliseconds", ""},
    {"Year", ""},
    {"Genre", "Unknown"},
    {"GenreIndex", "148"},
    {"VA", "No"},
    {"Comment", DefaultTagComment},
    {"Frames", ""},
    {"CoverFlag", "False"},
    {"NewCover", "False"},
};

// Builds a text frame body as a version 3 writer lays out 16-bit text: encoding byte 1, the
// little-endian byte-order mark, then each unit low byte first. For example, u"Ab" gives 01 FF FE
// 41 00 62 00.
QByteArray Utf16Le(std::u16string_view units)
{
    // The length 3 is needed because the literal holds no zero byte; without it the constructor
    // would still stop at the literal's end, but the explicit size keeps the three bytes exact.
    QByteArray b("\x01\xFF\xFE", 3);
    // Each UTF-16 unit is written on its own, so a character outside the BMP goes in as its two
    // surrogate units in order. The "surrogate pair kept" case relies on this.
    for (char16_t u : units)
        b += char(u & 0xFF), b += char(u >> 8);
    // No terminator is added; the "UTF-16 terminator dropped" case puts one in by ending the text
    // with a zero unit.
    return b;
}

// One row of the frame table: name labels failures, frames become the tag, and expect holds only
// the fields that row checks.
struct TagCase {
    const char* name;
    QList<Id3Frame> frames;
    Expect expect;
};

// Cases built with this spell out the whole body themselves, encoding byte included, which is how
// malformed and multi-value bodies are written.
Id3Frame Raw(const QByteArray& id, const QByteArray& body)
{
    return test::RawFrame(id, body);
}

// Each expectation holds what the reader keeps: texts trimmed; a blank or "0" text gives the
// Unknown default; a later frame wins over an earlier one; a year of four digits, otherwise empty;
// Yes for the two accepted TPE2 spellings; and Time derived from TLEN.
TEST_F(EngineTest, ReadsFramesIntoTheTagRecordWithItsRules)
{
    // Worked time: a TLEN of 215000 is 215 s, which is 3 min 35 s, so "03:35". A value of 215500
    // is 215.5 s and rounds to the even 216, giving "03:36". A value of 214500 is 214.5 s and
    // rounds to the even 214, giving "03:34".
    const TagCase cases[] = {
        {"no frames", {}, EmptyTag},
        {"texts trimmed, track as read",
         {TextFrame("TPE1", "  Abba "), TextFrame("TALB", " Gold"), TextFrame("TIT2", "Waterloo  "),
          TextFrame("TRCK", " 7")},
         {{"Artist", "Abba"}, {"Album", "Gold"}, {"Title", "Waterloo"}, {"Track", " 7"}}},
        {"empty frames read as 0",
         {TextFrame("TPE1", ""), TextFrame("TALB", "0"), TextFrame("TIT2", "   "), TextFrame("TRCK", "")},
         {{"Artist", "Unknown Artist"}, {"Album", "Unknown Album"}, {"Title", "Unknown Title"}, {"Track", "0"}}},
        {"later frame replaces earlier",
         {TextFrame("TPE1", "First"), TextFrame("TPE1", "Second")},
         {{"Artist", "Second"}}},
        {"genre by exact name", {TextFrame("TCON", "Rock")}, {{"Genre", "Rock"}, {"GenreIndex", "17"}}},
        {"genre spelled as the list has it", {TextFrame("TCON", "Phychedelic")}, {{"GenreIndex", "67"}}},
        {"genre other case", {TextFrame("TCON", "rock")}, {{"Genre", "rock"}, {"GenreIndex", "149"}}},
        {"genre number form", {TextFrame("TCON", "(17)")}, {{"Genre", "Rock"}, {"GenreIndex", "17"}}},
        {"genre Unknown", {TextFrame("TCON", "Unknown")}, {{"Genre", "Unknown"}, {"GenreIndex", "148"}}},
        {"empty genre frame", {TextFrame("TCON", "")}, {{"Genre", "0"}, {"GenreIndex", "149"}}},
        {"year 1999", {TextFrame("TYER", "1999")}, {{"Year", "1999"}}},
        {"year 2004", {TextFrame("TYER", "2004")}, {{"Year", "2004"}}},
        {"year 2100", {TextFrame("TYER", "2100")}, {{"Year", ""}}},
        {"year too short", {TextFrame("TYER", "199")}, {{"Year", ""}}},
        {"year with blank", {TextFrame("TYER", "1999 ")}, {{"Year", ""}}},
        {"year ending in letter", {TextFrame("TYER", "199x")}, {{"Year", ""}}},
        {"year with letter inside", {TextFrame("TYER", "19x9")}, {{"Year", ""}}},
        {"various artists", {TextFrame("TPE2", "Various Artists")}, {{"VA", "Yes"}}},
        {"various artists Yes", {TextFrame("TPE2", "Yes")}, {{"VA", "Yes"}}},
        {"various artists other case", {TextFrame("TPE2", "various artists")}, {{"VA", "No"}}},
        {"comment", {CommFrame("Nice")}, {{"Comment", "Nice"}}},
        {"comment of blanks", {CommFrame("   ")}, {{"Comment", DefaultTagComment}}},
        {"empty comment", {CommFrame("")}, {{"Comment", DefaultTagComment}}},
        {"comment terminator is no part of it", {Raw("COMM", QByteArray("\0engd\0Hi\0", 9))}, {{"Comment", "Hi"}}},
        {"UTF-16 comment terminator",
         {Raw("COMM", QByteArray("\1eng\xFF\xFE\0\0\xFF\xFEH\0i\0\0\0", 16))},
         {{"Comment", "Hi"}}},
        {"comment of a terminator only", {Raw("COMM", QByteArray("\0eng\0\0", 6))}, {{"Comment", DefaultTagComment}}},
        // Two values (mutagen and kid3 write a comment of two lines so) are joined as a text
        // frame's are: no zero, no second byte-order mark is shown.
        {"two comment values", {Raw("COMM", QByteArray("\0eng\0H\0i", 8))}, {{"Comment", "H/i"}}},
        // A text ends at its terminator: zero units after it are padding, as mutagen reads them.
        {"comment padded after its terminator", {Raw("COMM", QByteArray("\0eng\0x\0\0\0", 9))}, {{"Comment", "x"}}},
        {"two padded comment values", {Raw("COMM", QByteArray("\0eng\0H\0i\0\0", 10))}, {{"Comment", "H/i"}}},
        {"two UTF-16 comment values, each behind its mark",
         {Raw("COMM", QByteArray("\1eng\xFF\xFE\0\0\xFF\xFE"
                                 "F\0\0\0\xFF\xFE"
                                 "S\0\0\0",
                                 20))},
         {{"Comment", "F/S"}}},
        {"empty comment values add nothing",
         {Raw("COMM", QByteArray("\0eng\0\0One\0\0Two\0", 15))},
         {{"Comment", "One/Two"}}},
        {"UTF-16 comment padded after its terminator",
         {Raw("COMM", QByteArray("\1eng\xFF\xFE\0\0\xFF\xFEx\0\0\0\0\0\0\0", 18))},
         {{"Comment", "x"}}},
        {"big-endian UTF-16 comment padded after its terminator",
         {Raw("COMM", QByteArray("\1eng\xFE\xFF\0\0\xFE\xFF\0x\0\0\0\0", 16))},
         {{"Comment", "x"}}},
        {"UTF-16 comment padded by an odd byte",
         {Raw("COMM", QByteArray("\1eng\0\0x\0\0\0\0", 11))},
         {{"Comment", "x"}}},
        {"text frame padded after its terminator", {Raw("TPE1", QByteArray("\0Band\0\0\0", 8))}, {{"Artist", "Band"}}},
        {"UTF-16 text frame padded after its terminator",
         {Raw("TIT2", QByteArray("\1\xFF\xFEx\0\0\0\0\0", 9))},
         {{"Title", "x"}}},
        {"genre padded after its terminator",
         {Raw("TCON", QByteArray("\0Rock\0\0", 7))},
         {{"Genre", "Rock"}, {"GenreIndex", "17"}}},
        {"length and frame count",
         {TextFrame("TLEN", "215000"), TextFrame("TFRM", "8232")},
         {{"Milliseconds", "215000"}, {"Time", "03:35"}, {"Frames", "8232"}}},
        {"length without frame count",
         {TextFrame("TLEN", "215000")},
         {{"Milliseconds", "215000"}, {"Time", "03:35"}, {"Frames", ""}}},
        {"half a second up to even", {TextFrame("TLEN", "215500"), TextFrame("TFRM", "1")}, {{"Time", "03:36"}}},
        {"half a second down to even", {TextFrame("TLEN", "214500"), TextFrame("TFRM", "1")}, {{"Time", "03:34"}}},
        {"ten hours", {TextFrame("TLEN", "36000000"), TextFrame("TFRM", "1")}, {{"Time", "10:00:00"}}},
        {"frame count without length",
         {TextFrame("TFRM", "42")},
         {{"Frames", "42"}, {"Milliseconds", ""}, {"Time", ""}}},
        // Encodings.
        // Two values as mutagen and kid3 write them into version 3: each value with its terminator.
        {"two Latin-1 values", {Raw("TPE1", QByteArray("\0A1\0A2\0", 7))}, {{"Artist", "A1/A2"}}},
        {"two UTF-16 values",
         {Raw("TPE1", QByteArray("\x01\xFF\xFE"
                                 "A\0001\0\0\0\xFF\xFE"
                                 "A\0002\0\0\0",
                                 17))},
         {{"Artist", "A1/A2"}}},
        {"empty Latin-1 values add nothing", {Raw("TALB", QByteArray("\0\0A1\0\0A2\0\0", 10))}, {{"Album", "A1/A2"}}},
        {"Latin-1 beyond ASCII", {TextFrame("TPE1", "Mot\u00f6rhead")}, {{"Artist", "Mot\u00f6rhead"}}},
        {"UTF-16 little-endian", {TextFrame("TPE1", "AB", TextEnc::Utf16Le)}, {{"Artist", "AB"}}},
        {"UTF-16 big-endian", {TextFrame("TPE1", "AB", TextEnc::Utf16Be)}, {{"Artist", "AB"}}},
        {"Greek", {TextFrame("TPE1", "Βαγγέλης", TextEnc::Utf16Le)}, {{"Artist", "Βαγγέλης"}}},
        {"Cyrillic big-endian", {TextFrame("TALB", "Кино", TextEnc::Utf16Be)}, {{"Album", "Кино"}}},
        {"CJK", {TextFrame("TIT2", "夜に駆ける", TextEnc::Utf16Le)}, {{"Title", "夜に駆ける"}}},
        {"surrogate pair kept",
         {Raw("TIT2", Utf16Le(u"a\U0001F3B5b"))},
         {{"Title", QString::fromUtf16(u"a\U0001F3B5b")}}},
        {"UTF-16 terminator dropped", {Raw("TPE1", Utf16Le(u"Ab\0"))}, {{"Artist", "Ab"}}},
        {"odd trailing byte ignored", {Raw("TPE1", Utf16Le(u"Ab") + 'x')}, {{"Artist", "Ab"}}},
        {"no byte-order mark", {Raw("TPE1", QByteArray("\x01", 1))}, {{"Artist", "Unknown Artist"}}},
        // Version 4's UTF-8 and big-endian UTF-16, which other taggers write into version 3 too.
        {"UTF-8",
         {Raw("TPE1",
              "\x03"
              "Bj\xC3\xB6rk")},
         {{"Artist", "Bj\u00f6rk"}}},
        {"UTF-16 big-endian without a mark",
         {Raw("TPE1", QByteArray("\x02\0B\0j\0\xF6\0r\0k", 11))},
         {{"Artist", "Bj\u00f6rk"}}},
        {"two UTF-8 values",
         {Raw("TALB", QByteArray("\x03"
                                 "A1\0\0\xC3\xA9\0",
                                 8))},
         {{"Album", "A1/\u00e9"}}},
        {"two big-endian UTF-16 values",
         {Raw("TIT2", QByteArray("\x02\0A\0\x31\0\0\0A\0\x32\0\0", 13))},
         {{"Title", "A1/A2"}}},
        {"UTF-8 genre reference", {Raw("TCON", "\x03(17)")}, {{"Genre", "Rock"}, {"GenreIndex", "17"}}},
        {"UTF-8 comment with description",
         {Raw("COMM", QByteArray("\x03"
                                 "eng\xC3\xA9\0Gr\xC3\xBC\xC3\x9F"
                                 "e\0",
                                 15))},
         {{"Comment", "Gr\u00fc\u00dfe"}}},
        {"big-endian UTF-16 comment of two values",
         {Raw("COMM", QByteArray("\x02"
                                 "eng\0\0\0x\0\0\0y",
                                 12))},
         {{"Comment", "x/y"}}},
        {"unknown encoding",
         {Raw("TPE1", QByteArray("\x04"
                                 "Abc",
                                 4))},
         {{"Artist", "Unknown Artist"}}},
        {"UTF-16 comment with description",
         {CommFrame("Καλό", "desc", "deu", TextEnc::Utf16Le)},
         {{"Comment", "Καλό"}}},
        // The walk.
        {"padding ends the walk",
         {TextFrame("TPE1", "A"), Raw(QByteArray(4, '\0'), ""), TextFrame("TALB", "B")},
         {{"Artist", "A"}, {"Album", "Unknown Album"}}},
        {"unknown ID stepped over", {Raw("XYZW", "junk"), TextFrame("TPE1", "A")}, {{"Artist", "A"}}},
        {"lower-case ID stepped over", {TextFrame("tpe1", "x"), TextFrame("TPE1", "A")}, {{"Artist", "A"}}},
        {"ID that is no frame ends the walk",
         {Raw("XY-W", "junk"), TextFrame("TPE1", "A")},
         {{"Artist", "Unknown Artist"}}},
        {"other T and W frames stepped over",
         {TextFrame("TZZZ", "x"), Raw("WXXX", QByteArray("\0\0http://x", 10)),
          Raw("PRIV", QByteArray("owner\0data", 10)), TextFrame("TPE1", "A")},
         {{"Artist", "A"}}},
    };
    // Each case reads a fresh file of its frames followed by audio. The tag is written with 64
    // bytes after its frames, which the padding cases rely on.
    for (const TagCase& c : cases) {
        // The reset is needed because expectations are partial: a field left over from the
        // previous case could otherwise pass or fail a row that does not list it.
        m.Tag2Info = Tag2Record();
        m.ReadTagV2(Put("t.mp3", test::Id3v2Tag(c.frames, 64) + SomeAudio()));
        ExpectFields(m.Tag2Info, c.expect, c.name);
    }
}

// The extended header is tried both without and with its CRC, so the reader has to step over it by
// its own size to reach TPE1 in both shapes.
TEST_F(EngineTest, ExtendedHeaderIsSkipped)
{
    for (const bool crc : {false, true}) {
        Id3TagSpec shape;
        shape.frames = {TextFrame("TPE1", "Abba")};
        shape.extendedHeader = true;
        shape.extendedCrc = crc;
        m.ReadTagV2(Put("t.mp3", test::Id3v2Tag(shape) + SomeAudio()));
        EXPECT_EQ(m.Tag2Info.Artist, "Abba") << "crc " << crc;
    }
}

// Worked number: 4167 frames times 576 samples is 2,400,192 samples; divided by 8000 Hz that is
// 300.024 s. This shows as "05:00" and as "300024" in Milliseconds.
TEST_F(EngineTest, PlayTimeComesFromTheAudioWhenTheLengthIsNoUse)
{
    // 4167 frames of 576 samples at 8000 Hz: 300.024 seconds, timed to the millisecond as the
    // writers time the audio.
    test::FrameSpec slow;
    // The MPEG 2.5 frame at 8000 Hz gives the 576 samples a frame that the comment above counts
    // with.
    slow.version = test::MpegVersion::V25;
    slow.bitrateKbps = 8;
    slow.sampleRate = 8000;
    const QByteArray audio = test::CbrStream(slow, 4167);
    // A TLEN of zero, empty, non-numeric, or only partly numeric is rejected alike, so both Time
    // and Milliseconds must come from the audio even though TFRM is present.
    for (const QString& length : {QString("0"), QString(""), QString("abcd"), QString("12x4567")}) {
        m.ReadTagV2(Put("t.mp3", test::Id3v2Tag({TextFrame("TLEN", length), TextFrame("TFRM", "4167")}) + audio));
        EXPECT_EQ(m.Tag2Info.Time, "05:00") << length.toStdString();
        EXPECT_EQ(m.Tag2Info.Milliseconds, "300024") << length.toStdString();
    }
}

TEST_F(EngineTest, FileWithoutReadableTagResetsTheRecord)
{
    // The first file sets many fields at once, so a reader that left any of them behind on the
    // next file would show up in EmptyTag.
    const QString tagged =
        Put("a.mp3", test::Id3v2Tag({TextFrame("TPE1", "Abba"), TextFrame("TIT2", "SOS"), TextFrame("TLEN", "215000"),
                                     TextFrame("TFRM", "8232"), TextFrame("TCON", "Pop"), TextFrame("TPE2", "Yes")})
                         + SomeAudio());
    // Major version 5 is one the reader does not take, so its TPE1 must not be read.
    Id3TagSpec v5;
    v5.version = 5;
    v5.frames = {TextFrame("TPE1", "Other")};
    // A header of major version 2 with 16 filler bytes behind it; it must give the empty record
    // rather than be walked as version 3 frames.
    const QByteArray v2Header("ID3\x02\x00\x00\x00\x00\x00\x10", 10);
    const std::pair<const char*, QByteArray> others[] = {
        {"no tag", SomeAudio()},
        {"version 5 tag", test::Id3v2Tag(v5) + SomeAudio()},
        {"version 2 tag without frames", v2Header + QByteArray(16, 'x') + SomeAudio()},
        {"empty file", QByteArray()},
    };
    // Each pass first loads the tagged file, then sets the cover fields by hand. After the second
    // read, NewCover must be back to False with every other EmptyTag field, while the two cover
    // file paths survive the reset untouched.
    for (const auto& [name, data] : others) {
        m.ReadTagV2(tagged);
        // ASSERT stops the pass if the tagged read failed, since the reset would then prove
        // nothing.
        ASSERT_EQ(m.Tag2Info.Artist, "Abba");
        m.Tag2Info.CoverExtractFile = "/somewhere/cover.jpg";
        m.Tag2Info.NewCover = true;
        m.Tag2Info.NewCoverFile = "/somewhere/new.jpg";
        m.ReadTagV2(Put("b.mp3", data));
        ExpectFields(m.Tag2Info, EmptyTag, name);
        EXPECT_EQ(m.Tag2Info.CoverExtractFile, "/somewhere/cover.jpg") << name;
        EXPECT_EQ(m.Tag2Info.NewCoverFile, "/somewhere/new.jpg") << name;
    }
    // A file that cannot be opened resets the record as well: the tagged read comes first so there
    // is something to clear.
    m.ReadTagV2(tagged);
    m.ReadTagV2(dir.file("missing.mp3"));
    ExpectFields(m.Tag2Info, EmptyTag, "missing file");
}

// Broken tags read as far as they hold together and never outside the tag or the file.
TEST_F(EngineTest, BrokenTagsGiveDefaultsForWhatCannotBeRead)
{
    // Sets the size the frame header claims, independently of the body actually written, to build
    // frames whose header does not match their bytes.
    auto sized = [](Id3Frame f, quint32 size) {
        f.declaredSize = size;
        return f;
    };
    // The byte length of a complete TPE1 frame. The cut below at 10 + good.size() + 14 lands 14
    // bytes into the TALB frame: past its 10-byte header and 4 bytes into a body it cannot finish.
    const QByteArray good = test::FrameBytes(TextFrame("TPE1", "Abba"));
    struct Broken {
        const char* name;
        QByteArray file;
        QString artist;
        QString album;
    };
    Id3TagSpec oversized;
    oversized.frames = {TextFrame("TPE1", "Abba"), TextFrame("TALB", "Gold")};
    // 0x0FFFFFFF is the largest size a 28-bit syncsafe tag size can carry; the reader has to stop
    // at the end of the file and still find both frames.
    oversized.declaredSize = 0x0FFFFFFF;
    // The 2^31 and 2^32 − 1 sizes would overflow a signed or 32-bit position sum; the frames
    // before the broken one must still read, and nothing is read beyond the tag.
    const Broken cases[] = {
        {"frame past the end of the tag",
         test::Id3v2Tag({TextFrame("TPE1", "Abba"), sized(TextFrame("TALB", "Gold"), 5000)}) + SomeAudio(), "Abba",
         "Unknown Album"},
        {"frame size of 2^31",
         test::Id3v2Tag({TextFrame("TPE1", "Abba"), sized(TextFrame("TALB", "Gold"), 0x80000000u)}), "Abba",
         "Unknown Album"},
        {"frame size of 2^32 - 1", test::Id3v2Tag({sized(TextFrame("TPE1", "Abba"), 0xFFFFFFFFu)}), "Unknown Artist",
         "Unknown Album"},
        {"tag larger than the file", test::Id3v2Tag(oversized), "Abba", "Gold"},
        {"file cut inside a frame",
         test::Id3v2Tag({TextFrame("TPE1", "Abba"), TextFrame("TALB", "Gold")}).left(10 + good.size() + 14), "Abba",
         "Unknown Album"},
        {"file cut inside the header", QByteArray("ID3\x03\x00\x00\x00\x00\x10", 9), "Unknown Artist", "Unknown Album"},
        {"comment without terminator",
         test::Id3v2Tag({TextFrame("TPE1", "Abba"), Raw("COMM", QByteArray("\0engno end", 10))}), "Abba",
         "Unknown Album"},
        {"UTF-16 body of odd length",
         test::Id3v2Tag({Raw("TPE1", QByteArray("\x01\xFF\xFE"
                                                "A\0B\0C",
                                                8)),
                         Raw("TALB", QByteArray("\x01\xFE", 2))}),
         "AB", "Unknown Album"},
    };
    // The record is reset for each case, so a default in the expectation really comes from this
    // file and not from the one before.
    for (const Broken& c : cases) {
        m.Tag2Info = Tag2Record();
        m.ReadTagV2(Put("t.mp3", c.file));
        EXPECT_EQ(m.Tag2Info.Artist, c.artist) << c.name;
        EXPECT_EQ(m.Tag2Info.Album, c.album) << c.name;
    }
}

// The plain reader returns the text and sets CommLanguage and CommDescription; the Ft variant
// returns the same text and stores it as CommOld. A zero inside the text splits it into two values
// joined with "/".
TEST_F(EngineTest, CommentReadersKeepLanguageDescriptionAndText)
{
    const QString file = Put("t.mp3", test::Id3v2Tag({CommFrame(QString("Hi") + QChar(0) + "there", "d", "deu"),
                                                      CommFrame("Καλό", "π", "ell", TextEnc::Utf16Be)}));
    // Frame positions: the first right after the tag header, the second after the first.
    const qint64 first = 10;
    // ReadFrameHeader fills Id3v2FrameHeader.Size, and that size is what locates the next frame:
    // the 10-byte tag header, the first frame's 10-byte header, then its body.
    ASSERT_TRUE(m.ReadFrameHeader(file, first));
    const qint64 second = first + 10 + m.Id3v2FrameHeader.Size;

    EXPECT_EQ(m.ReadCommentFrame(file, first), "Hi/there");
    EXPECT_EQ(m.CommLanguage, "deu");
    EXPECT_EQ(m.CommDescription, "d");
    EXPECT_EQ(m.ReadCommentFrameFt(file, first), "Hi/there");  // the same reading
    EXPECT_EQ(m.FtTagInfo.CommLanguage, "deu");
    EXPECT_EQ(m.FtTagInfo.CommOld, "Hi/there");

    // The header has to be read again before the second comment, so that Id3v2FrameHeader
    // describes the frame being read.
    ASSERT_TRUE(m.ReadFrameHeader(file, second));
    EXPECT_EQ(m.ReadCommentFrame(file, second), "Καλό");
    EXPECT_EQ(m.CommLanguage, "ell");
    EXPECT_EQ(m.CommDescription, "π");
    EXPECT_EQ(m.CommText, "Καλό");
}

// Each 16-bit string is read on its own, as mutagen reads it: in the order of its own byte-order
// mark, little-endian without one, and an empty one may be its terminator alone (lame writes a
// comment's empty description so). Every reader of such strings, and the turn of version 2.4
// frames into version 2.3 ones, reads them alike.
TEST_F(EngineTest, EachUtf16StringIsReadInTheOrderOfItsOwnMark)
{
    // Writes each unit in the chosen byte order with no mark and no terminator; the lambdas below
    // add a mark where a case wants one.
    const auto units = [](std::u16string_view text, bool littleEndian) {
        QByteArray b;
        for (char16_t u : text)
            littleEndian ? (b += char(u & 0xFF), b += char(u >> 8)) : (b += char(u >> 8), b += char(u & 0xFF));
        return b;
    };
    const auto le = [&](std::u16string_view text) { return units(text, true); };  // no mark
    const auto markedLe = [&](std::u16string_view text) { return "\xFF\xFE" + units(text, true); };
    const auto markedBe = [&](std::u16string_view text) { return "\xFE\xFF" + units(text, false); };
    // Two zero bytes: a 16-bit terminator, and on its own an empty string.
    const QByteArray end(2, '\0');  // a string's terminator
    const QByteArray picture = test::SamplePicture(120);
    // Encoding 1, MIME type with its terminator, then picture type 3, which is the front cover in
    // ID3v2. The description follows in each case.
    const QByteArray apic("\x01image/jpeg\0\x03", 13);
    // Encoding 1, language, timestamp format 2 (milliseconds) and content type 1 (lyrics), as
    // ID3v2 numbers them; the descriptor follows.
    const QByteArray sylt("\1eng\2\1", 6);
    // The four-byte big-endian timestamp that the lyrics case expects to read back as 1000.
    const QByteArray at1000("\0\0\x03\xE8", 4);

    // What the readers make of a version 2.3 tag of the frame: artist, the comment's description
    // and text, the front cover, the lyrics.
    const auto reading = [&](const Id3Frame& frame) {
        // The tag holds just the one frame, so each slot of the result shows how that frame alone
        // was read.
        const QString file = Put("t.mp3", test::Id3v2Tag({frame}) + SomeAudio());
        const QString cover = dir.file("cover.jpg");
        // The cover file is removed first, so a picture extracted in an earlier case cannot pass
        // as this case's cover.
        QFile::remove(cover);
        const Tag2Reading t = m.ReadTagValues(file, cover);
        QStringList lyrics;
        // Lyrics are listed only when loading succeeds, so the last slot stays empty for every
        // frame that is not a SYLT.
        if (m.LoadSyncedLyrics(file))
            for (int i = 0; i < m.LyricLineCount; ++i)
                lyrics.append(QString("%1 %2").arg(m.LyricLineTimes[i]).arg(m.LyricLines[i]));
        // There are three outcomes: no cover, the exact sample picture, or some other bytes, which
        // would mean the description was misread into the picture.
        const QString shownCover = !t.Cover ? "" : test::ReadAll(cover) == picture ? "cover" : "another picture";
        // The five slots are joined with " | ", which is why each expected string has four
        // separators even when it is mostly empty.
        return QStringList{t.Artist, t.CommentDescription, t.Comment, shownCover, lyrics.join(';')}.join(" | ");
    };
    const struct {
        const char* name;
        Id3Frame frame;
        QString read;
    } cases[] = {
        {"lame's comment: the empty description its terminator alone",
         Raw("COMM", "\1eng" + end + markedLe(u"my comment")), " |  | my comment |  | "},
        {"a description without a mark", Raw("COMM", "\1eng" + le(u"d") + end + markedLe(u"Text")),
         " | d | Text |  | "},
        {"a comment without a mark", Raw("COMM", "\1eng" + markedLe(u"d") + end + le(u"Καλό")), " | d | Καλό |  | "},
        {"a big-endian description, a comment without a mark",
         Raw("COMM", "\1eng" + markedBe(u"δ") + end + le(u"Text")), " | δ | Text |  | "},
        {"a text frame without a mark", Raw("TPE1", "\1" + le(u"Ärtist")), "Ärtist |  |  |  | "},
        {"a second value without a mark after a big-endian one",
         Raw("TPE1", "\1" + markedBe(u"One") + end + le(u"Two")), "One/Two |  |  |  | "},
        {"a picture whose empty description is its terminator alone", Raw("APIC", apic + end + picture),
         " |  |  | cover | "},
        {"a picture's description without a mark", Raw("APIC", apic + le(u"Front") + end + picture),
         " |  |  | cover | "},
        {"lyrics whose empty descriptor is its terminator alone",
         Raw("SYLT", sylt + end + markedLe(u"Line") + end + at1000), " |  |  |  | 1000 Line"},
    };
    // The case name goes into the message, since all cases compare a single joined string.
    for (const auto& c : cases)
        EXPECT_EQ(reading(c.frame), c.read) << c.name;

    // Version 2.4 frames whose strings version 2.3 holds in Latin-1.
    const struct {
        // Each row is a version 2.4 frame together with the version 2.3 ID and the Latin-1 body it
        // should turn into.
        const char* name;
        Id3Frame frame;
        QByteArray id3, body3;  // the version 2.3 frame it becomes
    } version4[] = {
        {"TXXX: an empty description, a value without a mark", Raw("TXXX", "\1" + end + le(u"value")), "TXXX",
         QByteArray("\0\0value", 7)},
        {"USLT: words without a mark", Raw("USLT", "\1eng" + end + le(u"words")), "USLT",
         QByteArray("\0eng\0words", 10)},
        {"TIPL: an empty person, a role without a mark",
         Raw("TIPL", "\1" + le(u"producer") + end + end + markedLe(u"mix") + end + le(u"Mixer")), "IPLS",
         QByteArray("\0producer\0\0mix\0Mixer\0", 21)},
    };
    // The tag is parsed as bytes and converted frame by frame; each row must give exactly one
    // frame. TIPL becomes IPLS, the version 2.3 list of involved people.
    for (const auto& c : version4) {
        const QByteArray tag = test::Id3v24Tag({{c.frame}, 0, {}, 0});
        const auto frames = id3v2::FramesAsVersion3(id3v2::AsBytes(tag), id3v2::ParseTagHeader(id3v2::AsBytes(tag)));
        ASSERT_EQ(frames.size(), 1u) << c.name;
        EXPECT_EQ(frames[0].Id, c.id3) << c.name;
        EXPECT_EQ(frames[0].Body, c.body3) << c.name;
    }
}

// The comment shown is the last COMM frame without a description (the others are notes in other
// languages, normalisation data and the like), or the last one when every one has a description.
TEST_F(EngineTest, TheCommentShownIsTheLastWithoutDescription)
{
    // A text shaped like normalisation data; given with a description, it must not win over the
    // comment that has none.
    const QString norm = " 00000A1B 00000C2D";
    const struct {
        const char* name;
        QList<test::Id3Frame> frames;
        QString comment, language, description;
    } cases[] = {
        {"normalisation data last",
         {CommFrame("Main comment"), CommFrame("Eine Notiz", "Notiz", "deu"), CommFrame(norm, "NormData")},
         "Main comment",
         "eng",
         ""},
        {"normalisation data first", {CommFrame(norm, "iTunNORM"), CommFrame("Main", "", "fra")}, "Main", "fra", ""},
        {"two without description", {CommFrame("One"), CommFrame("Zwei", "", "deu")}, "Zwei", "deu", ""},
        {"in 16 bits", {CommFrame("Καλό", "", "ell", TextEnc::Utf16Le), CommFrame(norm, "d")}, "Καλό", "ell", ""},
        {"every one described", {CommFrame("First", "a"), CommFrame("Second", "b", "deu")}, "Second", "deu", "b"},
    };
    // Tag2Info.Comment and the Comm fields must all come from the same chosen frame. CommFrame's
    // language defaults to "eng", as the first row shows.
    for (const auto& c : cases) {
        m.ReadTagV2(Put("t.mp3", test::Id3v2Tag(c.frames) + SomeAudio()));
        EXPECT_EQ(m.Tag2Info.Comment, c.comment) << c.name;
        EXPECT_EQ(m.CommText, c.comment) << c.name;
        EXPECT_EQ(m.CommLanguage, c.language) << c.name;
        EXPECT_EQ(m.CommDescription, c.description) << c.name;
    }
}

// Below an hour the form is mm:ss; from 3600 s on it is h:mm:ss, with hours not capped. So 3723 s
// is 1 h 2 min 3 s, giving "01:02:03", and 360000 s gives "100:00:00".
TEST(FormatTime, MinutesAndSecondsWithHoursFromAnHourOn)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "00:00"},       {59, "00:59"},      {215, "03:35"},      {3599, "59:59"},
        {3600, "01:00:00"}, {3723, "01:02:03"}, {36000, "10:00:00"}, {360000, "100:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Id3Module::FormatTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace songdeck::tagengine
