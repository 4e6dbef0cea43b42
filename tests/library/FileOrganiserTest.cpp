// Renaming, relocating, removing, erasing and copying library tracks through the file organiser:
// files, list rows, table rows and what the playlist hears stay in step, and no file is lost.
#include "LibraryFixture.h"

#include "library/FileOrganiser.h"
#include "platform/FileDialogs.h"
#include "support/Mp3Fixtures.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>

using namespace songdeck;
using namespace songdeck::test;
using library::CommandScope;
using library::FileOrganiser;
namespace MessageScript = platform::MessageScript;
using platform::MsgAnswer;

namespace {

class FileOrganiserTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        platform::DialogScript::Start();
        root = dir.path() + "/lib";
        openNewLibrary(root);
        g.CurrentOptionSection = "MP3Options01";
        files.Events.Moved = [this](const QString& from, const QString& to) { events << "moved " + from + " > " + to; };
        files.Events.Replaced = [this](const QString& path) { events << "replaced " + path; };
    }
    void TearDown() override
    {
        platform::DialogScript::Stop();
        LibraryFixture::TearDown();
    }

    // Adds a track by the writers' protocol; returns its path.
    QString add(const QString& relative, const TrackSpec& shape)
    {
        const QString path = relative.startsWith('/') ? relative : root + "/" + relative;
        WriteTrack(path, shape);
        engine.ReadTagV2(path);
        EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        g.LibraryTrackCount = lib.List().Count();
        return path;
    }
    QString pathOf(int row) { return lib.List().Row(row).Path(); }
    int rowOf(const QString& path) { return int(listPaths().indexOf(path)); }
    void unselect()
    {
        lib.Selection().clear();
        lib.Selection().setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QStringList listPaths()
    {
        QStringList paths;
        for (int i = 0; i < lib.List().Count(); ++i)
            paths << pathOf(i);
        return paths;
    }
    void expectInStep()
    {
        QStringList listed = listPaths();
        listed.sort();
        EXPECT_EQ(listed, storedPaths());
        for (const QString& p : listed)
            EXPECT_TRUE(QFile::exists(p)) << p.toStdString();
        EXPECT_EQ(g.LibraryTrackCount, lib.List().Count());
    }
    void select(std::initializer_list<int> rows)
    {
        lib.SelectRow(*rows.begin());
        for (int r : rows)
            lib.Selection().select(lib.List().index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList boxTitles()
    {
        QStringList titles;
        for (const auto& b : MessageScript::Shown())
            titles << b.title;
        return titles;
    }
    QString relative(const QString& path) { return path.mid(root.size() + 1); }
    // A new library of its own for a row of a table, in a folder of the row's name, its boxes
    // recorded from the start.
    void openRowLibrary(const QString& name)
    {
        lib.List().Clear();
        root = dir.path() + "/" + name;
        openNewLibrary(root);
        MessageScript::Stop();
        MessageScript::Start();
    }

    QString root;
    library::NamingPatterns patterns;
    FileOrganiser files{lib, g, engine, patterns};
    QStringList events;
};

}  // namespace

TEST_F(FileOrganiserTest, RenameTrackAndAlbumFamilyFollowThePatterns)
{
    const QString a1 = add("in/a1.mp3", Song("Artist", "Blue", "1", "Rain"));
    add("in/a2.mp3", Song("Artist", "Blue", "2", "Snow?"));
    add("in/guest.mp3", Song("Artist", "Blue", "3", "Sun", true));  // of the artist, on a VA album
    add("in/other.mp3", Song("Other", "Blue", "4", "Wind"));        // another artist's album

    lib.SelectRow(0);
    files.Rename(CommandScope::Track);
    EXPECT_EQ(pathOf(0), root + "/in/Artist - Blue - 01 - Rain.mp3");
    EXPECT_FALSE(QFile::exists(a1));
    EXPECT_EQ(events, QStringList{"moved " + a1 + " > " + pathOf(0)});
    expectInStep();

    // The family of an artist album takes its various-artists rows along, each by its own pattern.
    lib.SelectRow(1);
    files.Rename(CommandScope::Album);
    EXPECT_EQ(lib.List().Row(1).FileName, "Artist - Blue - 02 - Snow.mp3");
    EXPECT_EQ(lib.List().Row(2).FileName, "Blue - 03 - Artist - Sun.mp3");
    EXPECT_EQ(lib.List().Row(3).FileName, "other.mp3");
    expectInStep();
    EXPECT_TRUE(MessageScript::Shown().isEmpty());

    // A name that is already right is left alone: nothing is written, nothing reported.
    events.clear();
    files.Rename(CommandScope::All);
    EXPECT_EQ(lib.List().Row(3).FileName, "Other - Blue - 04 - Wind.mp3");
    EXPECT_EQ(events.size(), 1);
}

TEST_F(FileOrganiserTest, AlbumCommandsRefuseRowsWithoutAKnownAlbum)
{
    struct Case {
        TrackSpec shape;
        bool refused;
        QString text, title;
    };
    const Case cases[] = {
        {Song("Artist", "Unknown Album", "1", "A"), true, "No Artist/Album known for this Track",
         "Unknown Artist/Album"},
        {Song("Unknown Artist", "Real", "1", "A"), true, "No Artist/Album known for this Track",
         "Unknown Artist/Album"},
        {Song("Guest", "", "1", "A", true), true, "No Album known for this Track", "Unknown Album"},
        {Song("Unknown Artist", "Hits", "1", "A", true), false, "", ""},  // the artist is not asked of VA rows
    };
    int n = 0;
    for (const Case& c : cases) {
        MessageScript::Stop();
        MessageScript::Start();
        const QString path = add(QString("refuse/%1.mp3").arg(++n), c.shape);
        lib.SelectRow(lib.List().Count() - 1);
        files.Rename(CommandScope::Album);
        files.Remove(CommandScope::Album);
        const auto shown = MessageScript::Shown();
        if (!c.refused) {
            EXPECT_TRUE(shown.isEmpty());
            continue;
        }
        ASSERT_EQ(shown.size(), 2) << n;
        EXPECT_EQ(shown[0].text, c.text);
        EXPECT_EQ(shown[0].title, c.title);
        EXPECT_EQ(shown[1].text, c.text + ", please use 'Remove Track'");
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(pathOf(lib.List().Count() - 1), path);
    }
}

TEST_F(FileOrganiserTest, LetterCaseRenamesAndTheTracksOwnFileUnderAnotherName)
{
    patterns.FileName[0].FileNameDetailOn = {true, false, false, true, false, false};
    const QString lower = add("my artist - first song.mp3", Song("My Artist", "A", "1", "First Song"));
    lib.SelectRow(0);
    files.Rename(CommandScope::Track);
    EXPECT_EQ(pathOf(0), root + "/My Artist - First Song.mp3");
    EXPECT_FALSE(QFile::exists(lower));
    EXPECT_FALSE(QFile::exists(root + "/zelwk"));
    expectInStep();

    // A second name of the track's own file at the new name: never replaced or deleted; the
    // track stays where it was, with its row, and no scratch folder is left.
    const QString other = add("b.mp3", Song("Band", "A", "1", "Song"));
    const QString link = root + "/Band - Song.mp3";
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(link).constData()), 0);
    lib.SelectRow(1);
    files.Rename(CommandScope::Track);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(link));
    EXPECT_EQ(pathOf(1), other);
    EXPECT_FALSE(QFile::exists(root + "/zelwk"));
    EXPECT_EQ(boxTitles(), QStringList{"Rename failure"});
}

