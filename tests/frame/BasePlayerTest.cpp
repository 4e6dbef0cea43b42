// The player panel in the started main window: its controls, their wiring, and the main timer
// driving the marquee, the clock and the next track.
#include "StartedBase.h"

#include "playback/MarqueeBox.h"
#include "playback/Player.h"
#include "playback/PlaylistModel.h"
#include "playback/frmPlayCover.h"
#include "playback/kivSlider.h"
#include "support/Mp3Fixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using namespace songdeck;
using namespace songdeck::frame;
using platform::MediaGraph;
using playback::kivSlider;

namespace {

// Fixture that starts the main window through StartedBase and keeps a scratch folder for the
// tracks each test makes; the tests drive the player only through the window's controls, menus and
// timer.
class BasePlayer : public test::StartedBase {
protected:
    void SetUp() override
    {
        StartedBase::SetUp();
        // Only an empty variable is replaced, so a sink already chosen in the environment is kept;
        // "sync=true" keeps the sink to the clock, so a one-second track really takes about a
        // second.
        if (qEnvironmentVariableIsEmpty("SONGDECK_AUDIO_SINK"))
            qputenv("SONGDECK_AUDIO_SINK", "fakesink sync=true");
    }
    // A tagged track of about a second, appended through its own tag.
    QString add(Base& w, const QString& name, const QString& artist)
    {
        // One second of sound keeps each track short enough for the waits below, which allow
        // several seconds per track.
        test::AudioSpec shape;
        shape.seconds = 1.0;
        QString error;
        const QString path = test::MakeMp3(tracks.path(), name, shape, &error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        // The ID3v2 tag is put in front of the audio bytes; its TPE1 frame is where the playlist
        // row gets its Artist, as the check of Row(1).Artist below relies on.
        test::WriteAll(path, test::Id3v2Tag({test::TextFrame("TPE1", artist)}) + test::ReadAll(path));
        w.Add_Entree_To_PlayList(path);
        return path;
    }
    test::ScratchDir tracks;
};

TEST_F(BasePlayer, ThePanelStartsWithItsDesignValues)
{
    Base& w = start();
    auto* volume = w.findChild<kivSlider*>("Volume_Slider");
    auto* balance = w.findChild<kivSlider*>("Balance_Slider");
    auto* time = w.findChild<kivSlider*>("Time_Slider");
    ASSERT_TRUE(volume && balance && time);
    // Values from the design: volume 80 shown as "80%", balance from -50 and centred at "0", and a
    // flat time rail of height 10.
    EXPECT_EQ(volume->Value(), 80);
    EXPECT_EQ(volume->toolTip(), "80%");
    EXPECT_EQ(balance->Min(), -50);
    EXPECT_EQ(balance->toolTip(), "0");
    EXPECT_EQ(time->RailStyle(), 2);
    EXPECT_EQ(time->height(), 10);
    for (const char* name : {"Play_Track", "Pause_Track", "Stop_Track", "Next_Track", "Previous_Track"})
        EXPECT_NE(w.findChild<QToolButton*>(name), nullptr) << name;
    EXPECT_TRUE(w.findChild<QCheckBox*>("CheckRandom")->isChecked());
    EXPECT_FALSE(w.findChild<QCheckBox*>("CheckLoop")->isChecked());
    EXPECT_TRUE(w.PlayerPanel->ShowsSound());
    EXPECT_EQ(w.Play_List->model(), w.PlaylistModel);
    EXPECT_EQ(w.PlaylistModel->headerData(3, Qt::Horizontal).toString(), "Time");
}

TEST_F(BasePlayer, PlayButtonAndMainTimerRunThePlaylistToItsEnd)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    const QString first = add(w, "First Song.mp3", "One");
    const QString second = add(w, "Second.mp3", "Two");
    EXPECT_EQ(w.PlaylistModel->Row(1).Artist, "One");
    // Entries count from 1 here: Row(1) is the first track added and PlayListCurrent 1 makes Play
    // start at the first path.
    ctx->Player.PlayListCurrent = 1;
    w.findChild<QCheckBox*>("CheckRandom")->setChecked(false);  // code runs the click handling
    EXPECT_FALSE(ctx->Player.RandomMode);

