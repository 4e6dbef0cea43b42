// Album thumbnails: keys, which row gets which icon, renewing and the cache folder's contents.
#include "LibraryFixture.h"

#include "library/NamingPatterns.h"
#include "library/Thumbnails.h"
#include "support/Mp3Fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace songdeck;
using namespace songdeck::test;
using library::CoverKey;
using library::SquashName;
using library::ThumbnailCache;

namespace {

class ThumbnailTest : public LibraryFixture {
protected:
    QStringList cacheFiles() const { return QDir(g.CoverCacheFolder).entryList(QDir::Files | QDir::Hidden); }
    QString keyOf(int row) { return lib.Thumbnails().Key(lib.List().RowIcon(row)); }
    static void age(const QString& file, int seconds)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }
};

TrackSpec album(const QString& title, const QByteArray& cover = {})
{
    TrackSpec s;
    s.artist = "The Band";
    s.album = "Rock & Roll (Live)";
    s.title = title;
    s.cover = cover;
    return s;
}

}  // namespace

TEST(CoverKeys, SquashedNamesAndTheVariousArtistsRule)
{
    EXPECT_EQ(SquashName("Rock & Roll (Live)"), "RockRollLive");
    EXPECT_EQ(SquashName("A/B"), "AB");
    EXPECT_EQ(SquashName("\"Quoted\" Ωμέγα"), "\"Quoted\"Ωμέγα");
    EXPECT_EQ(CoverKey("The Band", "Live!", "No"), "TheBand_Live");
    for (const char* va : {"Yes", "yes", "", "no"})
        EXPECT_EQ(CoverKey("The Band", "Live!", va), "VA_Live") << va;
    EXPECT_NE(CoverKey("One", "Hits", "No"), CoverKey("Two", "Hits", "No"));
}

TEST_F(ThumbnailTest, AnAlbumGetsItsThumbnailFromTheFirstTrackWithACover)
{
    const QString root = dir.path() + "/lib";
    WriteTrack(root + "/Album/01.mp3", album("One"));  // no cover
    WriteTrack(root + "/Album/02.mp3", album("Two", CoverJpeg(120, 1)));
    WriteTrack(root + "/Album/03.mp3", album("Three"));
    openNewLibrary(root);
    lib.DirectoryScan(root);
    ASSERT_EQ(lib.List().Count(), 3);
    EXPECT_EQ(lib.List().RowIcon(0), ThumbnailCache::Tags);
    EXPECT_EQ(keyOf(1), "TheBand_RockRollLive");
    EXPECT_EQ(keyOf(2), "TheBand_RockRollLive");
    EXPECT_EQ(cacheFiles(), QStringList({"TheBand_RockRollLive.bmp"}));  // no extracted cover left behind
    const QImage thumbnail(g.CoverCacheFolder + "TheBand_RockRollLive.bmp");
    EXPECT_EQ(thumbnail.size(), QSize(16, 16));

    // Loaded again, every row of the album shows it.
    lib.List().Clear();
    lib.LoadLibraryRows();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keyOf(i), "TheBand_RockRollLive") << i;
}

TEST_F(ThumbnailTest, ACachedThumbnailServesUntilATrackOfItsAlbumChanges)
{
    const QString root = dir.path() + "/lib";
    const QString track = WriteTrack(root + "/Album/01.mp3", album("One", CoverJpeg(64, 2)));
    openNewLibrary(root);
    lib.DirectoryScan(root);
    const QString bitmap = g.CoverCacheFolder + "TheBand_RockRollLive.bmp";
    const QByteArray first = ReadAll(bitmap);
    ASSERT_FALSE(first.isEmpty());

    // A fresh run, with the track gone: the cached thumbnail still shows.
    {
        library::TrackLibrary again(g, engine);
        QFile::rename(track, track + ".away");
        again.OpenLibraryConnection();
        again.LoadLibraryRows();
        EXPECT_EQ(again.Thumbnails().Key(again.List().RowIcon(0)), "TheBand_RockRollLive");
        QFile::rename(track + ".away", track);
    }
    // The cover changes after the thumbnail was made: the next run makes it anew.
    WriteTrack(track, album("One", CoverJpeg(64, 7)));
    engine.ReadTagV2(track);
    ASSERT_TRUE(lib.UpdateTrack(lib.List().FindID(1), library::RowFromTag(engine.Tag2Info, track)));
    age(bitmap, 3600);
    library::TrackLibrary later(g, engine);
    later.OpenLibraryConnection();
    later.LoadLibraryRows();
    EXPECT_EQ(later.Thumbnails().Key(later.List().RowIcon(0)), "TheBand_RockRollLive");
    EXPECT_NE(ReadAll(bitmap), first);
    EXPECT_EQ(cacheFiles(), QStringList({"TheBand_RockRollLive.bmp"}));
}

TEST_F(ThumbnailTest, ACorruptCoverLeavesNothingBehind)
{
    const QString root = dir.path() + "/lib";
    WriteTrack(root + "/a.mp3", album("A", SamplePicture(400)));  // JPEG markers around noise
    openNewLibrary(root);
    lib.DirectoryScan(root);
    ASSERT_EQ(lib.List().Count(), 1);
    EXPECT_EQ(lib.List().RowIcon(0), ThumbnailCache::Tags);
    EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(", ").toStdString();
}

