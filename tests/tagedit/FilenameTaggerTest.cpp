#include "TaggerFixture.h"

#include "common/SharedTables.h"
#include "library/LibraryRow.h"
#include "tagedit/FilenameWords.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QStandardItemModel>

using namespace songdeck;
using namespace songdeck::tagedit;
using namespace songdeck::test;
namespace MessageScript = platform::MessageScript;
using platform::MsgAnswer;

namespace {

FtFields Fields(const QString& artist, const QString& album, const QString& title, const QString& track = "7")
{
    FtFields f;
    f.Artist = artist;
    f.Album = album;
    f.Title = title;
    f.Track = track;
    f.Year = "2003";
    f.Genre = "Rock";
    f.GenrePosition = 17;
    return f;
}

QStringList Titles(const QList<platform::MessageRecord>& shown)
{
    QStringList titles;
    for (const auto& m : shown)
        titles.append(m.title);
    return titles;
}

}  // namespace

// ---- genre and time --------------------------------------------------------------------------

// The genre a TCON names, as the ID3v2.3 panel shows it: the tagger reads the tag as the panel
// does and shows the same genre.
TEST_F(TaggerTest, GenresShowAsTheIdV23PanelShowsThem)
{
    const struct {
        QString tcon;
        GenreChoice genre;
    } cases[] = {
        {"(17)Rock", {17, "Rock", false}},
        {"(1)", {1, GenreList()[1], false}},
        {"17", {17, "Rock", false}},
        {"(147)", {147, GenreList()[147], false}},
        {"(RX)", {149, "Remix", true}},
        {"(CR)", {149, "Cover", true}},
        {"(17)(20)", {149, "Rock/" + GenreList()[20], true}},
        {"Rock", {17, "Rock", false}},
        {"Rock/Rock", {149, "Rock/Rock", true}},
        {"Unknown", {148, "Unknown", false}},
        {"User Defined", {149, "User Defined", true}},
        {"Chillwave", {149, "Chillwave", true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tcon.toStdString());
        const QString path = MakeTrack("g.mp3", Id3v2Tag({TextFrame("TCON", c.tcon)}));
        EXPECT_EQ(tagger.TakeTrack(FolderTrack(path)).Genre, c.genre);
        engine.ReadTagV2(path);
        EXPECT_EQ(ShownGenre(engine.Tag2Info.Genre, engine.Tag2Info.GenreIndex), c.genre);
    }
}

TEST(FilenameTagGenre, TheGenreRuleFixesAListNameAndFreesTheUsersOwnText)
{
    const GenreChoice own{149, "Mine", true};
    EXPECT_EQ(ApplyGenreRule(0, own), (GenreChoice{0, GenreList()[0], false}));
    EXPECT_EQ(ApplyGenreRule(148, own), (GenreChoice{148, "Unknown", false}));
    EXPECT_EQ(ApplyGenreRule(149, {17, "Rock", false}), (GenreChoice{149, "Rock", true}));
    EXPECT_EQ(ApplyGenreRule(-1, own), own);
}

TEST(FilenameTagTime, MillisecondsRoundToTheEvenSecond)
{
    EXPECT_EQ(TimeFromMilliseconds("2500"), "00:02");
    EXPECT_EQ(TimeFromMilliseconds("3500"), "00:04");
    EXPECT_EQ(TimeFromMilliseconds("2501"), "00:03");
    EXPECT_EQ(TimeFromMilliseconds("3600000"), "01:00:00");
    EXPECT_EQ(TimeFromMilliseconds("12a4"), "");
    EXPECT_EQ(TimeFromMilliseconds(""), "");
}

// ---- reading ---------------------------------------------------------------------------------

TEST_F(TaggerTest, ReadingShowsTheTagsValuesAndFillsTheRecord)
{
    const QByteArray picture = SamplePicture(600);
    const QString path = MakeTrack(
        "x.mp3",
        Id3v2Tag({TextFrame("TPE1", " Artist One "), TextFrame("TALB", "Album"),
                  TextFrame("TIT2", "Song", TextEnc::Utf16Le), TextFrame("TRCK", "3/12"), TextFrame("TYER", "2001-05"),
                  TextFrame("TPE2", "Various Artists"), TextFrame("TCON", "(17)Rock"), CommFrame("Nice", "desc", "deu"),
                  TextFrame("TLEN", "2500"), TextFrame("TFRM", "100"), ApicFrame(picture, 4), ApicFrame(picture, 3)},
                 64));
    const FtShownTags shown = tagger.TakeTrack(FolderTrack(path));
    const tagengine::FtTagRecord& r = engine.FtTagInfo;
    EXPECT_EQ(shown.Artist, "Artist One");
    EXPECT_EQ(tagger.FtTagArtist, "Artist One");
    EXPECT_EQ(r.Artist, "Artist One");
    EXPECT_EQ(shown.Title, "Song");
    // The number of a track with its total, in two digits; a year as the panel shows it.
    EXPECT_EQ(shown.Track, "03");
    EXPECT_EQ(tagger.FtTrackRead, "3/12");
    EXPECT_EQ(shown.Year, "");
    EXPECT_TRUE(shown.VariousArtists);
    EXPECT_EQ(shown.Genre, (GenreChoice{17, "Rock", false}));
    EXPECT_EQ(r.Genre, "Rock");
    EXPECT_EQ(shown.Comment, "Nice");
    EXPECT_EQ(r.CommLanguage, "deu");
    EXPECT_EQ(r.CommDescription, "desc");
    EXPECT_EQ(r.CommOld, "Nice");
    EXPECT_EQ(r.Milliseconds, "2500");
    EXPECT_EQ(r.Time, "00:02");
    EXPECT_EQ(r.Frames, "100");
    EXPECT_TRUE(shown.CoverRead);
    EXPECT_EQ(tagger.CoverChoice(), 1);
    EXPECT_EQ(tagger.CoverPicture(), dataFolder + FtCoverScratchName);
    EXPECT_EQ(ReadAll(tagger.CoverPicture()), picture);
    EXPECT_EQ(tagger.FtPath, path);
    EXPECT_EQ(tagger.FtFolder, dir.path());
    EXPECT_EQ(tagger.FtFileName, "x.mp3");
}

TEST_F(TaggerTest, ReadingEdgeCases)
{
    const QByteArray picture = SamplePicture(400);
    const struct {
        const char* name;
        QByteArray tag;
        std::function<void(const FtShownTags&, const tagengine::FtTagRecord&)> check;
    } cases[] = {
        {"no tag",
         {},
         [](const FtShownTags& s, const tagengine::FtTagRecord& r) {
             EXPECT_EQ(s.Genre, (GenreChoice{149, "User defined", true}));
             EXPECT_EQ(s.Comment, ProductTagComment);
             EXPECT_EQ(r.Comment, "");
             EXPECT_EQ(s.Artist, "");
             EXPECT_FALSE(s.CoverRead);
         }},
        {"the VA mark the ID3v2.3 panel writes", Id3v2Tag({TextFrame("TPE2", "Yes")}),
         [](const FtShownTags& s, const tagengine::FtTagRecord&) { EXPECT_TRUE(s.VariousArtists); }},
        {"short length", Id3v2Tag({TextFrame("TLEN", "999"), TextFrame("TFRM", "5")}),
         [](const FtShownTags&, const tagengine::FtTagRecord& r) {
             EXPECT_EQ(r.Milliseconds, "");
             EXPECT_EQ(r.Time, "");
             EXPECT_EQ(r.Frames, "");
         }},
        {"blank comment", Id3v2Tag({CommFrame("   ")}),
         [](const FtShownTags& s, const tagengine::FtTagRecord& r) {
             EXPECT_EQ(s.Comment, ProductTagComment);
             EXPECT_EQ(r.Comment, ProductTagComment);
         }},
        {"unknown ID stepped over", Id3v2Tag({TextFrame("TPE1", "A"), RawFrame("XXXX", "zz"), TextFrame("TIT2", "T")}),
         [](const FtShownTags& s, const tagengine::FtTagRecord&) {
             EXPECT_EQ(s.Artist, "A");
             EXPECT_EQ(s.Title, "T");
         }},
        {"TXXX and WXYZ are skipped",
         Id3v2Tag({RawFrame("TXXX", QByteArray("\0d\0v", 4)), RawFrame("WXYZ", "http://x"), TextFrame("TIT2", "T")},
                  20),
         [](const FtShownTags& s, const tagengine::FtTagRecord&) { EXPECT_EQ(s.Title, "T"); }},
        {"unsynchronised tag",
         [&] {
             Id3Frame apic = ApicFrame(picture);
             apic.body = Unsynchronise(apic.body);
             Id3TagSpec shape;
             shape.frames = {TextFrame("TIT2", "T"), apic};
             shape.flags = 0x80;
             return Id3v2Tag(shape);
         }(),
         [&](const FtShownTags& s, const tagengine::FtTagRecord& r) {
             EXPECT_TRUE(s.CoverRead);
             EXPECT_EQ(ReadAll(r.CoverFiles[1]), picture);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeTrack("x.mp3", c.tag);
        const FtShownTags shown = tagger.TakeTrack(FolderTrack(path));
        c.check(shown, engine.FtTagInfo);
    }
}

TEST_F(TaggerTest, NothingOfTheTrackBeforeCarriesOver)
{
    // The first track has a comment in German with a description and gets a new picture; the user
    // then switches its cover to "none". The next track has no comment and a PNG front cover,
    // which the tagger cannot show.
    const QString first = MakeTrack("1.mp3", Id3v2Tag({CommFrame("Alt", "Beschreibung", "deu")}));
    const QByteArray png = "\x89PNG\r\n\x1a\n" + QByteArray(200, 'p');
    const QString picked = dir.file("picked.jpg");
    WriteAll(picked, SamplePicture(300));

    for (int choiceOnFirst : {0, 2}) {
        SCOPED_TRACE(choiceOnFirst);
        const QString second = MakeTrack("2.mp3", Id3v2Tag({ApicFrame(png, 3, "image/png")}));
        tagger.TakeTrack(FolderTrack(first));
        tagger.ChooseNewCover(picked);
        while (tagger.CoverChoice() != choiceOnFirst)
            tagger.CycleCoverChoice();

        tagger.TakeTrack(FolderTrack(second));
        EXPECT_EQ(tagger.CoverChoice(), 1);
        EXPECT_EQ(engine.FtTagInfo.CommLanguage, "");
        ASSERT_EQ(tagger.Write(Fields("A", "B", "C"), FtTagVersions::V2Only), FtWriteResult::Written);

        const auto frames = MutagenFrames(second);
        EXPECT_EQ(frames["COMM"]["lang"].toString(), "eng");
        EXPECT_EQ(frames["COMM"]["desc"].toString(), "");
        EXPECT_EQ(frames["COMM"]["text"].toString(), ProductTagComment);
        EXPECT_EQ(frames["APIC"]["mime"].toString(), "image/png");  // its own cover, not dropped or replaced
        EXPECT_EQ(QByteArray::fromBase64(frames["APIC"]["data"].toString().toLatin1()), png);
    }
}

// ---- writing ---------------------------------------------------------------------------------

TEST_F(TaggerTest, WritesTheChosenTagsReadBackByMutagen)
{
    QList<WrittenTrack> written;
    tagger.TrackWritten = [&](const WrittenTrack& t) { written.append(t); };
    const QByteArray oldTag = Id3v2Tag({TextFrame("TPE1", "Old")});

    // ID3v2.3 only: every field, the counted length and frames, the product comment; no trailer.
    QString path = MakeTrack("Artist - Album - 07 - Title.mp3");
    tagger.TakeTrack(FolderTrack(path));
    FtFields f = Fields("Artist ", " Album", "Title");
    f.VariousArtists = true;
    ASSERT_EQ(tagger.Write(f, FtTagVersions::V2Only), FtWriteResult::Written);
    auto frames = MutagenFrames(path);
    const std::pair<const char*, QString> expected[] = {
        {"TPE1", "Artist"},          {"TALB", "Album"}, {"TIT2", "Title"}, {"TRCK", "07"}, {"TYER", "2003"},
        {"TPE2", "Various Artists"}, {"TCON", "Rock"},  {"TLEN", "1044"},  {"TFRM", "40"}};
    for (const auto& [id, text] : expected)
        EXPECT_EQ(frames[id]["text"].toString(), text) << id;
    EXPECT_EQ(frames["COMM"]["text"].toString(), ProductTagComment);
    EXPECT_TRUE(MutagenV1(path).isEmpty());
    EXPECT_TRUE(ReadAll(path).endsWith(audio));
    ASSERT_EQ(written.size(), 1);
    ASSERT_TRUE(written[0].Values.has_value());
    EXPECT_EQ(written[0].Path, path);
    EXPECT_EQ(written[0].Values->Track, "07");
    EXPECT_EQ(written[0].Values->Time, "00:01");
    EXPECT_EQ(written[0].Values->VA, "Yes");

    // ID3v1.1 only: the ID3v2 tag stays as it was; the rows learn only of the new date and length.
    path = MakeTrack("v1.mp3", oldTag);
    tagger.TakeTrack(FolderTrack(path));
    ASSERT_EQ(tagger.Write(Fields("Artist", "Album", "Title"), FtTagVersions::V1Only), FtWriteResult::Written);
    QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith(oldTag + audio));
    EXPECT_EQ(bytes.size(), oldTag.size() + audio.size() + 128);
    auto v1 = MutagenV1(path);
    EXPECT_EQ(v1["TIT2"], "Title");
    EXPECT_EQ(v1["TPE1"], "Artist");
    EXPECT_EQ(v1["TALB"], "Album");
    EXPECT_EQ(v1["COMM"], ProductTagComment.left(28).trimmed());
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 2)), 7);   // track byte
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 1)), 17);  // genre byte
    ASSERT_EQ(written.size(), 2);
    EXPECT_FALSE(written[1].Values.has_value());

    // Both: an empty track box writes no track frame and the track byte 0; a genre of the user's
    // own is the ID3v2.3 text and the byte 149.
    path = MakeTrack("both.mp3", oldTag);
    tagger.TakeTrack(FolderTrack(path));
    f = Fields("Artist", "Album", "Title", "");
    f.Genre = "Chillwave";
    f.GenrePosition = 149;
    ASSERT_EQ(tagger.Write(f, FtTagVersions::Both), FtWriteResult::Written);
    frames = MutagenFrames(path);
    EXPECT_EQ(frames["TPE1"]["text"].toString(), "Artist");
    EXPECT_FALSE(frames.contains("TRCK"));
    EXPECT_EQ(frames["TCON"]["text"].toString(), "Chillwave");
    bytes = ReadAll(path);
    EXPECT_EQ(MutagenV1(path)["TIT2"], "Title");
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 2)), 0);
    EXPECT_EQ(quint8(bytes.at(bytes.size() - 1)), 255);  // the user's own genre is none of the list's
    EXPECT_TRUE(bytes.endsWith(audio + bytes.right(128)));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// The Track box left as it showed the tag's track keeps the track as it was, also one the window
