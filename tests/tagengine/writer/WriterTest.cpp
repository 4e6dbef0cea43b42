// The three ID3v2.3 writers on small files built in code: frame order, switches, comment forms,
// text encodings, the walk over the old tag, the audio start, covers, unsynchronisation, error
// reporting and the chunked copy.
#include "WriterFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <functional>

namespace songdeck::test {
namespace {

using platform::MessageScript::Shown;
using tagengine::Id3Module;

// The APIC body of an empty picture as the writers produce it. It holds encoding byte 0, the MIME
// type and its terminator, picture type 3 and the terminator of an empty description, 14 bytes in
// all. A written cover is this head followed by the picture bytes.
const QByteArray ApicHead("\0image/jpeg\0\x03\0", 14);

// The UTF-16 little-endian bytes that EncodeText gives for s, used to build the expected bodies of
// encoding-1 frames.
QByteArray Utf16Le(const QString& s)
{
    return EncodeText(s, TextEnc::Utf16Le);
}

// A tag header of any version around a body.
QByteArray TagAround(quint8 version, quint8 flags, const QByteArray& body)
{
    // Bytes 3 and 4 are the major version and a zero revision, and byte 5 holds the flags. The
    // size that follows counts only the body, not these ten header bytes.
    QByteArray out = QByteArray("ID3") + char(version) + '\0' + char(flags);
    // The size goes out as four synchsafe bytes of seven bits each, high part first. A 300-byte
    // body gives 00 00 02 2C.
    for (int shift : {21, 14, 7, 0})
        out += char((body.size() >> shift) & 0x7F);
    return out + body;
}

// Picture type and picture bytes of an encoding-0 APIC body.
std::pair<int, QByteArray> TypeAndPicture(const QByteArray& body)
{
    // The search starts at 1 to step over the encoding byte. With ApicHead, mimeEnd is 11, the
    // type sits at 12, the description's terminator at 13 and the picture starts at 14. This holds
    // for encoding 0, where the description ends at a single NUL.
    const qsizetype mimeEnd = body.indexOf('\0', 1);
    const qsizetype descEnd = body.indexOf('\0', mimeEnd + 2);
    return {int(uchar(body[mimeEnd + 1])), body.mid(descEnd + 1)};
}

class Writers : public WriterTest {
protected:
    // Runs one of the three writers from the fixture's track to newFile and returns its result.
    // The return after the switch gives false for any value outside the three cases.
    bool Write(Variant v)
    {
        switch (v) {
        case Variant::NewTag:
            return module.WriteTagV2(track, newFile);
        case Variant::Keep:
            return module.RewriteTagV2KeepPictures(track, newFile);
        case Variant::Ft:
            return module.WriteTagV2Ft(track, newFile);
        }
        return false;
    }

    // Fills the fields the file-name writer takes its values from. The failure and cover tests
    // call it beside FillTag2Info, so that writer has values to write too.
    void FillFt()
    {
        auto& f = module.FtTagInfo;
        f.Artist = "Artist";
        f.Album = "Album";
        f.Title = "Title";
        f.Track = "07";
        f.Year = "1999";
        f.VA = "Various Artists";
        f.Milliseconds = "215000";
        f.Genre = "Rock";
        f.Frames = "8230";
        f.Comment = "Comment";
    }

    // Every value set for the variant, and a cover where the variant can write one. The
    // various-artists mark is set: a tag without one gets one only where it changes.
    void FillAll(Variant v, const QString& picture)
    {
        FillTag2Info();
        module.Tag2Info.VA = "Yes";
        FillFt();
        module.Tag2Info.NewCover = true;
        module.Tag2Info.NewCoverFile = picture;
        // The file-name writer takes its cover from CoverChoice and CoverFiles, and choice 2
        // points it at the picture. For the other variants the choice stays 0, and they take the
        // cover from NewCover and NewCoverFile.
        module.FtTagInfo.CoverChoice = v == Variant::Ft ? 2 : 0;
        module.FtTagInfo.CoverFiles[2] = picture;
    }

