// The player on real MP3 files made at test time, through GStreamer with the tests' sink
// ("fakesink sync=true"): real decoding and real timing, so tracks are kept to a second or two.
#include "NoInfoFixtures.h"
#include "library/CoverPicture.h"
#include "platform/Helpers.h"
#include "platform/MessageBox.h"
#include "playback/CoverWindowLink.h"
#include "playback/MarqueeBox.h"
#include "playback/PlayClock.h"
#include "playback/Player.h"
#include "playback/kivSlider.h"
#include "support/Mp3Fixtures.h"
#include "support/TestEnv.h"
#include "tagengine/Id3Module.h"

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdlib>

using namespace songdeck;
using namespace songdeck::playback;
using platform::MediaGraph;
namespace MessageScript = platform::MessageScript;

namespace {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
        MessageScript::Start();
        g.DataFolder = dir.path() + "/data/";
        QDir().mkpath(g.DataFolder);

        auto* layout = new QHBoxLayout(&window);
        libraryFrame = new QWidget;
        (new QHBoxLayout(libraryFrame))->addWidget(libraryView = new QTreeView);
        libraryView->setModel(&library);
        layout->addWidget(libraryFrame);
        layout->addWidget(playView = new QTreeView);
        playView->setModel(&rows);
        layout->addWidget(frame = new QGroupBox);

        PlayerWindowParts parts;
        parts.MP3_List = libraryView;
        parts.Play_List = playView;
        parts.FrameLibrary = libraryFrame;
        parts.EnableTagFrames = [this] { ++tagFramesEnabled; };
        parts.ShowLibraryRow = [this] { ++libraryRowsShown; };
        player = std::make_unique<Player>(state, engine, g, rows, parts);
        player->Controls().Build(frame);
        state.Reset();
        player->StartUp();
        window.show();
    }
    void TearDown() override
    {
        player.reset();
        state.Graph.reset();
        MessageScript::Stop();
    }

    PlayerControls& c() { return player->Controls(); }

    QString mp3(const QString& name, double seconds = 1.0, const QByteArray& tag = {})
    {
        test::AudioSpec shape;
        shape.seconds = seconds;
        QString error;
        const QString path = test::MakeMp3(dir.path(), name, shape, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        if (!tag.isEmpty())
            test::WriteAll(path, tag + test::ReadAll(path));
        return path;
    }
    // A CBR file without an Info frame or a tag: GStreamer knows its duration only once it runs.
    QString noInfo(const QString& name, double seconds)
    {
        QString error;
        const QString path = test::MakeNoInfoMp3(dir.path(), name, {.name = "CBR"}, seconds, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }
    void append(const QString& path, const QString& time = "00:01")
    {
        player->List().Append(path, {"Artist of " + GetFileNamePart(path), "Album", "Title", time, GetFolderPart(path),
                                     GetFileNamePart(path)});
    }
    void addLibraryRow(const QString& path)
    {
        QList<QStandardItem*> cells;
        for (int col = 0; col < 13; ++col)
            cells << new QStandardItem(col == 0 ? GetFileNamePart(path) : col == 9 ? GetFolderPart(path) : QString());
        library.appendRow(cells);
    }
    // Waits while the main timer's end-of-track check runs, as it does on every tick.
    bool runUntil(const std::function<bool()>& done, int ms)
    {
        return QTest::qWaitFor(
            [&] {
                player->CheckTrackEnd();
                return done();
            },
            ms);
    }
    // Runs the main timer's position updates while the track plays, each followed by watch,
    // until it has ended: the clock's last text ("" when it did not end within ms).
    QString clockAtItsEnd(
        int ms, const std::function<void()>& watch = [] {})
    {
        QString clock;
        const bool ended = runUntil(
            [&] {
                if (!state.IsPlaying)
                    return true;
                player->UpdatePlayPosition();
                watch();
                clock = c().Timer_Text->text();
                return false;
            },
            ms);
        return ended ? clock : QString();
    }
    double position()
    {
        double p = -1;
        if (state.Graph)
            state.Graph->CurrentPosition(p);
        return p;
    }
    double gain() const { return state.Graph ? state.Graph->ElementVolume() : -1; }
    bool coverIsDefault() { return c().Cover_Play->pixmap().toImage() == library::DefaultCoverPicture().toImage(); }

    test::ScratchDir dir;
    platform::SettingsStore store{dir.file("settings.ini")};
    Global g{store};
    PlayerState state;
    tagengine::Id3Module engine{g.DataFolder, g.TagOption};
    QStandardItemModel library{0, 13};
    PlaylistModel rows;
    QWidget window;
    QWidget* libraryFrame = nullptr;
    QTreeView* libraryView = nullptr;
    QTreeView* playView = nullptr;
    QGroupBox* frame = nullptr;
    std::unique_ptr<Player> player;
    int tagFramesEnabled = 0;
    int libraryRowsShown = 0;
};

TEST_F(PlayerTest, PlaysPausesSeeksWithTheSliderAndStops)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString song = mp3("Song.mp3", 3.0);
    append(song, "00:03");
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().size();
    EXPECT_EQ(player->GraphState(), MediaGraph::Running);
    EXPECT_EQ(state.PlayingPath, song);
    EXPECT_EQ(state.LastRenderedFile, song) << "played from its own file";
    EXPECT_EQ(c().Time_Slider->Max(), 3);
    EXPECT_EQ(state.TickerText, QString(20, ' ') + "Song");
    EXPECT_EQ(state.PlayingArtist, "Artist of Song.mp3");
    EXPECT_EQ(state.TotalTimeText, "00:03");
    EXPECT_EQ(playView->currentIndex().row(), 0);
    EXPECT_NEAR(gain(), MediaGraph::GainOf(80 * 70 - 7000), 1e-6);

    ASSERT_TRUE(QTest::qWaitFor([&] { return position() > 0.3; }, 3000));
    MediaGraph* graph = state.Graph.get();
    player->Play();
    EXPECT_EQ(state.Graph.get(), graph) << "Play while playing changes nothing";
    player->Pause();
    EXPECT_EQ(player->GraphState(), MediaGraph::Paused);
    EXPECT_TRUE(state.IsPlaying);
    player->Play();
    EXPECT_EQ(player->GraphState(), MediaGraph::Running) << "Play resumes";
    EXPECT_EQ(state.Graph.get(), graph);

    // A drag of the position slider: silent while held, a seek for each value passed.
    player->TimeSliderPressed();
    EXPECT_NEAR(gain(), MediaGraph::GainOf(state.MuteVolume), 1e-6);
    ASSERT_TRUE(c().Time_Slider->SetValue(2));
    player->TimeSliderValueChanged();
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() >= 2.0 && position() < 2.5; }, 2000)) << position();
    player->TimeSliderReleased();
    EXPECT_NEAR(gain(), MediaGraph::GainOf(state.PlayVolume), 1e-6);
    EXPECT_EQ(state.TimeSliderDragging, 0);

    player->UpdatePlayPosition();
    EXPECT_EQ(c().Timer_Text->text(), "00:02/00:03");
    EXPECT_EQ(c().Time_Slider->toolTip(), "00:02");
    for (int i = 0; i < 3; ++i)
        player->ScrollSongTitle();
    EXPECT_EQ(c().song->text(), QString(17, ' ') + "Song" + QString(3, ' '));

    player->Stop();
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_EQ(state.Graph, nullptr);
    EXPECT_TRUE(c().song->text().isEmpty());
    EXPECT_TRUE(c().Timer_Text->text().isEmpty());
    EXPECT_TRUE(state.PlayingArtist.isEmpty());
    EXPECT_EQ(state.PlayingPath, song) << "Stop keeps the last played path";
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