    // A real mouse click, so the button's signal wiring is tested as well as its handler.
    QTest::mouseClick(w.findChild<QToolButton*>("Play_Track"), Qt::LeftButton);
    ASSERT_TRUE(ctx->Player.IsPlaying);
    EXPECT_EQ(ctx->Player.PlayingPath, first);
    // The marquee moves with the timer; the clock follows once a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.PlayerPanel->song->text().contains("First"); }, 3000));
    // The second track starting shows the main timer noticed the end of the first and moved on by
    // itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctx->Player.PlayingPath == second; }, 4000))
        << "the timer starts the next entry at the end";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ctx->Player.IsPlaying; }, 4000));
    // With random and loop off, playback stops after the last entry and the current index stays on
    // it, 2.
    EXPECT_EQ(ctx->Player.PlayListCurrent, 2);
    EXPECT_TRUE(platform::MessageScript::Shown().isEmpty());
}

// Tracks without a Xing/Info frame (lame -t) start by every road of the window: the Play button,
// the cover window's Next and Previous, and the main timer at the end of a track.
TEST_F(BasePlayer, TracksWithoutAnInfoFrameStartFromTheButtonsTheCoverWindowAndTheTimer)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    QStringList paths;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        test::AudioSpec shape;
        shape.seconds = 1.0;
        // Without the info frame the length must come from elsewhere; Max of 1 below shows the
        // one-second length is still found on every start.
        shape.infoHeader = false;
        QString error;
        paths << test::MakeMp3(tracks.path(), name, shape, &error);
        ASSERT_FALSE(paths.back().isEmpty()) << error.toStdString();
        w.Add_Entree_To_PlayList(paths.back());
    }
    ctx->Player.PlayListCurrent = 1;
    w.findChild<QCheckBox*>("CheckRandom")->setChecked(false);
    auto* time = w.findChild<kivSlider*>("Time_Slider");
    playback::frmPlayCover& cover = w.PlayCoverWindow();

    QTest::mouseClick(w.findChild<QToolButton*>("Play_Track"), Qt::LeftButton);
    ASSERT_TRUE(ctx->Player.IsPlaying);
    EXPECT_EQ(ctx->Player.PlayingPath, paths[0]);
    EXPECT_EQ(time->Max(), 1);
    // The cover window's menu handlers are called directly, so each path starts a fresh track
    // while the previous one is playing.
    cover.mnu_player_next_Click();
    ASSERT_TRUE(ctx->Player.IsPlaying);
    EXPECT_EQ(ctx->Player.PlayingPath, paths[1]);
    cover.mnu_player_previous_Click();
    ASSERT_TRUE(ctx->Player.IsPlaying);
    EXPECT_EQ(ctx->Player.PlayingPath, paths[0]);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctx->Player.PlayingPath == paths[1]; }, 4000))
        << "the timer starts the next entry at the end";
    EXPECT_TRUE(ctx->Player.IsPlaying);
    EXPECT_EQ(time->Max(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ctx->Player.IsPlaying; }, 4000));
    EXPECT_TRUE(platform::MessageScript::Shown().isEmpty())
        << platform::MessageScript::Shown().value(0).text.toStdString();
}

