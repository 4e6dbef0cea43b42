// The ripping component on cue/bin images: drives, table of contents, reading the audio on its
// worker, and the ways a rip ends.
#include "CdFixtures.h"
#include "ripping/CDAConverter.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

using namespace songdeck::ripping;
using namespace songdeck::test;

namespace {

// One converter whose drive list and sink factory are replaced by test lambdas, so the drives are
// two generated cue images and every rip writes into the shared Record.
class RipperTest : public ::testing::Test {
protected:
    ScratchDir dir;
    cCDAConverter cd;
    // Shared with every CollectingSink the factory makes, so the test can read what the worker
    // wrote after the sink object itself is gone.
    std::shared_ptr<CollectingSink::Record> sink = std::make_shared<CollectingSink::Record>();

    // Two audio tracks and a data track, the disc shape of an enhanced CD.
    CueImage mixed = MakeCueImage(dir.path(), "mixed", {{true, 150}, {true, 225}, {false, 300}});
    // A data track first, then two audio tracks.
    CueImage dataFirst = MakeCueImage(dir.path(), "datafirst", {{false, 300}, {true, 160}, {true, 100}});

    // GetCDDrives must run after ListDrives is set. The assert checks that both images are listed,
    // with drive 0 being mixed and drive 1 being dataFirst.
    void SetUp() override
    {
        cd.ListDrives = [this] { return QStringList{mixed.CuePath, dataFirst.CuePath}; };
        cd.MakeSink = [this](const RipTarget&, QString*) { return std::make_unique<CollectingSink>(sink); };
        ASSERT_EQ(cd.GetCDDrives().size(), 2);
    }