TEST_F(PlayerTest, TheNextTrackStartsAtTheRealEndAndAMissingEntryIsSkipped)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString first = mp3("first.mp3");
    const QString last = mp3("last.mp3");
    append(first);
    append(dir.file("gone.mp3"));
    append(last);
    state.PlayListCurrent = 1;
    QElapsedTimer clock;
    clock.start();
    player->Play();
    ASSERT_TRUE(runUntil([&] { return state.PlayingPath != first; }, 4000));
    EXPECT_GE(clock.elapsed(), 950) << "a one-second track plays to its end";
    EXPECT_EQ(state.PlayingPath, last);
    EXPECT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayListCurrent, 3);

    // The end of the last entry without looping: the player stops there.
    ASSERT_TRUE(runUntil([&] { return !state.IsPlaying; }, 4000));
    EXPECT_EQ(state.PlayListCurrent, 3);
    EXPECT_TRUE(state.TrackEnded);
    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << "a skipped entry is no failure of the run";
    EXPECT_GT(tagFramesEnabled, 0);
}

TEST_F(PlayerTest, APlaylistOfUnplayableEntriesEndsWithOneMessage)
{
    test::WriteAll(dir.file("noise.mp3"), QByteArray(5000, '\x55'));
    for (const bool loop : {true, false}) {
        for (const bool random : {true, false}) {
            MessageScript::Stop();
            MessageScript::Start();
            player->List().Clear();
            state.LoopMode = loop;
            state.RandomMode = random;
            for (int i = 0; i < 500; ++i)
                append(i == 250 ? dir.file("noise.mp3") : dir.file(QStringLiteral("gone%1.mp3").arg(i)));
            state.PlayListCurrent = 1;
            player->Play();
            EXPECT_FALSE(state.IsPlaying);
            const auto shown = MessageScript::Shown();
            ASSERT_EQ(shown.size(), 1) << "loop " << loop << " random " << random;
            EXPECT_EQ(shown[0].title, "Cannot play track");
            EXPECT_TRUE(shown[0].text.contains(loop ? "500 tracks" : "tracks in a row")) << shown[0].text.toStdString();
            if (!loop) {
                EXPECT_EQ(state.PlayListCurrent, 500);
            }
        }
    }
}