TEST_F(FileOrganiserTest, TheReplacementQuestionDecidesAndAnUnrelatedFileIsNeverReplaced)
{
    const QString taken = add("Artist - Album - 01 - Song.mp3", Song("Artist", "Album", "1", "Song"));
    const QString copy = add("copy.mp3", Song("Artist", "Album", "1", "Song", false));
    const QString later = add("later.mp3", Song("Artist", "Album", "2", "Later"));
    const QByteArray copyBytes = ReadAll(copy);
    test::WriteAll(copy, copyBytes + "x");  // tell the two files apart

    // Enter alone keeps the other track: No is the default, and the box says whose file it is.
    lib.SelectRow(1);
    files.Rename(CommandScope::Track);
    EXPECT_EQ(MessageScript::Shown().last().title, "Confirm replacement");
    EXPECT_EQ(MessageScript::Shown().last().text, taken + " exists.\n\rDo you want to replace this file?\n\r\n\r"
                                                           "This file is another track of the library: Artist - Song.");
    EXPECT_EQ(MessageScript::Shown().last().defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(listPaths(), QStringList({taken, copy, later}));
    EXPECT_EQ(ReadAll(taken), copyBytes);
    EXPECT_TRUE(events.isEmpty());

    // Yes: the other file's place is taken, its row leaves; the walk still reaches the row after.
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    g.LibraryTrackCount = 3;
    files.Rename(CommandScope::All);
    EXPECT_EQ(listPaths(), QStringList({taken, root + "/Artist - Album - 02 - Later.mp3"}));
    EXPECT_EQ(ReadAll(taken), copyBytes + "x");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "2");
    expectInStep();
    EXPECT_EQ(events.mid(0, 2), QStringList({"replaced " + taken, "moved " + copy + " > " + taken}));

    // A file at the new name that no row describes is not the library's to replace.
    MessageScript::Stop();
    MessageScript::Start();
    const QString stranger = root + "/Artist - Album - 03 - Third.mp3";
    test::WriteAll(stranger, "the user's own file");
    const QString third = add("third.mp3", Song("Artist", "Album", "3", "Third"));
    lib.SelectRow(2);
    files.Rename(CommandScope::Track);
    EXPECT_EQ(ReadAll(stranger), "the user's own file");
    EXPECT_TRUE(QFile::exists(third));
    EXPECT_EQ(pathOf(2), third);
    ASSERT_EQ(boxTitles(), QStringList{"Rename failure"});
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains(stranger));
}

