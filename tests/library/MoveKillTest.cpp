// Rename All and Relocate All killed at random points, Erase, Remove and the imports at chosen
// ones: the next open of the library puts right what the kill left, so that every row names an
// existing file and every file has its row (or, erased, is gone); and the partial files a killed
// write leaves are gone after the next open.
#include "LibraryFixture.h"

#include "platform/TemporaryFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

using namespace songdeck;
using namespace songdeck::test;

namespace {

using MoveKillTest = LibraryFixture;

// The hidden partial copies below folder, of the name the program gives them.
QStringList partialFilesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (platform::IsTemporaryNameBeside(it.fileName()))
            found << path;
    }
    return found;
}

// Adds count tracks below root/in to the open library.
void addTracks(library::TrackLibrary& lib, tagengine::Id3Module& engine, const QString& root, int count, int frames = 8)
{
    library::TrackLibrary::WriteBatch batch(lib);
    for (int i = 0; i < count; ++i) {
        TrackSpec s = Song(QString("Artist %1").arg(i / 48), QString("Album %1").arg(i / 12),
                           QString::number(i % 12 + 1), QString("Song %1").arg(i));
        s.frames = frames;
        const QString path = WriteTrack(QString("%1/in/%2/%3.mp3").arg(root).arg(i / 12).arg(i), s);
        engine.ReadTagV2(path);
        ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
    }
}

// Runs the move child over root, killed after a random number of rows came up and a random
// moment into the next one; the number of rows that came up.
int runKilled(const QString& root, const QString& command, int run, QRandomGenerator& random, int rows)
{
    QProcess child;
    child.start(QStringLiteral(SONGDECK_MOVE_CHILD), {root, command, QString::number(run)});
    EXPECT_TRUE(child.waitForStarted());
    const int killAt = 1 + int(random.bounded(rows - 1));
    int items = 0;
    QByteArray out;
    while (items < killAt && !out.contains("done") && child.waitForReadyRead(30000)) {
        out += child.readAllStandardOutput();
        items = int(out.count("item\n"));
    }
    EXPECT_TRUE(items >= killAt || out.contains("done")) << out.right(200).toStdString();
    QElapsedTimer moment;
    moment.start();
    const qint64 extraNs = qint64(random.bounded(400000));
    while (moment.nsecsElapsed() < extraNs) {
    }
    child.kill();
    child.waitForFinished();
    return items;
}

// Opens the library again as the next start opens it: every row names an existing file, and
// every file has its row.
void expectEveryRowNamesItsFile(library::TrackLibrary& lib, const QString& root, int tracks, int items)
{
    lib.List().Clear();
    ASSERT_TRUE(lib.OpenLibraryConnection());
    EXPECT_TRUE(lib.Database().IntegrityOk());
    lib.LoadLibraryRows();
    QStringList rows;
    for (int i = 0; i < lib.List().Count(); ++i)
        rows << lib.List().Row(i).Path();
    rows.sort();
    lib.CloseLibraryConnection();
    ASSERT_EQ(rows.size(), tracks);
    EXPECT_EQ(rows, Mp3FilesBelow(root)) << "killed after " << items << " rows";
}

// Opens the library at folder as the next start opens it: every file in it has exactly one row,
// which describes it (its time, length and title), every row names its file, and no partial
// copy is left.
void expectEveryFileWithItsRow(library::TrackLibrary& lib, Global& g, tagengine::Id3Module& engine,
                               const QString& folder)
{
    SCOPED_TRACE(folder.toStdString());
    g.LibraryFolder = folder;
    g.LibraryDatabasePath = folder + "/Songdeck.mdb";
    lib.List().Clear();
    ASSERT_TRUE(lib.OpenLibraryConnection());
    EXPECT_TRUE(lib.Database().IntegrityOk());
    ASSERT_TRUE(lib.LoadLibraryRows());
    QStringList rows;
    for (int i = 0; i < lib.List().Count(); ++i) {
        const library::LibraryRow& row = lib.List().Row(i);
        rows << row.Path();
        const library::FileFacts file = library::StatFile(row.Path());
        EXPECT_EQ(row.LastChanged, file.LastChanged) << row.Path().toStdString();
        EXPECT_EQ(row.FileLength, file.FileLength) << row.Path().toStdString();
        engine.ReadTagV2(row.Path());
        EXPECT_EQ(row.Title, engine.Tag2Info.Title) << row.Path().toStdString();
    }
    lib.CloseLibraryConnection();
    rows.sort();
    EXPECT_EQ(rows, Mp3FilesBelow(folder));
    EXPECT_EQ(partialFilesBelow(folder), QStringList());
}