// GStreamer's first error names the cause; the ones after it ("Internal data stream error.") only
// what the cause led to.
TEST_F(PlayerTest, TheMessageGivesTheFirstReasonTheGraphGave)
{
    test::WriteAll(dir.file("bad.wav"), QByteArray(5000, '\0'));
    append(dir.file("bad.wav"));
    state.PlayListCurrent = 1;
    player->Play();
    const auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0].text.split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], dir.file("bad.wav"));
    // "Could not determine type of stream." in the language GStreamer speaks here.
    gchar* cause = gst_error_get_message(GST_STREAM_ERROR, GST_STREAM_ERROR_TYPE_NOT_FOUND);
    EXPECT_EQ(lines[1], QString::fromUtf8(cause));
    g_free(cause);
}

TEST_F(PlayerTest, AFailedEntrysMessageGivesItsOwnReasonNeverTheTrackBefore)
{
    test::WriteAll(dir.file("bad.wav"), QByteArray(5000, '\x01'));
    append(dir.file("bad.wav"));
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_EQ(MessageScript::Shown().size(), 1);
    ASSERT_EQ(MessageScript::Shown()[0].text.split('\n').size(), 2);  // the graph's reason

    // The next list's entry is gone before a graph is built for it: its message has no reason
    // line, in particular not the decoding error of the file before.
    player->ClearPlaylist();
    append(dir.file("gone.mp3"));
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_EQ(MessageScript::Shown().size(), 2);
    EXPECT_EQ(MessageScript::Shown()[1].text, dir.file("gone.mp3"));
}

TEST_F(PlayerTest, DeletingTheEntryThatPlaysMovesOnButAStoppedPlayerStaysStopped)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString a = mp3("a.mp3", 2.0);
    const QString b = mp3("b.mp3", 2.0);
    append(a);
    append(b);
    append(a);  // the same file twice
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    player->Playlist_Track_Delete(3);  // the other copy of the playing file
    EXPECT_EQ(state.PlayingPath, b) << "playback moved on";
    EXPECT_EQ(state.PlayListCount, 2);
    EXPECT_EQ(player->List().PathOf(player->List().CurrentEntry()), b);

    player->Stop();
    player->Playlist_Track_Delete(2);  // b: played last, but stopped
    EXPECT_FALSE(state.IsPlaying) << "deleting does not start the player";
    EXPECT_EQ(state.Graph, nullptr);
    EXPECT_EQ(state.PlayListPaths, QStringList{a});

    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    player->Playlist_Track_Delete(1);  // the only entry, playing
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_EQ(state.PlayListCount, 0);
    EXPECT_EQ(rows.rowCount(), 0);
}

TEST_F(PlayerTest, VolumeMuteAndBalanceReachThePipeline)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    append(mp3("a.mp3", 2.0));
    state.PlayListCurrent = 1;
    // Set before the track starts: the new track gets the balance and the muted volume.
    ASSERT_TRUE(c().Balance_Slider->SetValue(-25));
    player->BalanceChanged();
    EXPECT_EQ(c().Balance_Slider->toolTip(), "-25");
    player->MuteClicked();
    EXPECT_TRUE(player->Muted());
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_NEAR(state.Graph->ElementPanorama(), -0.5, 1e-6);
    EXPECT_NEAR(gain(), MediaGraph::GainOf(-7000), 1e-6);

    // Moving the volume while muted changes what un-muting will send, and nothing else.
    ASSERT_TRUE(c().Volume_Slider->SetValue(50));
    player->VolumeChanged();
    EXPECT_EQ(state.PlayVolume, -3500);
    EXPECT_EQ(c().Volume_Slider->toolTip(), "50%");
    EXPECT_NEAR(gain(), MediaGraph::GainOf(-7000), 1e-6);
    player->MuteClicked();
    EXPECT_FALSE(player->Muted());
    EXPECT_NEAR(gain(), MediaGraph::GainOf(-3500), 1e-6);
    for (auto [slider, volume] : {std::pair{100, 0}, std::pair{0, -7000}}) {
        ASSERT_TRUE(c().Volume_Slider->SetValue(slider));
        player->VolumeChanged();
        EXPECT_NEAR(gain(), MediaGraph::GainOf(volume), 1e-6);
    }
    ASSERT_TRUE(c().Balance_Slider->SetValue(50));
    player->BalanceChanged();
    EXPECT_NEAR(state.Graph->ElementPanorama(), 1.0, 1e-6);
}

