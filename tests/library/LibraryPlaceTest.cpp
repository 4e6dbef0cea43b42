// Where a library's commands may act: a library folder copied or moved with its database works on
// its own files; files reached through a folder link that leads out of the library are listed but
// never renamed, moved or deleted; a file reached by two paths is one track.
#include "LibraryFixture.h"

#include "library/FileOrganiser.h"
#include "support/Mp3Fixtures.h"

#include <unistd.h>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

using namespace songdeck;
using namespace songdeck::test;
using library::CommandScope;
using library::FileOrganiser;
namespace MessageScript = platform::MessageScript;

namespace {

class LibraryPlaceTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        music = dir.path() + "/Music";
    }
    // Music/in/a1.mp3, Music/in/a2.mp3, Music/b/b1.mp3, opened through Library > Open (scanned
    // into a new database), then closed.
    void makeLibrary()
    {
        WriteTrack(music + "/in/a1.mp3", Song("Artist", "Blue", "1", "Rain"));
        WriteTrack(music + "/in/a2.mp3", Song("Artist", "Blue", "2", "Snow"));
        WriteTrack(music + "/b/b1.mp3", Song("Band", "Disc", "1", "Wind"));
        lib.OpenLibraryFolder(music);
        ASSERT_EQ(lib.List().Count(), 3);
        ASSERT_TRUE(lib.ClearLibrary());
        restartBoxes();
    }
    void restartBoxes()
    {
        MessageScript::Stop();
        MessageScript::Start();
    }
    QStringList listPaths()
    {
        QStringList paths;
        for (int i = 0; i < lib.List().Count(); ++i)
            paths << lib.List().Row(i).Path();
        paths.sort();
        return paths;
    }
    void selectAll()
    {
        lib.SelectRow(0);
        lib.Selection().select(QItemSelection(lib.List().index(0, 0), lib.List().index(lib.List().Count() - 1, 0)),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The one box of a title shown since the last look.
    QString boxText(const QString& title)
    {
        QStringList texts;
        for (const auto& b : MessageScript::Shown()) {
            if (b.title == title)
                texts << b.text;
        }
        EXPECT_EQ(texts.size(), 1) << title.toStdString();
        return texts.value(0);
    }

    // Adds rows (and notes of moves, when given) to the closed library in Music as a hostile
    // database may hold them; with olderKind it becomes a library made before libraries kept
    // their folder.
    void addToDatabase(const QVector<library::LibraryRow>& rows,
                       const QVector<library::LibraryDatabase::PendingMove>& notes = {}, bool olderKind = false)
    {
        library::LibraryDatabase db;
        ASSERT_TRUE(db.Open(music + "/Songdeck.mdb"));
        for (const library::LibraryRow& r : rows)
            ASSERT_TRUE(db.Insert(r));
        for (const library::LibraryDatabase::PendingMove& n : notes)
            ASSERT_TRUE(db.NoteMoves({n}, nullptr));
        if (olderKind) {
            ASSERT_TRUE(db.SetRowsFolder(""));
        }
    }
    static library::LibraryRow hostileRow(qint64 id, const QString& folder, const QString& name)
    {
        library::LibraryRow r;
        r.ID = id;
        r.Artist = "Stranger";
        r.Folder = folder;
        r.FileName = name;
        return r;
    }

    QString music;
    library::NamingPatterns patterns;
    FileOrganiser files{lib, g, engine, patterns};
};

}  // namespace