// The folders of the old paths of the moves noted in the library at database.
QStringList notedSourceFolders(const QString& database)
{
    QStringList folders;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "notes");
        db.setDatabaseName(database);
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT FromPath FROM PendingMoves")) {
            while (q.next())
                folders << QFileInfo(q.value(0).toString()).path();
        }
    }
    QSqlDatabase::removeDatabase("notes");
    folders.removeDuplicates();
    return folders;
}

TEST_F(MoveKillTest, AKilledRenameOrRelocateIsPutRightAtTheNextOpen)
{
    const QString root = dir.path() + "/lib";
    openNewLibrary(root);
    constexpr int Tracks = 240;
    // A copy of a few songs (the same bytes) under their file names in another folder, spread
    // over the blocks of noted moves whatever the list's order: a relocation puts one of each two
    // in the album folder and leaves the other where it is, and a rename after a killed one may
    // find the other's new name taken in the same folder. Such a move is never made, and so never
    // noted: its note would name a file of the same bytes at its new path.
    constexpr int Takes = 5;
    for (int i = 0; i < Tracks; i += Tracks / Takes) {
        const QString take = WriteTrack(QString("%1/in/take/%2.mp3").arg(root).arg(i),
                                        Song(QString("Artist %1").arg(i / 48), QString("Album %1").arg(i / 12),
                                             QString::number(i % 12 + 1), QString("Song %1").arg(i)));
        engine.ReadTagV2(take);
        ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, take), false), 0);
    }
    addTracks(lib, engine, root, Tracks);
    lib.CloseLibraryConnection();

    // What comes between the kill and the next open alone.
    enum class Then {
        Nothing,
        // This program had the library open beside the killed run, and refreshes it.
        RefreshBeside,
        // An open that cannot read the folders the noted files left, and its refresh: every row
        // names its file once those folders can be read again, before the notes are settled.
        RefreshSourcesShut,
    };
    const struct {
        const char* command;
        Then then;
    } runs[] = {
        {"rename", Then::Nothing},
        {"rename", Then::Nothing},
        {"relocate", Then::Nothing},
        {"relocate", Then::Nothing},
        {"rename", Then::Nothing},
        {"rename", Then::Nothing},
        {"relocate", Then::Nothing},
        {"relocate", Then::Nothing},
        {"rename", Then::RefreshBeside},
        {"relocate", Then::RefreshBeside},
        {"rename", Then::RefreshBeside},
        {"relocate", Then::RefreshSourcesShut},
        {"relocate", Then::RefreshSourcesShut},
    };
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    QMap<QString, int> turns;  // each command's patterns change by turns, so every file moves
    int run = 0;
    for (const auto& r : runs) {
        SCOPED_TRACE(QString("run %1, %2").arg(++run).arg(r.command).toStdString());
        if (r.then == Then::RefreshBeside) {
            reopenLibrary();
        }
        const int items = runKilled(root, r.command, turns[r.command]++, random, Tracks);
        if (r.then == Then::RefreshBeside) {
            lib.RefreshLibrary();
            lib.CloseLibraryConnection();
        } else if (r.then == Then::RefreshSourcesShut) {
            const QStringList shut = notedSourceFolders(g.LibraryDatabasePath);
            for (const QString& folder : shut)
                ::chmod(QFile::encodeName(folder).constData(), 0);
            int code = -1;
            AsLibraryUser(
                [&] {
                    lib.List().Clear();
                    if (!lib.LoadLibraryRows())
                        return 1;
                    lib.RefreshLibrary();
                    return 0;
                },
                code);
            for (const QString& folder : shut)
                ::chmod(QFile::encodeName(folder).constData(), 0755);
            EXPECT_EQ(code, 0);
            library::LibraryDatabase db;  // read as it stands: no open settles the notes yet
            ASSERT_TRUE(db.Open(g.LibraryDatabasePath));
            QStringList rows;
            ASSERT_TRUE(db.ReadAll([&](library::LibraryRow& row) { rows << row.Path(); }));
            db.Close();
            rows.sort();
            EXPECT_EQ(rows, Mp3FilesBelow(root)) << "killed after " << items << " rows";
        }

        expectEveryRowNamesItsFile(lib, root, Tracks + Takes, items);
    }
}