TEST_F(PlayerTest, TheCoverShowsAndABrokenOneLeavesTheDefaultWhileTheTrackPlays)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    QImage picture(300, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "JPG"));
    const QString withCover = mp3("cover.mp3", 1.0, test::Id3v2Tag({test::ApicFrame(jpeg)}));
    const QString broken = mp3("broken.mp3", 1.0, test::Id3v2Tag({test::ApicFrame(QByteArray(400, 'x'))}));
    state.RandomMode = false;
    append(withCover);
    append(broken);
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_FALSE(coverIsDefault());
    EXPECT_EQ(c().Cover_Pict->pixmap().size(), QSize(200, 200));
    EXPECT_TRUE(QFile::exists(g.DataFolder + "Playing.jpg"));

    player->Next();
    EXPECT_TRUE(state.IsPlaying) << "a cover that cannot be shown does not stop the track";
    EXPECT_EQ(state.PlayingPath, broken);
    EXPECT_TRUE(coverIsDefault());
    player->Stop();
    EXPECT_TRUE(coverIsDefault());
}

TEST_F(PlayerTest, TheLibraryPlaysItsFilesAndWalksBackToThePlaylist)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    test::WriteAll(dir.file("noise.mp3"), QByteArray(5000, '\x55'));
    const QString one = mp3("one.mp3");
    const QString two = mp3("two.mp3");
    for (const QString& path : {dir.file("gone.mp3"), dir.file("noise.mp3"), one, two})
        addLibraryRow(path);
    // An entry appended from a library row takes that row's texts.
    const QString listed = mp3("listed.mp3");
    addLibraryRow(listed);
    library.setData(library.index(4, 1), "Listed Artist");
    library.setData(library.index(4, 5), "00:01");
    EXPECT_TRUE(player->Add_To_PlayList(listed, 5));
    EXPECT_EQ(rows.Row(1), (PlaylistRow{"Listed Artist", "", "", "00:01", dir.path(), "listed.mp3"}));
    EXPECT_EQ(state.PlayListCurrent, 0) << "appending neither plays nor moves the current entry";
    library.removeRow(4);

    auto rightClick = [&](int row) {
        libraryView->setCurrentIndex(library.index(row - 1, 0));
        player->LibraryListMouseUp(Qt::RightButton);
    };
    rightClick(1);
    rightClick(2);
    auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, "File not found");
    EXPECT_EQ(shown[0].text, dir.file("gone.mp3"));
    EXPECT_EQ(shown[1].title, "Not Mpeg 1/Layer 3");
    EXPECT_FALSE(state.IsPlaying);
    player->LibraryListMouseUp(Qt::LeftButton);
    EXPECT_FALSE(state.IsPlaying) << "only the right button plays";

    rightClick(3);
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_TRUE(state.LibraryPlayMode);
    EXPECT_EQ(state.LibraryPlayIndex, 3);
    EXPECT_EQ(state.PlayingPath, one);
    EXPECT_EQ(state.TotalTimeText, "00:01");

    libraryView->clearSelection();
    player->SongDblClick();
    EXPECT_EQ(libraryView->currentIndex().row(), 2);
    EXPECT_EQ(libraryRowsShown, 1);

    player->Next();  // the walk goes on to the next playable row
    EXPECT_EQ(state.PlayingPath, two);
    EXPECT_EQ(state.LibraryPlayIndex, 4);
    // At the end of the list without looping: back to the playlist, which plays its next entry.
    ASSERT_TRUE(runUntil([&] { return state.PlayingPath == listed; }, 4000));
    EXPECT_FALSE(state.LibraryPlayMode);
    EXPECT_TRUE(state.IsPlaying);

    // The marquee's double click outside library play, or for a row no longer there, does nothing.
    player->SongDblClick();
    state.LibraryPlayMode = true;
    state.LibraryPlayIndex = 9;
    player->SongDblClick();
    EXPECT_EQ(libraryRowsShown, 1);
    EXPECT_EQ(MessageScript::Shown().size(), 2);
}

TEST_F(PlayerTest, ATrackCutShortStillAdvances)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    test::AudioSpec vbr;
    vbr.seconds = 3.0;
    vbr.vbrQuality = 4;
    const QString cut = test::MakeMp3(dir.path(), "cut.mp3", vbr);
    const QByteArray whole = test::ReadAll(cut);
    test::WriteAll(cut, whole.left(whole.size() / 3));
    const QString next = mp3("next.mp3");
    append(cut, "00:03");
    append(next);
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_TRUE(runUntil([&] { return state.PlayingPath == next; }, 3000));
}

TEST_F(PlayerTest, RandomOrderKeepsTheSameEntryCurrent)
{
    for (int i = 1; i <= 3; ++i)
        append(dir.file(QStringLiteral("%1.mp3").arg(i)));
    state.PlayOrder = {2, 3, 1};
    state.RandomMode = false;
    state.PlayListCurrent = 3;
    c().CheckRandom->setChecked(true);
    player->RandomClicked();
    EXPECT_TRUE(state.RandomMode);
    EXPECT_EQ(state.PlayListCurrent, 2);
    c().CheckRandom->setChecked(false);
    player->RandomClicked();
    EXPECT_FALSE(state.RandomMode);
    EXPECT_EQ(state.PlayListCurrent, 3);
    state.PlayListCurrent = 0;
    c().CheckRandom->setChecked(true);
    player->RandomClicked();
    EXPECT_EQ(state.PlayListCurrent, 0);

    c().CheckLoop->setChecked(true);
    player->LoopClicked();
    EXPECT_TRUE(state.LoopMode);
    EXPECT_EQ(window.focusWidget(), libraryView) << "the focus goes back to the library list";
    libraryFrame->hide();
    player->MuteClicked();
    EXPECT_EQ(window.focusWidget(), playView);
}

