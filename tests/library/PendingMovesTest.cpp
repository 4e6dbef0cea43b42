// A move noted in the database before its file moved: the next open looks where the file is
// and puts the rows right, however far the move got when the program was killed.
#include "LibraryFixture.h"

#include "platform/Helpers.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace songdeck;
using namespace songdeck::test;
using library::LibraryDatabase;
using library::LibraryRow;

namespace {

class PendingMovesTest : public LibraryFixture {
protected:
    // A fresh library at dir/name.
    void startOver(const QString& name)
    {
        lib.List().Clear();
        root = dir.path() + "/" + name;
        openNewLibrary(root);
    }
    qint64 add(const QString& relative, const QString& title)
    {
        const QString path = root + "/" + relative;
        TrackSpec s;
        s.title = title;
        WriteTrack(path, s);
        engine.ReadTagV2(path);
        const int at = lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false);
        EXPECT_GE(at, 0);
        return at >= 0 ? lib.List().Row(at).ID : 0;
    }
    // The note and the rows' new values, as a move writes them before its file moves.
    void note(qint64 id, const QString& from, const QString& to, const QString& via, const QVector<LibraryRow>& rows)
    {
        const library::FileFacts what = library::StatFile(from);
        ASSERT_TRUE(what.Exists) << from.toStdString();
        qint64 number = 0;
        ASSERT_TRUE(lib.Database().BeginMove({id, from, to, via, what.Device, what.Inode}, rows, &number));
    }
    LibraryRow movedRow(qint64 id, const QString& to)
    {
        LibraryRow row = lib.List().Row(lib.List().FindID(id));
        row.Folder = GetFolderPart(to);
        row.FileName = GetFileNamePart(to);
        return row;
    }
    // Opens the library again as the next start does.
    void reopen()
    {
        lib.CloseLibraryConnection();
        lib.List().Clear();
        ASSERT_TRUE(lib.OpenLibraryConnection());
        lib.LoadLibraryRows();
    }
    QString pathOf(qint64 id)
    {
        const int at = lib.List().FindID(id);
        return at >= 0 ? lib.List().Row(at).Path() : QString();
    }
    qint64 notesLeft()
    {
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "notes");
            db.setDatabaseName(g.LibraryDatabasePath);
            if (db.open()) {
                QSqlQuery q(db);
                n = q.exec("SELECT COUNT(*) FROM PendingMoves") && q.next() ? q.value(0).toLongLong() : -1;
            }
        }
        QSqlDatabase::removeDatabase("notes");
        return n;
    }

    QString root;
};

bool renamed(const QString& from, const QString& to)
{
    return ::rename(qPrintable(from), qPrintable(to)) == 0;
}

TEST_F(PendingMovesTest, TheNextOpenPutsAFilesRowWhereTheFileIs)
{
    enum class Killed { BeforeTheMove, AfterTheMove, OnTheScratchName, AfterReplacingAnother, BeforeReplacingAnother };
    struct Case {
        const char* name;
        Killed when;
        bool rowWritten;    // the row's new values went with the note; else they were left for a
                            // later commit (a move noted ahead of a job's block)
        bool rowAtNewPath;  // else at the old one
    };
    const Case cases[] = {
        {"before", Killed::BeforeTheMove, true, false},
        {"after", Killed::AfterTheMove, true, true},
        {"scratch", Killed::OnTheScratchName, true, false},
        {"replaced", Killed::AfterReplacingAnother, true, true},
        {"notreplaced", Killed::BeforeReplacingAnother, true, false},
        {"ahead before", Killed::BeforeTheMove, false, false},
        {"ahead after", Killed::AfterTheMove, false, true},
        {"ahead replaced", Killed::AfterReplacingAnother, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startOver(QString(c.name).replace(' ', '-'));
        const qint64 id = add("in/a.mp3", "A");
        const QString from = root + "/in/a.mp3";
        const QString to = root + "/in/Artist - A.mp3";
        const bool replacing = c.when == Killed::AfterReplacingAnother || c.when == Killed::BeforeReplacingAnother;
        const qint64 other = replacing ? add("in/Artist - A.mp3", "Other") : 0;
        const QString via = c.when == Killed::OnTheScratchName ? root + "/in/zelwk/Temp.mp3" : QString();
        note(id, from, to, via, c.rowWritten ? QVector<LibraryRow>{movedRow(id, to)} : QVector<LibraryRow>{});

        switch (c.when) {
        case Killed::BeforeTheMove:
        case Killed::BeforeReplacingAnother:
            break;
        case Killed::AfterTheMove:
        case Killed::AfterReplacingAnother:
            ASSERT_TRUE(renamed(from, to));
            break;
        case Killed::OnTheScratchName:
            ASSERT_TRUE(QDir().mkdir(root + "/in/zelwk"));
            ASSERT_TRUE(renamed(from, via));
            break;
        }
        reopen();

        EXPECT_EQ(pathOf(id), c.rowAtNewPath ? to : from);
        EXPECT_TRUE(QFile::exists(pathOf(id)));
        if (replacing) {  // the row of a replaced file leaves; one that was not replaced stays
            EXPECT_EQ(pathOf(other), c.when == Killed::AfterReplacingAnother ? QString() : to);
        }
        EXPECT_FALSE(QFileInfo::exists(root + "/in/zelwk"));
        EXPECT_EQ(lib.List().Count(), lib.Database().RowCount());
        EXPECT_EQ(notesLeft(), 0);
    }
}

TEST_F(PendingMovesTest, TheNextOpenPutsTheRowsOfAFolderWhereTheFolderIs)
{
    for (const bool folderMoved : {false, true}) {
        SCOPED_TRACE(folderMoved ? "moved" : "not moved");
        startOver(folderMoved ? "moved" : "stayed");
        const qint64 one = add("A/album/1.mp3", "One");
        const qint64 two = add("A/album/sub/2.mp3", "Two");
        const qint64 elsewhere = add("A/albums/3.mp3", "Three");  // a name that merely begins alike
        const QString from = root + "/A/album", to = root + "/A/Album";
        note(0, from, to, QString(), {movedRow(one, to + "/1.mp3"), movedRow(two, to + "/sub/2.mp3")});
        if (folderMoved) {
            ASSERT_TRUE(renamed(from, to));
        }
        reopen();

        const QString base = folderMoved ? to : from;
        EXPECT_EQ(pathOf(one), base + "/1.mp3");
        EXPECT_EQ(pathOf(two), base + "/sub/2.mp3");
        EXPECT_EQ(pathOf(elsewhere), root + "/A/albums/3.mp3");
        EXPECT_EQ(notesLeft(), 0);
    }
}

}  // namespace