// cannot show ("A1" shows "00"); a number typed is written as two digits (below 100) before the
// total the tag held, any other text as typed. The ID3v1.1 track byte is the number the track
// begins with.
TEST_F(TaggerTest, ATrackStaysAsItWasUnlessAnotherIsTyped)
{
    const struct {
        const char* read;  // "" for no TRCK
        const char* shown;
        const char* typed;
        const char* written;  // "" for no TRCK
        int v1;
    } cases[] = {
        {"A1", "00", "00", "A1", 0},       {"3 of 12", "00", "00", "3 of 12", 3},
        {"99999", "00", "00", "99999", 0}, {"03/12", "03", "03", "03/12", 3},
        {"3/12", "03", "7", "07/12", 7},   {"/12", "00", "4", "04/12", 4},
        {"A1", "00", "7", "07", 7},        {"A1", "00", "B2", "B2", 0},
        {"9", "09", "123", "123", 123},    {"", "", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.read) + " / " + c.typed);
        QList<Id3Frame> frames{TextFrame("TPE1", "Old")};
        if (*c.read)
            frames.append(TextFrame("TRCK", c.read));
        const QString path = MakeTrack("t.mp3", Id3v2Tag(frames));
        EXPECT_EQ(tagger.TakeTrack(FolderTrack(path)).Track, c.shown);
        ASSERT_EQ(tagger.Write(Fields("Artist", "Album", "Title", c.typed), FtTagVersions::Both),
                  FtWriteResult::Written);
        const auto written = MutagenFrames(path);
        EXPECT_EQ(written.contains("TRCK"), *c.written != 0);
        EXPECT_EQ(written["TRCK"]["text"].toString(), c.written);
        const QByteArray bytes = ReadAll(path);
        EXPECT_EQ(quint8(bytes.at(bytes.size() - 2)), c.v1);
    }
}

