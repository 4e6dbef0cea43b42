// Tags other programs wrote: frames outside the ID3v2.3 list, chapters and the frames version 2.3
// holds though its list lacks them, compressed frames, TagLib's multi-valued text, genre
// references and hostile compression. Every reader sees the same frames, and every write keeps
// what ID3v2.3 can hold; mutagen reads the written files back.
#include "TagLibOracle.h"
#include "WriterFixtures.h"
#include "support/ForeignTags.h"
#include "support/MutagenTags.h"
#include "tagengine/Id3v2Versions.h"

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <tuple>

namespace songdeck::test {
namespace {

using platform::MessageScript::Shown;

class ForeignTags : public WriterTest {
protected:
    QByteArray front = SamplePicture(500);

    // The cover ReadTagV2 extracts, or nothing.
    QByteArray CoverOfRead()
    {
        const QString target = dir.file("read-cover.jpg");
        QFile::remove(target);
        module.Tag2Info = {};
        module.Tag2Info.CoverExtractFile = target;
        module.ReadTagV2(track);
        return module.Tag2Info.CoverFlag ? ReadAll(target) : QByteArray();
    }

    // The file-name tagger's reading of the track, its cover written beside it.
    tagengine::Tag2Reading TaggerReading() { return module.ReadTagValues(track, dir.file("tagger-cover.jpg")); }

    QString MutagenText(const QByteArray& id)
    {
        const auto tag = ReadTagWithMutagen(track);
        if (!tag)
            return "<unreadable>";
        const auto frames = MutagenFrames(*tag, id);
        return frames.isEmpty() ? QString() : frames[0].value("text").toString();
    }

    // What mutagen says about the file's chapters and other frames, one line each.
    QString MutagenChapters()
    {
        static const QString script = QStringLiteral(R"PY(
import sys
from mutagen.id3 import ID3
tags = ID3(sys.argv[1])
out = ["version %d.%d" % tags.version[:2]]
for f in tags.getall("CHAP"):
    out.append("CHAP %s %d %d %s" % (f.element_id, f.start_time, f.end_time,
               "/".join(str(s) for s in f.sub_frames.values())))
for f in tags.getall("CTOC"):
    out.append("CTOC %s %s %s" % (f.element_id, ",".join(f.child_element_ids),
               "/".join(str(s) for s in f.sub_frames.values())))
for fid in ("GRP1", "MVNM", "MVIN", "TCMP", "TSO2", "TSOA", "TSOP", "TSOT", "TSOC"):
    for f in tags.getall(fid):
        out.append("%s %s" % (fid, f))
print("\n".join(out))
)PY");
        QString error;
        const auto out = RunPython(script, {track}, &error);
        return out ? QString::fromUtf8(*out).trimmed() : error;
    }
};

// Frames the version 3 list lacks, placed before the year, the comment, the track and the cover.
struct UnknownCase {
    const char* name;
    Id3Frame frame;
};

const QList<UnknownCase>& UnknownFrames()
{
    static const QList<UnknownCase> cases = {
        {"CHAP", ChapFrame("ch0", 0, 1000, FrameBytes(TextFrame("TIT2", "Chapter")))},
        {"RVA2 as mutagen keeps it", RawFrame("RVA2", QByteArray("track\0\x01\xFF\x00\x00", 10))},
        {"GRP1", TextFrame("GRP1", "Group")},
        {"PCST", RawFrame("PCST", QByteArray(4, '\0'))},
        {"an experimental X frame", RawFrame("XSOP", QByteArray("\0Sort", 5))},
    };
    return cases;
}

// Every reader steps over a well-formed frame whose size fits, whatever its ID: the tag, the
// cover, the lyrics and the file-name tagger's reading all reach the frames after it.
TEST_F(ForeignTags, EveryReaderStepsOverAFrameOutsideTheList)
{
    for (const UnknownCase& c : UnknownFrames()) {
        SCOPED_TRACE(c.name);
        MakeTrack(TagWithUnknownFrame(front, c.frame));
        EXPECT_EQ(CoverOfRead(), front);
        const auto& t = module.Tag2Info;
        EXPECT_EQ(t.Year, "1990");
        EXPECT_EQ(t.Track, "6");
        EXPECT_EQ(t.Comment, "kept comment");
        EXPECT_EQ(ExtractedCover(), front);
        const tagengine::Tag2Reading byTagger = TaggerReading();
        EXPECT_EQ((QStringList{byTagger.Year, byTagger.Track, byTagger.Comment}),
                  (QStringList{"1990", "6", "kept comment"}));
        EXPECT_TRUE(byTagger.Cover);

        MakeTrack(Id3v2Tag({TextFrame("TIT2", "Song"), c.frame, SyltFrame({{"\nLine", 500}})}, 20));
        EXPECT_TRUE(module.LoadSyncedLyrics(track));
        EXPECT_EQ(module.LyricLines, QStringList{"Line"});
    }
    // Padding still ends the walk: a frame-like header after it is not read.
    MakeTrack(Id3v2Tag(
        {TextFrame("TIT2", "Song"), RawFrame(QByteArray(4, '\0'), QByteArray(6, '\0')), TextFrame("TYER", "1990")}));
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Year, "");
}

// The writers kept the frames after an unknown frame without ever reading them: now what the
// panels show is what every write keeps, and the unknown frame is carried with them.
TEST_F(ForeignTags, EveryWriteKeepsTheFramesAfterAFrameOutsideTheList)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        for (const UnknownCase& c : UnknownFrames()) {
            SCOPED_TRACE(std::string(VariantName(v)) + ", " + c.name);
            MakeTrack(TagWithUnknownFrame(front, c.frame));
            ASSERT_TRUE(ReadAndWriteInPlace(v)) << module.LastWriteFailure.toStdString();
            EXPECT_EQ(MutagenText("TYER"), "1990");
            EXPECT_EQ(MutagenText("TRCK"), "6");
            EXPECT_EQ(MutagenText("COMM"), "kept comment");
            EXPECT_EQ(ExtractedCover(), front);
            const ParsedFile written = ParseFile(track);
            EXPECT_EQ(written.body(c.frame.id), c.frame.body);
            EXPECT_EQ(written.audio, audio);
        }
    }
}