    // Collects the type and picture bytes of each APIC frame in tag order. The cover tests can
    // then compare the kept pictures, the new ones and their order in one list.
    QList<std::pair<int, QByteArray>> Pictures(const ParsedFile& p)
    {
        QList<std::pair<int, QByteArray>> out;
        for (const Id3Frame& f : p.frames)
            if (f.id == "APIC")
                out << TypeAndPicture(f.body);
        return out;
    }
};

// Each writer replaces the old TPE1 instead of adding a second one, and carries the foreign PRIV
// frame after its own frames. The file-name writer puts TIT2 before TRCK and TYER. The quick
// re-tag writer writes no APIC, since it takes no new cover and the old tag has none.
TEST_F(Writers, WriteNewFramesInTheirOrderThenCarriedFramesThenTheAudio)
{
    const QByteArray picture = SamplePicture(200);
    const QString pictureFile = MakePicture("cover.jpg", picture);
    const struct {
        Variant variant;
        QList<QByteArray> ids;
    } cases[] = {
        {Variant::NewTag,
         {"TPE1", "TALB", "TRCK", "TYER", "TIT2", "TPE2", "TLEN", "TCON", "TFRM", "COMM", "APIC", "PRIV"}},
        {Variant::Keep, {"TPE1", "TALB", "TRCK", "TYER", "TIT2", "TPE2", "TLEN", "TCON", "TFRM", "COMM", "PRIV"}},
        {Variant::Ft, {"TPE1", "TALB", "TIT2", "TRCK", "TYER", "TPE2", "TLEN", "TCON", "TFRM", "COMM", "APIC", "PRIV"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.variant));
        // The old tag ends in 64 bytes of padding. Its PRIV body holds a NUL, so a carried copy
        // has to keep its exact length.
        MakeTrack(Id3v2Tag({TextFrame("TPE1", "Old"), RawFrame("PRIV", QByteArray("owner\0data", 10))}, 64));
        FillAll(c.variant, pictureFile);
        ASSERT_TRUE(Write(c.variant));
        const ParsedFile p = ParseFile(newFile);
        EXPECT_EQ(p.ids(), c.ids);
        EXPECT_EQ(p.version, 3);
        EXPECT_EQ(p.flags, 0);
        EXPECT_EQ(p.body("TPE1"), Latin1Body("Artist"));
        EXPECT_EQ(p.body("TRCK"), Latin1Body("07"));
        EXPECT_EQ(p.body("TLEN"), Latin1Body("215000"));
        EXPECT_EQ(p.body("PRIV"), QByteArray("owner\0data", 10));
        if (c.variant != Variant::Keep) {
            EXPECT_EQ(p.body("APIC"), ApicHead + picture);
        }
        // The tag ends with its last frame and the audio follows byte for byte.
        EXPECT_EQ(p.audio, audio);
        // No writer shows a message box on success.
        EXPECT_TRUE(Shown().isEmpty());
    }
}

// For every writer, each switch is turned off in turn, and its frame must stay out both from the
// new values and from the old tag, which holds each of these frames. TPE1 is checked as well, so a
// writer that wrote nothing cannot pass.
TEST_F(Writers, SwitchedOffFrameIsNeitherWrittenNorCarried)
{
    const QString pictureFile = MakePicture("cover.jpg", SamplePicture(100));
    const QByteArray oldTag =
        Id3v2Tag({TextFrame("TRCK", "1"), TextFrame("TYER", "2000"), TextFrame("TPE2", "Yes"), CommFrame("old"),
                  TextFrame("TFRM", "9"), TextFrame("TLEN", "9000"), ApicFrame(SamplePicture(50))});
    const struct {
        int option;
        QByteArray id;
    } cases[] = {{3, "TRCK"}, {4, "TYER"}, {6, "TPE2"}, {7, "COMM"}, {8, "APIC"}, {9, "TFRM"}, {10, "TLEN"}};
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QString("%1 %2").arg(int(v)).arg(c.option).toStdString());
            MakeTrack(oldTag);
            FillAll(v, pictureFile);
            // Options are reset on each pass, so only one switch is off at a time.
            options = FactoryTagOptions();
            options[c.option] = false;
            ASSERT_TRUE(Write(v));
            const ParsedFile p = ParseFile(newFile);
            EXPECT_FALSE(p.ids().contains(c.id)) << p.ids().join(' ').toStdString();
            EXPECT_TRUE(p.ids().contains("TPE1"));
        }
    }
}

