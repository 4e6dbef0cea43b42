// Tag Selection, quick re-tagging and writing an album over a real library, every written file
// read back by mutagen: the values set, each track's own values kept, the rows that follow, the
// values asked for, and a read-only and a vanished track in the middle of a run.
#include "TaggingFixture.h"

#include "common/SharedTables.h"
#include "platform/GuiPresenters.h"
#include "ripping/RipTracks.h"
#include "support/GuiBoxes.h"
#include "tagedit/TagPanelEditor.h"
#include "tagedit/TagRun.h"
#include "tagedit/frmGenre.h"

#include <sys/stat.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
using tagedit::TagField;
namespace MessageScript = platform::MessageScript;
namespace DialogScript = platform::DialogScript;
namespace InputScript = platform::InputScript;

namespace {

QByteArray Picture(const QHash<QString, QJsonObject>& frames)
{
    return QByteArray::fromBase64(frames.value("APIC").value("data").toString().toLatin1());
}

struct FieldCase {
    const char* name;
    TagField field;
    const char* value;
    const char* frame;    // the ID3v2.3 frame the value goes into
    const char* written;  // its text there
    const char* v1Key;    // the trailer's field as mutagen names it; none when the trailer keeps its values
    const char* v1Text;
    int column;  // the list column that shows it; -1 for the icon
    const char* shown;
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class TagSelectionField : public TaggingFixture, public ::testing::WithParamInterface<FieldCase> {};

}  // namespace

TEST_P(TagSelectionField, IsSetInATaggedAnUntaggedAndAV1OnlyTrack)
{
    const FieldCase& c = GetParam();
    makeLibrary();
    addToPlaylist(UntaggedName);
    const QByteArray front = CoverJpeg(50, 9);
    const QString picture = dir.file("front.jpg");
    WriteAll(picture, front);
    const QString value = c.field == TagField::Cover ? picture : QString::fromUtf8(c.value);
    const QStringList names{TaggedName, UntaggedName, V1OnlyName};
    select(names);

    const QStringList written = tagger.TagSelectionValue(c.field, value, tagger.CollectSelectedTracks());
    EXPECT_EQ(written.size(), 3);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    EXPECT_EQ(ui.locks, 1);
    EXPECT_EQ(ui.unlocks, 1);
    EXPECT_EQ(ui.items.last(), "Tagging Track " + V1OnlyName);

    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto frames = MutagenFrames(path(name));
        const auto v1 = MutagenV1(path(name));
        if (c.frame) {
            EXPECT_EQ(FrameText(frames, c.frame), c.written);
        }
        if (c.v1Key) {
            EXPECT_EQ(v1.value(c.v1Key), c.v1Text);
        }
        if (c.field == TagField::Cover) {
            EXPECT_EQ(Picture(frames), front);
        }
        EXPECT_FALSE(FrameText(frames, "TLEN").isEmpty());  // the play time was measured
        EXPECT_FALSE(FrameText(frames, "TFRM").isEmpty());
        if (c.column >= 0) {
            EXPECT_EQ(library::LibraryListModel::ColumnText(row(name), c.column), c.shown);
            EXPECT_EQ(library::LibraryListModel::ColumnText(tableRow(name), c.column), c.shown);
        } else {
            EXPECT_NE(lib.List().RowIcon(rowOf(name)), library::ThumbnailCache::Tags);
        }
    }

    // Each track keeps its own other values; nothing of the track before carries over.
    const auto tagged = MutagenFrames(path(TaggedName));
    EXPECT_EQ(FrameText(tagged, "TIT2"), "Opening");
    EXPECT_EQ(FrameText(tagged, "COMM"), "my own note");
    EXPECT_TRUE(tagged.contains("TXXX"));
    if (c.field != TagField::Cover) {
        EXPECT_EQ(Picture(tagged), cover);
    }
    const auto untagged = MutagenFrames(path(UntaggedName));
    EXPECT_EQ(FrameText(untagged, "TIT2"), "Unknown Title");
    if (c.field != TagField::Artist) {
        EXPECT_EQ(FrameText(untagged, "TPE1"), "Unknown Artist");
    }
    if (c.field != TagField::Cover) {
        EXPECT_FALSE(untagged.contains("APIC"));
    }
    EXPECT_EQ(FrameText(untagged, "COMM"), tagengine::DefaultTagComment);
    const auto v1only = MutagenFrames(path(V1OnlyName));
    EXPECT_EQ(FrameText(v1only, "TIT2"), "V1 Title");
    EXPECT_EQ(FrameText(v1only, "TRCK"), "3");
    EXPECT_EQ(FrameText(v1only, "COMM"), "V1 comment");
    // The untagged track's new trailer repeats its ID3v2.3 values, no genre unless one is set.
    if (c.field != TagField::Genre) {
        EXPECT_FALSE(MutagenV1(path(UntaggedName)).contains("TCON"));
    }
    EXPECT_EQ(MutagenV1(path(UntaggedName)).value("TIT2"), "Unknown Title");
    // The playlist entry of the untagged track follows.
    EXPECT_EQ(playlist.Row(1).Title, "Unknown Title");
    EXPECT_EQ(playlist.Row(1).Album, row(UntaggedName).Album);
    EXPECT_EQ(playlist.Row(1).Time, row(UntaggedName).Time);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TagSelectionField,
    ::testing::Values(
        FieldCase{"Artist", TagField::Artist, "  New Artist ", "TPE1", "New Artist", "TPE1", "New Artist",
                  library::ColArtist, "New Artist"},
        FieldCase{"Album", TagField::Album, "New Album", "TALB", "New Album", "TALB", "New Album", library::ColAlbum,
                  "New Album"},
        FieldCase{"Year", TagField::Year, "1999", "TYER", "1999", "TDRC", "1999", library::ColYear, "1999"},
        FieldCase{"Genre", TagField::Genre, "017Rock", "TCON", "Rock", "TCON", "17", library::ColGenre, "Rock"},
        // The user's own genre is none of the ID3v1.1 list's: the trailer gets no genre.
        FieldCase{"OwnGenre", TagField::Genre, "149My Own", "TCON", "My Own", "TCON", "", library::ColGenre, "My Own"},
        FieldCase{"VariousOn", TagField::VA, "On", "TPE2", "Yes", nullptr, nullptr, library::ColVA, "Yes"},
        FieldCase{"Cover", TagField::Cover, "", nullptr, nullptr, nullptr, nullptr, -1, nullptr}),
    [](const ::testing::TestParamInfo<FieldCase>& p) { return std::string(p.param.name); });