// A lower-case frame ID is one rule in both versions: the readers step over it (the title after
// it is read), and no writer rewrites such a tag, which stays byte for byte as it was.
TEST_F(ForeignTags, ALowerCaseFrameIdIsSteppedOverAndItsTagIsNeverRewritten)
{
    const Id3Frame odd = RawFrame("Txxx", QByteArray("\0odd", 4));
    const QList<Id3Frame> frames = {TextFrame("TPE1", "Artist"), odd, TextFrame("TIT2", "After")};
    const struct {
        const char* name;
        QByteArray tag;
    } tags[] = {
        {"version 3", Id3v2Tag(frames, 16)},
        {"version 4", Id3v24Tag({frames, 0, {}, 16})},
    };
    for (const auto& c : tags) {
        SCOPED_TRACE(c.name);
        MakeTrack(c.tag);
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Title, "After");
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(VariantName(v));
            EXPECT_FALSE(ReadAndWriteInPlace(v));
            EXPECT_EQ(ReadAll(track), c.tag + audio);
        }
    }
}

// A version 2.4 tag written by mutagen with chapters, a table of contents, grouping and movement
// frames becomes a version 2.3 tag that keeps them all, the chapters' embedded frames turned
// into version 2.3 frames; a version 2.3 source keeps them the same.
TEST_F(ForeignTags, ChaptersAndTheITunesFramesSurviveTheTurnToVersion3)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QString statements = QString::fromUtf8(R"PY(
tags.add(TIT2(encoding=3, text='Episode'))
tags.add(CHAP(element_id='ch0', start_time=0, end_time=500, sub_frames=[TIT2(encoding=3, text='Einführung')]))
tags.add(CHAP(element_id='ch1', start_time=500, end_time=900, sub_frames=[TIT2(encoding=3, text='Zweiter Teil')]))
tags.add(CTOC(element_id='toc', flags=CTOCFlags.TOP_LEVEL | CTOCFlags.ORDERED, child_element_ids=['ch0', 'ch1'],
              sub_frames=[TIT2(encoding=3, text='Inhalt')]))
tags.add(GRP1(encoding=3, text='Gruppe'))
tags.add(MVNM(encoding=3, text='Allegro'))
tags.add(MVIN(encoding=3, text='1/3'))
)PY");
    const QString expected = QString::fromUtf8(
        "version 2.3\n"
        "CHAP ch0 0 500 Einführung\n"
        "CHAP ch1 500 900 Zweiter Teil\n"
        "CTOC toc ch0,ch1 Inhalt\n"
        "GRP1 Gruppe\n"
        "MVNM Allegro\n"
        "MVIN 1/3");
    for (int version : {4, 3}) {
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(std::to_string(version) + ", " + VariantName(v));
            MakeTrack({});
            QString error;
            ASSERT_TRUE(WriteTagWithMutagen(track, statements, version, {}, &error)) << error.toStdString();
            ASSERT_TRUE(ReadAndWriteInPlace(v)) << module.LastWriteFailure.toStdString();
            EXPECT_EQ(MutagenChapters(), expected);
        }
    }
}

