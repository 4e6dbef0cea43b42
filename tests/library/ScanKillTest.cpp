// A scan killed part-way leaves a consistent library with the rows committed so far.
#include "LibraryFixture.h"

#include <QFileInfo>
#include <QProcess>

using namespace songdeck;
using namespace songdeck::test;

using ScanKillTest = LibraryFixture;

TEST_F(ScanKillTest, AScanKilledPartWayLeavesTheCommittedRowsWhole)
{
    const QString root = dir.path() + "/lib";
    constexpr int Files = 800;
    // 800 tracks go into eight folders of 100, named 000 to 799 with zero padding, so that row i
    // should hold Song i, which the loop at the end checks.
    for (int i = 0; i < Files; ++i) {
        TrackSpec s;
        s.title = QString("Song %1").arg(i);
        s.frames = 2;
        WriteTrack(root + QString("/%1/%2.mp3").arg(i / 100).arg(i, 3, 10, QChar('0')), s);
    }
    const QString db = root + "/Songdeck.mdb";
    QString error;
    ASSERT_TRUE(library::LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, db, &error));

    QProcess child;
    // The child prints "stalled" when it takes up its 701st file, so at most 700 files have gone
    // through the scan and the rest never will.
    child.start(QStringLiteral(SONGDECK_SCAN_CHILD), {db, root, "700"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // Output is gathered until the child reports its stall; 30 seconds with no output ends the
    // wait, and the assertion below shows what was read.
    while (!out.contains("stalled") && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("stalled")) << out.right(200).toStdString() << " / exit " << child.exitCode() << " status "
                                         << int(child.exitStatus()) << " error " << int(child.error()) << " "
                                         << child.readAllStandardError().toStdString();
    // Killed while sleeping in the stall, the child never finishes its scan or closes the
    // database.
    child.kill();
    child.waitForFinished();

    // Reopened like any library: consistent, and every row that is there is whole.
    g.LibraryFolder = root;
    g.LibraryDatabasePath = db;
    ASSERT_TRUE(lib.OpenLibraryConnection(&error)) << error.toStdString();
    EXPECT_TRUE(lib.Database().IntegrityOk());
    const qint64 rows = lib.Database().RowCount();
    EXPECT_GE(rows, 500);  // at least one batch was committed
    // Fewer than all 800 rows shows the kill really cut the scan short.
    EXPECT_LT(rows, Files);
    lib.LoadLibraryRows();
    ASSERT_EQ(lib.List().Count(), rows);
    for (int i = 0; i < lib.List().Count(); ++i) {
        const library::LibraryRow& r = lib.List().Row(i);
        // IDs run from 1 without gaps and titles follow file order, so the committed rows form an
        // unbroken prefix of the scan.
        ASSERT_EQ(r.ID, i + 1);
        ASSERT_EQ(r.Title, QString("Song %1").arg(i));
        ASSERT_TRUE(QFileInfo::exists(r.Path()));
        ASSERT_FALSE(r.LastChanged.isEmpty());
    }
    EXPECT_EQ(lib.Database().ChangeStamp(), QString::number(rows));
}