TEST_F(TaggerTest, WordsBeyondLatin1AreWrittenWholeAndTheV1TagAsksFirst)
{
    const QString path = MakeTrack("Μίκης Θεοδωράκης - Ζορμπάς.mp3");
    tagger.TakeTrack(FolderTrack(path));
    const QStringList runs = FileNameWordRuns(tagger.FtFileName);
    ASSERT_EQ(runs.size(), 6);
    const FtFields f = Fields(runs[1], "Best", runs[5]);  // "Μίκης Θεοδωράκης", "Ζορμπάς"

    MessageScript::QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(tagger.Write(f, FtTagVersions::Both), FtWriteResult::Declined);
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Tag v1.1");
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains(QStringLiteral("Μ")));
    EXPECT_TRUE(MutagenV1(path).isEmpty());
    auto frames = MutagenFrames(path);
    EXPECT_EQ(frames["TPE1"]["text"].toString(), QStringLiteral("Μίκης Θεοδωράκης"));
    EXPECT_EQ(frames["TPE1"]["encoding"].toInt(), 1);
    EXPECT_EQ(frames["TIT2"]["text"].toString(), QStringLiteral("Ζορμπάς"));

    MessageScript::QueueAnswer(MsgAnswer::Yes);
    EXPECT_EQ(tagger.Write(f, FtTagVersions::Both), FtWriteResult::Written);
    const auto v1 = MutagenV1(path);
    EXPECT_EQ(v1["TPE1"], "????? ??????????");
    EXPECT_EQ(v1["TALB"], "Best");
    EXPECT_EQ(MutagenFrames(path)["TIT2"]["text"].toString(), QStringLiteral("Ζορμπάς"));
}