// Records what the player asks of the cover window.
struct CoverWindowDouble : CoverWindowLink {
    PlayerState& state;
    QStringList calls;
    explicit CoverWindowDouble(PlayerState& s) : state(s) {}
    void Load() override
    {
        calls << "Load";
        state.CoverWindowOpen = true;
    }
    void ShowCentredOver(QWidget*) override { calls << "Show"; }
    void SetCover(const QPixmap&) override { calls << "Cover"; }
    void SetCaption(const QString& caption) override { calls << "Caption " + caption; }
    void SetImageSaveEnabled(bool on) override { calls << QString("Save %1").arg(on); }
    void SetupLyricDisplay() override { calls << QString("Lyrics %1").arg(state.HasLyrics); }
    void SetVolume(int value, const QString& tip) override
    {
        calls << QString("Volume %1 %2 busy %3").arg(value).arg(tip).arg(state.BaseVolumeBusy);
    }
    void SetRandomChecked(bool on) override { calls << QString("Random %1").arg(on); }
    void SetLoopChecked(bool on) override
    {
        if (!state.CoverWindowOpen)
            Load();
        calls << QString("Loop %1").arg(on);
    }
};

TEST_F(PlayerTest, TheCoverWindowIsKeptInStepWithoutEchoes)
{
    CoverWindowDouble cover(state);
    player->SetCoverWindow(&cover);
    ASSERT_TRUE(c().Volume_Slider->SetValue(60));
    player->VolumeChanged();
    EXPECT_TRUE(cover.calls.isEmpty()) << "a closed window is left alone";

    c().CheckLoop->setChecked(true);
    player->LoopClicked();  // loads the window, hidden
    EXPECT_EQ(cover.calls, (QStringList{"Load", "Loop 1"}));
    cover.calls.clear();
    ASSERT_TRUE(c().Volume_Slider->SetValue(40));
    player->VolumeChanged();
    state.CoverVolumeBusy = true;  // the cover window's own volume handling runs
    ASSERT_TRUE(c().Volume_Slider->SetValue(30));
    player->VolumeChanged();
    state.CoverVolumeBusy = false;
    EXPECT_EQ(state.PlayVolume, 40 * 70 - 7000) << "nothing ran while the cover window's ran";
    c().CheckRandom->setChecked(false);
    player->RandomClicked();
    player->OpenCoverWindow();
    EXPECT_EQ(cover.calls, (QStringList{"Volume 40 40% busy 1", "Random 0", "Show"}));

    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    cover.calls.clear();
    append(mp3("Tune.mp3"));
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(cover.calls, (QStringList{"Lyrics 0", "Save 0", "Cover", "Caption Tune", "Caption Tune"}));
    EXPECT_EQ(state.CoverCaption, "Tune");
    cover.calls.clear();
    player->Stop();
    EXPECT_EQ(cover.calls, (QStringList{"Cover", "Caption Cover Image (current playing track)"}));
}

TEST_F(PlayerTest, AWavEntryPlaysFromItsOwnFileWithoutLyricsOrCover)
{
    SONGDECK_REQUIRE_TOOLS("sox");
    const QString wav = dir.file("tone.wav");
    ASSERT_TRUE(test::RunTool("sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "1", "sine", "440"}));
    append(wav);
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.LastRenderedFile, wav);
    EXPECT_FALSE(state.HasLyrics);
    EXPECT_TRUE(coverIsDefault());
    EXPECT_EQ(c().Time_Slider->Max(), 1);
}

// Files without a Xing/Info frame, one of each kind, in a playlist and in the library list: each
// starts with the duration GStreamer gives it as the slider's maximum and the clock's total, its
// clock reaches that end, and the next entry (the next playable library row) follows, without a
// message.
TEST_F(PlayerTest, EveryKindOfFileWithoutAnInfoFramePlaysToItsEndAndTheNextFollows)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "ffmpeg", "mutagen");
    state.RandomMode = false;
    const auto kinds = test::NoInfoKinds(true);
    const QStringList paths = test::MakeNoInfoMp3s(dir.path(), "kind", kinds);
    ASSERT_FALSE(paths.contains(QString()));
    for (const bool fromLibrary : {false, true}) {
        SCOPED_TRACE(fromLibrary ? "library" : "playlist");
        std::vector<size_t> played;  // the library plays its MPEG 1 Layer III rows only
        for (size_t i = 0; i < kinds.size(); ++i) {
            if (!fromLibrary || kinds[i].sampleRate >= 32000)
                played.push_back(i);
        }
        if (fromLibrary) {
            player->ClearPlaylist();
            for (const QString& path : paths)
                addLibraryRow(path);
            libraryView->setCurrentIndex(library.index(0, 0));
            player->LibraryListMouseUp(Qt::RightButton);
        } else {
            for (const QString& path : paths)
                append(path, "");  // no time of its own: the clock takes GStreamer's
            state.PlayListCurrent = 1;
            player->Play();
        }
        for (const size_t i : played) {
            SCOPED_TRACE(kinds[i].name);
            ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().value(0).text.toStdString();
            ASSERT_EQ(state.PlayingPath, paths[qsizetype(i)]);
            EXPECT_EQ(state.LibraryPlayMode, fromLibrary);
            EXPECT_EQ(c().Time_Slider->Max(), 1);
            EXPECT_EQ(state.TotalTimeText, "00:01");
            // The main timer's clock while it plays, until the next entry has started.
            QString clock;
            const QString playing = state.PlayingPath;
            ASSERT_TRUE(runUntil(
                [&] {
                    if (state.PlayingPath != playing || !state.IsPlaying)
                        return true;
                    player->UpdatePlayPosition();
                    if (!c().Timer_Text->text().isEmpty())
                        clock = c().Timer_Text->text();
                    return false;
                },
                4000))
                << "the track did not end";
            EXPECT_EQ(clock, "00:01/00:01") << "the clock reaches the end";
        }
        EXPECT_FALSE(state.IsPlaying) << "the end of the list without looping";
        EXPECT_TRUE(state.TrackEnded);
    }
    EXPECT_TRUE(MessageScript::Shown().isEmpty()) << MessageScript::Shown().value(0).text.toStdString();
}