// The old comment's language and description survive only when the new text equals the old one.
// Otherwise the writer falls back to eng with an empty description and stores eng back in its
// language field. A COMM body is the encoding byte, three language bytes, the description, its
// terminator and the text.
TEST_F(Writers, CommentKeepsLanguageAndDescriptionOnlyWhenUnchanged)
{
    const QString greek = QString::fromUtf8("Ωμέγα");
    const struct {
        Variant variant;
        QString comment, oldText, language, description;
        QByteArray body;
        QString languageAfter;
    } cases[] = {
        {Variant::NewTag, "Same", "Same", "ger", "x", QByteArray("\0gerx\0Same", 10), "ger"},
        {Variant::NewTag, "Same", "Same", "ger", "", QByteArray("\0ger\0Same", 9), "ger"},
        {Variant::NewTag, "New", "Old", "ger", "x", QByteArray("\0eng\0New", 8), "eng"},
        {Variant::Keep, "Same", "Same", "ger", "x", QByteArray("\0gerx\0Same", 10), "ger"},
        {Variant::Keep, "New", "Old", "ger", "x", QByteArray("\0eng\0New", 8), "eng"},
        {Variant::Ft, "Same", "Same", "ger", "x", QByteArray("\0gerx\0Same", 10), "ger"},
        {Variant::Ft, "New", "Old", "ger", "x", QByteArray("\0eng\0New", 8), "eng"},
        // Text beyond Latin-1: encoding 1 for description and text alike.
        {Variant::NewTag, greek, greek, "ger", "x",
         QByteArray("\1ger", 4) + Utf16Le("x") + QByteArray(2, '\0') + Utf16Le(greek), "ger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment.toStdString() + " " + std::to_string(int(c.variant)));
        MakeTrack({});
        FillTag2Info();
        module.Tag2Info.Comment = c.comment;
        // CommText, CommLanguage and CommDescription stand for the comment read from the old tag.
        // The file-name writer keeps its own copies in FtTagInfo, so both sets are filled and each
        // variant reads its own.
        module.CommText = c.oldText;
        module.CommLanguage = c.language;
        module.CommDescription = c.description;
        auto& ft = module.FtTagInfo;
        ft.Comment = c.comment;
        ft.CommOld = c.oldText;
        ft.CommLanguage = c.language;
        ft.CommDescription = c.description;
        ASSERT_TRUE(Write(c.variant));
        EXPECT_EQ(ParseFile(newFile).body("COMM"), c.body);
        // The language field is checked after the write as well: a changed comment leaves eng in
        // it.
        EXPECT_EQ(c.variant == Variant::Ft ? ft.CommLanguage : module.CommLanguage, c.languageAfter);
    }
}

// Only text that Latin-1 can hold goes out as encoding 0, one byte per character, with é as 0xE9.
// Greek and CJK text takes encoding 1, and its body is the encoding byte followed by the UTF-16
// bytes.
TEST_F(Writers, TextBeyondLatin1IsWrittenAsUtf16AndLatin1AsEncodingZero)
{
    const struct {
        QString text;
        QByteArray body;
    } cases[] = {
        {QString::fromUtf8("Café"), QByteArray("\0Caf\xE9", 5)},
        {QString::fromUtf8("Ελλάδα"), QByteArray(1, '\1') + Utf16Le(QString::fromUtf8("Ελλάδα"))},
        {QString::fromUtf8("東京 (x)"), QByteArray(1, '\1') + Utf16Le(QString::fromUtf8("東京 (x)"))},
    };
    for (const auto& c : cases) {
        MakeTrack({});
        module.Tag2Info.Artist = c.text;
        ASSERT_TRUE(Write(Variant::NewTag));
        EXPECT_EQ(ParseFile(newFile).body("TPE1"), c.body) << c.text.toStdString();
    }
}

// Each case writes a tag holding only TPE1 over an old tag with the listed frames. It then checks
// which old frames follow TPE1, in order and byte for byte. The old TPE1 and COMM are not carried.
// A frame whose ID is four NULs, or whose declared size runs past the tag's end, stops the walk
// but keeps what was carried so far. An unknown ID is carried and the walk goes on. A lower-case
// text ID makes the write fail without a box.
TEST_F(Writers, OldTagWalkCarriesByTheRulesAndNeverLeavesTheTag)
{
    const QByteArray back = SamplePicture(80);
    const QByteArray front = SamplePicture(60);
    const Id3Frame priv = RawFrame("PRIV", QByteArray("me\0x", 4));
    const Id3Frame txxx = RawFrame("TXXX", QByteArray("\0d\0v", 4));
    const Id3Frame uslt = RawFrame("USLT", QByteArray("\0eng\0words", 10));
    const Id3Frame sylt = SyltFrame({{"\nLa", 1000}});
    const Id3Frame backCover = ApicFrame(back, 4);
    const Id3Frame frontCover = ApicFrame(front, 3);
    const Id3Frame unknown = RawFrame("XYZ1", "kept");
    const Id3Frame padding = RawFrame(QByteArray(4, '\0'), "junk");
    Id3Frame pastTheEnd = TextFrame("TXXX", "x");
    // This declared size points far beyond the end of the old tag, into the audio and past the
    // file.
    pastTheEnd.declaredSize = 0x7FFFFFF0;
    const Id3Frame lowerCase = TextFrame("Txyz", "x");

    const struct {
        const char* name;
        QList<Id3Frame> old;
        std::function<void(tagengine::TagOptionArray&)> set;
        bool result;
        QList<Id3Frame> carried;
    } cases[] = {
        {"foreign frames follow the new ones",
         {TextFrame("TPE1", "Old"), priv, txxx, uslt, backCover, CommFrame("c")},
         nullptr,
         true,
         {priv, txxx, uslt, backCover}},
        {"discard other tags",
         {priv, txxx, uslt, backCover, unknown},
         [](auto& o) { o[12] = true; },
         true,
         {backCover}},
        {"discard other pictures", {priv, backCover}, [](auto& o) { o[11] = true; }, true, {priv}},
        {"synced lyrics kept", {sylt}, nullptr, true, {sylt}},
        {"synced lyrics dropped", {sylt, priv}, [](auto& o) { o[13] = false; }, true, {priv}},
        {"unknown ID does not end the walk", {unknown, priv}, nullptr, true, {unknown, priv}},
        {"padding ends the walk", {priv, padding, txxx}, nullptr, true, {priv}},
        {"size past the tag's end ends the walk", {priv, pastTheEnd}, nullptr, true, {priv}},
        {"lower-case text ID refuses the tag", {priv, lowerCase}, nullptr, false, {}},
        {"old front cover kept without a new one", {frontCover, backCover}, nullptr, true, {frontCover, backCover}},
        {"cover switch off drops the front cover",
         {frontCover, backCover},
         [](auto& o) { o[8] = false; },
         true,
         {backCover}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options = FactoryTagOptions();
        options[9] = options[10] = false;  // no frame count or play time completed from the audio
        // The case's switch is applied after the reset. Option 12 discards other tags, 11 other
        // pictures, and 13 decides on synced lyrics, as the cases show.
        if (c.set)
            c.set(options);
        // The old tag gets 16 bytes of padding after its frames, so the padding and past-the-end
        // cases meet real tag bytes.
        MakeTrack(Id3v2Tag(c.old, 16));
        // Clearing Tag2Info leaves Artist as the only value. The new part of the tag is then TPE1
        // alone, and every later frame was carried.
        module.Tag2Info = {};
        module.Tag2Info.Artist = "New";
        EXPECT_EQ(Write(Variant::NewTag), c.result);
        EXPECT_TRUE(Shown().isEmpty());
        if (!c.result)
            continue;
        const ParsedFile p = ParseFile(newFile);
        ASSERT_FALSE(p.frames.isEmpty());
        EXPECT_EQ(p.frames[0].id, "TPE1");
        ASSERT_EQ(p.frames.size(), c.carried.size() + 1) << p.ids().join(' ').toStdString();
        for (int i = 0; i < c.carried.size(); ++i) {
            EXPECT_EQ(p.frames[i + 1].id, c.carried[i].id);
            EXPECT_EQ(p.frames[i + 1].body, c.carried[i].body);
        }
        EXPECT_EQ(p.audio, audio);
    }
}

// The writer must find the audio through the old tag's declared size, not by looking for frame
// sync. This is checked for versions 2, 3 and 4, and for a version 4 tag with a footer.
TEST_F(Writers, AudioStartsAfterAnOldTagOfAnyVersion)
{
    // The old tags hold bytes that look like audio frames: none of them may reach the new file.
    const QByteArray fakeAudio = CbrStream(shape, 3);
    const struct {
        quint8 version;
        bool footer;
    } cases[] = {{2, false}, {3, false}, {4, false}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.footer ? " footer" : ""));
        // The 20 zero bytes after the fake frames act as padding inside the old tag.
        const QByteArray body = fakeAudio + QByteArray(20, '\0');
        QByteArray tag = TagAround(c.version, c.footer ? 0x10 : 0, body);
        // Flag 0x10 announces a footer. The footer repeats the header with "3DI" in place of
        // "ID3", and bytes 3 to 9 are version, revision, flags and size. The audio therefore
        // starts ten bytes after the tag's body.
        if (c.footer)
            tag += "3DI" + tag.mid(3, 7);
        MakeTrack(tag);
        // With the frame count and play time off, the new tag holds TPE1 alone.
        options[9] = options[10] = false;
        module.Tag2Info = {};
        module.Tag2Info.Artist = "New";
        ASSERT_TRUE(Write(Variant::NewTag));
        const ParsedFile p = ParseFile(newFile);
        EXPECT_EQ(p.ids(), QList<QByteArray>{"TPE1"});
        EXPECT_EQ(p.audio, audio);
    }
}