    // Drive and track are set as properties before StartRip, which takes them when the rip starts.
    void Rip(int drive, int track)
    {
        cd.DriveIndex = drive;
        cd.TrackNumber = track;
        cd.StartRip();
    }
};

TEST_F(RipperTest, TableOfContentsKeepsTheDiscsTrackNumbersAndTypes)
{
    ASSERT_TRUE(cd.OpenCDDrive(0));
    ASSERT_TRUE(cd.ReadAudioTracks());
    EXPECT_EQ(cd.GetTrackCount(), 3);
    EXPECT_EQ(cd.GetFirstTrack(), 1);
    EXPECT_EQ(cd.GetLastTrack(), 3);
    // In these checks type 1 is an audio track and type 2 a data track; a track outside the table
    // reports 0 and an empty length.
    EXPECT_EQ(cd.GetTrackType(1), 1);
    EXPECT_EQ(cd.GetTrackType(2), 1);
    EXPECT_EQ(cd.GetTrackType(3), 2);
    EXPECT_EQ(cd.GetTrackType(4), 0);
    // Lengths are mm:ss of the track's sectors at 75 per second: 150 gives 00:02 and 225 gives
    // 00:03, and dataFirst's 160 truncates to 00:02.
    EXPECT_EQ(cd.GetTrackLength(1), "00:02");
    EXPECT_EQ(cd.GetTrackLength(2), "00:03");
    EXPECT_EQ(cd.GetTrackLength(4), "");

    // Reading another drive replaces the table.
    ASSERT_TRUE(cd.OpenCDDrive(1));
    ASSERT_TRUE(cd.ReadAudioTracks());
    EXPECT_EQ(cd.GetTrackCount(), 3);
    EXPECT_EQ(cd.GetTrackType(1), 2);
    EXPECT_EQ(cd.GetTrackType(2), 1);
    EXPECT_EQ(cd.GetTrackType(3), 1);
    // Track 2 of dataFirst starts right after the 300-sector data track, so its first sector is
    // 300.
    EXPECT_EQ(cd.Toc().Track(2)->StartLsn, 300);
    EXPECT_EQ(cd.GetTrackLength(2), "00:02");

    // CloseRipper empties the table of contents.
    cd.CloseRipper();
    EXPECT_EQ(cd.GetTrackCount(), 0);
}

TEST_F(RipperTest, DrivesThatCannotBeOpenedAreRefused)
{
    // These are three ways a drive fails to open: unparseable cue text, a cue naming a bin that
    // does not exist, and a cue file that is absent.
    WriteAll(dir.file("garbage.cue"), "this is not a cue sheet\n");
    WriteAll(dir.file("nobin.cue"), "FILE \"missing.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    cd.ListDrives = [&] { return QStringList{dir.file("garbage.cue"), dir.file("nobin.cue"), dir.file("none.cue")}; };
    cd.GetCDDrives();
    // Indexes -1 and 3 fall outside the three listed drives. Every index must fail both to open
    // and to read, and must leave the table empty.
    for (int index : {-1, 0, 1, 2, 3}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(cd.OpenCDDrive(index));
        EXPECT_FALSE(cd.ReadAudioTracks());
        EXPECT_EQ(cd.GetTrackCount(), 0);
    }
}

TEST_F(RipperTest, RipDeliversTheTracksPcmFromTheWorker)
{
    struct Case {
        int drive, track;
        QByteArray expected;
    };
    // The expected PCM comes from the images' own per-track data; dataFirst's track 3 is its
    // second audio track, at index 2.
    const Case cases[] = {{0, 1, mixed.Pcm[0]}, {0, 2, mixed.Pcm[1]}, {1, 3, dataFirst.Pcm[2]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        sink->Reset();
        QSignalSpy done(&cd, &cCDAConverter::Done);
        QSignalSpy error(&cd, &cCDAConverter::Error);
        QSignalSpy progress(&cd, &cCDAConverter::Progress);
        Rip(c.drive, c.track);
        // Done is checked at once to show that the read happens on the worker and its signal
        // arrives later through the event loop.
        EXPECT_EQ(done.count(), 0);  // StartRip returns before the track is read
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(error.count(), 0);
        EXPECT_TRUE(sink->Finished);
        EXPECT_FALSE(sink->Aborted);
        EXPECT_EQ(sink->Format.SampleRate, 44100);
        EXPECT_EQ(sink->Format.Channels, 2);
        // Each frame is 2 channels of 2 bytes, so the byte count divided by 4 gives the frame
        // count.
        EXPECT_EQ(sink->Format.TotalFrames, c.expected.size() / 4);
        EXPECT_TRUE(sink->Bytes == c.expected);
        // Progress must rise strictly and end at 100, with at least one report before the last.
        ASSERT_GE(progress.count(), 2);
        for (int i = 1; i < progress.count(); ++i)
            EXPECT_GT(progress[i][0].toInt(), progress[i - 1][0].toInt());
        EXPECT_EQ(progress.last()[0].toInt(), 100);
        EXPECT_FALSE(cd.IsRipping());
    }
}

TEST_F(RipperTest, RefusedRipsEndInOneError)
{
    struct Case {
        const char* what;
        int drive, track, number;
        std::function<void()> arrange;
    };
    // Each case arranges one failure before the rip. The factory is restored at the end of the
    // loop body so later cases again get a working sink.
    const Case cases[] = {
        {"data track", 0, 3, RipNoSuchTrack, {}},
        {"track not on the disc", 0, 7, RipNoSuchTrack, {}},
        {"no such drive", 5, 1, RipNoDrive, {}},
        {"no encoder", 0, 1, RipNoEncoder, [this] { cd.MakeSink = nullptr; }},
        {"encoder fails to start", 0, 1, RipWriteFailed, [this] { sink->FailBegin = true; }},
        {"encoder fails to write", 0, 1, RipWriteFailed, [this] { sink->FailWrite = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink->Reset();
        if (c.arrange)
            c.arrange();
        QSignalSpy done(&cd, &cCDAConverter::Done);
        QSignalSpy error(&cd, &cCDAConverter::Error);
        Rip(c.drive, c.track);
        // No error may arrive synchronously from StartRip; refusals too are reported by a signal
        // later.
        EXPECT_EQ(error.count(), 0);
        ASSERT_TRUE(error.wait(10000));
        EXPECT_EQ(error[0][0].toInt(), c.number);
        EXPECT_FALSE(error[0][1].toString().isEmpty());
        // The short wait lets any further queued signal arrive, so a count of one shows nothing
        // more was emitted.
        QTest::qWait(50);
        EXPECT_EQ(error.count(), 1);
        EXPECT_EQ(done.count(), 0);
        EXPECT_FALSE(sink->Finished);
        EXPECT_EQ(sink->Aborted, sink->Begun);  // a started encoder is always told to drop its output
        // Restores the factory that the no-encoder case cleared.
        cd.MakeSink = [this](const RipTarget&, QString*) { return std::make_unique<CollectingSink>(sink); };
    }
}

TEST_F(RipperTest, TheSinkGetsTheFormatSettingsOfTheMomentTheRipStarts)
{
    RipTarget seen;
    cd.MakeSink = [&](const RipTarget& target, QString*) {
        seen = target;
        return std::make_unique<CollectingSink>(sink);
    };
    // The settings must be those in force when StartRip runs; changing OutputFile right after must
    // not reach the sink's target.
    cd.OutputKind = 1;
    cd.OutputFile = dir.file("out.wav");
    cd.WavSampleRate = 22050;
    cd.WavChannels = 1;
    QSignalSpy done(&cd, &cCDAConverter::Done);
    Rip(0, 1);
    cd.OutputFile = dir.file("later.wav");
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(seen.OutputKind, 1);
    EXPECT_EQ(seen.OutputFile, dir.file("out.wav"));
    EXPECT_EQ(seen.WavSampleRate, 22050);
    EXPECT_EQ(seen.WavChannels, 1);
}

TEST_F(RipperTest, CancelStopsTheTrackAndDropsItsOutput)
{
    // The sink stops the worker inside its first Write until Release, so the rip is still running
    // when the second Rip and Cancel are called.
    sink->HoldFirstWrite = true;
    QSignalSpy done(&cd, &cCDAConverter::Done);
    QSignalSpy error(&cd, &cCDAConverter::Error);
    Rip(0, 2);
    ASSERT_TRUE(CollectingSink::WaitHolding(*sink, 10000));
    // A second start while the track runs is refused; the running track goes on.
    Rip(0, 1);
    ASSERT_TRUE(error.wait(5000));
    EXPECT_EQ(error[0][0].toInt(), RipBusy);

    // Cancel is issued while the worker is held. Release then lets it return, see the cancel,
    // abort the sink and end with RipCancelled.
    cd.Cancel();
    CollectingSink::Release(*sink);
    ASSERT_TRUE(error.wait(10000));
    EXPECT_EQ(error[1][0].toInt(), RipCancelled);
    EXPECT_TRUE(sink->Aborted);
    EXPECT_FALSE(sink->Finished);
    // Only part of the track was written before the cancel took hold.
    EXPECT_LT(sink->Bytes.size(), mixed.Pcm[1].size());
    QTest::qWait(50);
    EXPECT_EQ(done.count(), 0);
    EXPECT_EQ(error.count(), 2);
    EXPECT_FALSE(cd.IsRipping());

    // The component rips again after a cancel.
    sink->Reset();
    Rip(0, 1);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(sink->Bytes == mixed.Pcm[0]);
}

TEST_F(RipperTest, CancelGivesUpATrackThatHangs)
{
    sink->HoldFirstWrite = true;
    // With a 200 ms stop timeout, Cancel stops waiting for the held worker and reports the cancel
    // while the worker still hangs.
    cd.StopTimeoutMs = 200;
    QSignalSpy done(&cd, &cCDAConverter::Done);
    QSignalSpy error(&cd, &cCDAConverter::Error);
    Rip(0, 2);
    ASSERT_TRUE(CollectingSink::WaitHolding(*sink, 10000));
    cd.Cancel();
    ASSERT_TRUE(error.wait(5000));  // while the worker still hangs
    EXPECT_EQ(error[0][0].toInt(), RipCancelled);
    EXPECT_FALSE(cd.IsRipping());

    // When the stuck worker comes back it drops its output and reports nothing more.
    CollectingSink::Release(*sink);
    // Once released, the abandoned worker must still abort its sink, but emit neither Error nor
    // Done.
    ASSERT_TRUE(CollectingSink::WaitEnded(*sink, 10000));
    EXPECT_TRUE(sink->Aborted);
    QTest::qWait(50);
    EXPECT_EQ(error.count(), 1);
    EXPECT_EQ(done.count(), 0);
}

}  // namespace