// Files whose length GStreamer only estimates, from the bit rate parsed so far and the file's
// size: a VBR file without a Xing frame whose loud beginning is followed by silence (GStreamer's
// first estimate is 2 s), and a CBR file with 60 KB of junk before its first frame (about 7 s;
// with much more junk GStreamer no longer finds the audio).
// The slider's maximum and the clock's total are the true length from the start to the end.
TEST_F(PlayerTest, TheSliderAndClockShowTheTrueLengthFromTheStart)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    const QString wav = dir.file("revised.wav"), vbr = dir.file("revised.mp3");
    ASSERT_TRUE(test::RunTool(
        "sox", {"-n", "-r", "44100", "-c", "2", wav, "synth", "0.7", "whitenoise", "vol", "0.5", "pad", "0", "2.3"}));
    ASSERT_TRUE(test::RunTool("lame", {"--quiet", "--noreplaygain", "-t", "-V", "2", wav, vbr}));
    QString error;
    const QString junk = test::MakeNoInfoMp3(dir.path(), "junk.mp3", {.name = "junk", .junkBytes = 60000}, 3.0, &error);
    ASSERT_FALSE(junk.isEmpty()) << error.toStdString();
    for (const QString& path : {vbr, junk}) {
        SCOPED_TRACE(path.toStdString());
        player->ClearPlaylist();
        append(path, "");
        state.PlayListCurrent = 1;
        player->Play();
        ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().value(0).text.toStdString();
        EXPECT_EQ(c().Time_Slider->Max(), 3);
        EXPECT_EQ(c().Timer_Text->text(), "00:00/00:03");
        // The main timer's clock to the end: every maximum and total it showed, and its last text.
        QStringList lengths;
        const QString clock = clockAtItsEnd(5000, [&] {
            const QString length = QString::number(c().Time_Slider->Max()) + " " + state.TotalTimeText;
            if (!lengths.contains(length))
                lengths << length;
        });
        EXPECT_EQ(lengths, QStringList{"3 00:03"});
        EXPECT_EQ(clock, "00:03/00:03");
    }
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// A track under a second without a Xing frame may end before the main timer's next position
// update: its clock shows from the start.
TEST_F(PlayerTest, ATrackUnderASecondShowsItsClockFromTheStart)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString brief = noInfo("brief.mp3", 0.7), after = noInfo("after.mp3", 1.0);
    append(brief, "");
    append(after, "");
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().value(0).text.toStdString();
    EXPECT_EQ(state.PlayingPath, brief);
    EXPECT_EQ(c().Time_Slider->Max(), 1);
    EXPECT_EQ(c().Timer_Text->text(), "00:00/00:01");
    EXPECT_TRUE(runUntil([&] { return state.PlayingPath == after; }, 4000)) << "the next track follows";
    EXPECT_EQ(c().Timer_Text->text(), "00:00/00:01");
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// An hour of VBR audio without a Xing frame (the frames of two lame pieces repeated, written in
// code): a loud quarter of an hour first, then quieter audio, so that GStreamer first estimates
// less than half the hour. The slider and the clock show the hour from the first second, and a
// seek near its end plays there.
TEST_F(PlayerTest, AnHourWithoutAXingFrameShowsItsLengthAndSeeksNearItsEnd)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame", "ffprobe");
    QString error;
    const QString hour = test::MakeLongNoXingMp3(dir.path(), "hour.mp3", 60, 15, &error);
    ASSERT_FALSE(hour.isEmpty()) << error.toStdString();
    const auto probe = test::Ffprobe(hour);
    ASSERT_TRUE(probe);
    const int length = int(WholeSeconds(double(probe->packets) * 1152 / 32000));
    ASSERT_NEAR(length, 3600, 30);  // each ten-second piece is a little longer

    append(hour, "");
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying) << MessageScript::Shown().value(0).text.toStdString();
    // The count of the frames may come a moment after the start on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c().Time_Slider->Max() == length; }, 5000)) << c().Time_Slider->Max();
    EXPECT_LT(position(), 1.0);
    EXPECT_EQ(state.TotalTimeText, tagengine::Id3Module::FormatTime(length));

    // A drag to three seconds before the end.
    player->TimeSliderPressed();
    ASSERT_TRUE(c().Time_Slider->SetValue(length - 3));
    player->TimeSliderValueChanged();
    player->TimeSliderReleased();
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() >= length - 3; }, 5000)) << position();
    EXPECT_EQ(clockAtItsEnd(8000), FormatMinSec(length) + "/" + tagengine::Id3Module::FormatTime(length));
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// Next and Previous, and the entry that follows a failed one, wait for such a file's duration.
TEST_F(PlayerTest, NextAndPreviousStartFilesWithoutAnInfoFrame)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString a = noInfo("a.mp3", 2.0), b = noInfo("b.mp3", 2.0);
    append(dir.file("gone.mp3"));
    append(a, "00:02");
    append(b, "00:02");
    state.PlayListCurrent = 1;
    player->Play();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, a) << "past the missing entry";
    EXPECT_EQ(c().Time_Slider->Max(), 2);
    player->Next();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, b);
    EXPECT_EQ(c().Time_Slider->Max(), 2);
    player->Previous();
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, a);
    EXPECT_EQ(c().Time_Slider->Max(), 2);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