// After the tag come only 1000 bytes of 'U', and no 0xFF sync byte is among them. Every writer
// must return false, leave the existing newFile holding "keep" and show no box.
TEST_F(Writers, FileWithoutAudioIsRefusedSilentlyBeforeAnyFileIsTouched)
{
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        WriteAll(track, Id3v2Tag({TextFrame("TPE1", "Old")}) + QByteArray(1000, 'U'));
        WriteAll(newFile, "keep");
        FillTag2Info();
        EXPECT_FALSE(Write(v));
        EXPECT_EQ(ReadAll(newFile), "keep");
        EXPECT_TRUE(Shown().isEmpty());
    }
}

TEST_F(Writers, EmptyValuesGiveAnEmptyTagAndAnEmptyPictureAFrameOfFourteenBytes)
{
    // With these switches on, the frame count and play time would come from the audio.
    options[9] = options[10] = false;
    MakeTrack(Id3v2Tag({TextFrame("TPE1", "Old")}));
    ASSERT_TRUE(Write(Variant::NewTag));
    // With every value empty, the file is the header followed by the audio. The header is "ID3",
    // version 3, revision 0, flags 0 and four zero size bytes.
    EXPECT_EQ(ReadAll(newFile), QByteArray("ID3\3\0\0\0\0\0\0", 10) + audio);

    module.Tag2Info.NewCover = true;
    // An empty picture file still gives an APIC frame, whose body is the 14-byte ApicHead with no
    // picture bytes.
    module.Tag2Info.NewCoverFile = MakePicture("empty.jpg", {});
    ASSERT_TRUE(Write(Variant::NewTag));
    EXPECT_EQ(ParseFile(newFile).body("APIC"), ApicHead);
}