TEST_F(MoveKillTest, AKilledRelocateIsPutRightWhereTheLibraryIsOpenedAfterAMoveOrACopy)
{
    QString root = dir.path() + "/lib";
    openNewLibrary(root);
    constexpr int Tracks = 240;
    addTracks(lib, engine, root, Tracks);
    lib.CloseLibraryConnection();
    const auto openAt = [&](const QString& folder) {
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
    };

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    for (int run = 0; run < 6; ++run) {
        const bool copied = run % 2 == 1;  // moved with mv and copied with cp -a, by turns
        SCOPED_TRACE(QString("run %1, %2").arg(run).arg(copied ? "copied" : "moved").toStdString());
        const int items = runKilled(root, "relocate", run, random, Tracks);
        const QString next = dir.path() + QString("/lib%1").arg(run);
        if (copied) {
            ASSERT_EQ(QProcess::execute("cp", {"-a", root, next}), 0);
        } else {
            ASSERT_TRUE(QDir().rename(root, next));
        }

        openAt(next);
        expectEveryRowNamesItsFile(lib, next, Tracks, items);
        if (copied) {  // the original, where it stayed, is put right too
            openAt(root);
            expectEveryRowNamesItsFile(lib, root, Tracks, items);
        }
        root = next;
    }
}

TEST_F(MoveKillTest, ARefreshBesideAKilledRenameOrRelocateLeavesOneRowPerFile)
{
    // This program has the library open while another runs Relocate All or Rename All and
    // refreshes it then: its list still names every track where it was. The other holds the table
    // through each block of noted moves, so the refresh may change nothing while it runs (its
    // removals of the rows of files it finds gone are refused) and is killed before the refresh
    // adds files: those it would add are the moved ones, whose rows the table holds at their new
    // names (the blocks done) or will hold once their notes are settled (the block killed). A
    // rename leaves each file in its folder, a relocation takes it to another.
    for (const char* command : {"relocate", "rename"}) {
        SCOPED_TRACE(command);
        const QString root = dir.path() + "/" + command;
        lib.List().Clear();
        openNewLibrary(root);
        constexpr int Tracks = 160;
        addTracks(lib, engine, root, Tracks);
        QProcess other;
        // Stopped as the 137th row comes up (the first item line is the job's empty one): two
        // blocks of 64 moves done, eight of the third made and their rows not yet committed.
        other.start(QStringLiteral(SONGDECK_MOVE_CHILD), {root, command, "0", "138"});
        ASSERT_TRUE(other.waitForStarted());
        QByteArray out;
        while (!out.contains("stopped") && other.waitForReadyRead(30000))
            out += other.readAllStandardOutput();
        ASSERT_TRUE(out.contains("stopped")) << out.right(200).toStdString();
        ui.onEvents = [&] {
            if (other.state() == QProcess::Running
                && ui.phases.value(ui.phases.size() - 1) == "Scanning Library folders") {
                other.kill();
                other.waitForFinished();
            }
        };
        const library::RefreshReport report = lib.RefreshLibrary();
        ui.onEvents = nullptr;
        ASSERT_EQ(other.state(), QProcess::NotRunning);
        EXPECT_EQ(report.Added, 0);
        QStringList rows = storedPaths();
        const qsizetype named = rows.size();
        rows.removeDuplicates();
        EXPECT_EQ(rows.size(), named);  // no file has two rows, even before the notes are settled

        lib.CloseLibraryConnection();
        expectEveryRowNamesItsFile(lib, root, Tracks, 136);
    }
}

