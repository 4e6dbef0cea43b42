// The cover and lyrics window: its lyric timing, its layout, and the window itself following the
// real player (GStreamer with the tests' sink).
#include "PlaylistFixture.h"

#include "playback/PlayerControls.h"
#include "playback/frmPlayCover.h"
#include "playback/kivSlider.h"
#include "tagedit/TagEditState.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace songdeck;
using namespace songdeck::playback;
namespace DialogScript = platform::DialogScript;

namespace {

// A start time is passed only when the position is beyond it. The next line shows once it is less
// than 1800 ms ahead: 5000 - 3200 = 1800 shows nothing, and 3201 shows "one". From before the
// first line a seek jumps straight to the end. From a reached line it moves one line per call, and
// a backward seek never lowers the index.
TEST(LyricTiming, LinesFollowThePositionForwardOnly)
{
    const QStringList lines = {"one", "two", "three"};
    const QVector<qint32> times = {5000, 8000, 12000};
    // index is the line index before the call, position the playing time in ms, after the index
    // returned; current and next are the texts expected for that index.
    const struct {
        const char* name;
        int index;
        qint64 position;
        int after;
        QString current, next;
    } cases[] = {
        {"first line more than 1800 ms ahead", 0, 3200, 0, "", ""},
        {"first line less than 1800 ms ahead", 0, 3201, 0, "", "one"},
        {"a start time is passed only when exceeded", 0, 5000, 0, "", "one"},
        {"first line reached, the next one however far", 0, 5001, 1, "one", "two"},
        {"a seek from before the first line jumps", 0, 20000, 3, "three", ""},
        {"a seek from a reached line moves one line per tick", 1, 20000, 2, "two", "three"},
        {"the last line has no next one", 2, 12001, 3, "three", ""},
        {"seeking back brings no earlier line", 3, 1000, 3, "three", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = AdvanceLyricIndex(c.index, c.position, times);
        EXPECT_EQ(index, c.after);
        const LyricTexts t = LyricTextsFor(index, c.position, lines, times);
        EXPECT_EQ(t.Current, c.current);
        EXPECT_EQ(t.Next, c.next);
    }
    // Index 4 lies beyond the three lines, and an empty line list gives empty texts.
    EXPECT_EQ(LyricTextsFor(4, 0, lines, times).Current, "");  // outside the lines: nothing
    EXPECT_EQ(LyricTextsFor(0, 0, {}, {}).Next, "");
}

TEST(LyricTiming, FontFitIsBoundedWhateverTheLines)
{
    QFont face;
    const QString line = "A line of some length to sing";
    // The returned size is the first one at which the line is wider than 80 % of 480, i.e. 384
    // pixels; one point less fits.
    const qreal size = LyricFontSize(face, line, 480, 480);
    QFont f(face);
    f.setPointSizeF(size);
    EXPECT_GT(QFontMetricsF(f).horizontalAdvance(line), 0.8 * 480) << "the first size too wide";
    f.setPointSizeF(size - 1);
    EXPECT_LE(QFontMetricsF(f).horizontalAdvance(line), 0.8 * 480);

    // Lines of no width, or a very short one, stop where two lines still fit under 70 %.
    for (const QString& shortLine : {QString(), QString("Oh")}) {
        const qreal s = LyricFontSize(face, shortLine, 480, 480);
        f.setPointSizeF(s);
        EXPECT_LE(2 * 1.11 * QFontMetricsF(f).height(), 480 - int(0.7 * 480)) << shortLine.toStdString();
        EXPECT_GT(s, 8);
    }
    // With no room the size stays at 8, the lower bound the other cases stay above.
    EXPECT_EQ(LyricFontSize(face, line, 0, 0), 8);  // no room at all
}

// The cover window gets a Stop command wired to the player and an OpenPlaylist command that only
// counts calls; the player is handed the window so that it can update it.
class CoverWindow : public test::PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        CoverWindowCommands commands;
        commands.Stop = [this] { player->Stop(); };
        commands.OpenPlaylist = [this] { ++opened; };
        cover = std::make_unique<frmPlayCover>(state, player->Controls(), engine, g, tagEdit, commands);
        player->SetCoverWindow(cover.get());
    }
    void TearDown() override
    {
        // The player is detached first so that it never keeps a pointer to the window destroyed on
        // the next line.
        player->SetCoverWindow(nullptr);
        cover.reset();
        PlaylistFixture::TearDown();
    }
    // A solid 64x64 picture encoded as JPEG, used both as a track's cover frame and as a file to
    // save.
    QByteArray jpeg(QColor colour)
    {
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        return bytes;
    }
    QString label(int i) const { return cover->Label1[i]->text(); }