// A comment of two values (mutagen and kid3 write two lines so, each 16-bit one behind its own
// byte-order mark) shows as one text without a zero or a mark. Left as shown it is kept byte for
// byte, and goes into the ID3v1.1 trailer as one line: no question about a character the trailer
// cannot hold, no zero inside the field.
TEST_F(TaggerTest, ACommentOfTwoValuesShowsAsOneLineAndIsKept)
{
    const Id3Frame comment =
        RawFrame("COMM", QByteArray("\1eng\xFF\xFE\0\0", 8) + EncodeText("First", TextEnc::Utf16Le, true)
                             + EncodeText("Second", TextEnc::Utf16Le, true));
    const QString path = MakeTrack("two.mp3", Id3v2Tag({TextFrame("TPE1", "Singer"), comment}));
    const FtShownTags shown = tagger.TakeTrack(FolderTrack(path));
    EXPECT_EQ(shown.Comment, "First/Second");
    FtFields f = Fields("Singer", "Album", "Title");
    f.Comment = shown.Comment;
    ASSERT_EQ(tagger.Write(f, FtTagVersions::Both), FtWriteResult::Written);
    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << Titles(MessageScript::Shown()).join(", ").toStdString();
    EXPECT_TRUE(ReadAll(path).contains(FrameBytes(comment)));
    const QByteArray trailer = ReadAll(path).right(128);
    EXPECT_EQ(trailer.mid(97, 28), QByteArray("First/Second").leftJustified(28, ' '));
}