// The iTunes frames of version 2.2 (compilation, sort orders) become their version 2.3 frames.
TEST_F(ForeignTags, Version2SortAndCompilationFramesBecomeTheirVersion3Frames)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    MakeTrack(
        Id3v22Tag({TextFrame("TT2", "Title"), TextFrame("TCP", "1"), TextFrame("TS2", "Band, The"),
                   TextFrame("TSA", "Album, The"), TextFrame("TSP", "Artist, The"), TextFrame("TST", "Title, The"),
                   TextFrame("TSC", "Composer, The"), TextFrame("GP1", "Group")}));
    ASSERT_TRUE(ReadAndWriteInPlace(Variant::NewTag)) << module.LastWriteFailure.toStdString();
    EXPECT_EQ(MutagenChapters(),
              "version 2.3\nGRP1 Group\nTCMP 1\nTSO2 Band, The\nTSOA Album, The\n"
              "TSOP Artist, The\nTSOT Title, The\nTSOC Composer, The");
}

// Compressed version 2.3 frames are read inflated, as the version 2.4 reader reads them, and
// every write stores them uncompressed.
TEST_F(ForeignTags, CompressedVersion3FramesAreInflatedAndWrittenPlain)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QList<Id3Frame> frames = {
        Compressed3Frame("TPE1", Latin1Body("Zip3 Artist")),
        Compressed3Frame("TIT2",
                         EncodingByte(TextEnc::Utf16Le) + EncodeText(QString::fromUtf8("Zip Tïtle"), TextEnc::Utf16Le)),
        Compressed3Frame("TCOM", Latin1Body("Zip Composer")), Compressed3Frame("APIC", ApicFrame(front).body)};
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        SCOPED_TRACE(VariantName(v));
        MakeTrack(Id3v2Tag(frames, 32));
        EXPECT_EQ(CoverOfRead(), front);
        EXPECT_EQ(module.Tag2Info.Artist, "Zip3 Artist");
        EXPECT_EQ(module.Tag2Info.Title, QString::fromUtf8("Zip Tïtle"));
        EXPECT_EQ(ExtractedCover(), front);
        ASSERT_TRUE(ReadAndWriteInPlace(v)) << module.LastWriteFailure.toStdString();
        EXPECT_EQ(MutagenText("TPE1"), "Zip3 Artist");
        EXPECT_EQ(MutagenText("TIT2"), QString::fromUtf8("Zip Tïtle"));
        EXPECT_EQ(MutagenText("TCOM"), "Zip Composer");
        EXPECT_EQ(ExtractedCover(), front);
        for (const Id3Frame& f : ParseFile(track).frames)
            EXPECT_EQ(f.flags2, 0) << f.id.toStdString();
    }
}