TEST_F(BasePlayer, DraggingThePositionSliderSeeksSilentlyAndExitReleasesTheGraph)
{
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    Base& w = start();
    test::AudioSpec shape;
    shape.seconds = 4.0;
    const QString path = test::MakeMp3(tracks.path(), "long.mp3", shape);
    w.Add_Entree_To_PlayList(path);
    ctx->Player.PlayListCurrent = 1;
    w.Play_Track_Click();
    ASSERT_TRUE(ctx->Player.IsPlaying);
    auto* time = w.PlayerPanel->Time_Slider;
    ASSERT_EQ(time->Max(), 4);
    // The volume at full, kept to show it comes back once the drag ends.
    const double full = ctx->Player.Graph->ElementVolume();

    // Press on the thumb, drag to the value 3, release: the thumb's travel is width - 16.
    const double travel = time->width() - 16;
    // Pressing 2 pixels inside the thumb marks a drag (TimeSliderDragging 1) and drops the element
    // volume to the gain of -7000, so the seek is not heard.
    QTest::mousePress(time, Qt::LeftButton, {}, QPoint(int(time->ThumbLeft()) + 2, 5));
    EXPECT_EQ(ctx->Player.TimeSliderDragging, 1);
    EXPECT_NEAR(ctx->Player.Graph->ElementVolume(), MediaGraph::GainOf(-7000), 1e-6);
    // Value 3 of max 4 lies at three quarters of the travel; the same +2 offset as the press keeps
    // the thumb under the pointer. For a width of 216, travel is 200 and x is 152.
    QTest::mouseMove(time, QPoint(int(travel * 0.75) + 2, 5));
    EXPECT_EQ(time->Value(), 3);
    QTest::mouseRelease(time, Qt::LeftButton, {}, QPoint(int(travel * 0.75) + 2, 5));
    EXPECT_EQ(ctx->Player.TimeSliderDragging, 0);
    // Releasing ends the drag and gives back the full volume, then the player is waited on until
    // it has seeked to at least 3 seconds.
    EXPECT_NEAR(ctx->Player.Graph->ElementVolume(), full, 1e-6);
    double at = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return ctx->Player.Graph->CurrentPosition(at) && at >= 3.0; }, 2000));

    w.findChild<kivSlider*>("Volume_Slider")->SetValue(50);  // ValueChanged is wired
    // The slider's value 50 becomes a PlayVolume of -3500, half of the -7000 used for silence
    // while dragging.
    EXPECT_EQ(ctx->Player.PlayVolume, -3500);

    w.MenuItem("mnu_Library_Exit")->trigger();
    // Exit through the menu drops the media graph and ends with code 0.
    EXPECT_EQ(ctx->Player.Graph, nullptr);
    EXPECT_EQ(exitCode, 0);
}

TEST_F(BasePlayer, TheDeleteKeyAndTheMenuRemoveEntries)
{
    Base& w = start();
    // The paths array and the model rows are filled separately, so the two lists hold the same
    // three entries without any tag being read.
    for (int i = 1; i <= 3; ++i)
        w.Add_Track_To_Array(tracks.file(QStringLiteral("%1.mp3").arg(i)));
    for (int i = 1; i <= 3; ++i) {
        w.PlaylistModel->AppendRow(
            {QStringLiteral("Artist %1").arg(i), "", "", "", tracks.path(), QStringLiteral("%1.mp3").arg(i)});
    }
    // Index 1 shows the playlist; the list needs focus for the Delete key to reach it.
    w.mnu_view_lib_or_play_Click(1);
    w.activateWindow();
    w.Play_List->setFocus();
    // Entry 2 is made current, so Delete removes "2.mp3" and leaves 1 and 3.
    w.PlayFind(2);
    // Cleared first, so the check below shows the Delete key itself asked for a menu update.
    w.MenusNeedUpdate = false;
    QTest::keyClick(w.Play_List, Qt::Key_Delete);
    EXPECT_TRUE(w.MenusNeedUpdate);     // asked before the main timer's next tick takes it
    QCoreApplication::processEvents();  // the space that selects the focused row
    EXPECT_EQ(ctx->Player.PlayListPaths, (QStringList{tracks.file("1.mp3"), tracks.file("3.mp3")}));
    const QModelIndexList selected = w.Play_List->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1) << "the row after the deleted one is selected";

    // The selection is now row 1 ("3.mp3"), so the menu command removes it and leaves only
    // "1.mp3".
    w.MenuItem("mnu_PlayList_DeleteTrack")->trigger();
    EXPECT_EQ(ctx->Player.PlayListPaths, QStringList{tracks.file("1.mp3")});
    w.MenuItem("mnu_PlayList_Clear")->trigger();
    EXPECT_EQ(ctx->Player.PlayListCount, 0);
    EXPECT_EQ(w.PlaylistModel->rowCount(), 0);
}

}  // namespace