// For each cause, every writer fails, leaves the track as it was and sets LastWriteFailure. Only
// the full writer shows a critical box with an Ok button. Failures of the new file run through all
// three writers, while the cover cases run for the full writer alone.
TEST_F(Writers, FailuresAreReportedByTheirCauseOnlyByTheFullWriter)
{
    // Line ends in the box text are written as "\n\r", in that order.
    const QString eol = "\n\r";
    // A file-system failure reads as the fixed first line, then the cause, then the track's name
    // and its folder.
    const auto fileFailure = [&](const QString& cause) {
        return "The ID3v2 tag could not be written to the current track; the track is unchanged." + eol + eol + cause
               + eol + eol + "Filename: track.mp3" + eol + "Location: " + dir.path();
    };
    // Bad tag data, here the oversized cover, has its own text that names no cause.
    const QString badTag = "An error occured whilst writing ID3v2 Tags to the current track." + eol + eol
                           + "Please write an e-mail to support@songdeck.example.org" + eol
                           + "and report the error code number in the title of this messagebox." + eol
                           + "The error concerns bad tag data of the current MP3 track." + eol
                           + "Please send the MP3 Track as attachment together with your mail." + eol + eol
                           + "Filename: track.mp3" + eol + "Location: " + dir.path() + eol + eol
                           + "Thanks for your support.";
    const struct {
        const char* name;
        std::function<void()> setup;
        bool everyWriter;  // the full writer shows the box, the others fail silently
        QString title;
        std::function<QString()> cause;  // the file system's failure; none for bad tag data
    } cases[] = {
        {"new file cannot be deleted", [&] { QDir().mkpath(newFile + "/inside"); }, true, "File error",
         [&] { return newFile + " stands where the new copy of the track is to be written."; }},
        {"new file cannot be created", [&] { newFile = dir.file("missing/new.mp3"); }, true, "File error",
         [&] { return "No file can be written in " + dir.file("missing") + ": No such file or directory"; }},
        {"new file is the track itself", [&] { newFile = track; }, true, "File error",
         [&] { return track + " stands where the new copy of the track is to be written."; }},
        {"cover file missing",
         [&] {
             module.Tag2Info.NewCover = true;
             module.Tag2Info.NewCoverFile = dir.file("gone.jpg");
         },
         false, "File error",
         [&] { return "The picture " + dir.file("gone.jpg") + " cannot be read: No such file or directory"; }},
        {"cover too large for a tag",
         [&] {
             // Resizing an empty file to 0x10000000 bytes (256 MiB) makes it one byte larger than
             // the 28-bit synchsafe size of an ID3v2 tag can hold (0x0FFFFFFF). The cover alone
             // therefore cannot fit.
             QFile huge(dir.file("huge.jpg"));
             ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
             ASSERT_TRUE(huge.resize(qint64(0x10000000)));  // sparse: no disk space taken
             module.Tag2Info.NewCover = true;
             module.Tag2Info.NewCoverFile = huge.fileName();
         },
         false, "Error 14: Write Tagv2_Cover to NewFileName", nullptr},
    };
    for (const auto& c : cases) {
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            if (!c.everyWriter && v != Variant::NewTag)
                continue;
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(v)));
            // The script is restarted for each pass, as the checks below count the boxes of this
            // write alone.
            platform::MessageScript::Stop();
            platform::MessageScript::Start();
            // The first case leaves a directory at new.mp3, and two cases point newFile elsewhere,
            // so both are undone before each pass.
            QDir(dir.file("new.mp3")).removeRecursively();
            newFile = dir.file("new.mp3");
            MakeTrack({});
            FillTag2Info();
            FillFt();
            // Choice 0 gives the file-name writer no cover file, so only the case's setup brings
            // in a picture.
            module.FtTagInfo.CoverChoice = 0;
            c.setup();
            EXPECT_FALSE(Write(v));
            EXPECT_EQ(ReadAll(track), audio);
            // An unset cause marks the bad-tag-data case, whose failure text names the track and
            // error 14.
            EXPECT_EQ(module.LastWriteFailure,
                      c.cause ? c.cause() : "The tag data of " + track + " could not be written (error 14).");
            const auto shown = Shown();
            // The quick and file-name writers end their pass here, once no box has appeared.
            if (v != Variant::NewTag) {
                EXPECT_TRUE(shown.isEmpty());
                continue;
            }
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0].title, c.title);
            EXPECT_EQ(shown[0].text, c.cause ? fileFailure(c.cause()) : badTag);
            EXPECT_EQ(shown[0].icon, platform::MsgIcon::Critical);
            EXPECT_EQ(shown[0].buttons, platform::MsgButtons::Ok);
        }
    }
    // The sparse file is removed after all cases have run.
    QFile::remove(dir.file("huge.jpg"));
}