// A start that really fails says why in GStreamer's words (or the player's own, for a track under
// half a second), and the slider and clock do not stay at the previous track's place.
TEST_F(PlayerTest, AFailedStartSaysWhyAndLeavesNoOldPositionBehind)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString song = mp3("song.mp3", 2.0);
    const QString tooShort = noInfo("short.mp3", 0.3);
    test::WriteAll(dir.file("bad.wav"), QByteArray(5000, '\x01'));
    ASSERT_FALSE(tooShort.isEmpty());
    const struct {
        QString entry;
        QString reason;  // "" for any text GStreamer gives
    } cases[] = {{dir.file("bad.wav"), ""}, {tooShort, "The track is shorter than half a second."}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.entry.toStdString());
        MessageScript::Stop();
        MessageScript::Start();
        player->ClearPlaylist();
        append(song, "00:02");
        append(k.entry);
        state.PlayListCurrent = 1;
        player->Play();
        ASSERT_TRUE(state.IsPlaying);
        ASSERT_TRUE(QTest::qWaitFor([&] { return position() >= 1.1; }, 3000));
        player->UpdatePlayPosition();
        ASSERT_EQ(c().Time_Slider->Value(), 1);
        player->Next();
        EXPECT_FALSE(state.IsPlaying);
        const auto shown = MessageScript::Shown();
        ASSERT_EQ(shown.size(), 1);
        const QStringList lines = shown[0].text.split('\n');
        ASSERT_EQ(lines.size(), 2) << shown[0].text.toStdString();
        EXPECT_EQ(lines[0], k.entry);
        if (k.reason.isEmpty())
            EXPECT_FALSE(lines[1].isEmpty());
        else
            EXPECT_EQ(lines[1], k.reason);
        EXPECT_EQ(c().Time_Slider->Value(), 0);
        EXPECT_TRUE(c().Timer_Text->text().isEmpty());
    }

    // The library's own play says why as well.
    addLibraryRow(tooShort);
    libraryView->setCurrentIndex(library.index(0, 0));
    player->LibraryListMouseUp(Qt::RightButton);
    const auto shown = MessageScript::Shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].title, "Cannot play Library track");
    EXPECT_EQ(shown[1].text, tooShort + "\nThe track is shorter than half a second.");
}