    tagedit::TagEditState tagEdit;
    std::unique_ptr<frmPlayCover> cover;
    int opened = 0;
};

TEST_F(CoverWindow, FollowsThePlayingTrackAndShowsItsTimedLyricLines)
{
    // The test tracks are made with these tools, so the test cannot run without them.
    SONGDECK_REQUIRE_TOOLS("sox", "lame");
    cover->ShowCentredOver(&window);
    ASSERT_TRUE(state.CoverWindowOpen);
    EXPECT_EQ(state.CoverCaption, "Cover Image (current playing track)");
    // For a second after the first showing the caption gives the picture's size in twips.
    const int dpi = cover->logicalDpiX();
    EXPECT_EQ(cover->windowTitle(), QStringLiteral("%1 X %2")
                                        .arg(std::lround(cover->Image1->width() * 1440.0 / dpi))
                                        .arg(std::lround(cover->Image1->height() * 1440.0 / dpi)));
    EXPECT_TRUE(cover->Timer1->isActive());
    // Calling the timer's handler by hand ends the size caption at once instead of waiting a
    // second.
    cover->Timer1_Timer();
    EXPECT_EQ(cover->windowTitle(), "Cover Image (current playing track)");
    EXPECT_FALSE(cover->mnu_Lyrics->menuAction()->isEnabled());

    auto frames = tag("Singer", "Song");
    // The lyric lines start 100, 400 and 700 ms into the track; the labels show them without the
    // leading line break.
    frames << test::SyltFrame({{"\nfirst line", 100}, {"\nsecond line", 400}, {"\nthird line", 700}})
           << test::ApicFrame(jpeg(Qt::red));
    const QString sung = track(dir.file("m"), "Sung.mp3", frames);
    const QString plain = track(dir.file("m"), "Plain.mp3", tag("Other", "Plain"));
    append(sung);
    append(plain);
    state.RandomMode = false;
    // With random play off, entry 1, the sung track, plays.
    state.PlayListCurrent = 1;
    player->Play();

    ASSERT_TRUE(state.IsPlaying);
    EXPECT_EQ(cover->windowTitle(), "Sung");
    EXPECT_EQ(state.CoverCaption, "Sung");
    EXPECT_GT(cover->Image1->pixmap().toImage().pixelColor(30, 30).red(), 200) << "the track's cover";
    EXPECT_TRUE(cover->mnu_image_save->isEnabled());
    EXPECT_TRUE(cover->mnu_Lyrics->menuAction()->isEnabled());
    EXPECT_TRUE(cover->Timer2->isActive());
    EXPECT_TRUE(cover->Label1[2]->isVisible());
    // Label 2 holds the current line and label 3 the next; labels 0 and 1 carry the same two
    // texts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(2) == "first line"; }, 3000));
    EXPECT_EQ(label(0), "first line");
    EXPECT_EQ(label(3), "second line");
    EXPECT_EQ(label(1), "second line");
    // At the last line the next-line label empties.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label(2) == "third line" && label(3).isEmpty(); }, 3000));
    EXPECT_GT(cover->Label1[2]->font().pointSizeF(), 8);
    // The lyric lines sit in the lowest 30 % of the picture.
    EXPECT_GE(cover->Label1[2]->y(), int(0.7 * cover->Image1->height()));

    // The next track has neither lyrics nor a cover.
    player->Next();
    ASSERT_EQ(state.PlayingPath, plain);
    EXPECT_EQ(cover->windowTitle(), "Plain");
    EXPECT_FALSE(cover->mnu_image_save->isEnabled());
    EXPECT_FALSE(cover->mnu_Lyrics->menuAction()->isEnabled());
    EXPECT_FALSE(cover->Label1[2]->isVisible());

    // The menu's stop goes through the Stop command, and the caption returns to the default one.
    cover->mnu_player_stop_Click();
    EXPECT_FALSE(state.IsPlaying);
    EXPECT_EQ(cover->windowTitle(), "Cover Image (current playing track)");
    cover->mnu_PlayList_Open_Click();
    EXPECT_EQ(opened, 1);

    // A double click closes the window as its close box does: the state flag clears and the lyric
    // timer stops.
    QTest::mouseDClick(cover->Image1, Qt::LeftButton);
    EXPECT_FALSE(state.CoverWindowOpen);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_FALSE(cover->Timer2->isActive());
}

// With no media graph, a tick empties all four labels, including one left with old text.
TEST_F(CoverWindow, AfterStopTheLyricLabelsEmptyAtTheNextTick)
{
    cover->Load();
    cover->Label1[0]->setText("old");
    cover->Timer2_Timer();  // no media graph
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(label(i), "");
}