// A compressed frame whose zlib data is damaged cannot be read by anyone, but it is the file's:
// every write carries it as it was stored (version 2.4's as the same frame in version 2.3's
// compressed form), and mutagen and TagLib read the written tag. One with an ID the write puts in
// itself could be neither replaced nor kept beside the new one: the write is refused. A version
// 2.4 frame whose ID version 2.3 lacks (RVA2), or whose values it holds under other IDs (TDRC's in
// TYER, TDAT and TIME, TIPL's in IPLS), cannot be turned into them: it is left out, as an RVA2
// that unpacks is, and never stands in the version 2.3 tag under its version 2.4 ID.
TEST_F(ForeignTags, ACompressedFrameThatDoesNotUnpackIsCarriedAsStored)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const auto damaged = [](Id3Frame f) {
        f.body[f.body.size() - 2] = char(f.body[f.body.size() - 2] ^ 0x5A);  // in zlib's checksum
        return f;
    };
    const Id3Frame composer3 = damaged(Compressed3Frame("TCOM", Latin1Body("Lost Composer")));
    const Id3Frame composer4 = damaged(Compressed4Frame("TCOM", Latin1Body("Lost Composer")));
    // Version 2.3 keeps the stated size (syncsafe in version 2.4) in front of the zlib data.
    QByteArray composer4As3(4, '\0');
    qToBigEndian(quint32(Latin1Body("Lost Composer").size()), composer4As3.data());
    composer4As3 += composer4.body.mid(4);
    const struct {
        const char* name;
        QByteArray tag;
        Id3Frame carried;  // as it is to stand in the written tag
    } cases[] = {
        {"2.3", Id3v2Tag({TextFrame("TPE1", "Kept Artist"), composer3, TextFrame("TALB", "Kept Album")}), composer3},
        {"2.4", Id3v24TagOf({TextFrame("TPE1", "Kept Artist"), composer4, TextFrame("TALB", "Kept Album")}),
         [&] {
             Id3Frame f = RawFrame("TCOM", composer4As3);
             f.flags2 = 0x80;
             return f;
         }()},
    };
    for (const auto& c : cases) {
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(std::string(c.name) + ", " + VariantName(v));
            MakeTrack(c.tag);
            ASSERT_TRUE(ReadAndWriteInPlace(v)) << module.LastWriteFailure.toStdString();
            EXPECT_EQ(module.Tag2Info.Artist, "Kept Artist");
            const ParsedFile written = ParseFile(track);
            const auto tcom = std::find_if(written.frames.begin(), written.frames.end(),
                                           [](const Id3Frame& f) { return f.id == "TCOM"; });
            ASSERT_NE(tcom, written.frames.end());
            EXPECT_EQ(std::make_tuple(tcom->flags1, tcom->flags2, tcom->body),
                      std::make_tuple(c.carried.flags1, c.carried.flags2, c.carried.body));
            EXPECT_EQ(MutagenText("TPE1"), "Kept Artist");
            EXPECT_EQ(MutagenText("TALB"), "Kept Album");
            const std::optional<TagLibTag> byTagLib = ReadTagWithTagLib(track);
            ASSERT_TRUE(byTagLib.has_value());
            ASSERT_EQ(byTagLib->all("TALB").size(), 1);
            EXPECT_EQ(byTagLib->all("TALB")[0].text, "Kept Album");
            ASSERT_EQ(byTagLib->all("TCOM").size(), 1);
            EXPECT_TRUE(byTagLib->all("TCOM")[0].compressed);
        }
    }

    const QByteArray version4Only = Id3v24TagOf(
        {TextFrame("TPE1", "Kept Artist"), damaged(Compressed4Frame("RVA2", QByteArray("track\0\x01\xFF\0\0", 10))),
         damaged(Compressed4Frame("TDRC", Latin1Body("2004-05-06"))),
         damaged(Compressed4Frame("TIPL", Latin1Body(QByteArray("producer\0Someone", 16)))), composer4});
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        SCOPED_TRACE(std::string("version 2.4 alone, ") + VariantName(v));
        MakeTrack(version4Only);
        ASSERT_TRUE(ReadAndWriteInPlace(v)) << module.LastWriteFailure.toStdString();
        const ParsedFile written = ParseFile(track);
        QList<QByteArray> stored;
        for (const Id3Frame& f : written.frames)
            if (f.flags2 & 0x80)
                stored << f.id;
        EXPECT_EQ(stored, QList<QByteArray>{"TCOM"});
        for (const QByteArray id : {"RVA2", "TDRC", "TIPL"})
            EXPECT_FALSE(written.ids().contains(id)) << id.toStdString();
        EXPECT_EQ(MutagenText("TPE1"), "Kept Artist");
        const std::optional<TagLibTag> byTagLib = ReadTagWithTagLib(track);
        ASSERT_TRUE(byTagLib.has_value());
        EXPECT_EQ(byTagLib->majorVersion, 3);
    }

    for (const Id3Frame& own : {damaged(Compressed3Frame("TIT2", Latin1Body("Lost Title"))),
                                damaged(Compressed3Frame("COMM", CommFrame("Lost").body))}) {
        const QByteArray tag = Id3v2Tag({TextFrame("TPE1", "Artist"), own});
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(own.id.toStdString() + ", " + VariantName(v));
            MakeTrack(tag);
            EXPECT_FALSE(ReadAndWriteInPlace(v));
            EXPECT_EQ(ReadAll(track), tag + audio);
            EXPECT_TRUE(module.LastWriteFailure.contains(track)) << module.LastWriteFailure.toStdString();
        }
    }
}

