// The media graph plays real MP3 files made at test time through the sink the tests set
// (SONGDECK_AUDIO_SINK, "fakesink sync=true"), so decoding and timing are real.
#include "platform/MediaGraph.h"
#include "platform/RegularFile.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <thread>

using songdeck::platform::MediaGraph;
using namespace songdeck::test;

namespace {

// The bound of a wait for what comes by itself (a file opened, a position or the end reached),
// which a loaded machine meets too: the wait ends as soon as it comes.
constexpr int LoadedMachineMs = 60000;

class MediaGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
        QString why;
        ASSERT_TRUE(MediaGraph::Initialise(&why)) << why.toStdString();
    }
    QString mp3(const QString& name, double seconds, int vbr = -1)
    {
        AudioSpec shape;
        shape.seconds = seconds;
        shape.vbrQuality = vbr;
        QString error;
        const QString path = MakeMp3(dir.path(), name, shape, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }
    static double position(MediaGraph& g)
    {
        double p = -1;
        g.CurrentPosition(p);
        return p;
    }
    ScratchDir dir;
};

TEST_F(MediaGraphTest, RunsPausesSeeksAndReachesTheEnd)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString track = mp3("two.mp3", 2.0);
    MediaGraph g;
    EXPECT_EQ(g.GetState(), MediaGraph::Stopped);
    ASSERT_TRUE(g.RenderFile(track, LoadedMachineMs)) << g.ErrorText().toStdString();
    EXPECT_EQ(g.GetState(), MediaGraph::Paused);
    double duration = 0;
    ASSERT_TRUE(g.Duration(duration));
    EXPECT_NEAR(duration, 2.0, 0.1);

    ASSERT_TRUE(g.Run());
    EXPECT_EQ(g.GetState(), MediaGraph::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position(g) > 0.3; }, LoadedMachineMs));
    EXPECT_FALSE(g.Ended());

    ASSERT_TRUE(g.Pause());
    EXPECT_EQ(g.GetState(LoadedMachineMs), MediaGraph::Paused);  // waits for the pause to be done
    const double held = position(g);
    QTest::qWait(250);
    EXPECT_NEAR(position(g), held, 0.05) << "a paused graph stands still";

    ASSERT_TRUE(g.SetCurrentPosition(1.0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(position(g) - 1.0) < 0.05; }, LoadedMachineMs)) << position(g);
    // A second of audio is left: the end comes when the audio ends, not earlier, however long
    // a loaded machine takes to get there.
    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(g.Run());
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.Ended(); }, LoadedMachineMs));
    EXPECT_GE(playing.elapsed(), 900);
    EXPECT_TRUE(g.ErrorText().isEmpty()) << g.ErrorText().toStdString();
    EXPECT_NEAR(position(g), 2.0, 0.1);

    ASSERT_TRUE(g.Stop());
    EXPECT_EQ(g.GetState(), MediaGraph::Stopped);
}

TEST_F(MediaGraphTest, PluginsLoadedOnAnotherThreadServeTheFirstGraph)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString track = mp3("one.mp3", 1.0);
    const auto loaded = [](const char* name) {
        GstPlugin* plugin = gst_registry_find_plugin(gst_registry_get(), name);
        const bool is = plugin && gst_plugin_is_loaded(plugin);
        if (plugin)
            gst_object_unref(plugin);
        return is;
    };
    // A process whose first graph is built here.
    if (loaded("playback"))
        GTEST_SKIP() << "a graph was built before in this process";
    std::thread(&MediaGraph::LoadPlugins).join();
    for (const char* name : {"playback", "coreelements", "typefindfunctions", "audioparsers"})
        EXPECT_TRUE(loaded(name)) << name;
    MediaGraph::LoadPlugins();  // once is enough
    MediaGraph graph;
    ASSERT_TRUE(graph.RenderFile(track, LoadedMachineMs)) << graph.ErrorText().toStdString();
    double seconds = 0;
    EXPECT_TRUE(graph.Duration(seconds));
    EXPECT_GT(seconds, 0.5);
}

TEST_F(MediaGraphTest, VolumeAndBalanceReachThePipelineElements)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    MediaGraph g;
    ASSERT_TRUE(g.RenderFile(mp3("one.mp3", 1.0), LoadedMachineMs)) << g.ErrorText().toStdString();
    const struct {
        int hundredthsDb;
        double gain;
    } volumes[] = {{0, 1.0}, {-1400, 0.19953}, {-2000, 0.1}, {-7000, 0.000316}, {-10000, 0.0}};
    for (const auto& v : volumes) {
        ASSERT_TRUE(g.SetVolume(v.hundredthsDb));
        EXPECT_NEAR(g.ElementVolume(), v.gain, 1e-5) << v.hundredthsDb;
    }
    const struct {
        int balance;
        double panorama;
    } balances[] = {{-10000, -1.0}, {0, 0.0}, {4000, 0.4}, {10000, 1.0}};
    for (const auto& b : balances) {
        ASSERT_TRUE(g.SetBalance(b.balance));
        EXPECT_NEAR(g.ElementPanorama(), b.panorama, 1e-6) << b.balance;
    }
}

TEST_F(MediaGraphTest, WhatCannotBeDecodedFailsToRenderAndStaysStopped)
{
    WriteAll(dir.file("noise.mp3"), QByteArray(20000, '\x55'));
    Fifo fifo(dir.file("fifo.mp3"));  // the file source would wait on it for ever
    for (const QString& file : {dir.file("noise.mp3"), dir.file("missing.mp3"), fifo.path()}) {
        MediaGraph g;
        EXPECT_FALSE(g.RenderFile(file, LoadedMachineMs)) << file.toStdString();
        EXPECT_FALSE(g.ErrorText().isEmpty());
        if (file == fifo.path()) {
            EXPECT_EQ(g.ErrorText(), songdeck::platform::NotAFileReason());
        }
        EXPECT_EQ(g.GetState(), MediaGraph::Stopped);
        EXPECT_FALSE(g.Run());
        EXPECT_EQ(g.GetState(), MediaGraph::Stopped);
    }
    EXPECT_FALSE(fifo.Tripped());
}

TEST_F(MediaGraphTest, AStreamCutShortEndsWhereItsAudioEnds)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    // A VBR file whose header announces three seconds, cut after about one.
    const QString track = mp3("cut.mp3", 3.0, 4);
    const QByteArray whole = ReadAll(track);
    WriteAll(track, whole.left(whole.size() / 3));
    MediaGraph g;
    ASSERT_TRUE(g.RenderFile(track, LoadedMachineMs)) << g.ErrorText().toStdString();
    ASSERT_TRUE(g.Run());
    EXPECT_TRUE(QTest::qWaitFor([&] { return g.Ended(); }, LoadedMachineMs));
    EXPECT_LT(position(g), 2.0);
}

}  // namespace