// The full writer replaces only the old front cover (type 3) and keeps the back cover (type 4).
// The quick writer keeps both old pictures whatever NewCover says. The file-name writer follows
// CoverChoice: 0 drops the front cover and 1 keeps the one in the file. Choice 2 writes the picked
// file, or drops the front cover when that file is gone. With the cover switch off, no front cover
// is written or carried.
TEST_F(Writers, CoverRulesOfTheFullAndTheFileNameWriter)
{
    const QByteArray oldFront = SamplePicture(60), oldBack = SamplePicture(70), picked = SamplePicture(90);
    const QString pickedFile = MakePicture("picked.jpg", picked);
    const struct {
        const char* name;
        Variant variant;
        bool newCover;  // Tag2Info.NewCover, or for the file-name writer: choice 2 with this file
        int choice;
        bool pickedExists;
        bool coverSwitch;
        QList<std::pair<int, QByteArray>> pictures;
    } cases[] = {
        {"new cover replaces the old front cover", Variant::NewTag, true, 0, true, true, {{3, picked}, {4, oldBack}}},
        {"no new cover keeps it", Variant::NewTag, false, 0, true, true, {{3, oldFront}, {4, oldBack}}},
        {"cover switch off", Variant::NewTag, true, 0, true, false, {{4, oldBack}}},
        {"quick re-tag keeps both", Variant::Keep, true, 0, true, true, {{3, oldFront}, {4, oldBack}}},
        {"choice 2 with the picked file", Variant::Ft, false, 2, true, true, {{3, picked}, {4, oldBack}}},
        {"choice 2 with the picked file gone", Variant::Ft, false, 2, false, true, {{4, oldBack}}},
        {"choice 0 removes the cover", Variant::Ft, false, 0, true, true, {{4, oldBack}}},
        {"choice 1 keeps the cover in the file", Variant::Ft, false, 1, true, true, {{3, oldFront}, {4, oldBack}}},
        {"choice 2 with the cover switch off", Variant::Ft, false, 2, true, false, {{4, oldBack}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options = FactoryTagOptions();
        options[8] = c.coverSwitch;
        MakeTrack(Id3v2Tag({ApicFrame(oldFront, 3), ApicFrame(oldBack, 4)}));
        FillTag2Info();
        FillFt();
        module.Tag2Info.NewCover = c.newCover;
        module.Tag2Info.NewCoverFile = pickedFile;
        module.FtTagInfo.CoverChoice = c.choice;
        // A missing file stands for a picked cover deleted before the write.
        module.FtTagInfo.CoverFiles[2] = c.pickedExists ? pickedFile : dir.file("gone.jpg");
        ASSERT_TRUE(Write(c.variant));
        EXPECT_EQ(Pictures(ParseFile(newFile)), c.pictures);
    }
}

// Each case first writes the tag with option 14 off as a reference, then again with it on. The tag
// is flagged 0x80 and its frames stuffed as one block only when some byte pair needs stuffing.
// Otherwise the bytes must match the reference exactly.
TEST_F(Writers, UnsynchronisationIsAppliedToTheWholeTagOnlyWhenItStuffsAByte)
{
    // SamplePicture holds FF 00, FF E0 and FF FF pairs; the plain one none.
    const QByteArray pairs = SamplePicture(300);
    // Its FF D8 and FF D9 pairs lie below FF E0, so stuffing leaves them alone.
    const QByteArray plain("\xFF\xD8plain picture\xFF\xD9", 17);
    const Id3Frame back = ApicFrame(SamplePicture(120), 4);
    const struct {
        const char* name;
        QByteArray picture;
        QString title;
        QList<Id3Frame> old;
        quint8 flags;
        QByteArray padding;  // after the unsynchronised frames
    } cases[] = {
        {"pairs in the new cover", pairs, "Title", {RawFrame("PRIV", "p"), back}, 0x80, {}},
        {"pairs in a UTF-16 title", plain, QString::fromUtf8("A東"), {}, 0x80, {}},
        {"nothing to stuff", plain, "Title", {RawFrame("PRIV", "p")}, 0, {}},
        // A tag ending in 0xFF gets one byte of padding, so that no false sync meets the audio.
        {"tag ends in 0xFF", pairs, "Title", {back, RawFrame("PRIV", "p\xFF")}, 0x80, QByteArray(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh cover file per case keeps a picture from an earlier case out of this one.
        const QString pictureFile = MakePicture("cover.jpg", c.picture);
        MakeTrack(Id3v2Tag(c.old));
        FillTag2Info();
        module.Tag2Info.Title = c.title;
        module.Tag2Info.NewCover = true;
        module.Tag2Info.NewCoverFile = pictureFile;
        options[14] = false;
        ASSERT_TRUE(Write(Variant::NewTag));
        const QByteArray plainWrite = ReadAll(newFile);
        const ParsedFile plainTag = ParseFile(plainWrite);
        ASSERT_EQ(plainTag.flags, 0);

        // The same frames, unsynchronised as one block: twice the same bytes, the user's picture
        // file untouched.
        options[14] = true;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(Write(Variant::NewTag));
            EXPECT_EQ(ReadAll(pictureFile), c.picture);
            const QByteArray written = ReadAll(newFile);
            const ParsedFile p = ParseFile(written);
            EXPECT_EQ(p.flags, c.flags);
            // The reference's frames are the tagSize bytes after its ten-byte header.
            const QByteArray frames = plainWrite.mid(10, plainTag.tagSize);
            const QByteArray expected = c.flags ? Unsynchronise(frames) + c.padding : frames;
            EXPECT_EQ(written.mid(10, p.tagSize), expected);
            EXPECT_EQ(p.frames.size(), plainTag.frames.size());
            EXPECT_EQ(p.audio, audio);
        }
        const QString extracted = dir.file("extracted.jpg");
        QFile::remove(extracted);
        // Reading the cover back from the stuffed tag must undo the stuffing and give the picture
        // file's exact bytes.
        ASSERT_TRUE(module.ExtractCover(newFile, extracted));
        EXPECT_EQ(ReadAll(extracted), c.picture);
    }
}

// An unsynchronised old tag can be stored two ways. In one, frame sizes count the stuffed bytes,
// as the Id3TagSpec form builds it. In the other, sizes count the plain bytes, which are stuffed
// as a block afterwards. Both must be read back to plain bodies, which both writers then write
// unflagged. The cover extracted from the new file must equal the original picture.
TEST_F(Writers, CarriedFramesOfAnUnsynchronisedTagLoseTheirUnsynchronisation)
{
    const QByteArray picture = SamplePicture(300);
    const Id3Frame plainCover = ApicFrame(picture, 3);
    // The body holds a NUL and ends in the pair FF E1, which stuffing changes.
    const Id3Frame priv = RawFrame("PRIV", QByteArray("o\0\xFF\xE1", 4));
    // Frame sizes over the stored bytes, as this program and many others write them.
    Id3TagSpec stored;
    stored.flags = 0x80;
    stored.frames = {RawFrame("APIC", Unsynchronise(plainCover.body)), RawFrame("PRIV", Unsynchronise(priv.body))};
    // Frame sizes over the resynchronised bytes, the whole tag unsynchronised afterwards.
    const QByteArray plainFrames = FrameBytes(plainCover) + FrameBytes(priv);
    const QByteArray standard = TagAround(3, 0x80, Unsynchronise(plainFrames));

    // Each old tag form is written by the full and the quick writer in turn.
    for (const QByteArray& oldTag : {Id3v2Tag(stored), standard}) {
        for (Variant v : {Variant::NewTag, Variant::Keep}) {
            SCOPED_TRACE(int(v));
            MakeTrack(oldTag);
            FillTag2Info();
            ASSERT_TRUE(Write(v));
            const ParsedFile p = ParseFile(newFile);
            EXPECT_EQ(p.flags, 0);
            EXPECT_EQ(p.body("APIC"), plainCover.body);
            EXPECT_EQ(p.body("PRIV"), priv.body);
            EXPECT_EQ(p.audio, audio);
            const QString extracted = dir.file("extracted.jpg");
            QFile::remove(extracted);
            ASSERT_TRUE(module.ExtractCover(newFile, extracted));
            EXPECT_EQ(ReadAll(extracted), picture);
        }
    }
}

// The full and quick writers let queued events run during the write, so the queued lambda has set
// ran by the time they return. The file-name writer does not.
TEST_F(Writers, OnlyTheFileNameWriterLetsNoEventsRun)
{
    for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
        MakeTrack({});
        FillTag2Info();
        bool ran = false;
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(Write(v));
        EXPECT_EQ(ran, v != Variant::Ft) << int(v);
        // Running the queue here fires a lambda still pending after a file-name pass before ran
        // goes out of scope.
        QCoreApplication::processEvents();
    }
}

// CopyBytes copies from the reader's current position and leaves count at zero after a full copy.
// A negative count copies nothing and comes back unchanged, and both cases still return true.
TEST(CopyBytes, MovesExactlyCountBytesAndLeavesCountAtZero)
{
    QByteArray source(300010, '\0');
    // char(i * 7) ties each byte to its position, so a skipped or misplaced stretch changes the
    // copy.
    for (int i = 0; i < source.size(); ++i)
        source[i] = char(i * 7);
    const struct {
        qint64 count, copied, after;
    } cases[] = {{-1, 0, -1}, {0, 0, 0}, {1, 1, 0}, {5000, 5000, 0}, {300000, 300000, 0}};
    for (const auto& c : cases) {
        QBuffer from(&source), to;
        from.open(QIODevice::ReadOnly);
        to.open(QIODevice::WriteOnly);
        // Starting at offset 3 shows that the copy begins at the current position. The largest
        // count, 300000, leaves 7 of the 300010 bytes unread.
        from.seek(3);
        qint64 count = c.count;
        EXPECT_TRUE(Id3Module::CopyBytes(from, to, count));
        EXPECT_EQ(count, c.after);
        EXPECT_EQ(to.data(), source.mid(3, c.copied));
    }
    // A source shorter than the count fails instead of padding the copy.
    QBuffer shortSource, to;
    shortSource.setData(QByteArray(10, 'x'));
    shortSource.open(QIODevice::ReadOnly);
    to.open(QIODevice::WriteOnly);
    // One byte more than the buffer holds.
    qint64 count = 11;
    EXPECT_FALSE(Id3Module::CopyBytes(shortSource, to, count));
}

// Reading a track, showing it and writing its tag, again and again, writes the same TLEN and
// TFRM every time: what the tag lacks comes from the audio.
TEST_F(Writers, RewritingAnUnchangedTrackKeepsItsLengthAndFrameCount)
{
    const QByteArray vbr = XingFrame(shape, 40) + CbrStream(shape, 40);  // 41 frames: 1071 ms
    const QByteArray cbr = CbrStream(shape, 100);                        // 100 frames: 2612 ms
    // At about 26.12 ms per frame, 41 frames give 1071 ms and 100 frames give 2612 ms.
    const struct {
        const char* name;
        QByteArray file;
        QByteArray tlen, tfrm;  // what every write of the full and the quick writer writes
        QByteArray audioTlen;   // what the file-name writer writes (its caller clears both)
    } cases[] = {
        {"VBR without a tag", vbr, "1071", "41", "1071"},
        {"VBR with a length only", Id3v2Tag({TextFrame("TLEN", "1100")}) + vbr, "1100", "41", "1071"},
        {"VBR with a frame count only", Id3v2Tag({TextFrame("TFRM", "41")}) + vbr, "1071", "41", "1071"},
        {"CBR without a tag", cbr, "2612", "100", "2612"},
        {"CBR with a length only", Id3v2Tag({TextFrame("TLEN", "2600")}) + cbr, "2600", "100", "2612"},
        // Not a number: the reader times the audio to the millisecond, as every writer does.
        {"CBR with a length that is no number", Id3v2Tag({TextFrame("TLEN", "abcd")}) + cbr, "2612", "100", "2612"},
        {"CBR with a length too short", Id3v2Tag({TextFrame("TLEN", "0")}) + cbr, "2612", "100", "2612"},
    };
    // Each writer writes twice in place, and the second pass reads the tag the first one wrote.
    // Both passes must agree for the values to stay stable.
    for (const auto& c : cases) {
        for (Variant v : {Variant::NewTag, Variant::Keep, Variant::Ft}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(v)));
            WriteAll(track, c.file);
            for (int write = 1; write <= 2; ++write) {
                // Each pass starts from an empty Tag2Info, reads the tag and times the audio as a
                // display would, so nothing from the previous pass is left in the fields.
                module.Tag2Info = {};
                module.ReadTagV2(track);
                module.MpegDisplayFor(track, module.Tag2Info.Time);
                module.FtTagInfo.Artist = "Artist";
                // Clearing Frames and Milliseconds matches what the file-name writer's caller
                // does. That writer then writes the time taken from the audio rather than the
                // tag's TLEN.
                module.FtTagInfo.Frames.clear();
                module.FtTagInfo.Milliseconds.clear();
                const bool ok = v == Variant::NewTag ? module.WriteTagV2InPlace(track)
                                : v == Variant::Keep ? module.RewriteTagV2KeepPicturesInPlace(track)
                                                     : module.WriteTagV2FtInPlace(track);
                ASSERT_TRUE(ok);
                const ParsedFile p = ParseFile(track);
                EXPECT_EQ(p.body("TLEN"), Latin1Body(v == Variant::Ft ? c.audioTlen : c.tlen)) << write;
                EXPECT_EQ(p.body("TFRM"), Latin1Body(c.tfrm)) << write;
            }
        }
    }

    // A switch that is off leaves its frame out and its field alone.
    for (const int off : {9, 10}) {
        WriteAll(track, vbr);
        options = FactoryTagOptions();
        options[off] = false;
        module.Tag2Info = {};
        module.Tag2Info.Artist = "Artist";
        ASSERT_TRUE(Write(Variant::NewTag));
        const ParsedFile p = ParseFile(newFile);
        EXPECT_EQ(p.ids(), (QList<QByteArray>{"TPE1", off == 9 ? "TLEN" : "TFRM"}));
        // With its switch off the frame count stays empty, while the play time is still filled
        // from the audio: 1071 ms for the 41 VBR frames.
        EXPECT_EQ(module.Tag2Info.Frames, off == 9 ? "" : "41");
        EXPECT_EQ(module.Tag2Info.Milliseconds, off == 10 ? "" : "1071");
    }
}