TEST_F(ThumbnailTest, ARowWhoseFileIsNowAFifoLoadsWithoutWaitingOnIt)
{
    // The loader looks for a cover in every row's file that exists; a FIFO is no file to read.
    const QString root = dir.path() + "/lib";
    const QString track = WriteTrack(root + "/a.mp3", album("A"));
    WriteTrack(root + "/b.mp3", album("B"));
    openNewLibrary(root);
    lib.DirectoryScan(root);
    ASSERT_EQ(lib.List().Count(), 2);
    ASSERT_TRUE(QFile::remove(track));
    Fifo fifo(track);

    library::TrackLibrary again(g, engine);
    ASSERT_TRUE(again.OpenLibraryConnection());
    again.LoadLibraryRows();
    ASSERT_EQ(again.List().Count(), 2);
    EXPECT_EQ(again.List().RowIcon(0), ThumbnailCache::Tags);
    EXPECT_TRUE(cacheFiles().isEmpty()) << cacheFiles().join(", ").toStdString();
    EXPECT_FALSE(fifo.Tripped());
}

TEST_F(ThumbnailTest, ANamedPipeAtAThumbnailsNameIsNeverReadAndGivesWayToANewBitmap)
{
    const QString root = dir.path() + "/lib";
    WriteTrack(root + "/Album/01.mp3", album("One", CoverJpeg(64, 2)));
    openNewLibrary(root);
    lib.DirectoryScan(root);
    const QString bitmap = g.CoverCacheFolder + "TheBand_RockRollLive.bmp";
    ASSERT_TRUE(QFile::remove(bitmap));
    Fifo fifo(bitmap);

    // Read for the row's icon, it would hold the load up for good: it is made again from the
    // track's cover (asserted before the icon is asked for, which would wait on a named pipe).
    library::TrackLibrary again(g, engine);
    ASSERT_TRUE(again.OpenLibraryConnection());
    again.LoadLibraryRows();
    ASSERT_TRUE(QFileInfo(bitmap).isFile());
    EXPECT_EQ(QImage(bitmap).size(), QSize(16, 16));
    const int icon = again.List().RowIcon(0);
    EXPECT_EQ(again.Thumbnails().Key(icon), "TheBand_RockRollLive");
    EXPECT_NE(again.Thumbnails().Icon(icon).cacheKey(), again.Thumbnails().Icon(ThumbnailCache::Tags).cacheKey());
    EXPECT_FALSE(fifo.Tripped());
}

// A cache keeps its own copy of the folder it was given (a scan's readers use it on their
// threads); the library's follows the folder the run's settings name, and what it knew of the
// bitmaps of the folder before is looked up again in the new one.
TEST_F(ThumbnailTest, ACacheKeepsItsFolderAndTheLibrarysFollowsTheSettings)
{
    QString folder = dir.path() + "/one";
    const ThumbnailCache own{folder};
    folder = dir.path() + "/two";
    EXPECT_EQ(own.BitmapPath("Key"), dir.path() + "/one/Key.bmp");

    const QString key = CoverKey("The Band", "Kept", "No");
    const QString changed = "2000-01-01 00:00:00";
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(g.CoverCacheFolder + key + ".bmp", "BMP"));
    const auto icon = [&] {
        return lib.Thumbnails().IconForRow(engine, key, changed, QString(), ThumbnailCache::Extract::Never);
    };
    EXPECT_NE(icon(), ThumbnailCache::Tags);
    g.CoverCacheFolder = dir.path() + "/Other/";
    QDir().mkpath(g.CoverCacheFolder);
    EXPECT_EQ(lib.Thumbnails().BitmapPath(key), g.CoverCacheFolder + key + ".bmp");
    EXPECT_EQ(icon(), ThumbnailCache::Tags);
}

TEST_F(ThumbnailTest, ReadersFinishingOutOfOrderGiveWhatOneReaderInOrderWould)
{
    // The readers of an album's files 1 and 5 finish file 5 first: file 5's picture must not
    // serve file 1, and file 1's picture (when it has one) is the album's, as read in order.
    QDir().mkpath(g.CoverCacheFolder);
    ThumbnailCache& cache = lib.Thumbnails();
    const QString changed = "2000-01-01 00:00:00";
    QImage red(16, 16, QImage::Format_RGB32), blue(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    struct Case {
        const char* name;
        QImage first;  // file 1's picture (none: no cover)
        bool firstShowsAlbum;
        QColor bitmap;
    };
    for (const Case& c :
         {Case{"file 1 without a cover", QImage(), false, Qt::blue}, Case{"file 1 with a cover", red, true, Qt::red}}) {
        const QString key = CoverKey("The Band", c.name, "No");  // an album no scan has seen
        ASSERT_TRUE(cache.Claim(key, changed, 5)) << c.name;
        cache.Finish(key, 5, blue);
        ASSERT_TRUE(cache.Claim(key, changed, 1)) << c.name;
        cache.Finish(key, 1, c.first);
        EXPECT_EQ(cache.IconForScannedRow(engine, key, changed, QString(), 1, {}) != ThumbnailCache::Tags,
                  c.firstShowsAlbum)
            << c.name;
        EXPECT_EQ(cache.Key(cache.IconForScannedRow(engine, key, changed, QString(), 5, {})), key) << c.name;
        EXPECT_EQ(QImage(cache.BitmapPath(key)).pixelColor(8, 8), c.bitmap) << c.name;
        cache.EndScan();
    }
}