TEST_F(TaggerTest, AFailedWriteLeavesTheTrackAsItWasAndSaysSo)
{
    // A track without audio frames: the ID3v2.3 writer refuses it.
    const QString empty = MakeTrack("empty.mp3");
    WriteAll(empty, QByteArray());
    bool reported = false;
    tagger.TrackWritten = [&](const WrittenTrack&) { reported = true; };
    tagger.TakeTrack(FolderTrack(empty));
    EXPECT_EQ(tagger.Write(Fields("A", "B", "C"), FtTagVersions::V2Only), FtWriteResult::Failed);
    EXPECT_EQ(Titles(MessageScript::Shown()), QStringList{"Tag update error"});
    EXPECT_EQ(MessageScript::Shown()[0].text, "An error occured whilst trying updating Tag3v2, changes are discarded\n"
                                                  + empty + ": no MPEG audio was found in it.");
    EXPECT_TRUE(ReadAll(empty).isEmpty());
    EXPECT_FALSE(reported);

    // A read-only folder, the track itself the user's to write: neither tag can be written; the
    // track and the folder stay as they were.
    QTemporaryDir base(QDir::tempPath() + "/songdeck-ro-XXXXXX");
    const QString folder = base.path() + "/music";
    QDir().mkpath(folder);
    const QString track = MakeTrack("t.mp3", Id3v2Tag({TextFrame("TPE1", "Old")}), folder);
    const QByteArray before = ReadAll(track);
    ::chmod(QFile::encodeName(base.path()), 0755);
    ASSERT_EQ(::chown(QFile::encodeName(track), 65534, 65534), 0);
    ::chmod(QFile::encodeName(track), 0644);
    ::chmod(QFile::encodeName(folder), 0555);
    tagger.TakeTrack(FolderTrack(track));
    const int code = AsOtherUser([&] {
        MessageScript::Start();
        if (tagger.Write(Fields("A", "B", "C"), FtTagVersions::Both) != FtWriteResult::Failed || reported)
            return 1;
        // Both tags go into one new file, which the folder does not take: one failure, told once.
        if (Titles(MessageScript::Shown()) != QStringList{"Tag update error"})
            return 3;
        // The box names the cause: the folder takes no new file.
        return MessageScript::Shown()[0].text.endsWith("No file can be written in " + folder + ": Permission denied")
                   ? 0
                   : 4;
    });
    ::chmod(QFile::encodeName(folder), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(track), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"t.mp3"});

    // A track its user may write but not read (mode 200: copied in by another account): its tag
    // was never seen, so nothing goes over it, and the box says why.
    const QString shut = MakeTrack("w.mp3", Id3v2Tag({TextFrame("TPE1", "Old")}), folder);
    const QByteArray shutBefore = ReadAll(shut);
    ASSERT_EQ(::chown(QFile::encodeName(shut), 65534, 65534), 0);
    ::chmod(QFile::encodeName(shut), 0200);
    tagger.TakeTrack(FolderTrack(shut));
    const int shutCode = AsOtherUser([&] {
        MessageScript::Start();
        if (tagger.Write(Fields("A", "B", "C"), FtTagVersions::V1Only) != FtWriteResult::Failed || reported)
            return 1;
        if (Titles(MessageScript::Shown()) != QStringList{"Track cannot be read"})
            return 2;
        return MessageScript::Shown()[0].text
                       == shut + " cannot be read, so nothing was written to it.\nPermission denied"
                   ? 0
                   : 3;
    });
    ::chmod(QFile::encodeName(shut), 0644);
    EXPECT_EQ(shutCode, 0);
    EXPECT_EQ(ReadAll(shut), shutBefore);
}