// TagLib writes the values of a version 2.3 UTF-16 text frame each behind its own byte-order
// mark, a zero unit between them: they read as one text joined by "/", as version 2.4's do.
TEST_F(ForeignTags, TagLibMultiValueTextReadsAsValuesJoinedBySlash)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const QString one = QString::fromUtf8("Ärtist One");
    QByteArray bigEndianBody("\x01", 1);
    bigEndianBody +=
        EncodeText("Be One", TextEnc::Utf16Be) + QByteArray(2, '\0') + EncodeText("Be Two", TextEnc::Utf16Le);
    const struct {
        const char* name;
        Id3Frame frame;
        QString shown;
    } cases[] = {
        {"two values", TagLibMultiValueFrame("TPE1", {one, "Artist Two"}), one + "/Artist Two"},
        {"three values", TagLibMultiValueFrame("TPE1", {"A", "B", "C"}), "A/B/C"},
        {"one value with its terminator", TagLibMultiValueFrame("TPE1", {one, ""}), one},
        {"each value in its own byte order", RawFrame("TPE1", bigEndianBody), "Be One/Be Two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTrack(Id3v2Tag({c.frame}, 8));
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Artist, c.shown);
        EXPECT_FALSE(module.Tag2Info.Artist.contains(QChar(0xFEFF)));
    }
    MakeTrack(Id3v2Tag({TagLibMultiValueFrame("TPE1", {one, "Artist Two"})}, 8));
    ASSERT_TRUE(ReadAndWriteInPlace(Variant::NewTag));
    EXPECT_EQ(MutagenText("TPE1"), one + "/Artist Two");
}

// Genre references of versions 2.4 and 2.2 (and 2.3's own "(17)") read as the genres of the
// list they name, as mutagen shows them; a write keeps the genre. A version 2.2 genre in UTF-8 or
// big-endian UTF-16 (encodings 3 and 2, which other taggers write there too) reads as the same
// genre in Latin-1.
TEST_F(ForeignTags, GenreReferencesReadAsTheGenresTheyName)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    const auto utf16be = [](const QString& text) {  // encoding 2: no byte-order mark
        QByteArray bytes;
        for (const QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xFF);
        }
        return QByteArray("\x02") + bytes;
    };
    const QString own = QString::fromUtf8("M\u00fasica Popular");
    const struct {
        const char* name;
        QByteArray tag;
        QString genre;
        int index;
    } cases[] = {
        {"2.4 number",
         Id3v24TagOf({RawFrame("TCON",
                               "\x03"
                               "17")}),
         "Rock", 17},
        {"2.4 bracketed", Id3v24TagOf({RawFrame("TCON", "\x03(17)")}), "Rock", 17},
        {"2.4 bracketed with its name", Id3v24TagOf({RawFrame("TCON", "\x03(17)Rock")}), "Rock", 17},
        {"2.4 remix", Id3v24TagOf({RawFrame("TCON", "\x03RX")}), "Remix", 149},
        {"2.4 cover",
         Id3v24TagOf({RawFrame("TCON",
                               "\x03"
                               "CR")}),
         "Cover", 149},
        {"2.4 number and name",
         Id3v24TagOf({RawFrame("TCON", QByteArray("\x03"
                                                  "17\0Rock",
                                                  8))}),
         "Rock", 17},
        {"2.4 two genres",
         Id3v24TagOf({RawFrame("TCON", QByteArray("\x03"
                                                  "17\0"
                                                  "13",
                                                  6))}),
         "Rock/Pop", 149},
        {"2.4 refinement", Id3v24TagOf({RawFrame("TCON", "\x03(4)Eurodisco")}), "Disco/Eurodisco", 149},
        {"2.4 free text", Id3v24TagOf({RawFrame("TCON", "\x03Shoegaze")}), "Shoegaze", 149},
        {"2.2 bracketed", Id3v22Tag({TextFrame("TCO", "(17)")}), "Rock", 17},
        {"2.2 remix", Id3v22Tag({TextFrame("TCO", "(RX)")}), "Remix", 149},
        {"2.2 UTF-8 bracketed", Id3v22Tag({RawFrame("TCO", "\x03(17)")}), "Rock", 17},
        {"2.2 big-endian UTF-16 bracketed", Id3v22Tag({RawFrame("TCO", utf16be("(17)"))}), "Rock", 17},
        {"2.2 name", Id3v22Tag({TextFrame("TCO", "Pop")}), "Pop", 13},
        {"2.2 UTF-8 name", Id3v22Tag({RawFrame("TCO", "\x03Pop")}), "Pop", 13},
        {"2.2 big-endian UTF-16 name", Id3v22Tag({RawFrame("TCO", utf16be("Pop"))}), "Pop", 13},
        {"2.2 own genre", Id3v22Tag({TextFrame("TCO", own)}), own, 149},
        {"2.2 UTF-8 own genre", Id3v22Tag({RawFrame("TCO", "\x03" + own.toUtf8())}), own, 149},
        {"2.2 big-endian UTF-16 own genre", Id3v22Tag({RawFrame("TCO", utf16be(own))}), own, 149},
        {"2.3 UTF-8 bracketed", Id3v2Tag({RawFrame("TCON", "\x03(17)")}), "Rock", 17},
        {"2.3 bracketed", Id3v2Tag({TextFrame("TCON", "(17)")}), "Rock", 17},
        {"2.3 name", Id3v2Tag({TextFrame("TCON", "Rock")}), "Rock", 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTrack(c.tag);
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Genre, c.genre);
        EXPECT_EQ(module.Tag2Info.GenreIndex, c.index);
    }
    MakeTrack(Id3v24TagOf({RawFrame("TCON",
                                    "\x03"
                                    "17")}));
    ASSERT_TRUE(ReadAndWriteInPlace(Variant::NewTag));
    const QString genreOfMutagen =
        QString::fromUtf8(
            RunPython("import sys\nfrom mutagen.id3 import ID3\nprint(ID3(sys.argv[1])['TCON'].genres[0])", {track})
                .value_or("<failed>"))
            .trimmed();
    EXPECT_EQ(genreOfMutagen, "Rock");
}