// A Stop or another start that comes (from a timer) while a start waits for its track's length
// takes over: the waiting start leaves everything to it and says nothing. The first entry's count
// is slow: four gigabytes of zeros follow its audio (a hole, as an unfinished download leaves,
// which takes no room on the disk), which the count would search for more frames for seconds
// while the graph starts; a Stop ends that search at once.
TEST_F(PlayerTest, AStartWaitingForItsDurationIsOvertakenByAStopOrAnotherStart)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    state.RandomMode = false;
    const QString a = noInfo("a.mp3", 2.0), b = noInfo("b.mp3", 2.0);
    QFile hole(a);
    ASSERT_TRUE(hole.resize(hole.size() + (qint64(4) << 30)));
    MediaGraph::LoadPlugins();  // as PlayList > Open does: the graph then starts in moments
    append(a);
    append(b);

    int ran = 0;
    state.PlayListCurrent = 1;
    QTimer::singleShot(0, &window, [&] {
        ++ran;
        player->Stop();
    });
    player->Play();
    EXPECT_EQ(ran, 1) << "the timer ran while the start waited";
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_EQ(state.Graph, nullptr);

    state.PlayListCurrent = 1;
    QTimer::singleShot(0, &window, [&] {
        ++ran;
        player->Next();
    });
    player->Play();
    EXPECT_EQ(ran, 2);
    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(state.PlayingPath, b);
    EXPECT_EQ(state.PlayListCurrent, 2);
    EXPECT_EQ(c().Time_Slider->Max(), 2);
    EXPECT_TRUE(MessageScript::Shown().isEmpty());
}

}  // namespace

namespace {

// The box as a plain line edit of the application's style draws it, on white.
QImage drawn(QWidget* box)
{
    QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// How a read-only line edit in the same window, so in the same active state, draws box's text.
template <typename Box>
QImage drawnPlain(Box* box, QWidget* window, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    QLineEdit plain(window);
    plain.setReadOnly(true);
    plain.setAlignment(alignment);
    plain.setPalette(box->palette());
    plain.setEnabled(box->isEnabled());
    plain.setText(box->text());
    plain.resize(box->size());
    return drawn(&plain);
}

}  // namespace

// The marquee and the clock draw their frames from a kept picture: in every size, state and
// colour they still look as a plain box of the style does.
TEST_F(PlayerTest, TheMarqueeAndClockBoxesLookAsPlainBoxesInEveryState)
{
    QPalette red = QApplication::palette();
    red.setColor(QPalette::Base, Qt::red);
    red.setColor(QPalette::Window, Qt::yellow);
    const struct {
        const char* what;
        QSize size;
        bool enabled;
        bool redPalette;
    } cases[] = {
        {"as laid out", {}, true, false},           {"wider", {420, 26}, true, false},
        {"narrow and tall", {90, 40}, true, false}, {"disabled", {420, 26}, false, false},
        {"other colours", {420, 26}, true, true},   {"back as laid out", {}, true, false},
    };
    auto check = [&](auto* box, Qt::Alignment alignment) {
        const QSize laidOut = box->size();
        box->setText("0:01/3:00");  // short enough for every size: a longer text scrolls as it was shown before
        for (const auto& k : cases) {
            SCOPED_TRACE(box->objectName().toStdString() + ": " + k.what);
            if (box->objectName() == "song")  // the clock keeps its fixed width
                box->resize(k.size.isValid() ? k.size : laidOut);
            box->setEnabled(k.enabled);
            box->setPalette(k.redPalette ? red : QApplication::palette());
            drawn(box);  // the first drawing makes the picture, the second uses it
            EXPECT_LE(largestDifference(drawn(box), drawnPlain(box, &window, alignment)), 2);
        }
    };
    check(c().song, Qt::AlignLeft | Qt::AlignVCenter);
    check(c().Timer_Text, c().Timer_Text->alignment());
}

// The marquee keeps a picture of each text it showed: a name moving round twice looks at every
// step as the line edit it replaces, shown the same texts, looks (a name wider than the box shows
// its end, a pixel further or not after what came before), and the second round of a name that
// fits draws nothing anew.
TEST_F(PlayerTest, TheMarqueeShowsEachStepAsALineEditAndKeepsItsPictures)
{
    MarqueeBox& box = *c().song;
    QLineEdit before(&window);
    before.setReadOnly(true);
    before.setFocusPolicy(Qt::NoFocus);
    const QString wide = "A name far wider than the box, with kerning AV To Wa and accents \u00e9\u00e8";
    const struct {
        const char* what;
        QString path;
        bool kept;
    } cases[] = {{"short", "/music/Song.mp3", true},
                 {"wider than the box", "/music/" + wide + ".mp3", false},
                 {"short again", "/music/Song.mp3", true},
                 {"wide again", "/music/" + wide + ".mp3", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        QString ticker = TickerTextFor(k.path);
        const int steps = int(ticker.size());
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < steps; ++i) {
                RotateTicker(ticker);
                box.setText(ticker);
                before.resize(box.size());
                before.setText(ticker);
                ASSERT_EQ(box.text(), ticker);
                ASSERT_LE(largestDifference(drawn(&box), drawn(&before)), 2) << round << " " << i;
            }
        EXPECT_EQ(box.KeptPictures(), k.kept ? steps : 0);
        box.resize(box.width() - 30, box.height());  // a new size draws anew, as the line edit does
        before.resize(box.size());
        EXPECT_EQ(box.KeptPictures(), 0);
        EXPECT_LE(largestDifference(drawn(&box), drawn(&before)), 2);
        box.resize(box.width() + 30, box.height());
    }
    box.clear();
    EXPECT_TRUE(box.text().isEmpty());
    EXPECT_EQ(box.KeptPictures(), 0);
}