// ---- walking ---------------------------------------------------------------------------------

TEST_F(TaggerTest, FolderWalkFollowsTheMp3FilesByName)
{
    for (const char* name : {"b.mp3", "A.mp3", "c.MP3", "notes.txt", ".hidden.mp3"})
        WriteAll(dir.file(name), "x");
    QDir().mkpath(dir.file("d.mp3"));
    const auto names = [](const std::optional<FtTrack>& t) { return t ? t->FileName : QString("none"); };

    const std::optional<FtTrack> first = FilenameTagger::FirstInFolder(dir.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Path, dir.file("A.mp3"));
    tagger.TakeTrack(*first);
    EXPECT_EQ(names(tagger.Neighbour(-1, nullptr)), "none");
    EXPECT_EQ(names(tagger.Neighbour(1, nullptr)), "b.mp3");
    tagger.TakeTrack(FolderTrack(dir.file("c.MP3")));
    EXPECT_EQ(names(tagger.Neighbour(1, nullptr)), "none");
    EXPECT_EQ(names(tagger.Neighbour(-1, nullptr)), "b.mp3");
    EXPECT_EQ(tagger.Neighbour(-1, nullptr)->Index, 1);

    // A track that is no longer there is found neither way.
    tagger.TakeTrack(FolderTrack(dir.file("b.mp3")));
    QFile::remove(dir.file("b.mp3"));
    EXPECT_EQ(names(tagger.Neighbour(1, nullptr)), "none");
    EXPECT_EQ(names(tagger.Neighbour(-1, nullptr)), "none");
    EXPECT_FALSE(FilenameTagger::FirstInFolder(dir.file("d.mp3")));
}