// Hostile compression: a tag whose compressed frames claim more than the limit all together
// reads as unreadable and is never rewritten; one within it is read and written plain.
TEST_F(ForeignTags, ATagInflatingPastTheLimitIsUnreadableAndNeverRewritten)
{
    const quint32 half = quint32(tagengine::id3v2::TagInflateLimit / 2 + 1);
    const struct {
        const char* name;
        QByteArray tag;
    } hostile[] = {
        {"2.4, two frames", Id3v24TagOf({TextFrame("TIT2", "Title"), HostileCompressedFrame("PRIV", half, 4),
                                         HostileCompressedFrame("GEOB", half, 4)})},
        {"2.3, one frame",
         Id3v2Tag({TextFrame("TIT2", "Title"),
                   HostileCompressedFrame("PRIV", quint32(tagengine::id3v2::TagInflateLimit + 1), 3)})},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.name);
        MakeTrack(c.tag);
        EXPECT_TRUE(module.HasUnreadableTagV2(track));
        module.ReadTagV2(track);
        EXPECT_EQ(module.Tag2Info.Title, "Unknown Title");
        EXPECT_EQ(TaggerReading().Title, "");
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(VariantName(v));
            EXPECT_FALSE(ReadAndWriteInPlace(v));
            EXPECT_EQ(ReadAll(track), c.tag + audio);
        }
    }

    // Within the limit: read, and the write grows the tag by no more than what it inflates to.
    const quint32 within = quint32(tagengine::id3v2::TagInflateLimit / 4);
    MakeTrack(Id3v24TagOf({TextFrame("TIT2", "Title"), HostileCompressedFrame("PRIV", within, 4)}));
    EXPECT_FALSE(module.HasUnreadableTagV2(track));
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "Title");
    ASSERT_TRUE(ReadAndWriteInPlace(Variant::Keep));
    EXPECT_LT(QFileInfo(track).size(), qint64(within) + 4096 + audio.size());
}

// A track read again after it changed is read afresh, not from the frames kept of its last read.
TEST_F(ForeignTags, AChangedTrackIsNotReadFromTheFramesKeptOfItsLastRead)
{
    MakeTrack(Id3v24TagOf({Compressed4Frame("TIT2", Latin1Body("First"))}));
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "First");
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "First");
    MakeTrack(Id3v24TagOf({Compressed4Frame("TIT2", Latin1Body("Second"))}));
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "Second");
}