// Set in the run of the test below that has a mount namespace of its own.
constexpr char OwnMountsVariable[] = "SONGDECK_TEST_OWN_MOUNTS";

TEST_F(MoveKillTest, AKilledRelocateOntoAnotherFileSystemIsPutRightAtTheNextOpen)
{
    const QString name =
        QStringLiteral("MoveKillTest.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!qEnvironmentVariableIsSet(OwnMountsVariable)) {
        // A file system of its own inside the library takes a mount, which a user may make only
        // in a user and mount namespace of their own: the test runs again in one.
        QProcess again;
        again.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(OwnMountsVariable, "1");
        again.setProcessEnvironment(env);
        again.start(QStringLiteral("unshare"), {"--user", "--map-root-user", "--mount",
                                                QCoreApplication::applicationFilePath(), "--gtest_filter=" + name});
        if (!again.waitForStarted())
            GTEST_SKIP() << "unshare (util-linux) is missing: no second file system can be mounted for the test";
        ASSERT_TRUE(again.waitForFinished(600000));
        const QByteArray out = again.readAll();
        if (!out.contains("[ RUN      ]"))
            GTEST_SKIP() << "this machine lets no user have a mount namespace, so no second file system can be "
                            "mounted inside the library: "
                         << out.left(300).toStdString();
        if (out.contains("[  SKIPPED ]"))
            GTEST_SKIP() << out.right(600).toStdString();
        EXPECT_EQ(again.exitCode(), 0) << out.right(4000).toStdString();
        return;
    }

    const QString root = dir.path() + "/lib";
    openNewLibrary(root);
    constexpr int Tracks = 240;
    addTracks(lib, engine, root, Tracks);
    lib.CloseLibraryConnection();
    // The pattern with the artist's initial folder first puts every track below lib/A: a
    // file system of its own there. The pattern without it sorts them back onto the first.
    const QString far = root + "/A";
    ASSERT_TRUE(QDir().mkpath(far));
    if (::mount("tmpfs", QFile::encodeName(far).constData(), "tmpfs", 0, "size=64m") != 0)
        GTEST_SKIP() << "no file system can be mounted in this namespace: " << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(far)};
    ASSERT_FALSE(SameFileSystem(root + "/in", far));

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(QString("run %1").arg(run).toStdString());
        const int items = runKilled(root, "relocate", run, random, Tracks);

        expectEveryRowNamesItsFile(lib, root, Tracks, items);
        EXPECT_EQ(partialFilesBelow(root), QStringList());
    }
}

TEST_F(MoveKillTest, AKilledTagWriteLeavesNoPartialFileAfterTheNextOpen)
{
    const QString root = dir.path() + "/lib";
    openNewLibrary(root);
    constexpr int Tracks = 12;
    addTracks(lib, engine, root, Tracks, 12000);  // some megabytes each: a write takes a while
    lib.CloseLibraryConnection();

    // Killed the moment a partial copy stands beside a track (a kill at a random moment finds
    // one most of the time).
    QStringList partial;
    for (int attempt = 0; attempt < 20 && partial.isEmpty(); ++attempt) {
        QProcess child;
        child.start(QStringLiteral(SONGDECK_MOVE_CHILD), {root, "retag", "0"});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (partial.isEmpty() && child.state() == QProcess::Running && waited.elapsed() < 30000) {
            QThread::usleep(200);
            partial = partialFilesBelow(root);
        }
        child.kill();
        child.waitForFinished();
        partial = partialFilesBelow(root);
    }
    ASSERT_FALSE(partial.isEmpty()) << "no kill landed during a write";
    // A thumbnail killed halfway, and files that only look alike: those are the user's.
    WriteAll(g.CoverCacheFolder + "thumb-Ab3dE9.part", "half a bitmap");
    const QStringList users = {root + "/in/0/.0.mp3.songdeck-backup1", root + "/in/0/0.mp3.songdeck-abcdef",
                               root + "/in/0/.hidden", g.CoverCacheFolder + "thumb-notes.part"};
    for (const QString& path : users)
        WriteAll(path, "the user's own");

    lib.List().Clear();
    ASSERT_TRUE(lib.OpenLibraryConnection());
    lib.LoadLibraryRows();
    EXPECT_EQ(partialFilesBelow(root), QStringList()) << "left before: " << partial.join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(g.CoverCacheFolder + "thumb-Ab3dE9.part"));
    for (const QString& path : users)
        EXPECT_EQ(ReadAll(path), QByteArray("the user's own")) << path.toStdString();
    EXPECT_TRUE(lib.LeftoversKept().isEmpty());
    EXPECT_EQ(lib.List().Count(), Tracks);
}