TEST_F(TaggerTest, ALargeFolderIsWalkedByNameOnly)
{
    // Empty files: the walk lists names and reads only the track it hands over.
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        WriteAll(dir.file(QString("track%1.mp3").arg(i, 4, 10, QChar('0'))), {});
    const std::optional<FtTrack> first = FilenameTagger::FirstInFolder(dir.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FileName, "track0000.mp3");
    const FtShownTags shown = tagger.TakeTrack(*first);
    EXPECT_EQ(shown.Artist, "");
    EXPECT_EQ(tagger.Neighbour(1, nullptr)->FileName, "track0001.mp3");
    tagger.TakeTrack(FolderTrack(dir.file("track2999.mp3")));
    EXPECT_FALSE(tagger.Neighbour(1, nullptr));
    EXPECT_EQ(tagger.Neighbour(-1, nullptr)->Index, count - 2);
}

TEST_F(TaggerTest, LibraryWalkFindsTheTrackByPathInTheListsCurrentOrder)
{
    QStandardItemModel list(0, library::LibraryColumnCount);
    const auto addRow = [&](const QString& folder, const QString& file) {
        QList<QStandardItem*> row;
        for (int c = 0; c < library::LibraryColumnCount; ++c)
            row.append(new QStandardItem(QString("v%1").arg(c)));
        row[library::ColFolder]->setText(folder);
        row[library::ColFileName]->setText(file);
        list.appendRow(row);
    };
    addRow("/music/x", "1.mp3");
    addRow("/music/y", "2.mp3");
    addRow("/music/x", "3.mp3");

    tagger.TakeTrack({"/music/y/2.mp3", "/music/y", "2.mp3", true, 2});
    std::optional<FtTrack> next = tagger.Neighbour(1, &list);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Path, "/music/x/3.mp3");
    EXPECT_EQ(next->Folder, "/music/x");
    EXPECT_EQ(next->FileName, "3.mp3");
    EXPECT_TRUE(next->FromLibrary);
    EXPECT_EQ(next->Index, 3);
    EXPECT_EQ(tagger.Neighbour(-1, &list)->Path, "/music/x/1.mp3");

    // After a sort moved the row, the walk goes on from its new place.
    list.insertRow(0, list.takeRow(1));
    EXPECT_EQ(tagger.Neighbour(1, &list)->Path, "/music/x/1.mp3");
    EXPECT_FALSE(tagger.Neighbour(-1, &list));

    tagger.TakeTrack({"/elsewhere/4.mp3", "/elsewhere", "4.mp3", true, 1});
    EXPECT_FALSE(tagger.Neighbour(1, &list));
    QStandardItemModel emptyList(0, library::LibraryColumnCount);
    EXPECT_FALSE(tagger.Neighbour(1, &emptyList));
}