TEST_F(FileOrganiserTest, AJobNeverReplacesAFileItPlacedAndItsReportNamesTheTrackLeftForIt)
{
    // A deluxe set whose two discs share file names (relocating) or titles (renaming), every
    // question answered Yes. Disc 2's intro would take the place this run gave disc 1's: it keeps
    // its own, asked nothing, and the one report names it with disc 1's track. The old bonus track
    // was there before the job: its question stays, and Yes replaces it. Disc 2's "INTRO" would
    // take the same name, whatever the file system: on FAT and NTFS drives the two are one file.
    enum class Command { Rename, Relocate };
    const struct {
        const char* name;
        Command command;
        CommandScope scope;
        bool otherCase = false;
    } cases[] = {
        {"relocate all", Command::Relocate, CommandScope::All},
        {"relocate album", Command::Relocate, CommandScope::Album},
        {"relocate selection", Command::Relocate, CommandScope::Selection},
        {"relocate all, a name in other letter case", Command::Relocate, CommandScope::All, true},
        {"rename all", Command::Rename, CommandScope::All},
        {"rename album", Command::Rename, CommandScope::Album},
        {"rename selection", Command::Rename, CommandScope::Selection},
        {"rename all, a title in other letter case", Command::Rename, CommandScope::All, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openRowLibrary(c.name);
        const bool relocate = c.command == Command::Relocate;
        const QString intro2 = c.otherCase ? "INTRO" : "Intro";
        TrackSpec secondIntro = Song("Artist", "Deluxe", "1", intro2);
        secondIntro.frames = 9;  // tells the two intros apart
        // Relocating keeps the file names, which the discs' folders share; renaming names the
        // files by their tags, and the discs share one folder. The old bonus is an earlier take
        // already at its place.
        TrackSpec oldTake = Song("Artist", "Deluxe", "3", "Bonus");
        oldTake.frames = 10;
        const QString oldBonus =
            add(relocate ? "A/Artist/Deluxe/03 Bonus.mp3" : "in/Artist - Deluxe - 03 - Bonus.mp3", oldTake);
        const QString d1 =
            add(relocate ? "in/Disc 1/01 Intro.mp3" : "in/1-01.mp3", Song("Artist", "Deluxe", "1", "Intro"));
        const QString bonus =
            add(relocate ? "in/Disc 1/03 Bonus.mp3" : "in/1-03.mp3", Song("Artist", "Deluxe", "3", "Bonus"));
        const QString d2 = add(relocate ? "in/Disc 2/01 " + intro2 + ".mp3" : "in/2-01.mp3", secondIntro);
        const QString outro =
            add(relocate ? "in/Disc 2/02 Outro.mp3" : "in/2-02.mp3", Song("Artist", "Deluxe", "2", "Outro"));
        const QString placed =
            root + (relocate ? "/A/Artist/Deluxe/01 Intro.mp3" : "/in/Artist - Deluxe - 01 - Intro.mp3");
        const QString outroPlace =
            root + (relocate ? "/A/Artist/Deluxe/02 Outro.mp3" : "/in/Artist - Deluxe - 02 - Outro.mp3");
        const QByteArray d1Bytes = ReadAll(d1), d2Bytes = ReadAll(d2), bonusBytes = ReadAll(bonus);
        for (int i = 0; i < 4; ++i)
            MessageScript::QueueAnswer(MsgAnswer::Yes);

        lib.SelectRow(rowOf(d1));
        if (c.scope == CommandScope::Selection)
            select({0, 1, 2, 3, 4});
        if (relocate)
            files.Relocate(c.scope);
        else
            files.Rename(c.scope);

        const auto shown = MessageScript::Shown();
        ASSERT_EQ(boxTitles(), QStringList({"Confirm replacement", relocate ? "Relocate report" : "Rename report"}));
        EXPECT_TRUE(shown[0].text.startsWith(oldBonus + " exists.")) << shown[0].text.toStdString();
        EXPECT_EQ(shown[1].text,
                  (relocate ? "These tracks were left where they are: each would take a place this relocation had "
                              "given to another track:\r\n"
                            : "These tracks keep their names: each would take a name this rename had given to "
                              "another track:\r\n")
                      + d2 + ": " + placed + " was given to Artist - Intro.");
        EXPECT_EQ(ReadAll(placed), d1Bytes);
        EXPECT_EQ(ReadAll(d2), d2Bytes);
        EXPECT_EQ(ReadAll(oldBonus), bonusBytes);
        EXPECT_TRUE(QFile::exists(outroPlace));
        QStringList expected{placed, d2, oldBonus, outroPlace};
        expected.sort();
        EXPECT_EQ(Mp3FilesBelow(root), expected);
        EXPECT_EQ(storedPaths(), expected);
        expectInStep();
    }
}

TEST_F(FileOrganiserTest, AMissingFileIsReportedAndTheSelectionGoesOn)
{
    const QString gone = add("gone.mp3", Song("A", "B", "1", "Gone"));
    add("here.mp3", Song("A", "B", "2", "Here"));
    QFile::remove(gone);
    select({0, 1});
    files.Rename(CommandScope::Selection);
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(MessageScript::Shown()[0].text,
              "The files of these tracks could not be found. Please refresh your library first:\r\n" + gone);
    EXPECT_EQ(MessageScript::Shown()[0].title, "Rename report");
    EXPECT_EQ(MessageScript::Shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(pathOf(0), gone);
    EXPECT_EQ(pathOf(1), root + "/A - B - 02 - Here.mp3");
}

TEST_F(FileOrganiserTest, UnsafeTagTextStaysInsideTheLibrary)
{
    add("in/a.mp3", Song("..", "../../x", "1", "a/b"));
    add("in/b.mp3", Song("../..", "..", "2", "/etc/passwd", true));
    unselect();
    files.Rename(CommandScope::All);  // nothing selected: nothing at all
    EXPECT_EQ(pathOf(0), root + "/in/a.mp3");

    lib.SelectRow(0);
    files.Rename(CommandScope::All);
    files.Relocate(CommandScope::All);
    const QStringList paths = listPaths();
    ASSERT_EQ(paths.size(), 2);
    for (const QString& p : paths) {
        EXPECT_TRUE(library::PathInsideFolder(p, root)) << p.toStdString();
        EXPECT_EQ(QDir::cleanPath(p), p);
    }
    EXPECT_TRUE(paths.contains(root + "/_#_/_/_.._.._x/_.. - .._.._x - 01 - a_b.mp3"))
        << paths.join(" | ").toStdString();
    expectInStep();
    EXPECT_FALSE(QFile::exists(root + "/in"));
    EXPECT_TRUE(QFile::exists(root + "/Songdeck.mdb"));
}

TEST_F(FileOrganiserTest, RelocateCarriesTheFolderPicturesAndRemovesEmptiedFolders)
{
    // Rippers and taggers write the pictures' names in any letter case: each goes under the name
    // it has, and a new folder that has a picture in any letter case keeps its own.
    const struct {
        const char* name;
        QString folderPicture, smallPicture;  // as the old album folder has them
    } cases[] = {
        {"as written", "Folder.jpg", "AlbumArtSmall.jpg"},
        {"lower case", "folder.jpg", "albumartsmall.jpg"},
        {"upper case", "FOLDER.JPG", "ALBUMARTSMALL.JPG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lib.List().Clear();
        root = dir.path() + "/" + c.name;
        openNewLibrary(root);
        patterns.ArtistInitialFolder = true;
        events.clear();
        const QString old = add("old/deep/album/x.mp3", Song("Artist", "Album", "1", "X"));
        test::WriteAll(root + "/old/deep/album/" + c.folderPicture, "folder picture");
        test::WriteAll(root + "/old/deep/album/" + c.smallPicture, "small picture");
        test::WriteAll(root + "/old/deep/album/desktop.ini", "[.ShellClassInfo]");
        test::WriteAll(root + "/old/keep.txt", "stays");
        const QString second = add("old/two/y.mp3", Song("Band", "Disc", "1", "Y"));
        QDir().mkpath(root + "/Band/Disc");
        test::WriteAll(root + "/Band/Disc/Folder.jpg", "already there");  // pattern without initials below
        test::WriteAll(root + "/old/two/" + c.folderPicture, "stays behind");

        lib.SelectRow(0);
        files.Relocate(CommandScope::Track);
        const QString moved = root + "/A/Artist/Album/x.mp3";
        EXPECT_TRUE(QFile::exists(moved));
        EXPECT_FALSE(QFile::exists(old));
        EXPECT_EQ(ReadAll(root + "/A/Artist/Album/" + c.folderPicture), "folder picture");
        EXPECT_EQ(ReadAll(root + "/A/Artist/Album/" + c.smallPicture), "small picture");
        EXPECT_FALSE(QFile::exists(root + "/old/deep"));  // album and its empty parent removed
        EXPECT_EQ(ReadAll(root + "/old/keep.txt"), "stays");
        EXPECT_EQ(events, QStringList{"moved " + old + " > " + moved});
        expectInStep();
        EXPECT_EQ(lib.List().Row(lib.SelectedRow()).FileName, "x.mp3");  // sorted, then found again

        // The new folder has its own picture: the old one stays, so the old folder stays too.
        patterns.ArtistInitialFolder = false;
        lib.MP3Find("y.mp3", 0, 1, false);
        files.Relocate(CommandScope::Track);
        EXPECT_TRUE(QFile::exists(root + "/Band/Disc/y.mp3"));
        EXPECT_FALSE(QFile::exists(second));
        EXPECT_EQ(FolderEntries(root + "/Band/Disc"), QStringList({"Folder.jpg", "y.mp3"}));
        EXPECT_EQ(ReadAll(root + "/Band/Disc/Folder.jpg"), "already there");
        EXPECT_EQ(ReadAll(root + "/old/two/" + c.folderPicture), "stays behind");
        expectInStep();
    }
}

TEST_F(FileOrganiserTest, ALetterCaseFolderChangeRenamesTheFolderWithAllItsTracks)
{
    const QString one = add("A/artist/Album/1.mp3", Song("Artist", "Album", "1", "One"));
    const QString two = add("A/artist/Album/2.mp3", Song("Artist", "Album", "2", "Two"));
    add("A/artist/Album/sub/3.mp3", Song("Artist", "Sub", "3", "Three"));
    lib.SelectRow(0);
    files.Relocate(CommandScope::Track);
    EXPECT_TRUE(QFile::exists(root + "/A/Artist/Album/1.mp3"));
    EXPECT_TRUE(QFile::exists(root + "/A/Artist/Album/2.mp3"));
    EXPECT_FALSE(QFile::exists(root + "/A/artist"));  // emptied by the rename
    QStringList listed = listPaths();
    listed.sort();
    EXPECT_EQ(listed, QStringList({root + "/A/Artist/Album/1.mp3", root + "/A/Artist/Album/2.mp3",
                                   root + "/A/Artist/Album/sub/3.mp3"}));
    expectInStep();
    EXPECT_TRUE(events.contains("moved " + two + " > " + root + "/A/Artist/Album/2.mp3"));
    EXPECT_TRUE(events.contains("moved " + one + " > " + root + "/A/Artist/Album/1.mp3"));
}

TEST_F(FileOrganiserTest, RelocateAsksBeforeReplacingAndReportsAFailedMove)
{
    const QString track = add("in/song.mp3", Song("Artist", "Album", "1", "Song"));
    const QString target = root + "/A/Artist/Album/song.mp3";
    const QString other = add("A/Artist/Album/song.mp3", Song("Artist", "Album", "9", "Other"));
    const QByteArray trackBytes = ReadAll(track);

    lib.SelectRow(rowOf(track));
    files.Relocate(CommandScope::Track);  // Enter alone: No
    EXPECT_EQ(MessageScript::Shown().last().text, target + " exists.\n\rDo you want to replace this file?\n\r\n\r"
                                                            "This file is another track of the library: Artist - Other.");
    EXPECT_EQ(MessageScript::Shown().last().defaultButton, platform::MsgDefault::Second);
    EXPECT_EQ(ReadAll(track), trackBytes);
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(lib.List().Count(), 2);

    // Yes: the track takes the place of the other file, whose row leaves the library.
    MessageScript::QueueAnswer(MsgAnswer::Yes);
    lib.SelectRow(rowOf(track));
    files.Relocate(CommandScope::Track);
    EXPECT_EQ(ReadAll(target), trackBytes);
    EXPECT_EQ(listPaths(), QStringList{target});
    EXPECT_EQ(lib.List().Row(0).ID, 1);  // the relocated track's row
    expectInStep();

    // A folder that cannot be made: the box names the track and why; it keeps its place and row.
    const QString stuck = add("in/stuck.mp3", Song("Blocked", "Album", "1", "Stuck"));
    test::WriteAll(root + "/B", "a file where the initial folder would go");
    lib.SelectRow(rowOf(stuck));
    files.Relocate(CommandScope::Track);
    EXPECT_EQ(MessageScript::Shown().last().title, "Relocate failure");
    EXPECT_EQ(MessageScript::Shown().last().text, "The following track couldn't be relocated:\n\r" + stuck + "\n\r"
                                                      "the folder " + root + "/B could not be made (File exists)");
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_GE(rowOf(stuck), 0);
}

TEST_F(FileOrganiserTest, AFileThatComesToANewPlaceMidRunIsTakenAsOneThereBeforeTheJob)
{
    // The walk looks at the new places of a block of rows before their turns. A file the user
    // puts at a later track's place meanwhile (here while a question about an earlier track
    // stands) is met as a file there before the job: a rename names it as no track of the
    // library, a relocation asks about it; either way the track and that file stay.
    const struct {
        const char* name;
        bool relocate;
    } cases[] = {{"rename all", false}, {"relocate all", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openRowLibrary(c.name);
        // The second track would take the first one's place (the question, No); the third's
        // place is free when the walk looks.
        add(c.relocate ? "A/Artist/Album/song.mp3" : "in/Artist - Album - 01 - Song.mp3",
            Song("Artist", "Album", "1", "Song"));
        add(c.relocate ? "in/song.mp3" : "in/copy.mp3", Song("Artist", "Album", "1", "Song"));
        const QString later = add("in/later.mp3", Song("Artist", "Album", "2", "Later"));
        const QString laterPlace =
            root + (c.relocate ? "/A/Artist/Album/later.mp3" : "/in/Artist - Album - 02 - Later.mp3");
        MessageScript::WhileShown([laterPlace](const platform::MessageRecord&) {
            if (!QFile::exists(laterPlace))
                test::WriteAll(laterPlace, "the user's own file");
        });

        lib.SelectRow(0);
        if (c.relocate)
            files.Relocate(CommandScope::All);
        else
            files.Rename(CommandScope::All);

        const auto shown = MessageScript::Shown();
        if (c.relocate) {
            ASSERT_EQ(boxTitles(), QStringList({"Confirm replacement", "Confirm replacement"}));
            EXPECT_EQ(shown[1].text, laterPlace + " exists.\n\rDo you want to replace this file?");
        } else {
            ASSERT_EQ(boxTitles(), QStringList({"Confirm replacement", "Rename report"}));
            EXPECT_TRUE(shown[1].text.endsWith(later + ": " + laterPlace + " exists and is no track of this library."))
                << shown[1].text.toStdString();
        }
        EXPECT_EQ(ReadAll(laterPlace), "the user's own file");
        EXPECT_EQ(pathOf(rowOf(later)), later);
        EXPECT_TRUE(QFile::exists(later));
        expectInStep();
    }
}

TEST_F(FileOrganiserTest, RowsOutsideTheLibraryAreNeverErasedOrTidiedAway)
{
    const QString outsideFolder = dir.path() + "/elsewhere";
    const QString outside = add(outsideFolder + "/keep.mp3", Song("Artist", "Album", "1", "Keep"));
    const QString sneaky = add(root + "/../elsewhere/sneaky.mp3", Song("Artist", "Album", "2", "Sneaky"));
    test::WriteAll(outsideFolder + "/Folder.jpg", "not ours");

    select({0, 1});
    files.Erase(CommandScope::Selection);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(sneaky));
    EXPECT_EQ(lib.List().Count(), 2);
    ASSERT_EQ(boxTitles(), QStringList{"Erase failure"});
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains(outside + ": it lies outside the library folder."));

    // Relocating or renaming one leaves it where it is, with its folder and picture, and the end
    // report names it.
    MessageScript::Stop();
    MessageScript::Start();
    lib.SelectRow(rowOf(outside));
    files.Relocate(CommandScope::Track);
    files.Rename(CommandScope::Track);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(pathOf(lib.SelectedRow()), outside);
    EXPECT_FALSE(QFileInfo::exists(root + "/A"));
    EXPECT_EQ(ReadAll(outsideFolder + "/Folder.jpg"), "not ours");
    ASSERT_EQ(boxTitles(), QStringList({"Relocate report", "Rename report"}));
    EXPECT_TRUE(MessageScript::Shown()[0].text.contains(outside));
    EXPECT_TRUE(MessageScript::Shown()[1].text.contains(outside));
}

TEST_F(FileOrganiserTest, RemoveAndEraseTakeExactlyTheCollectedRows)
{
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths << add(QString("t%1.mp3").arg(i), Song("Artist", i < 6 ? "Album" : "Other", QString::number(i), "T"));
    QFile::remove(paths[1]);  // gone outside the program: erased without a word

    select({1, 3, 5});
    files.Erase(CommandScope::Selection);
    EXPECT_EQ(listPaths(), QStringList({paths[0], paths[2], paths[4], paths[6], paths[7]}));
    EXPECT_FALSE(QFile::exists(paths[3]));
    EXPECT_FALSE(QFile::exists(paths[5]));
    EXPECT_EQ(lib.SelectedRow(), 1);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "5");
    expectInStep();

    // Remove leaves the files alone; the album family goes; the last row is selected after it.
    lib.SelectRow(0);
    files.Remove(CommandScope::Album);
    EXPECT_EQ(listPaths(), QStringList({paths[6], paths[7]}));
    EXPECT_TRUE(QFile::exists(paths[0]));
    lib.SelectRow(1);
    files.Remove(CommandScope::Track);
    EXPECT_EQ(lib.SelectedRow(), 0);
    files.Erase(CommandScope::Track);
    EXPECT_EQ(lib.List().Count(), 0);
    EXPECT_EQ(lib.SelectedRow(), -1);
    EXPECT_TRUE(QFile::exists(paths[7]));
    EXPECT_FALSE(QFile::exists(paths[6]));
    EXPECT_EQ(store.Get("MP3Options01", "MP3inLib", ""), "0");
    expectInStep();
}

TEST_F(FileOrganiserTest, EraseChangesNothingWhileTheLibraryFolderCannotBeRead)
{
    // Renamed while the library is open: every file would look missing, and a missing file's
    // row goes when it is erased.
    const QString a = add("in/a.mp3", Song("Artist", "Album", "1", "A"));
    const QString b = add("in/b.mp3", Song("Artist", "Album", "2", "B"));
    ASSERT_TRUE(QDir().rename(root, root + "-moved"));
    select({0, 1});
    files.Erase(CommandScope::Selection);
    lib.SelectRow(0);
    files.Erase(CommandScope::Track);
    ASSERT_TRUE(QDir().rename(root + "-moved", root));

    EXPECT_EQ(listPaths(), QStringList({a, b}));
    expectInStep();
    ASSERT_EQ(boxTitles(), QStringList({"Erase failure", "Erase failure"}));
    EXPECT_TRUE(MessageScript::Shown()[0].text.startsWith("The library folder " + root + " cannot be read"))
        << MessageScript::Shown()[0].text.toStdString();
}

TEST_F(FileOrganiserTest, WhatCannotBeReadOrWrittenKeepsItsFileAndRowAndIsNamedInTheOneBox)
{
    // The user may not read one album folder (its mode 000; a network share that dropped it), or
    // one file of it (mode 000, or 200: copied in by another account). Such a file may well be
    // there, and its tag is unknown, not empty: it keeps its file and its row, and the one
    // report names the folder once, or the file, and why. The other tracks are handled. A folder that
    // is really gone is no unreadable one: its files are missing, and their rows go without a word.
    // A folder that may be entered but not written (111), or a pattern folder that takes no new
    // folder (555), keeps its tracks where they are: the one report names each with its cause.
    enum class Command { Erase, Rename, Relocate };
    const struct {
        const char* name;
        Command command;
        CommandScope scope;
        mode_t folderMode, fileMode;  // of the folder "shut" and of its first track
        const char* says;             // the one box; %1 the library folder
        bool gone = false;            // the folder deleted with its files, not shut
        mode_t patternMode = 0;       // of the pattern's initial folder "A", made beforehand (0: none)
    } cases[] = {
        {"erase selection", Command::Erase, CommandScope::Selection, 0, 0644,
         "Erase failure: The following track(s) couldn't be erased:\r\n%1/shut: the folder cannot be read "
         "(Permission denied); its 4 track(s) keep their files and rows."},
        {"erase album", Command::Erase, CommandScope::Album, 0, 0644,
         "Erase failure: The following track(s) couldn't be erased:\r\n%1/shut: the folder cannot be read "
         "(Permission denied); its 4 track(s) keep their files and rows."},
        {"erase track", Command::Erase, CommandScope::Track, 0, 0644,
         "Erase failure: The following track(s) couldn't be erased:\r\n%1/shut: the folder cannot be read "
         "(Permission denied); its 1 track(s) keep their files and rows."},
        {"rename album", Command::Rename, CommandScope::Album, 0, 0644,
         "Rename report: The following track(s) couldn't be renamed:\r\n%1/shut: the folder cannot be read "
         "(Permission denied); its 4 track(s) keep their files and rows."},
        {"relocate album", Command::Relocate, CommandScope::Album, 0, 0644,
         "Relocate report: The following track(s) couldn't be relocated:\r\n%1/shut: the folder cannot be read "
         "(Permission denied); its 4 track(s) keep their files and rows."},
        {"rename track of a shut file", Command::Rename, CommandScope::Track, 0755, 0,
         "Rename report: The following track(s) couldn't be renamed:\r\n%1/shut/s1.mp3: the file cannot be read "
         "(Permission denied)"},
        {"relocate track of a write-only file", Command::Relocate, CommandScope::Track, 0755, 0200,
         "Relocate report: The following track(s) couldn't be relocated:\r\n%1/shut/s1.mp3: the file cannot be "
         "read (Permission denied)"},
        {"relocate all with a shut file", Command::Relocate, CommandScope::All, 0755, 0,
         "Relocate report: The following track(s) couldn't be relocated:\r\n%1/shut/s1.mp3: the file cannot be "
         "read (Permission denied)"},
        {"erase of a folder that is gone", Command::Erase, CommandScope::Selection, 0755, 0644, "", true},
        {"rename all with a folder that may be entered but not written", Command::Rename, CommandScope::All, 0111, 0644,
         "Rename report: The following track(s) couldn't be renamed:\r\n%1/shut/s1.mp3: Permission denied\r\n"
         "%1/shut/s2.mp3: Permission denied\r\n%1/shut/s3.mp3: Permission denied\r\n"
         "%1/shut/s4.mp3: Permission denied"},
        {"relocate all with a folder that may be entered but not written", Command::Relocate, CommandScope::All, 0111,
         0644,
         "Relocate report: The following track(s) couldn't be relocated:\r\n%1/shut/s1.mp3: Permission denied\r\n"
         "%1/shut/s2.mp3: Permission denied\r\n%1/shut/s3.mp3: Permission denied\r\n"
         "%1/shut/s4.mp3: Permission denied"},
        {"rename track in a folder that may be entered but not written", Command::Rename, CommandScope::Track, 0111,
         0644, "Rename failure: The following track couldn't be renamed:\n\r%1/shut/s1.mp3\n\rPermission denied"},
        {"relocate all into a pattern folder that takes no new folder", Command::Relocate, CommandScope::All, 0755,
         0644,
         "Relocate report: The following track(s) couldn't be relocated:\r\n"
         "%1/shut/s1.mp3: the folder %1/A/Artist could not be made (Permission denied)\r\n"
         "%1/shut/s2.mp3: the folder %1/A/Artist could not be made (Permission denied)\r\n"
         "%1/shut/s3.mp3: the folder %1/A/Artist could not be made (Permission denied)\r\n"
         "%1/shut/s4.mp3: the folder %1/A/Artist could not be made (Permission denied)\r\n"
         "%1/open/o5.mp3: the folder %1/A/Artist could not be made (Permission denied)\r\n"
         "%1/open/o6.mp3: the folder %1/A/Artist could not be made (Permission denied)",
         false, 0555},
        {"relocate track into a pattern folder that takes no new folder", Command::Relocate, CommandScope::Track, 0755,
         0644,
         "Relocate failure: The following track couldn't be relocated:\n\r%1/shut/s1.mp3\n\r"
         "the folder %1/A/Artist could not be made (Permission denied)",
         false, 0555},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lib.List().Clear();
        root = dir.path() + "/" + c.name;
        openNewLibrary(root);
        QStringList shut, open;
        for (int i = 1; i <= 4; ++i)
            shut << add(QString("shut/s%1.mp3").arg(i), Song("Artist", "Album", QString::number(i), "S"));
        for (int i = 5; i <= 6; ++i)
            open << add(QString("open/o%1.mp3").arg(i), Song("Artist", "Album", QString::number(i), "O"));
        // The tracks that keep their files and rows.
        const QStringList kept = c.patternMode != 0 ? shut + open : c.folderMode != 0755 ? shut : shut.mid(0, 1);
        const int key = rowOf(shut[0]);
        if (c.gone) {
            ASSERT_TRUE(QDir(root + "/shut").removeRecursively());
        } else {
            ::chmod(QFile::encodeName(shut[0]).constData(), c.fileMode);
            ::chmod(QFile::encodeName(root + "/shut").constData(), c.folderMode);
        }
        if (c.patternMode != 0) {
            ASSERT_TRUE(QDir().mkpath(root + "/A"));
            ::chmod(QFile::encodeName(root + "/A").constData(), c.patternMode);
        }
        int code = -1;
        const QStringList boxes = AsLibraryUser(
            [&] {
                select({key});
                if (c.scope == CommandScope::Selection)
                    lib.Selection().select(QItemSelection(lib.List().index(0, 0), lib.List().index(5, 0)),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
                if (c.command == Command::Erase)
                    files.Erase(c.scope);
                else if (c.command == Command::Rename)
                    files.Rename(c.scope);
                else
                    files.Relocate(c.scope);
                return 0;
            },
            code);
        ::chmod(QFile::encodeName(root + "/shut").constData(), 0755);
        ::chmod(QFile::encodeName(shut[0]).constData(), 0644);
        ASSERT_EQ(code, 0);

        reopenLibrary();
        if (c.gone) {
            EXPECT_EQ(boxes, QStringList());
            EXPECT_EQ(Mp3FilesBelow(root), QStringList());
            EXPECT_EQ(storedPaths(), QStringList());
            continue;
        }
        EXPECT_EQ(boxes, QStringList{QString(c.says).arg(root)});
        EXPECT_EQ(storedPaths(), Mp3FilesBelow(root));
        // Each file that could not be read or moved is where it was, its row's values its tag's own.
        for (const QString& path : kept) {
            SCOPED_TRACE(path.toStdString());
            const int at = rowOf(path);
            if (at < 0) {
                ADD_FAILURE() << "its row names another file";
                continue;
            }
            EXPECT_EQ(lib.List().Row(at).Artist, "Artist");
            EXPECT_EQ(lib.List().Row(at).Title, shut.contains(path) ? "S" : "O");
        }
        if (c.command == Command::Erase) {
            const QStringList left = c.scope == CommandScope::Track ? open + shut : shut;
            EXPECT_EQ(Mp3FilesBelow(root), left);
        } else if (c.scope != CommandScope::Track && !kept.contains(open[0])) {
            EXPECT_FALSE(storedPaths().contains(open[0])) << "the run stopped at what it could not read";
        }
    }
}

TEST_F(FileOrganiserTest, AnEraseWhoseFolderGoesMidRunStopsOnceAndKeepsEveryRowNotErased)
{
    // Renamed while the job runs, or its disk gone with an empty folder in its place: every file
    // after that looks missing, and a missing file's row goes when it is erased. Or the user may
    // no longer list it nor change its folders (a share that turned read-only and closed): every
    // delete after that fails, one line a track, unless the failure is seen to be the folder's.
    enum class Away { Renamed, EmptyInItsPlace, ShutToTheUser };
    const struct {
        const char* name;
        Away away;
        QString says;  // after the folder's path
    } cases[] = {
        {"renamed", Away::Renamed, " cannot be read (No such file or directory)"},
        {"empty in its place", Away::EmptyInItsPlace, " no longer holds the library's database"},
        {"shut to the user", Away::ShutToTheUser, " cannot be read (Permission denied)"},
    };
    constexpr int Tracks = 150, GoesAt = 100;  // past the first block of noted erasures
    files.SetJobUi(&ui);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lib.List().Clear();
        root = dir.path() + "/" + c.name;
        openNewLibrary(root);
        for (int i = 0; i < Tracks; ++i)
            add(QString("in/%1/t%2.mp3").arg(i % 3).arg(i),
                Song("Artist", "Album", QString::number(i % 20 + 1), QString("Song %1").arg(i)));
        lib.SelectRow(0);
        lib.Selection().select(QItemSelection(lib.List().index(0, 0), lib.List().index(Tracks - 1, 0)),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        MessageScript::Stop();
        MessageScript::Start();
        const QString moved = root + "-moved";
        int rounds = 0;  // one before each track
        const auto shut = [&](mode_t mode, mode_t albums) {
            ::chmod(QFile::encodeName(root).constData(), mode);
            for (int a = 0; a < 3; ++a)
                ::chmod(QFile::encodeName(root + QString("/in/%1").arg(a)).constData(), albums);
        };
        ui.onEvents = [&] {
            if (++rounds != GoesAt)
                return;
            if (c.away == Away::ShutToTheUser) {
                shut(0311, 0555);
                return;
            }
            ASSERT_TRUE(QDir().rename(root, moved));
            if (c.away == Away::EmptyInItsPlace) {
                ASSERT_TRUE(QDir().mkdir(root));
            }
        };
        QStringList boxes;
        if (c.away == Away::ShutToTheUser) {
            int code = -1;
            boxes = AsLibraryUser(
                [&] {
                    files.Erase(CommandScope::Selection);
                    return ui.locks == ui.unlocks && g.LibraryTrackCount == lib.List().Count() ? 0 : 11;
                },
                code);
            shut(0755, 0755);
            ASSERT_EQ(code, 0);
            reopenLibrary();
            g.LibraryTrackCount = lib.List().Count();  // the child's own, held against its list there
        } else {
            files.Erase(CommandScope::Selection);
            if (c.away == Away::EmptyInItsPlace) {
                ASSERT_TRUE(QDir().rmdir(root));
            }
            ASSERT_TRUE(QDir().rename(moved, root));
            for (const auto& b : MessageScript::Shown())
                boxes << b.title + ": " + b.text;
        }
        ui.onEvents = {};

        // The tracks erased before the folder went are gone with their rows; every other one
        // keeps its file and its row.
        const QStringList left = Mp3FilesBelow(root);
        EXPECT_EQ(left.size(), Tracks - (GoesAt - 1));
        QStringList rows = listPaths();
        rows.sort();
        EXPECT_EQ(rows, left);
        expectInStep();
        EXPECT_EQ(platform::SettingsStore(store.path()).Get("MP3Options01", "MP3inLib", ""),
                  QString::number(left.size()));
        EXPECT_EQ(ui.locks, ui.unlocks);
        ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
        const QString text = boxes[0];
        EXPECT_TRUE(text.startsWith("Erase failure: The library folder " + root + c.says)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString("Erasing stopped after %1 of %2 track(s)").arg(GoesAt - 1).arg(Tracks)))
            << text.toStdString();
    }
}

TEST_F(FileOrganiserTest, CopyAsksBeforeReplacingAndReportsWhatFailed)
{
    const QString a = add("a.mp3", Song("Artist", "Album", "1", "A"));
    const QString b = add("b.mp3", Song("Artist", "Album", "2", "B"));
    const QString c = add("c.mp3", Song("Artist", "Album", "3", "C"));
    QFile::remove(c);
    const QString target = dir.path() + "/stick";
    QDir().mkpath(target);
    test::WriteAll(target + "/b.mp3", "the stick's own b");

    platform::DialogScript::QueueAnswer({target});
    select({0, 1, 2});
    files.Copy(CommandScope::Selection);  // Enter alone at the question: No
    EXPECT_EQ(ReadAll(target + "/a.mp3"), ReadAll(a));
    EXPECT_EQ(ReadAll(target + "/b.mp3"), "the stick's own b");
    ASSERT_EQ(boxTitles(), QStringList({"Confirm replacement", "Copy failure"}));
    EXPECT_EQ(MessageScript::Shown()[0].defaultButton, platform::MsgDefault::Second);
    EXPECT_TRUE(MessageScript::Shown()[1].text.startsWith("The following track(s) couldn't be copied to " + target));
    EXPECT_TRUE(MessageScript::Shown()[1].text.contains(c));
    EXPECT_EQ(lib.List().Count(), 3);

    MessageScript::QueueAnswer(MsgAnswer::Yes);
    platform::DialogScript::QueueAnswer({target});
    lib.SelectRow(1);
    files.Copy(CommandScope::Track);
    EXPECT_EQ(ReadAll(target + "/b.mp3"), ReadAll(b));

    // Cancelling the folder copies nothing; the album is tested only after the folder was chosen.
    const int dialogs = int(platform::DialogScript::Shown().size());
    files.Copy(CommandScope::Album);
    EXPECT_EQ(platform::DialogScript::Shown().size(), dialogs + 1);
    QStringList names = QDir(target).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, QStringList({"a.mp3", "b.mp3"}));
}