TEST_F(LibraryPlaceTest, ACopiedLibraryFolderChangesOnlyItsOwnFiles)
{
    makeLibrary();
    const QString copy = dir.path() + "/Music-copy";
    ASSERT_EQ(QProcess::execute("cp", {"-a", music, copy}), 0);
    ASSERT_TRUE(QFile::remove(copy + "/b/b1.mp3"));  // its row cannot be placed in the copy
    const QMap<QString, QString> original = TreeWithLinks(music);

    lib.OpenLibraryFolder(copy);
    ASSERT_EQ(g.LibraryFolder, copy);
    // The rows, with their IDs, name the copy's files; the load report says where the library
    // was made.
    EXPECT_EQ(listPaths(), QStringList({copy + "/b/b1.mp3", copy + "/in/a1.mp3", copy + "/in/a2.mp3"}));
    EXPECT_EQ(storedPaths(), listPaths());
    QStringList ids;
    for (int i = 0; i < lib.List().Count(); ++i)
        ids << QString::number(lib.List().Row(i).ID);
    ids.sort();
    EXPECT_EQ(ids, QStringList({"1", "2", "3"}));
    const QString report = boxText("Library load report");
    EXPECT_TRUE(report.startsWith("3 MP3 track(s) in current library.")) << report.toStdString();
    EXPECT_TRUE(report.contains(music) && report.contains(copy)) << report.toStdString();
    restartBoxes();

    // Rename All and Relocate All work on the copy; the row without its file is a missing file.
    selectAll();
    files.Rename(CommandScope::All);
    EXPECT_TRUE(QFile::exists(copy + "/in/Artist - Blue - 01 - Rain.mp3"));
    EXPECT_TRUE(QFile::exists(copy + "/in/Artist - Blue - 02 - Snow.mp3"));
    EXPECT_EQ(MessageScript::Shown().size(), 1);
    EXPECT_EQ(
        boxText("Rename report"),
        "The files of these tracks could not be found. Please refresh your library first:\r\n" + copy + "/b/b1.mp3");
    restartBoxes();
    files.Relocate(CommandScope::All);
    EXPECT_TRUE(QFile::exists(copy + "/A/Artist/Blue/Artist - Blue - 01 - Rain.mp3"));
    EXPECT_TRUE(QFile::exists(copy + "/A/Artist/Blue/Artist - Blue - 02 - Snow.mp3"));
    EXPECT_FALSE(QFileInfo::exists(copy + "/in"));

    // Refresh takes the missing file's row out and adds nothing: every track once.
    restartBoxes();
    const library::RefreshReport refreshed = lib.RefreshLibrary();
    EXPECT_EQ(refreshed.Removed, 1);
    EXPECT_EQ(refreshed.Added, 0);
    EXPECT_EQ(listPaths(), QStringList({copy + "/A/Artist/Blue/Artist - Blue - 01 - Rain.mp3",
                                        copy + "/A/Artist/Blue/Artist - Blue - 02 - Snow.mp3"}));

    // Erasing deletes the copy's file.
    lib.SelectRow(0);
    const QString erased = lib.List().Row(0).Path();
    files.Erase(CommandScope::Track);
    EXPECT_FALSE(QFile::exists(erased));
    EXPECT_EQ(lib.List().Count(), 1);
    EXPECT_EQ(storedPaths(), listPaths());

    // Not one byte or name of the original changed, and its own database still names its files.
    EXPECT_EQ(TreeWithLinks(music), original);
    lib.ClearLibrary();
    restartBoxes();
    lib.OpenLibraryFolder(music);
    EXPECT_EQ(listPaths(), QStringList({music + "/b/b1.mp3", music + "/in/a1.mp3", music + "/in/a2.mp3"}));
    EXPECT_EQ(boxText("Library load report"), "3 MP3 track(s) in current library.");
}

TEST_F(LibraryPlaceTest, AMovedLibraryReopenedAtStartUpKeepsItsRows)
{
    makeLibrary();
    const QString moved = dir.path() + "/Moved";
    ASSERT_TRUE(QDir().rename(music, moved));
    g.LibraryFolder = moved;
    g.LibraryDatabasePath = moved + "/Songdeck.mdb";
    g.LibraryTrackCount = 3;
    lib.LoadLibrary();
    EXPECT_EQ(listPaths(), QStringList({moved + "/b/b1.mp3", moved + "/in/a1.mp3", moved + "/in/a2.mp3"}));
    EXPECT_EQ(storedPaths(), listPaths());
    EXPECT_TRUE(boxText("Library load report").contains(moved));
    restartBoxes();
    const library::RefreshReport refreshed = lib.RefreshLibrary();
    EXPECT_EQ(refreshed.Removed + refreshed.Added + refreshed.Refreshed, 0);
    EXPECT_EQ(lib.List().Count(), 3);
}