TEST_F(TaggingFixture, AValueBothTagsHoldAlreadyWritesNothing)
{
    makeLibrary();
    select({TaggedName});
    // Blanks around the value are no change; the trailer holds another artist and is written.
    const QByteArray before = ReadAll(path(TaggedName));
    tagger.TagSelectionValue(TagField::Artist, " V1 Artist ", tagger.CollectSelectedTracks());
    EXPECT_EQ(MutagenV1(path(TaggedName)).value("TPE1"), "V1 Artist");
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TPE1"), "V1 Artist");
    const QByteArray after = ReadAll(path(TaggedName));
    tagger.TagSelectionValue(TagField::Artist, "V1 Artist", tagger.CollectSelectedTracks());
    EXPECT_EQ(ReadAll(path(TaggedName)), after);
    EXPECT_NE(before, after);
    EXPECT_EQ(row(TaggedName).Artist, "V1 Artist");
}

TEST_F(TaggingFixture, TheValuesTagSelectionAsksFor)
{
    makeLibrary();
    select({TaggedName, ClosingName});
    const std::vector<int> rows = tagger.CollectSelectedTracks();
    tagedit::frmGenre genres;
    genres.Tag2_Combo_Genre->addItems(GenreList());
    genres.Tag2_Combo_Genre->setCurrentIndex(-1);
    const QByteArray before = ReadAll(path(TaggedName));

    // Cancelled or empty answers change nothing; no rows ask nothing.
    tagger.TagSelection(TagField::Artist, rows, nullptr, genres);
    tagger.TagSelection(TagField::Album, {}, nullptr, genres);
    InputScript::QueueAnswer("12");
    InputScript::QueueAnswer("");
    tagger.TagSelection(TagField::Year, rows, nullptr, genres);
    ASSERT_EQ(InputScript::Shown().size(), 3);
    EXPECT_EQ(InputScript::Shown()[0].title, "Tag Artist");
    EXPECT_EQ(InputScript::Shown()[0].prompt, "Please fill in the name of the artist");
    EXPECT_EQ(InputScript::Shown()[1].title, "Tag Year");
    EXPECT_EQ(ReadAll(path(TaggedName)), before);

    // The year is asked again until it is four digits.
    for (const char* answer : {"99", "19a4", "20011", "2 01", "1987"})
        InputScript::QueueAnswer(answer);
    EXPECT_EQ(tagger.TagSelection(TagField::Year, rows, nullptr, genres).size(), 2);
    EXPECT_EQ(InputScript::Shown().size(), 8);
    EXPECT_EQ(FrameText(MutagenFrames(path(ClosingName)), "TYER"), "1987");

    // The genre chooser: Cancel, OK before any choice, then a choice.
    const auto answerGenre = [&](int position, bool ok) {
        QTimer::singleShot(0, &genres, [&genres, position, ok] {
            genres.Tag2_Combo_Genre->setCurrentIndex(position);
            genres.Tag2_Combo_Genre_Click();
            (ok ? genres.Command1 : genres.Command2)->click();
        });
        return tagger.TagSelection(TagField::Genre, rows, nullptr, genres);
    };
    EXPECT_TRUE(answerGenre(17, false).isEmpty());
    EXPECT_TRUE(answerGenre(-1, true).isEmpty());
    EXPECT_EQ(answerGenre(17, true).size(), 2);
    EXPECT_EQ(FrameText(MutagenFrames(path(ClosingName)), "TCON"), "Rock");

    // A picture: ".JPG" is taken, ".jpeg" is not.
    const QString jpeg = dir.file("front.jpeg");
    const QString upper = dir.file("front.JPG");
    WriteAll(jpeg, CoverJpeg(30, 1));
    WriteAll(upper, CoverJpeg(30, 2));
    DialogScript::QueueAnswer({jpeg});
    EXPECT_TRUE(tagger.TagSelection(TagField::Cover, rows, nullptr, genres).isEmpty());
    DialogScript::QueueAnswer({upper});
    EXPECT_EQ(tagger.TagSelection(TagField::Cover, rows, nullptr, genres).size(), 2);
    EXPECT_EQ(Picture(MutagenFrames(path(ClosingName))), CoverJpeg(30, 2));
    EXPECT_EQ(g.General.CoversFolder, dir.path());
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// The input box a Tag Selection asks in, as the user meets it, holds a value of any length: an
// album of 40,000 characters pasted into it is written whole.
TEST_F(TaggingFixture, ATagSelectionInputBoxTakesAValueOfAnyLength)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    makeLibrary();
    select({TaggedName});
    QString album;
    for (int i = 0; i < 40000; ++i)
        album += QChar(u'a' + i % 26);
    InputScript::Stop();
    platform::InstallGuiPresenters();
    const auto scripted = qScopeGuard([] {
        RemoveGuiPresenters();
        InputScript::Start();
    });
    bool pasted = false;
    QTimer look;  // the box is looked for from its own event loop
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        auto* text = box ? box->findChild<QLineEdit*>() : nullptr;
        if (!text)
            return;
        look.stop();
        text->insert(album);  // as a paste puts it in
        pasted = true;
        box->accept();
    });
    look.start(5);
    tagedit::frmGenre genres;
    const QStringList written = tagger.TagSelection(TagField::Album, tagger.CollectSelectedTracks(), nullptr, genres);
    look.stop();
    ASSERT_TRUE(pasted) << "no input box was shown";
    EXPECT_EQ(written, QStringList{path(TaggedName)});
    const QString read = FrameText(MutagenFrames(path(TaggedName)), "TALB");
    EXPECT_TRUE(read == album) << read.size() << " characters written";
}