TEST_F(CoverWindow, KeepsVolumeRandomAndLoopInStepWithTheMainWindow)
{
    PlayerControls& c = player->Controls();
    // The loop box loads the window, hidden.
    c.CheckLoop->setChecked(true);
    EXPECT_TRUE(cover->Loaded());
    EXPECT_TRUE(state.CoverWindowOpen);
    EXPECT_FALSE(cover->isVisible());
    EXPECT_TRUE(cover->mnu_PlayList_Loop->isChecked());
    EXPECT_EQ(cover->Volume_Slider->Value(), 80);
    EXPECT_EQ(cover->Volume_Slider->toolTip(), "80%");

    cover->Volume_Slider->SetValue(30);
    EXPECT_EQ(c.Volume_Slider->Value(), 30);
    EXPECT_EQ(c.Volume_Slider->toolTip(), "30%");
    // The cover window's 30 reaches the main slider, its tooltip and the shared volume value.
    EXPECT_EQ(state.PlayVolume, -4900);
    c.Volume_Slider->SetValue(60);
    EXPECT_EQ(cover->Volume_Slider->Value(), 60);
    EXPECT_EQ(cover->Volume_Slider->toolTip(), "60%");
    // Neither busy flag stays set after the two sliders have synced in both directions.
    EXPECT_FALSE(state.BaseVolumeBusy || state.CoverVolumeBusy);

    for (int i = 1; i <= 3; ++i)
        append(QStringLiteral("/m/%1.mp3").arg(i));
    // In random mode PlayListCurrent counts along PlayOrder: position 2 of {2, 3, 1} is entry 3.
    // Turning random off sets it to 3, and turning it on again finds entry 3 at position 2.
    state.PlayOrder = {2, 3, 1};
    state.PlayListCurrent = 2;  // random order: entry 3
    cover->mnu_PlayList_Random->trigger();
    EXPECT_FALSE(state.RandomMode);
    EXPECT_FALSE(c.CheckRandom->isChecked());
    EXPECT_EQ(state.PlayListCurrent, 3);
    c.CheckRandom->setChecked(true);
    EXPECT_TRUE(cover->mnu_PlayList_Random->isChecked());
    EXPECT_EQ(state.PlayListCurrent, 2);

    cover->mnu_PlayList_Loop->trigger();
    EXPECT_FALSE(c.CheckLoop->isChecked());
    EXPECT_FALSE(state.LoopMode);
    // Hiding the volume hides the slider and its label together.
    cover->mnu_Volume_Show->trigger();
    EXPECT_TRUE(cover->Volume_Slider->isHidden());
    EXPECT_TRUE(cover->lblVolume->isHidden());

    // A new load starts from the design state and copies the main window's settings again.
    cover->mnu_image_close_Click();
    EXPECT_FALSE(state.CoverWindowOpen);
    cover->Load();
    EXPECT_TRUE(cover->mnu_Volume_Show->isChecked());
    EXPECT_FALSE(cover->Volume_Slider->isHidden());
    EXPECT_TRUE(cover->mnu_PlayList_Random->isChecked());
    EXPECT_EQ(cover->Volume_Slider->Value(), 60);
}

// The numbers match the thumb's top being (100 - 80) / 100 * (144 - 16) = 25.6, with the 16-pixel
// icon taken from the slider's 144.
TEST_F(CoverWindow, TheVolumeSliderIsDrawnUprightWhereItIsPlaced)
{
    cover->ShowCentredOver(&window);
    kivSlider* slider = cover->Volume_Slider;
    EXPECT_EQ(slider->size(), QSize(10, 144));
    EXPECT_EQ(slider->SliderIcon().size(), QSize(10, 16));
    EXPECT_EQ(slider->RailRect(), QRect(QPoint(3, 6), QPoint(7, 138)));  // left, top, right, bottom
    // At 80 of 0 to 100 the thumb's top is at 25.6; it is drawn across the whole slider, the
    // rail runs down its middle.
    EXPECT_FLOAT_EQ(slider->ThumbTop(), 25.6f);
    EXPECT_EQ(slider->ThumbLeft(), 0.0f);
    // The thumb spans rows 25.6 to 41.6, so row 33 hits it at both x 1 and x 8. At row 80 only the
    // rail, from x 3 to 7, is drawn, and x 1 shows the background.
    const QImage drawn = slider->grab().toImage();
    const QColor back(192, 192, 192);
    EXPECT_NE(drawn.pixelColor(1, 33), back) << "the thumb";
    EXPECT_NE(drawn.pixelColor(8, 33), back) << "the thumb";
    EXPECT_EQ(drawn.pixelColor(1, 80), back) << "beside the rail";
    EXPECT_NE(drawn.pixelColor(3, 80), back) << "the rail's edge";
}