TEST_F(LibraryPlaceTest, AFolderLinkOutOfTheLibraryIsListedButLeftInPlace)
{
    const QString root = dir.path() + "/lib";
    const QString elsewhere = dir.path() + "/elsewhere";
    WriteTrack(root + "/in/a1.mp3", Song("Artist", "Blue", "1", "Rain"));
    WriteTrack(elsewhere + "/dir/d1.mp3", Song("Dee", "Out", "1", "One"));
    WriteTrack(elsewhere + "/dir/d2.mp3", Song("Dee", "Out", "2", "Two"));
    ASSERT_TRUE(QFile::link(elsewhere + "/dir", root + "/outside"));
    const QMap<QString, QString> outsideBefore = TreeWithLinks(elsewhere);

    // The scan takes the linked files.
    lib.OpenLibraryFolder(root);
    const QString d1 = root + "/outside/d1.mp3", d2 = root + "/outside/d2.mp3";
    ASSERT_EQ(listPaths(), QStringList({root + "/in/a1.mp3", d1, d2}));
    restartBoxes();

    selectAll();
    files.Rename(CommandScope::All);
    EXPECT_TRUE(QFile::exists(root + "/in/Artist - Blue - 01 - Rain.mp3"));
    QString report = boxText("Rename report");
    EXPECT_TRUE(report.contains(d1) && report.contains(d2)) << report.toStdString();
    EXPECT_EQ(TreeWithLinks(elsewhere), outsideBefore);
    restartBoxes();

    files.Relocate(CommandScope::All);
    EXPECT_TRUE(QFile::exists(root + "/A/Artist/Blue/Artist - Blue - 01 - Rain.mp3"));
    EXPECT_FALSE(QFileInfo::exists(root + "/D"));
    report = boxText("Relocate report");
    EXPECT_TRUE(report.contains(d1) && report.contains(d2)) << report.toStdString();
    EXPECT_EQ(TreeWithLinks(elsewhere), outsideBefore);
    EXPECT_EQ(listPaths(), QStringList({root + "/A/Artist/Blue/Artist - Blue - 01 - Rain.mp3", d1, d2}));
    restartBoxes();

    selectAll();
    files.Erase(CommandScope::Selection);
    report = boxText("Erase failure");
    EXPECT_TRUE(report.contains(d1 + ": it lies outside the library folder.")) << report.toStdString();
    EXPECT_TRUE(report.contains(d2 + ": it lies outside the library folder.")) << report.toStdString();
    EXPECT_FALSE(QFile::exists(root + "/A/Artist/Blue/Artist - Blue - 01 - Rain.mp3"));
    EXPECT_EQ(listPaths(), QStringList({d1, d2}));
    EXPECT_EQ(storedPaths(), listPaths());
    EXPECT_EQ(TreeWithLinks(elsewhere), outsideBefore);
    EXPECT_TRUE(QFileInfo(root + "/outside").isSymLink());
}

TEST_F(LibraryPlaceTest, APatternFolderThatLeadsOutIsNotMovedInto)
{
    const QString root = dir.path() + "/lib";
    const QString elsewhere = dir.path() + "/elsewhere";
    const QString track = WriteTrack(root + "/in/a1.mp3", Song("Artist", "Blue", "1", "Rain"));
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, root + "/A"));
    lib.OpenLibraryFolder(root);
    restartBoxes();
    lib.SelectRow(0);
    files.Relocate(CommandScope::Track);
    EXPECT_TRUE(QFile::exists(track));
    EXPECT_EQ(listPaths(), QStringList{track});
    EXPECT_TRUE(FolderEntries(elsewhere).isEmpty());
    EXPECT_TRUE(boxText("Relocate failure").contains("its new folder lies outside the library folder."));
}

TEST_F(LibraryPlaceTest, AFileReachedTwiceGetsOneRow)
{
    const QString root = dir.path() + "/lib";
    const QString one = WriteTrack(root + "/a/one.mp3", Song("Artist", "Blue", "1", "One"));
    const QString two = WriteTrack(root + "/d/two.mp3", Song("Artist", "Blue", "2", "Two"));
    QDir().mkpath(root + "/b");
    QDir().mkpath(root + "/c");
    ASSERT_EQ(::link(QFile::encodeName(one).constData(), QFile::encodeName(root + "/b/hard.mp3").constData()), 0);
    ASSERT_TRUE(QFile::link(one, root + "/c/soft.mp3"));

    lib.OpenLibraryFolder(root);
    EXPECT_EQ(listPaths(), QStringList({one, two}));
    EXPECT_EQ(storedPaths(), listPaths());
    restartBoxes();

    // A refresh adds neither again, and of rows an older scan made for both paths one stays.
    library::RefreshReport refreshed = lib.RefreshLibrary();
    EXPECT_EQ(refreshed.Added, 0);
    EXPECT_EQ(listPaths(), QStringList({one, two}));
    engine.ReadTagV2(root + "/b/hard.mp3");
    ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, root + "/b/hard.mp3"), false), 0);
    restartBoxes();
    refreshed = lib.RefreshLibrary();
    EXPECT_EQ(refreshed.Removed, 1);
    EXPECT_EQ(refreshed.Added, 0);
    EXPECT_EQ(listPaths(), QStringList({one, two}));
    EXPECT_EQ(storedPaths(), listPaths());
}