// ---- when the library database refuses to change ----

TEST_F(FileOrganiserTest, ARefusedWriteStopsTheCommandWithEveryFileWhereItsRowSaysAndOneBox)
{
    struct Case {
        const char* name;
        FailingDisk::Fault how;
        std::function<void(FileOrganiser&)> run;
    };
    const Case cases[] = {
        {"rename read-only", FailingDisk::Fault::ReadOnly, [](FileOrganiser& f) { f.Rename(CommandScope::All); }},
        {"rename full", FailingDisk::Fault::Full, [](FileOrganiser& f) { f.Rename(CommandScope::All); }},
        {"relocate read-only", FailingDisk::Fault::ReadOnly, [](FileOrganiser& f) { f.Relocate(CommandScope::All); }},
        {"relocate full", FailingDisk::Fault::Full, [](FileOrganiser& f) { f.Relocate(CommandScope::All); }},
        {"relocate track full", FailingDisk::Fault::Full, [](FileOrganiser& f) { f.Relocate(CommandScope::Track); }},
        {"remove read-only", FailingDisk::Fault::ReadOnly, [](FileOrganiser& f) { f.Remove(CommandScope::Selection); }},
        {"remove full", FailingDisk::Fault::Full, [](FileOrganiser& f) { f.Remove(CommandScope::Selection); }},
        {"erase read-only", FailingDisk::Fault::ReadOnly, [](FileOrganiser& f) { f.Erase(CommandScope::Selection); }},
        {"erase full", FailingDisk::Fault::Full, [](FileOrganiser& f) { f.Erase(CommandScope::Selection); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lib.List().Clear();
        root = dir.path() + "/" + c.name;
        openNewLibrary(root);
        for (int i = 1; i <= 4; ++i)
            add(QString("in/t%1.mp3").arg(i), Song("Artist", "Album", QString::number(i), QString("Song %1").arg(i)));
        const QStringList before = Mp3FilesBelow(root);
        select({0, 1, 2, 3});
        MessageScript::Stop();
        MessageScript::Start();

        disk.Set(c.how);
        c.run(files);
        disk.Set(FailingDisk::Fault::None);

        EXPECT_EQ(Mp3FilesBelow(root), before);  // nothing moved, nothing erased
        EXPECT_EQ(lib.List().Count(), 4);
        expectInStep();
        ASSERT_EQ(boxTitles(), QStringList{"Library database error"});
        EXPECT_TRUE(MessageScript::Shown()[0].text.contains(FaultWords(c.how)))
            << MessageScript::Shown()[0].text.toStdString();
    }
}

TEST_F(FileOrganiserTest, ALibraryMadeWritableWhileOpenReadOnlyTakesTheNextRenameAndLeavesNoFilesBeside)
{
    add("in/a.mp3", Song("Artist", "Album", "1", "First"));
    add("in/b.mp3", Song("Artist", "Album", "2", "Second"));
    lib.CloseLibraryConnection();
    const QString database = g.LibraryDatabasePath;
    const QStringList before = FolderEntries(root);
    const QStringList tracks = Mp3FilesBelow(root);
    // The library belongs to an ordinary user (root writes every file whatever its mode), who
    // made its database read-only.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ASSERT_EQ(QProcess::execute("chown", {"-R", "65534:65534", root}), 0);
    ::chmod(QFile::encodeName(database).constData(), 0444);
    const QString renamed = root + "/in/Artist - Album - 01 - First.mp3";
    const int code = AsOtherUser([&] {
        MessageScript::Stop();
        MessageScript::Start();
        if (!lib.OpenLibraryConnection() || !lib.LoadLibraryRows() || lib.List().Count() != 2)
            return 10;
        lib.SelectRow(0);
        files.Rename(CommandScope::All);
        // Refused, naming the file that is read-only.
        const QString cause = library::LibraryDatabase::CauseText(
            library::LibraryDatabase::Failure::NotWritable, database, library::LibraryDatabase::ReadOnlyPart::File);
        if (MessageScript::Shown().size() != 1 || !MessageScript::Shown()[0].text.contains(cause))
            return 11;
        if (Mp3FilesBelow(root) != tracks)
            return 12;
        // Made writable while the program runs, it takes the next rename.
        ::chmod(QFile::encodeName(database).constData(), 0644);
        files.Rename(CommandScope::All);
        if (MessageScript::Shown().size() != 1 || !QFile::exists(renamed) || pathOf(0) != renamed)
            return 13;
        lib.CloseLibraryConnection();
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Its rows name the renamed files; nothing is left beside the database.
    EXPECT_EQ(FolderEntries(root), before);
    ASSERT_TRUE(lib.OpenLibraryConnection());
    EXPECT_TRUE(storedPaths().contains(renamed)) << storedPaths().join(", ").toStdString();
}

TEST_F(FileOrganiserTest, ADiskThatFillsMidRunStopsTheRunAndTheFilesNotKeptGoBack)
{
    constexpr int Tracks = 70;  // more than one block of noted moves
    for (const bool relocate : {false, true}) {
        SCOPED_TRACE(relocate ? "relocate" : "rename");
        lib.List().Clear();
        root = dir.path() + (relocate ? "/relocate" : "/rename");
        openNewLibrary(root);
        for (int i = 1; i <= Tracks; ++i)
            add(QString("in/%1/t%2.mp3").arg(i % 2).arg(i),
                Song("Artist", "Album", QString::number(i), QString("Song %1").arg(i)));
        lib.SelectRow(0);
        MessageScript::Stop();
        MessageScript::Start();
        // The disk fills while the tracks are on their way.
        files.SetJobUi(&ui);
        int rounds = 0;
        ui.onEvents = [&] {
            if (++rounds == Tracks - 3)
                disk.Set(FailingDisk::Fault::Full);
        };
        if (relocate)
            files.Relocate(CommandScope::All);
        else
            files.Rename(CommandScope::All);
        ui.onEvents = {};
        disk.Set(FailingDisk::Fault::None);

        // The tracks whose rows were kept moved; the others are where they were, with their rows.
        const int moved = int(Mp3FilesBelow(root).filter(relocate ? "/A/Artist/Album/" : "Artist - Album - ").size());
        EXPECT_GT(moved, 0);
        EXPECT_LT(moved, Tracks);
        EXPECT_EQ(Mp3FilesBelow(root), storedPaths());
        expectInStep();
        ASSERT_EQ(boxTitles(), QStringList{"Library database error"});
        EXPECT_TRUE(MessageScript::Shown()[0].text.contains("is full"));
    }
}

TEST_F(FileOrganiserTest, ARelocatedRelativeLinkStillReachesItsFile)
{
    const QString real = WriteTrack(root + "/store/real.mp3", Song("Artist", "Album", "1", "Linked"));
    const QString link = root + "/in/link.mp3";
    QDir().mkpath(root + "/in");
    ASSERT_EQ(::symlink("../store/real.mp3", QFile::encodeName(link).constData()), 0);
    engine.ReadTagV2(link);
    ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, link), false), 0);
    g.LibraryTrackCount = 1;

    lib.SelectRow(0);
    files.Relocate(CommandScope::Track);
    const QString moved = root + "/A/Artist/Album/link.mp3";
    ASSERT_TRUE(QFileInfo(moved).isSymLink());
    EXPECT_EQ(QFileInfo(moved).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
    char target[512] = {};
    ASSERT_GT(::readlink(QFile::encodeName(moved).constData(), target, sizeof target - 1), 0);
    EXPECT_EQ(QString::fromUtf8(target), "../../../store/real.mp3");  // relative still
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(pathOf(0), moved);
    expectInStep();
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

TEST_F(FileOrganiserTest, TheCleanUpDeletesNothingOutsideTheFoldersTheRunEmptied)
{
    // A folder whose name changes only in letter case is renamed: its parent's and its own
    // settings files stay, as does everything else.
    const QString track = add("A/Artist/album/1.mp3", Song("Artist", "Album", "1", "One"));
    WriteAll(root + "/A/Artist/album/desktop.ini", "own");
    WriteAll(root + "/A/Artist/desktop.ini", "parent's");
    // A track leaving a folder that keeps other things: that folder keeps its settings file.
    add("old/x.mp3", Song("Band", "Disc", "1", "X"));
    WriteAll(root + "/old/keep.txt", "stays");
    WriteAll(root + "/old/desktop.ini", "old's");

    select({0, 1});
    files.Relocate(CommandScope::Selection);
    EXPECT_TRUE(QFile::exists(root + "/A/Artist/Album/1.mp3"));
    EXPECT_FALSE(QFile::exists(track));
    EXPECT_EQ(ReadAll(root + "/A/Artist/desktop.ini"), "parent's");
    EXPECT_EQ(ReadAll(root + "/A/Artist/Album/desktop.ini"), "own");
    EXPECT_TRUE(QFile::exists(root + "/B/Band/Disc/x.mp3"));
    EXPECT_EQ(ReadAll(root + "/old/desktop.ini"), "old's");
    EXPECT_EQ(ReadAll(root + "/old/keep.txt"), "stays");
    expectInStep();
}

TEST_F(FileOrganiserTest, UntaggedTracksKeepTheirNamesAndAreListedAtTheEnd)
{
    // Without a tag every one would be "Unknown Artist - Unknown Album - 00 - Unknown Title.mp3".
    // However many they are, the report names every one.
    QStringList untagged;
    QDir().mkpath(root + "/in");
    for (int i = 0; i < 200; ++i) {
        const QString path = root + QString("/in/%1.mp3").arg(i, 3, 10, QChar('0'));
        test::WriteAll(path, CbrStream(FrameSpec{}, 8));
        engine.ReadTagV2(path);
        ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        untagged << path;
    }
    add("in/tagged.mp3", Song("Artist", "Album", "1", "Song"));
    lib.SelectRow(0);
    files.Rename(CommandScope::All);
    EXPECT_EQ(listPaths(), QStringList(untagged) << root + "/in/Artist - Album - 01 - Song.mp3");
    ASSERT_EQ(boxTitles(), QStringList{"Rename report"});
    const QString report = MessageScript::Shown()[0].text;
    for (const QString& path : untagged)
        EXPECT_TRUE(report.contains(path + "\r\n") || report.endsWith(path)) << path.toStdString();
    EXPECT_FALSE(report.contains("tagged.mp3"));
    EXPECT_FALSE(report.contains(" more.")) << report.toStdString();
    expectInStep();
}

// Copying and relocating across file systems write a temporary file beside the target: it fits
// beside the longest names.
TEST_F(FileOrganiserTest, TheLongestNamesAreCopiedAndRelocatedAcrossFileSystems)
{
    // A file system of its own on the pattern folder "L" (where this process may mount one): the
    // relocation's target lies on another file system than the track.
    const QString patternFolder = root + "/L";
    QDir().mkpath(patternFolder);
    struct Mount {
        QByteArray at;
        bool on = ::mount("songdeck-test", at.constData(), "tmpfs", 0, "size=8m") == 0;
        ~Mount()
        {
            if (on)
                ::umount2(at.constData(), MNT_DETACH);
        }
    } mount{QFile::encodeName(patternFolder)};
    const bool secondFileSystem = mount.on && !test::SameFileSystem(patternFolder, root);
    const QString stick = dir.path() + "/stick";
    QDir().mkpath(stick);
    for (const QString& name : LongTrackNames()) {
        SCOPED_TRACE(name.toStdString());
        MessageScript::Stop();
        MessageScript::Start();
        const QString track = add("in/" + name, Song("Long", "Names", "1", name));
        platform::DialogScript::QueueAnswer({stick});
        lib.SelectRow(rowOf(track));
        files.Copy(CommandScope::Track);
        EXPECT_EQ(ReadAll(stick + "/" + name), ReadAll(track));
        EXPECT_EQ(QDir(stick).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        QFile::remove(stick + "/" + name);

        if (!secondFileSystem)
            continue;
        // Relocating the track into the pattern folder on the other file system.
        const QByteArray bytes = ReadAll(track);
        lib.SelectRow(rowOf(track));
        files.Relocate(CommandScope::Track);
        const QString moved = root + "/L/Long/Names/" + name;
        EXPECT_EQ(ReadAll(moved), bytes);
        EXPECT_FALSE(QFile::exists(track));
        EXPECT_GE(rowOf(moved), 0);
        EXPECT_EQ(QDir(root + "/L/Long/Names").entryList(QDir::Files | QDir::Hidden), QStringList{name});
        files.RemoveLibraryTrack(rowOf(moved));
        QFile::remove(moved);
    }
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
    expectInStep();
}