TEST_F(TaggingFixture, CharactersTheTrailerCannotHoldAreAskedAbout)
{
    makeLibrary();
    select({TaggedName, UntaggedName});
    MessageScript::QueueAnswer(platform::MsgAnswer::No);
    const QString greek = QString::fromUtf8("Ελληνικά");
    EXPECT_EQ(tagger.TagSelectionValue(TagField::Artist, greek, tagger.CollectSelectedTracks()).size(), 2);
    ASSERT_EQ(MessageScript::Shown().size(), 1);  // one question for the whole run
    EXPECT_EQ(MessageScript::Shown()[0].title, "Tag v1.1");
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TPE1"), greek);
    EXPECT_EQ(MutagenV1(path(TaggedName)).value("TPE1"), "V1 Artist");  // not written
    EXPECT_TRUE(MutagenV1(path(UntaggedName)).isEmpty());               // none made
    EXPECT_EQ(row(UntaggedName).Artist, greek);
}

TEST_F(TaggingFixture, EachTrackThatCannotBeTaggedIsReportedByItsCauseAndTheRunGoesOn)
{
    // Root ignores permissions: each run is made by an unprivileged user in a child process, on a
    // library that user may change, except for a write-protected track, one gone since it was
    // listed, one that cannot be read (mode 200: copied in by another account) and an album
    // folder that cannot be read. A track that cannot be read is neither gone nor untagged: it
    // keeps its file and row, and its cause is said, a folder's once for all its tracks.
    makeLibrary();
    addAlbum("Shut", 3);
    const QStringList shut{"song01.mp3", "song02.mp3", "song03.mp3"};
    for (const QString& folder : {dir.path(), root, root + "/Artist One", root + "/Artist One/First", root + "/Loose"})
        ::chmod(QFile::encodeName(folder), 0777);
    for (const QString& file : {path(TaggedName), path(ClosingName), root + "/Songdeck.mdb"})
        ::chmod(QFile::encodeName(file), 0666);
    ::chmod(QFile::encodeName(path(UntaggedName)), 0444);
    ::chmod(QFile::encodeName(path(V1OnlyName)), 0222);
    const QStringList kept{UntaggedName, V1OnlyName, shut[0], shut[1], shut[2]};
    QList<QByteArray> keptBytes;
    QList<library::LibraryRow> keptRows;
    for (const QString& name : kept) {
        keptBytes << ReadAll(path(name));
        keptRows << row(name);
    }
    select(QStringList{TaggedName, UntaggedName, ClosingName, V1OnlyName} + shut);
    const std::vector<int> selected = tagger.CollectSelectedTracks();
    QFile::remove(path(ClosingName));  // gone since it was listed
    ::chmod(QFile::encodeName(root + "/Shut"), 0);

    const QString shutGroup = "These tracks cannot be read, nothing was written to them (" + root
                              + "/Shut: the folder cannot be read (Permission denied)):\n"
                              + QStringList{path(shut[0]), path(shut[1]), path(shut[2])}.join('\n');
    const struct {
        const char* name;
        std::function<QStringList()> run;
        QStringList written;
        QString title;
        QStringList says;  // what the one box holds
    } cases[] = {
        {"tag selection",
         [&] { return tagger.TagSelectionValue(TagField::Album, "Run Album", selected); },
         {path(TaggedName)},
         "Tag update error",
         {"6 of 7 tracks could not be tagged as asked; the others were written.",
          path(UntaggedName) + ": The track is read-only", path(ClosingName) + ": File not found",
          path(V1OnlyName) + ": it cannot be read, nothing was written (Permission denied)", shutGroup}},
        {"quick retag",
         [&] { return tagger.QuickRetag(selected); },
         {path(TaggedName)},
         "Tag update error",
         {"6 of 7 tracks could not be tagged as asked; the others were written.", shutGroup,
          path(V1OnlyName) + ": it cannot be read, nothing was written (Permission denied)"}},
        {"album write",
         [&] { return tagger.WriteAlbumTags(oneTrackAlbum(V1OnlyName, "1999"), ui); },
         {},
         "Track cannot be read",
         {path(V1OnlyName) + " cannot be read, so nothing was written to it.\nPermission denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int code = AsOtherUser([&] {
            MessageScript::Start();
            if (c.run() != c.written)
                return 3;
            const QList<platform::MessageRecord> boxes = MessageScript::Shown();
            if (boxes.size() != 1 || boxes[0].title != c.title)
                return 4;
            for (const QString& part : c.says) {
                if (!boxes[0].text.contains(part))
                    return 5;
            }
            if (boxes[0].text.count("not found") > 1)  // only the track that is gone
                return 6;
            if (ui.unlocks != ui.locks)
                return 7;
            for (qsizetype k = 0; k < kept.size(); ++k) {
                if (row(kept[k]) != keptRows[k])
                    return 8;
            }
            return 0;
        });
        EXPECT_EQ(code, 0);
    }
    ::chmod(QFile::encodeName(root + "/Shut"), 0755);
    ::chmod(QFile::encodeName(path(UntaggedName)), 0644);
    ::chmod(QFile::encodeName(path(V1OnlyName)), 0644);
    for (qsizetype k = 0; k < kept.size(); ++k)
        EXPECT_EQ(ReadAll(path(kept[k])), keptBytes[k]) << kept[k].toStdString();
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TALB"), "Run Album");
}