TEST_F(MoveKillTest, AKilledEraseOrRemoveIsPutRightAtTheNextStartWhichWarnsOfNothing)
{
    // Killed at the named point (see EraseChild.cpp) of Erase or Remove Selection of every row.
    const struct {
        const char* command;
        const char* point;
        int at;
        int tracks;
        int filesGone;
        bool movedAfter = false;  // the library folder is moved before the next start
    } cases[] = {
        {"erase", "unlink", 1, 80, 0},            // noted, nothing deleted yet
        {"erase", "unlinked", 1, 80, 1},          // the first file gone, its row not yet
        {"erase", "unlink", 30, 80, 29},          // rows of a noted block gone with the batch
        {"erase", "unlinked", 64, 80, 64},        // the last of the first block
        {"erase", "unlink", 65, 80, 64},          // the second block noted, its first file there
        {"erase", "unlinked", 30, 80, 30, true},  // the notes are placed with the rows
        {"remove", "item", 510, 520, 0},          // past the batch's first commit
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 killed at %2 %3").arg(c.command, c.point).arg(c.at).toStdString());
        QString root = dir.path() + QString("/lib%1").arg(++n);
        lib.List().Clear();
        openNewLibrary(root);
        addTracks(lib, engine, root, c.tracks);
        lib.CloseLibraryConnection();
        const QStringList before = Mp3FilesBelow(root);
        const QString settings = dir.path() + QString("/child%1.ini").arg(n);

        QProcess child;
        child.start(QStringLiteral(SONGDECK_ERASE_CHILD), {root, settings, c.command, c.point, QString::number(c.at)});
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(child.readAllStandardOutput(), QByteArray(c.point) + "\n");
        if (c.movedAfter) {
            ASSERT_TRUE(QDir().rename(root, root + "-moved"));
            root += "-moved";
        }
        const QStringList files = Mp3FilesBelow(root);
        ASSERT_EQ(files.size(), c.tracks - c.filesGone);

        // The next start: the count the killed run stored, then the load with its report.
        g.LibraryFolder = root;
        g.LibraryDatabasePath = root + "/Songdeck.mdb";
        g.CurrentOptionSection = "MP3Options01";
        g.LibraryTrackCount = platform::SettingsStore(settings).GetInt("MP3Options01", "MP3inLib", -1);
        platform::MessageScript::Stop();
        platform::MessageScript::Start();
        lib.LoadLibrary();
        QStringList rows;
        for (int i = 0; i < lib.List().Count(); ++i)
            rows << lib.List().Row(i).Path();
        rows.sort();
        if (QByteArray(c.command) == "erase") {
            EXPECT_EQ(rows, files);  // every file keeps its row or is gone
        } else {
            EXPECT_EQ(files, before);
            for (const QString& row : rows)
                EXPECT_TRUE(files.contains(row)) << row.toStdString();
        }
        const auto shown = platform::MessageScript::Shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().title, "Library load report");
        EXPECT_TRUE(shown.last().text.startsWith(QString("%1 MP3 track(s) in current library.").arg(rows.size())))
            << shown.last().text.toStdString();
        EXPECT_FALSE(shown.last().text.contains("could not be found")) << shown.last().text.toStdString();
        lib.CloseLibraryConnection();
    }
}