// FillFtTimeAndFrames never overwrites a value already given. A given frame count yields the time
// from it, so 500 frames give 13061 ms. A given time is kept while the frames are still counted. A
// Xing count gives the time alone, 130638 ms, which is 5001 frames at about 26.12 ms, one more
// than the header's 5000. It leaves the frame count empty. A file without audio leaves both fields
// empty.
TEST_F(Writers, FillFtTimeAndFramesFromTheAudio)
{
    const QByteArray cbr = CbrStream(shape, 1000);
    const QByteArray xing = XingFrame(shape, 5000, 0x0F) + CbrStream(shape, 10);
    // Flags 0x0E lack the lowest bit of 0x0F, the one that marks a frame count in a Xing header.
    // Without it, the 11 frames in the file are counted, giving 287 ms.
    const QByteArray xingWithoutCount = XingFrame(shape, 5000, 0x0E) + CbrStream(shape, 10);
    const struct {
        const char* name;
        QByteArray file;
        QString frames, ms, expFrames, expMs;
    } cases[] = {
        {"counted", Id3v2Tag({TextFrame("TPE1", "a")}) + cbr, "", "", "1000", "26122"},
        {"given frames", cbr, "500", "", "500", "13061"},
        {"given time", cbr, "", "1234", "1000", "1234"},
        {"Xing count", xing, "", "", "", "130638"},
        {"Xing without count", xingWithoutCount, "", "", "11", "287"},
        {"no audio", QByteArray(2000, 'U'), "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(track, c.file);
        module.FtTagInfo.Frames = c.frames;
        module.FtTagInfo.Milliseconds = c.ms;
        module.FillFtTimeAndFrames(track);
        EXPECT_EQ(module.FtTagInfo.Frames, c.expFrames);
        EXPECT_EQ(module.FtTagInfo.Milliseconds, c.expMs);
    }
}

}  // namespace
}  // namespace songdeck::test
