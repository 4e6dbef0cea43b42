// A rip killed at random points, and one stopped in the middle of a track's tag write, into a
// folder and into a library: no track ever stands under its name without its tags (it gets its
// name only once tagged), and the next open of the library removes the hidden files the kill left.
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "platform/TemporaryFiles.h"
#include "support/CueImages.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

using namespace songdeck;
using namespace songdeck::test;

namespace {

// The files below folder that are tracks under their names, and the hidden partial files.
struct Found {
    QStringList tracks, partial;
};
Found filesBelow(const QString& folder)
{
    Found found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (platform::IsTemporaryNameBeside(it.fileName()))
            found.partial << path;
        else if (path.endsWith(".mp3"))
            found.tracks << path;
    }
    return found;
}

// Why the track at path lacks its tags ("" when it has both).
QString missingTags(tagengine::Id3Module& engine, const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    if (!bytes.startsWith("ID3"))
        return path + " has no ID3v2.3 tag";
    if (bytes.size() < 128 || !bytes.right(128).startsWith("TAG"))
        return path + " has no ID3v1.1 tag";
    engine.ReadTagV2(path);
    return engine.Tag2Info.Artist == "Band" && engine.Tag2Info.Album == "Record" ? QString()
                                                                                 : path + " has another tag";
}

// Starts the rip child ripping the disc of cue into folder; extra goes after its fixed arguments.
void startRip(QProcess& child, const QString& cue, const QString& folder, bool intoLibrary,
              const QStringList& extra = {})
{
    child.start(QStringLiteral(SONGDECK_RIP_CHILD),
                QStringList{cue, folder, intoLibrary ? QStringLiteral("library") : QStringLiteral("folder"),
                            QStringLiteral(SONGDECK_TEMPLATE)}
                    + extra);
    EXPECT_TRUE(child.waitForStarted());
}

// Runs the rip child into folder, killed after a random number of its steps came up and a random
// moment into the next one; false when it finished first.
bool ripKilled(const QString& cue, const QString& folder, bool intoLibrary, QRandomGenerator& random, int steps)
{
    QProcess child;
    startRip(child, cue, folder, intoLibrary);
    const int killAt = int(random.bounded(steps));
    QByteArray out;
    while (!out.contains("done") && (!out.contains("ready") || int(out.count("item\n")) < killAt)
           && child.waitForReadyRead(30000))
        out += child.readAllStandardOutput();
    EXPECT_TRUE(out.contains("ready")) << out.toStdString() << child.readAllStandardError().toStdString();
    QElapsedTimer moment;
    moment.start();
    const qint64 extraNs = qint64(random.bounded(30'000'000));
    while (moment.nsecsElapsed() < extraNs) {
    }
    child.kill();
    child.waitForFinished();
    out += child.readAllStandardOutput();
    return !out.contains("done");
}

class RipKillTest : public ::testing::Test {
protected:
    // The cue sheet of a disc of that many short audio tracks.
    QString Disc(int tracks) const
    {
        return MakeCueImage(dir.path(), "disc", std::vector<ImageTrack>(tracks, ImageTrack{true, 75})).CuePath;
    }

    // The hidden files left in the library of folder once it was opened again.
    QStringList PartialAfterOpen(const QString& folder)
    {
        library::TrackLibrary lib(g, engine);
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + "/Songdeck.mdb";
        if (!lib.OpenLibraryConnection())
            return {QStringLiteral("the library did not open")};
        const QStringList partial = filesBelow(folder).partial;
        lib.CloseLibraryConnection();
        return partial;
    }

    ScratchDir dir;
    platform::SettingsStore store{dir.file("Songdeck.ini")};
    Global g{store};
    QString dataFolder = makeDataFolder();
    tagengine::Id3Module engine{dataFolder, g.TagOption};

private:
    QString makeDataFolder()
    {
        g.DataFolder = dir.path() + "/data/";
        g.CoverCacheFolder = g.DataFolder;
        QDir().mkpath(g.DataFolder);
        return g.DataFolder;
    }
};

}  // namespace

TEST_F(RipKillTest, AKilledRipLeavesNoTrackWithoutItsTagsUnderItsName)
{
    constexpr int Tracks = 6;
    const QString cue = Disc(Tracks);

    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator random(seed);
    int killedWithTracks = 0;
    for (int run = 0; run < 24; ++run) {
        SCOPED_TRACE(QString("run %1").arg(run).toStdString());
        const bool intoLibrary = run % 2 == 1;
        const QString folder = dir.file(QString("run%1").arg(run));
        // A track's caption, its tags' caption and, into a library, its entry's.
        if (!ripKilled(cue, folder, intoLibrary, random, Tracks * (intoLibrary ? 3 : 2)))
            continue;
        const Found found = filesBelow(folder);
        killedWithTracks += found.tracks.isEmpty() ? 0 : 1;
        for (const QString& track : found.tracks) {
            const QString why = missingTags(engine, track);
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        }
        // The next open of the library removes what the kill left half-way.
        if (intoLibrary) {
            EXPECT_EQ(PartialAfterOpen(folder).join(", ").toStdString(), "");
        }
    }
    EXPECT_GT(killedWithTracks, 0);

    // Not killed, the rip gives every track its name and tags.
    const QString whole = dir.file("whole");
    QProcess child;
    startRip(child, cue, whole, false);
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const Found found = filesBelow(whole);
    EXPECT_TRUE(found.partial.isEmpty()) << found.partial.join(", ").toStdString();
    ASSERT_EQ(found.tracks.size(), Tracks);
    for (const QString& track : found.tracks) {
        const QString why = missingTags(engine, track);
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

TEST_F(RipKillTest, ARipStoppedWhileItTagsATrackHasThatTrackOnlyInItsHiddenFile)
{
    // The second track's tag write is under way: the first track stands under its name with its
    // tags, the second has no name yet, and a kill there leaves nothing the next open keeps.
    const QString cue = Disc(2);
    for (const bool intoLibrary : {false, true}) {
        SCOPED_TRACE(intoLibrary ? "into a library" : "into a folder");
        const QString folder = dir.file(intoLibrary ? "library" : "folder");
        QProcess child;
        startRip(child, cue, folder, intoLibrary, {"tagging", "2"});
        QByteArray out;
        while (!out.contains("stopped") && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("stopped")) << out.toStdString() << child.readAllStandardError().toStdString();

        const Found found = filesBelow(folder);
        child.kill();
        child.waitForFinished();
        for (const QString& track : found.tracks)
            EXPECT_EQ(missingTags(engine, track).toStdString(), "");
        EXPECT_EQ(found.tracks.size(), 1) << found.tracks.join(", ").toStdString();
        EXPECT_FALSE(found.partial.isEmpty());
        if (intoLibrary) {
            EXPECT_EQ(PartialAfterOpen(folder).join(", ").toStdString(), "");
        }
    }
}