// Runs the import child (ImportChild.cpp) over the library at root, stopped the n-th time the
// import reaches point (never for 0): what it wrote until it stopped or ended.
QByteArray runImport(QProcess& child, const QString& root, const QString& kind, const QString& source,
                     const QString& point, int n)
{
    child.start(QStringLiteral(SONGDECK_IMPORT_CHILD), {root, kind, source, point, QString::number(n)});
    EXPECT_TRUE(child.waitForStarted());
    QByteArray out;
    while (!out.contains("stopped\n") && !out.contains("done\n") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    EXPECT_TRUE(out.contains(n > 0 ? "stopped\n" : "done\n")) << out.toStdString();
    return out;
}

// What imports meet in a library, and where their tracks come from.
struct ImportShape {
    const char* name;
    const char* kind;  // track, folder or tree
    QString source;    // below the sources' folder
    // The library's own tracks before the import, by their path in it: a file the import is
    // to replace after Yes.
    QList<std::pair<QString, TrackSpec>> library;
    // How often the import reaches each step, in the order of importSteps.
    std::vector<int> steps;
};

const QStringList importSteps = {"copying", "placing", "placed", "moving", "moved", "erasing", "erased"};

// The sources of the imports below folder: Import Track's file, Import Folder's folder with two
// tracks, Import Tree's two discs whose intros share a file name and tag.
void writeImportSources(const QString& folder)
{
    WriteTrack(folder + "/track/song.mp3", Song("Band", "Live", "1", "Song"));
    WriteTrack(folder + "/folder/a.mp3", Song("Band", "Live", "2", "Two"));
    WriteTrack(folder + "/folder/b.mp3", Song("Band", "Live", "3", "Three"));
    WriteTrack(folder + "/tree/Disc 1/01 Intro.mp3", Song("Artist", "Deluxe", "1", "Intro"));
    TrackSpec second = Song("Artist", "Deluxe", "1", "Intro");
    second.frames = 9;
    WriteTrack(folder + "/tree/Disc 2/01 Intro.mp3", second);
    WriteTrack(folder + "/tree/Disc 2/02 Outro.mp3", Song("Artist", "Deluxe", "2", "Outro"));
}

TEST_F(MoveKillTest, AnImportKilledAtAnyStepLeavesEveryFileWithItsRowAfterTheNextOpen)
{
    // Each import killed at each step it takes, one kill a run: the copy half written, before
    // and after the whole copy takes its place (over a library track after Yes), before and after
    // each move to the pattern name and folder (onto a library track after Yes), before and after
    // the deletion of the copy of the second disc's intro, which would take the first disc's
    // place. The next open leaves every file of the library folder with one row that describes
    // it, no row without its file and no partial copy, whether the library is opened where it
    // was, after a move of its folder or in a copy of it (cp -a).
    const QString sources = dir.path() + "/sources";
    writeImportSources(sources);
    const QMap<QString, QString> sourcesBefore = TreeWithLinks(sources);
    enum class Then { Nothing, Moved, Copied };
    const struct {
        ImportShape shape;
        Then then;
    } imports[] = {
        {{"track",
          "track",
          "track/song.mp3",
          {{"song.mp3", Song("Other", "Else", "9", "Other")}},
          {1, 1, 1, 2, 2, 0, 0}},
         Then::Moved},
        {{"folder",
          "folder",
          "folder",
          {{"B/Band/Live/Band - Live - 03 - Three.mp3", Song("Band", "Live", "3", "Three")}},
          {2, 2, 2, 4, 4, 0, 0}},
         Then::Copied},
        {{"tree", "tree", "tree", {}, {3, 3, 3, 5, 5, 1, 1}}, Then::Nothing},
    };
    int run = 0;
    // A library with the import's own tracks; its folder.
    const auto libraryFor = [&](const ImportShape& shape) {
        const QString root = dir.path() + QString("/lib%1").arg(++run);
        lib.List().Clear();
        openNewLibrary(root);
        for (const auto& [relative, tags] : shape.library) {
            const QString path = WriteTrack(root + "/" + relative, tags);
            engine.ReadTagV2(path);
            EXPECT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        }
        lib.CloseLibraryConnection();
        return root;
    };
    for (const auto& [shape, then] : imports) {
        SCOPED_TRACE(shape.name);
        // The steps, as the import takes them when nothing stops it.
        QProcess whole;
        const QString ended = libraryFor(shape);
        const QList<QByteArray> reached =
            runImport(whole, ended, shape.kind, sources + "/" + shape.source, "", 0).split('\n');
        whole.waitForFinished();
        std::vector<int> steps;
        for (const QString& point : importSteps)
            steps.push_back(int(reached.count(point.toUtf8())));
        EXPECT_EQ(steps, shape.steps) << "times the import reaches each step";
        expectEveryFileWithItsRow(lib, g, engine, ended);

        for (qsizetype step = 0; step < importSteps.size(); ++step) {
            for (int n = 1; n <= steps[size_t(step)]; ++n) {
                SCOPED_TRACE(QString("killed %1 %2").arg(importSteps[step]).arg(n).toStdString());
                const QString root = libraryFor(shape);
                QProcess child;
                runImport(child, root, shape.kind, sources + "/" + shape.source, importSteps[step], n);
                child.kill();
                child.waitForFinished();

                QStringList opened{root};
                if (then == Then::Moved) {
                    ASSERT_TRUE(QDir().rename(root, root + "-moved"));
                    opened = {root + "-moved"};
                } else if (then == Then::Copied) {
                    ASSERT_EQ(QProcess::execute("cp", {"-a", root, root + "-copy"}), 0);
                    opened << root + "-copy";
                }
                for (const QString& folder : opened)
                    expectEveryFileWithItsRow(lib, g, engine, folder);
            }
        }
    }
    EXPECT_EQ(TreeWithLinks(sources), sourcesBefore);
}

TEST_F(MoveKillTest, ARefreshBesideAnImportLeavesEveryFileWithOneRow)
{
    // This program refreshes the library while another imports a tree into it, stopped at a
    // step of a track's copy: its list read before the import began, or at that step. Then the
    // import goes on to its end, or is killed there. Whatever the refresh met (a copy in its
    // place, one whole beside it with its row already in the table), the next open alone leaves
    // every file with one row that describes it.
    const QString sources = dir.path() + "/sources";
    writeImportSources(sources);
    const struct {
        const char* step;
        int n;
        bool listedAtTheStep;  // else before the import began
        bool killed;           // else the import goes on to its end
    } cases[] = {
        {"placed", 1, false, false},
        {"placed", 2, false, true},
        {"placing", 1, true, false},
        {"placing", 3, true, true},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2%3, %4")
                         .arg(c.step)
                         .arg(c.n)
                         .arg(c.listedAtTheStep ? ", listed there" : "")
                         .arg(c.killed ? "killed" : "gone on")
                         .toStdString());
        const QString root = dir.path() + QString("/beside%1").arg(++run);
        lib.List().Clear();
        openNewLibrary(root);
        // Tracks of its own, so that the refresh works in place (a library of one row is scanned
        // anew).
        for (const char* title : {"One", "Two"}) {
            const QString path = WriteTrack(root + "/Own/" + title + ".mp3", Song("Own", "Own", "1", title));
            engine.ReadTagV2(path);
            ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        }
        QProcess other;
        runImport(other, root, "tree", sources + "/tree", c.step, c.n);
        if (c.listedAtTheStep)
            reopenLibrary();
        lib.RefreshLibrary();
        lib.CloseLibraryConnection();
        if (c.killed) {
            other.kill();
        } else {
            other.write("go\n");
            QByteArray out;
            while (!out.contains("done\n") && other.waitForReadyRead(30000))
                out += other.readAllStandardOutput();
            EXPECT_TRUE(out.contains("done\n")) << out.toStdString();
        }
        other.waitForFinished();
        expectEveryFileWithItsRow(lib, g, engine, root);
    }
}

}  // namespace