// The source is the picture in the data folder. The chosen file already exists and is overwritten.
// With nothing playing, the name offered is built from an empty artist and title.
TEST_F(CoverWindow, SavesTheCoverUnderTheChosenNameAndRemembersTheFolder)
{
    const QString source = g.DataFolder + "Playing.jpg";
    test::WriteAll(source, jpeg(Qt::blue));
    cover->Load();
    EXPECT_TRUE(cover->mnu_image_save->isEnabled());
    QDir().mkpath(dir.file("pics"));
    const QString chosen = dir.file("pics/saved.jpg");
    test::WriteAll(chosen, "an older picture");
    DialogScript::QueueAnswer({chosen});
    cover->mnu_image_save_Click();
    ASSERT_EQ(DialogScript::Shown().size(), 1);
    EXPECT_EQ(DialogScript::Shown()[0].fileName, " - .jpg");  // nothing plays
    EXPECT_EQ(DialogScript::Shown()[0].title, "Save As");
    EXPECT_EQ(test::ReadAll(chosen), test::ReadAll(source));
    EXPECT_EQ(tagEdit.LastCoverFile, chosen);
    EXPECT_EQ(tagEdit.LastCoverFileName, "saved.jpg");
    EXPECT_EQ(g.General.CoversFolder, dir.file("pics"));
    EXPECT_EQ(store.Get("Folders", "Covers", ""), dir.file("pics"));

    // The source itself: nothing is copied, the folder is still taken.
    DialogScript::QueueAnswer({source});
    cover->mnu_image_save_Click();
    EXPECT_EQ(g.General.CoversFolder, g.DataFolder.chopped(1));
    EXPECT_TRUE(platform::MessageScript::Shown().isEmpty());
}

// The window manager's menu iconifies the cover window whatever is open; a modal dialog of its own
// (Open Playlist, Save As, any window shown while it has the focus) would go with it and leave the
// main window blocked by a dialog no one can see. The window stays up while such a dialog is open,
// as its close box and its double click do; otherwise it is iconified as asked.
TEST_F(CoverWindow, IsNotIconifiedAwayFromADialogOfItsOwn)
{
    window.show();
    const struct {
        const char* name;
        QWidget* dialogOwner;  // none: no dialog open
        bool staysUp;
    } cases[] = {
        {"no dialog", nullptr, false},
        {"a dialog of the cover window", cover.get(), true},
        {"a dialog of the main window shown while the cover window has the focus", &window, true},
        {"a dialog of the main window shown while it has the focus", &window, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cover->ShowCentredOver(&window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cover.get()));
        std::unique_ptr<QDialog> dialog;
        // The two main-window dialog cases differ only in this: the cover window has the focus
        // when the dialog comes up in the one that keeps it up.
        QWidget* focused = c.staysUp ? static_cast<QWidget*>(cover.get()) : &window;
        focused->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(focused));
        if (c.dialogOwner) {
            dialog = std::make_unique<QDialog>(c.dialogOwner);
            dialog->setModal(true);
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        // Only the minimized flag is set, as a window manager request would.
        cover->setWindowState(cover->windowState() | Qt::WindowMinimized);  // as the window manager does
        QTest::qWait(50);
        // The window must come back from minimized within 500 ms exactly when a dialog keeps it
        // up.
        EXPECT_EQ(QTest::qWaitFor([&] { return !cover->isMinimized(); }, 500), c.staysUp);
        if (dialog) {
            EXPECT_TRUE(dialog->isVisible());
        }
        // Each case ends with the dialog gone and the window closed and unminimized, so the next
        // one starts alike.
        dialog.reset();
        cover->close();
        cover->setWindowState(Qt::WindowNoState);
    }
}

// A resize shows the picture's new size in twips as the caption, then the caption reverts to
// CoverCaption and Timer1 stops.
TEST_F(CoverWindow, ResizingShowsThePictureSizeForASecond)
{
    cover->ShowCentredOver(&window);
    cover->Timer1_Timer();
    cover->resize(300, 260);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->Image1->width() == 300; }, 2000));
    const int dpi = cover->logicalDpiX();
    EXPECT_EQ(cover->windowTitle(), QStringLiteral("%1 X %2")
                                        .arg(std::lround(300 * 1440.0 / dpi))
                                        .arg(std::lround(cover->Image1->height() * 1440.0 / dpi)));
    EXPECT_TRUE(cover->Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cover->windowTitle() == state.CoverCaption; }, 2000));
    EXPECT_FALSE(cover->Timer1->isActive());
}

}  // namespace