TEST_F(TaggingFixture, ARunNamesEachFailedTrackInTheWordsOfItsFailure)
{
    using tagedit::TagFailure;
    const QString a = "/music/Artist/Album/01 Song.mp3";
    const struct {
        TagFailure why;
        const char* title;  // of the box of a one-track run
        QString text;
        QString entry;  // the track's entry in the box of a longer run
        // That box's title and first line: a track whose tag was written counts as tagged.
        const char* runTitle = "Tag update error";
        QString head = "1 of 2 tracks could not be tagged as asked; the others were written.";
    } cases[] = {
        {TagFailure::Missing, "File not found", a, a + ": File not found"},
        {TagFailure::Unreadable, "Track cannot be read", a + " cannot be read, so nothing was written to it.",
         a + ": it cannot be read, nothing was written"},
        {TagFailure::ReadOnly, "Tag update error", "The track is read-only, so nothing was written to it:\n" + a,
         a + ": The track is read-only, so nothing was written to it."},
        {TagFailure::TagV1, "Tag Save Failure", "MP3 tag v1.1 could not been saved",
         a + ": MP3 tag v1.1 could not been saved"},
        {TagFailure::TagV2, "Tag update error", "An error occured whilst trying updating Tag3v2, changes are discarded",
         a + ": An error occured whilst trying updating Tag3v2, changes are discarded"},
        {TagFailure::AlbumTagV2, "Tag update error",
         "An error occured whilst trying updating Tag3v2.\n\rTrack: 01 Song.mp3\n\rChanges are discarded.",
         "An error occured whilst trying updating Tag3v2.\n\rTrack: 01 Song.mp3\n\rChanges are discarded."},
        {TagFailure::Database, "Library update error",
         "The tag of " + a + " was written, but the library database could not be updated.",
         a + ": The tag was written, but the library database could not be updated.", "Library update error",
         "1 of 2 tracks were tagged, but the library database could not be updated for them; the others were "
         "written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        MessageScript::Start();
        {
            tagedit::TagRun run(ui, rows, "One", 1, false);
            run.Next("01 Song.mp3");
            run.Failed(a, c.why);
        }
        ASSERT_EQ(MessageScript::Shown().size(), 1);
        EXPECT_EQ(MessageScript::Shown()[0].title, c.title);
        EXPECT_EQ(MessageScript::Shown()[0].text, c.text);

        MessageScript::Start();
        {
            tagedit::TagRun run(ui, rows, "Two", 2, true);
            run.Next("01 Song.mp3");
            run.Failed(a, c.why);
            run.Next("02 Song.mp3");
        }
        ASSERT_EQ(MessageScript::Shown().size(), 1);
        EXPECT_EQ(MessageScript::Shown()[0].title, c.runTitle);
        EXPECT_EQ(MessageScript::Shown()[0].text, c.head + "\n\n" + c.entry);
    }

    // Both kinds in one run, and no track written whole.
    MessageScript::Start();
    const QString b = "/music/Artist/Album/02 Song.mp3";
    {
        tagedit::TagRun run(ui, rows, "Two", 2, true);
        run.Next("01 Song.mp3");
        run.Failed(a, TagFailure::Database);
        run.Next("02 Song.mp3");
        run.Failed(b, TagFailure::TagV2);
    }
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Tag update error");
    EXPECT_TRUE(MessageScript::Shown()[0].text.startsWith(
        "1 of 2 tracks could not be tagged as asked; 1 of 2 tracks were tagged, but the library database could not "
        "be updated for them.\n\n"))
        << MessageScript::Shown()[0].text.toStdString();
}

// A cause many tracks share (a read-only library database) is said once, above their paths; a
// track that failed alone in its way keeps its line of its own.
TEST_F(TaggingFixture, ACauseManyTracksShareIsSaidOnceAboveTheirPaths)
{
    using tagedit::TagFailure;
    const QString cause = "The library database /music/Songdeck.db cannot be written: it or its folder is read-only.";
    const auto track = [](int i) { return QString("/music/Artist/Album/%1 Song.mp3").arg(i, 2, 10, QChar('0')); };
    MessageScript::Start();
    {
        tagedit::TagRun run(ui, rows, "Run", 30, true);
        for (int i = 1; i <= 30; ++i) {
            run.Next(track(i));
            if (i == 2)
                run.Failed(track(i), TagFailure::TagV2, "No space left on device");
            else if (i != 3)
                run.Failed(track(i), TagFailure::Database, cause);
        }
    }
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    const QString text = MessageScript::Shown()[0].text;
    EXPECT_EQ(text.count(cause), 1) << text.toStdString();
    QStringList expected = {
        "1 of 30 tracks could not be tagged as asked; 28 of 30 tracks were tagged, but the "
        "library database could not be updated for them; the others were written.",
        "",
        "The tags of these tracks were written, but the library database could not be "
        "updated ("
            + cause + "):",
        track(1)};
    // Twenty tracks are named, each kind of failure at least once; the rest are counted.
    for (int i = 4; i <= 21; ++i)
        expected << track(i);
    expected << "... and 9 more."
             << ""
             << track(2) + ": An error occured whilst trying updating Tag3v2, changes are discarded (No space left "
                           "on device)";
    EXPECT_EQ(text.toStdString(), expected.join('\n').toStdString());
}

TEST_F(TaggingFixture, AWriteThatFailsNamesItsCauseInTheRunsReport)
{
    // A track its user may change in a folder that takes no new file: the rewrite cannot be
    // made, and the report says why rather than only that it failed.
    makeLibrary();
    const QString folder = root + "/Loose";
    for (const QString& f : {dir.path(), root})
        ::chmod(QFile::encodeName(f), 0777);
    ::chmod(QFile::encodeName(path(UntaggedName)), 0666);
    ::chmod(QFile::encodeName(folder), 0555);
    const QByteArray before = ReadAll(path(UntaggedName));
    const int code = AsOtherUser([&] {
        MessageScript::Start();
        if (!tagger.QuickRetag({rowOf(UntaggedName)}).isEmpty())
            return 1;
        const QList<platform::MessageRecord> boxes = MessageScript::Shown();
        if (boxes.size() != 1 || boxes[0].title != "Tag update error")
            return 2;
        return boxes[0].text == "An error occured whilst trying updating Tag3v2, changes are discarded\nNo file can "
                                "be written in " + folder + ": Permission denied"
                   ? 0
                   : 3;
    });
    ::chmod(QFile::encodeName(folder), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadAll(path(UntaggedName)), before);
}

TEST_F(TaggingFixture, QuickRetagWritesEachTrackAgainFromItsOwnValues)
{
    makeLibrary();
    const QByteArray trailer = SampleId3v1Trailer();
    addToPlaylist(ClosingName);
    addToPlaylist(ClosingName);  // listed twice: the first entry follows
    std::vector<int> all{0, 1, 2, 3};
    const QStringList written = tagger.QuickRetag(all, "Retagging all Files...", "Retagging Track ");
    EXPECT_EQ(written.size(), 4);
    EXPECT_EQ(ui.phases.last(), "Retagging all Files...");
    EXPECT_EQ(ui.items.last(), "Retagging Track " + V1OnlyName);
    EXPECT_EQ(ui.locks, 1);
    EXPECT_EQ(ui.unlocks, 1);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // The tagged track: its values, comment, other frames and cover stay; its play time is now
    // in the tag; the trailer is not touched.
    const auto tagged = MutagenFrames(path(TaggedName));
    EXPECT_EQ(FrameText(tagged, "TPE1"), "Artist One");
    EXPECT_EQ(FrameText(tagged, "TRCK"), "07");
    EXPECT_EQ(FrameText(tagged, "COMM"), "my own note");
    EXPECT_TRUE(tagged.contains("TXXX"));
    EXPECT_EQ(Picture(tagged), cover);
    EXPECT_FALSE(FrameText(tagged, "TLEN").isEmpty());
    EXPECT_TRUE(ReadAll(path(TaggedName)).endsWith(trailer));
    // The untagged track after it: the defaults, none of the tagged track's values.
    const auto untagged = MutagenFrames(path(UntaggedName));
    EXPECT_EQ(FrameText(untagged, "TPE1"), "Unknown Artist");
    EXPECT_EQ(FrameText(untagged, "TCON"), "Unknown");
    EXPECT_FALSE(untagged.contains("APIC"));
    EXPECT_EQ(FrameText(untagged, "COMM"), tagengine::DefaultTagComment);
    EXPECT_FALSE(ReadAll(path(UntaggedName)).contains("TAG"));  // no trailer made
    // The ID3v1.1-only track: its trailer's values.
    const auto v1only = MutagenFrames(path(V1OnlyName));
    EXPECT_EQ(FrameText(v1only, "TPE1"), "V1 Artist");
    EXPECT_EQ(FrameText(v1only, "TALB"), "V1 Album");
    EXPECT_EQ(FrameText(v1only, "TYER"), "1998");
    EXPECT_EQ(FrameText(v1only, "TCON"), GenreList().at(8));
    EXPECT_EQ(row(V1OnlyName).Artist, "V1 Artist");
    EXPECT_EQ(tableRow(V1OnlyName).Artist, "V1 Artist");
    // The rows and the first playlist entry show the measured time.
    EXPECT_FALSE(row(ClosingName).Time.isEmpty());
    EXPECT_EQ(tableRow(ClosingName).Time, row(ClosingName).Time);
    EXPECT_EQ(playlist.Row(1).Time, row(ClosingName).Time);
    EXPECT_EQ(playlist.Row(1).Title, "Closing");
    EXPECT_EQ(playlist.Row(2).Title, "stale");
}

TEST_F(TaggingFixture, QuickRetagOfACopiedLibraryRewritesOnlyTheCopysTracks)
{
    makeLibrary();
    ASSERT_TRUE(lib.ClearLibrary());
    const QString copy = dir.path() + "/music-copy";
    ASSERT_EQ(QProcess::execute("cp", {"-a", root, copy}), 0);
    QHash<QString, QByteArray> original;
    for (const QString& name : {TaggedName, ClosingName, UntaggedName, V1OnlyName})
        original.insert(path(name), ReadAll(path(name)));

    lib.OpenLibraryFolder(copy);
    ASSERT_EQ(lib.List().Count(), 4);
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << lib.List().Row(i).Path();
    for (const QString& p : paths)
        EXPECT_TRUE(p.startsWith(copy + "/")) << p.toStdString();
    const QStringList written = tagger.QuickRetag({0, 1, 2, 3}, "Retagging all Files...", "Retagging Track ");
    EXPECT_EQ(written, paths);
    EXPECT_EQ(FrameText(MutagenFrames(copy + "/Loose/" + UntaggedName), "TPE1"), "Unknown Artist");

    // A row that names a file outside the library folder is told as such: nothing is written.
    const QString outside = path(TaggedName);
    engine.ReadTagV2(outside);
    const int at = lib.AddTrack(library::RowFromTag(engine.Tag2Info, outside), false);
    ASSERT_GE(at, 0);
    platform::MessageScript::Stop();
    platform::MessageScript::Start();
    EXPECT_TRUE(tagger.QuickRetag({at}).isEmpty());
    ASSERT_EQ(platform::MessageScript::Shown().size(), 1);
    EXPECT_EQ(platform::MessageScript::Shown()[0].title, "Outside the library");
    EXPECT_TRUE(platform::MessageScript::Shown()[0].text.startsWith(outside + " lies outside the library folder"))
        << platform::MessageScript::Shown()[0].text.toStdString();
    for (auto it = original.constBegin(); it != original.constEnd(); ++it)
        EXPECT_EQ(ReadAll(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(TaggingFixture, WritingAnAlbumKeepsEachTracksOwnCommentUnlessOneIsGiven)
{
    makeLibrary();
    addToPlaylist(ClosingName);
    const QString picture = dir.file("album.jpg");
    WriteAll(picture, CoverJpeg(40, 5));
    tagedit::AlbumWrite album;
    for (const QString& name : {ClosingName, TaggedName, UntaggedName}) {
        const library::LibraryRow& r = row(name);
        tagedit::AlbumEntry e;
        e.ListRow = rowOf(name);
        e.ID = r.ID;
        e.Artist = name == UntaggedName ? " Guest " : r.Artist;
        e.Title = " Title of " + name;
        e.Folder = r.Folder;
        e.FileName = r.FileName;
        album.Entries.append(e);
    }
    tagedit::AlbumModel placeholder;
    placeholder.AddPlaceholder();
    album.Entries.append(placeholder.At(1));
    for (int p = 1; p <= album.Entries.size(); ++p) {
        album.Entries[p - 1].Number = tagedit::PositionNumber(p);
        album.Entries[p - 1].Renumbered = album.Entries[p - 1].Included;
    }
    album.Artist = " The Band ";
    album.Album = "Live";
    album.Year = "2003";
    album.Genre = "Rock";
    album.GenreIndex = 17;
    album.CoverFile = picture;

    ui.items.clear();
    const QStringList written = tagger.WriteAlbumTags(album, ui);
    EXPECT_EQ(written, (QStringList{path(ClosingName), path(TaggedName), path(UntaggedName)}));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    EXPECT_TRUE(ui.items.contains("Skipping empty track entree"));
    EXPECT_EQ(ui.items.value(1), "Updating " + ClosingName);  // after the panel's empty first line
    int n = 0;
    for (const QString& name : {ClosingName, TaggedName, UntaggedName}) {
        SCOPED_TRACE(name.toStdString());
        ++n;
        const auto frames = MutagenFrames(path(name));
        EXPECT_EQ(FrameText(frames, "TPE1"), "The Band");
        EXPECT_EQ(FrameText(frames, "TALB"), "Live");
        EXPECT_EQ(FrameText(frames, "TIT2"), "Title of " + name);
        EXPECT_EQ(FrameText(frames, "TRCK"), QString("0%1").arg(n));
        EXPECT_EQ(FrameText(frames, "TCON"), "Rock");
        EXPECT_TRUE(FrameText(frames, "TPE2").isEmpty()) << "no mark was read and none is set";
        EXPECT_EQ(Picture(frames), CoverJpeg(40, 5));
        const auto v1 = MutagenV1(path(name));
        EXPECT_EQ(v1.value("TRCK"), QString::number(n));
        EXPECT_EQ(v1.value("TPE1"), "The Band");
        EXPECT_EQ(v1.value("TCON"), "17");
        EXPECT_EQ(row(name).Album, "Live");
        EXPECT_EQ(tableRow(name).Title, "Title of " + name);
    }
    // Each its own comment; each its own length.
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "COMM"), "my own note");
    EXPECT_EQ(MutagenV1(path(TaggedName)).value("COMM"), "V1 comment");
    EXPECT_EQ(FrameText(MutagenFrames(path(ClosingName)), "COMM"), tagengine::DefaultTagComment);
    EXPECT_EQ(FrameText(MutagenFrames(path(ClosingName)), "TFRM"), "60");
    EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TFRM"), "40");
    // One thumbnail for the album, on every row; the playlist entry follows.
    const int icon = lib.List().RowIcon(rowOf(TaggedName));
    EXPECT_NE(icon, library::ThumbnailCache::Tags);
    EXPECT_EQ(lib.List().RowIcon(rowOf(ClosingName)), icon);
    EXPECT_EQ(lib.List().RowIcon(rowOf(UntaggedName)), icon);
    EXPECT_EQ(rows.LastCoverKey, QString());  // the run's batch has ended
    EXPECT_EQ(playlist.Row(1).Title, "Title of " + ClosingName);
    EXPECT_EQ(playlist.Row(1).Artist, "The Band");

    // A comment given, various artists, no cover: every comment is the one given, each track its
    // own artist. Numbers beyond the trailer's byte are written whole into the ID3v2.3 tag and as
    // no track into the trailer, never wrapped round (300 as 44, 511 as 255).
    album.Comment = "Shared";
    album.VariousArtists = true;
    album.CoverFile.clear();
    const QStringList numbers = {"255", "300", "511"};
    for (int p = 1; p <= 3; ++p)
        album.Entries[p - 1].Number = numbers[p - 1];
    tagger.WriteAlbumTags(album, ui);
    n = 0;
    for (const QString& name : {ClosingName, TaggedName, UntaggedName}) {
        SCOPED_TRACE(name.toStdString());
        const auto frames = MutagenFrames(path(name));
        EXPECT_EQ(FrameText(frames, "TRCK"), numbers[n]);
        const QByteArray file = ReadAll(path(name));
        EXPECT_EQ(quint8(file.at(file.size() - 2)), n == 0 ? 255 : 0) << "the trailer's track";
        ++n;
        EXPECT_EQ(FrameText(frames, "COMM"), "Shared");
        EXPECT_EQ(MutagenV1(path(name)).value("COMM"), "Shared");
        EXPECT_EQ(FrameText(frames, "TPE2"), "Yes");
        EXPECT_EQ(FrameText(frames, "TPE1"), name == UntaggedName ? "Guest" : "Artist One");
        EXPECT_EQ(Picture(frames), CoverJpeg(40, 5));  // the cover stays
    }
    EXPECT_EQ(row(UntaggedName).VA, "Yes");
}

TEST_F(TaggingFixture, ARowTakesTheValuesOfItsWriteWhateverTheEngineHoldsAfterIt)
{
    struct Case {
        const char* name;
        std::function<void(tagedit::LibraryTagger&, int row)> write;
        QString artist;  // what the row and the file hold afterwards
        QString title;
    };
    const Case cases[] = {
        {"quick retag", [](tagedit::LibraryTagger& t, int row) { t.QuickRetag({row}); }, "Artist One", "Opening"},
        {"tag selection",
         [](tagedit::LibraryTagger& t, int row) { t.TagSelectionValue(TagField::Artist, "Menu Artist", {row}); },
         "Menu Artist", "Opening"},
        {"album",
         [this](tagedit::LibraryTagger& t, int row) {
             tagedit::AlbumWrite album;
             tagedit::AlbumEntry e;
             e.ListRow = row;
             e.ID = lib.List().Row(row).ID;
             e.Folder = lib.List().Row(row).Folder;
             e.FileName = lib.List().Row(row).FileName;
             e.Title = "Album Title";
             e.Track = "01";
             album.Entries.append(e);
             album.Artist = "Album Artist";
             album.Album = "First";
             t.WriteAlbumTags(album, ui);
         },
         "Album Artist", "Album Title"},
    };
    makeLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another job reads its own track into the engine while the writer lets the window run.
        QTimer::singleShot(0, [this] {
            engine.Tag2Info.Artist = "Ripped Artist";
            engine.Tag2Info.Title = "Ripped Title";
        });
        c.write(tagger, rowOf(TaggedName));
        EXPECT_EQ(FrameText(MutagenFrames(path(TaggedName)), "TPE1"), c.artist);
        EXPECT_EQ(row(TaggedName).Artist, c.artist);
        EXPECT_EQ(row(TaggedName).Title, c.title);
        EXPECT_EQ(tableRow(TaggedName), row(TaggedName));
    }
}

// Every tag writer writes the new file beside the track before it takes the track's place: that
// temporary file fits beside the longest names a track may have.
TEST_F(TaggingFixture, EveryTagWriterTakesTheLongestNames)
{
    SONGDECK_REQUIRE_TOOLS("mutagen");
    openNewLibrary(root);
    const QString folder = root + "/Long";
    QDir().mkpath(folder);
    const QStringList names = LongTrackNames();
    for (const QString& name : names)
        WriteAll(folder + "/" + name, CbrStream(FrameSpec{}, 20));
    lib.DirectoryScan(folder);
    ASSERT_EQ(lib.List().Count(), 2);
    MessageScript::Stop();
    MessageScript::Start();

    tagedit::TagPanelEditor editor(engine, g, state, rows, lib.Jobs());
    const struct Road {
        const char* what;
        std::function<bool(const QString& name)> write;
        const char* artist = "Written";  // what the track's tag holds afterwards
    } roads[] = {
        {"Write",
         [&](const QString& name) {
             const tagedit::ShownTrack shown = editor.ShowTrack(path(name), rowOf(name) + 1, row(name).ID);
             tagedit::Tag2Panel panel = shown.Tag2;
             panel.Artist = "Written";
             return editor.WriteTag2(panel).Result == tagedit::TagPanelEditor::Outcome::Written;
         }},
        {"album",
         [&](const QString& name) {
             tagedit::AlbumWrite album;
             tagedit::AlbumEntry e;
             e.ListRow = rowOf(name);
             e.ID = row(name).ID;
             e.Title = "Song";
             e.Track = "01";
             e.Folder = folder;
             e.FileName = name;
             album.Entries.append(e);
             album.Artist = "Written";
             album.Album = "Long";
             return tagger.WriteAlbumTags(album, ui).size() == 1;
         }},
        {"Tag Selection",
         [&](const QString& name) {
             return tagger.TagSelectionValue(TagField::Artist, "Written", {rowOf(name)}).size() == 1;
         }},
        {"Quick Retag", [&](const QString& name) { return tagger.QuickRetag({rowOf(name)}).size() == 1; },
         "Unknown Artist"},
        {"ripper tagging",
         [&](const QString& name) {
             ripping::DiscFields disc;
             disc.Artist = "Written";
             disc.Album = "Long";
             return ripping::TagRippedFile(engine, disc, {1, "", "Song", "00:01"}, path(name)).TagV2;
         }},
    };
    for (const Road& road : roads) {
        for (const QString& name : names) {
            SCOPED_TRACE(std::string(road.what) + " " + name.toStdString());
            WriteAll(path(name), CbrStream(FrameSpec{}, 20));  // untagged again
            EXPECT_TRUE(road.write(name));
            EXPECT_EQ(FrameText(MutagenFrames(path(name)), "TPE1"), road.artist);
            EXPECT_TRUE(MessageScript::Shown().isEmpty()) << MessageScript::Shown().value(0).text.toStdString();
            QStringList listed = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            QStringList expected = names;
            listed.sort();
            expected.sort();
            EXPECT_EQ(listed, expected) << "no temporary file is left";
        }
    }
}