// Another program that rewrites the file in place to the same size and puts its times back (as
// within one tick of a coarse clock, on a FAT drive) leaves nothing for the file's facts to tell:
// the tag's bytes do, and the new tag is read.
TEST_F(ForeignTags, ATagRewrittenInPlaceWithItsTimesPutBackIsReadAfresh)
{
    MakeTrack(Id3v24TagOf({Compressed4Frame("TIT2", Latin1Body("Firs1"))}));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(track).constData(), &before), 0);
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "Firs1");

    const QByteArray rewritten = Id3v24TagOf({Compressed4Frame("TIT2", Latin1Body("Firs2"))}) + audio;
    ASSERT_EQ(rewritten.size(), ReadAll(track).size());
    {
        QFile file(track);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // the same inode, written over
        ASSERT_EQ(file.write(rewritten), rewritten.size());
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(track).constData(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(track).constData(), &after), 0);
    ASSERT_EQ(std::make_tuple(after.st_ino, after.st_size, after.st_mtim.tv_nsec),
              std::make_tuple(before.st_ino, before.st_size, before.st_mtim.tv_nsec));
    module.ReadTagV2(track);
    EXPECT_EQ(module.Tag2Info.Title, "Firs2");
}

// A write that fails leaves the track byte for byte as it was, its ID3v1.1 trailer included:
// both tags go into the one new file.
TEST_F(ForeignTags, AFailedWriteOfBothTagsLeavesTheTrackAsItWas)
{
    // A version 2.4 header stating 50,000,000 bytes on a small file: no audio after it.
    QByteArray tag = Id3v24TagOf({TextFrame("TIT2", "Title")});
    tag.replace(6, 4, QByteArray("\x17\x6B\x61\x00", 4));  // syncsafe 50,000,000
    MakeTrack(tag);
    const QByteArray before = ReadAll(track);
    module.Tag1Info.Title = "V1 Title";
    module.Tag1Info.Artist = "V1 Artist";
    EXPECT_FALSE(module.WriteTagV2AndV1InPlace(track));
    EXPECT_EQ(ReadAll(track), before);
    EXPECT_FALSE(module.WriteTagV2FtAndV1RawInPlace(track));
    EXPECT_EQ(ReadAll(track), before);

    // A write that succeeds holds both.
    SONGDECK_REQUIRE_TOOLS("mutagen");
    MakeTrack(Id3v2Tag({TextFrame("TIT2", "Title")}));
    FillTag2Info();
    ASSERT_TRUE(module.WriteTagV2AndV1InPlace(track));
    EXPECT_EQ(MutagenV1(track).value("TIT2"), "V1 Title");
    EXPECT_EQ(MutagenText("TIT2"), "Title");
}

// The ID3v1.1 part failing (here the file size the system allows ends right after "TAG") fails
// the whole write: the track stays byte for byte as it was, and the failure names it.
TEST_F(ForeignTags, AFailedTrailerOfBothTagsLeavesTheTrackAsItWas)
{
    MakeTrack(Id3v2Tag({TextFrame("TIT2", "Title")}));
    const QByteArray before = ReadAll(track);
    FillTag2Info();
    module.Tag1Info.Title = "V1 Title";
    module.FtTagInfo.Title = "Title";
    // The size of the new file without its trailer, as each writer makes it.
    const QString probe = dir.file("probe.mp3");
    ASSERT_TRUE(module.WriteTagV2(track, probe));
    const qint64 tag2Size = QFileInfo(probe).size();
    QFile::remove(probe);
    ASSERT_TRUE(module.WriteTagV2Ft(track, probe));
    const qint64 ftSize = QFileInfo(probe).size();
    QFile::remove(probe);

    const auto withFileSizeLimit = [](qint64 bytes, const std::function<bool()>& write) {
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead
        rlimit limited = old;
        limited.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limited);
        const bool written = write();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        return written;
    };
    EXPECT_FALSE(withFileSizeLimit(tag2Size + 3, [&] { return module.WriteTagV2AndV1InPlace(track); }));
    EXPECT_EQ(ReadAll(track), before);
    EXPECT_TRUE(module.LastWriteFailure.contains(track)) << module.LastWriteFailure.toStdString();
    EXPECT_FALSE(withFileSizeLimit(ftSize + 3, [&] { return module.WriteTagV2FtAndV1RawInPlace(track); }));
    EXPECT_EQ(ReadAll(track), before);
    EXPECT_TRUE(module.LastWriteFailure.contains(track)) << module.LastWriteFailure.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"track.mp3"}) << "nothing left";
}

}  // namespace
}  // namespace songdeck::test
