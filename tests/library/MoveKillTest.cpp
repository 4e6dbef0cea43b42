// Rename All and Relocate All killed at random points: the next open of the library puts right
// what the kill left, so that every row names an existing file and every file has its row.
#include "LibraryFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

using namespace songdeck;
using namespace songdeck::test;

namespace {

using MoveKillTest = LibraryFixture;

TEST_F(MoveKillTest, AKilledRenameOrRelocateIsPutRightAtTheNextOpen)
{
    const QString root = dir.path() + "/lib";
    openNewLibrary(root);
    constexpr int Tracks = 240;
    {
        library::TrackLibrary::WriteBatch batch(lib);
        for (int i = 0; i < Tracks; ++i) {
            const TrackSpec s = Song(QString("Artist %1").arg(i / 48), QString("Album %1").arg(i / 12),
                                     QString::number(i % 12 + 1), QString("Song %1").arg(i));
            const QString path = WriteTrack(QString("%1/in/%2/%3.mp3").arg(root).arg(i / 12).arg(i), s);
            engine.ReadTagV2(path);
            ASSERT_GE(lib.AddTrack(library::RowFromTag(engine.Tag2Info, path), false), 0);
        }
    }
    lib.CloseLibraryConnection();

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    for (int run = 0; run < 8; ++run) {
        const bool relocate = run / 2 % 2 == 1;  // two of each, by turns
        SCOPED_TRACE(QString("run %1").arg(run).toStdString());
        QProcess child;
        child.start(QStringLiteral(SONGDECK_MOVE_CHILD),
                    {root, relocate ? "relocate" : "rename", QString::number(run)});
        ASSERT_TRUE(child.waitForStarted());
        // Killed after a random number of rows came up, a random moment into the next one.
        const int killAt = 1 + int(random.bounded(Tracks - 1));
        int items = 0;
        QByteArray out;
        while (items < killAt && !out.contains("done") && child.waitForReadyRead(30000)) {
            out += child.readAllStandardOutput();
            items = int(out.count("item\n"));
        }
        ASSERT_TRUE(items >= killAt || out.contains("done")) << out.right(200).toStdString();
        QElapsedTimer moment;
        moment.start();
        const qint64 extraNs = qint64(random.bounded(400000));
        while (moment.nsecsElapsed() < extraNs) {
        }
        child.kill();
        child.waitForFinished();

        // Opened again as the next start opens it.
        lib.List().Clear();
        ASSERT_TRUE(lib.OpenLibraryConnection());
        EXPECT_TRUE(lib.Database().IntegrityOk());
        lib.LoadLibraryRows();
        QStringList rows;
        for (int i = 0; i < lib.List().Count(); ++i)
            rows << lib.List().Row(i).Path();
        rows.sort();
        ASSERT_EQ(rows.size(), Tracks);
        EXPECT_EQ(rows, Mp3FilesBelow(root)) << "killed after " << items << " rows";
        lib.CloseLibraryConnection();
    }
}

}  // namespace