TEST_F(LibraryPlaceTest, ARowWhoseFileNameLeadsOutIsNeverPlaced)
{
    makeLibrary();
    // Beside the library: the row's name would take it there from any folder two levels down.
    WriteAll(dir.path() + "/outside.mp3", "the user's own");
    const library::LibraryRow hostile = hostileRow(4, music + "/in", "../../outside.mp3");
    addToDatabase({hostile});
    const QString copy = dir.path() + "/Music-copy";
    ASSERT_EQ(QProcess::execute("cp", {"-a", music, copy}), 0);

    // In the copy the three tracks are placed; the hostile row is not, and is counted.
    lib.OpenLibraryFolder(copy);
    QString report = boxText("Library load report");
    EXPECT_TRUE(report.contains(": 3 of its tracks now name their files in " + copy)) << report.toStdString();
    EXPECT_TRUE(report.contains("1 of its tracks name files outside the library folder " + copy))
        << report.toStdString();
    QStringList listed = {copy + "/b/b1.mp3", copy + "/in/a1.mp3", copy + "/in/a2.mp3", hostile.Path()};
    listed.sort();
    EXPECT_EQ(listPaths(), listed);
    restartBoxes();
    // A refresh takes it for a missing file, and the file it names stays.
    lib.RefreshLibrary();
    EXPECT_EQ(listPaths(), QStringList({copy + "/b/b1.mp3", copy + "/in/a1.mp3", copy + "/in/a2.mp3"}));
    EXPECT_EQ(ReadAll(dir.path() + "/outside.mp3"), QByteArray("the user's own"));

    // In the library's own folder it is counted too.
    lib.ClearLibrary();
    restartBoxes();
    lib.OpenLibraryFolder(music);
    report = boxText("Library load report");
    EXPECT_TRUE(report.contains("1 of its tracks name files outside the library folder " + music))
        << report.toStdString();
}

TEST_F(LibraryPlaceTest, RowsAndNotesDeeperThanTheSystemAllowsAreNoPlace)
{
    makeLibrary();
    // Rows and a note 16,000 levels deep, below the library folder and elsewhere, in a library
    // that keeps no folder: its rows vote where it was made, and its notes are checked.
    const QString deep = QString("/a").repeated(16000);
    const library::LibraryRow below = hostileRow(4, music + deep, "x.mp3");
    const library::LibraryRow elsewhere = hostileRow(5, dir.path() + "/b" + deep, "y.mp3");
    const library::FileFacts file = library::StatFile(music + "/in/a1.mp3");
    library::LibraryDatabase::PendingMove note;
    note.Row = 1;
    note.From = music + deep + "/a1.mp3";
    note.To = music + "/in/a1.mp3";
    note.Device = file.Device;
    note.Inode = file.Inode;
    addToDatabase({below, elsewhere}, {note}, true);
    const QString copy = dir.path() + "/Music-copy";
    ASSERT_EQ(QProcess::execute("cp", {"-a", music, copy}), 0);

    // Each of them once cost seconds: a generous bound, far above what the open takes.
    QElapsedTimer opening;
    opening.start();
    lib.OpenLibraryFolder(copy);
    EXPECT_LT(opening.elapsed(), 10000);
    QStringList listed = {copy + "/b/b1.mp3", copy + "/in/a1.mp3", copy + "/in/a2.mp3", elsewhere.Path(), below.Path()};
    listed.sort();
    EXPECT_EQ(listPaths(), listed);
    const QString report = boxText("Library load report");
    EXPECT_TRUE(report.contains(": 3 of its tracks now name their files in " + copy)) << report.toStdString();
    EXPECT_TRUE(report.contains("2 of its tracks name files outside the library folder")) << report.toStdString();
    restartBoxes();
    lib.RefreshLibrary();
    EXPECT_EQ(listPaths(), QStringList({copy + "/b/b1.mp3", copy + "/in/a1.mp3", copy + "/in/a2.mp3"}));
}
