#pragma once
// The cover and lyrics window: the playing track's cover at a large size with its synchronised
// lyrics over the lower part (the line being sung and the next one, light text over a black
// shadow), its own volume slider, and a menu bar that repeats the player's commands, random
// order, looping and opening a playlist, saves the cover and switches the lyrics off.
//
// One window exists for the run. Loading it starts it from its design state and copies the main
// window's random, loop and volume settings; closing it (close box, double click on the picture,
// Image > Close) unloads it. The player keeps a loaded window in step through CoverWindowLink.
#include "library/JobGate.h"
#include "playback/CoverWindowLink.h"

#include <QMainWindow>
#include <QStringList>
#include <QVector>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace songdeck {
class Global;
}
namespace songdeck::tagengine {
class Id3Module;
}
namespace songdeck::tagedit {
struct TagEditState;
}

namespace songdeck::playback {

class kivSlider;
struct PlayerControls;
struct PlayerState;

// ---- the lyric display, as plain functions ----

// The lyrics tick's advance: from index 0 (no line reached) as many lines as the position has
// passed; from a reached line at most one line per tick. A line is reached when its start time
// is strictly below the position (milliseconds). The index never goes down.
int AdvanceLyricIndex(int index, qint64 positionMs, const QVector<qint32>& times);

// The two texts shown for an index: the current line and the next one. Before the first line,
// the first line shows as the next one from 1800 ms before its start.
struct LyricTexts {
    QString Current;
    QString Next;
};
LyricTexts LyricTextsFor(int index, qint64 positionMs, const QStringList& lines, const QVector<qint32>& times);

// The lyric font size for a picture of width x height pixels: growing from 8 points, the first
// size at which the longest line is wider than 80 % of the width. It is bounded: it never grows
// so far that the two lyric lines (each 1.11 times the font's height) no longer fit below 70 % of
// the picture, and never beyond 400 points, so lines of no width end the loop too.
qreal LyricFontSize(const QFont& face, const QString& longestLine, int width, int height);

// What the window calls on the main window.
struct CoverWindowCommands {
    std::function<void()> Previous, Play, Pause, Stop, Next, OpenPlaylist;
    // The run's job gate. Opening a playlist reads every track's tag with the program's engine
    // while it handles events, which the main window's lock forbids during its jobs: from here
    // it is refused (with the message) while a job runs. None: never refused.
    const library::JobGate* Jobs = nullptr;
};

class frmPlayCover : public QMainWindow, public CoverWindowLink {
    Q_OBJECT
public:
    frmPlayCover(PlayerState& state, PlayerControls& mainPanel, tagengine::Id3Module& engine, Global& global,
                 tagedit::TagEditState& tagEdit, CoverWindowCommands commands);
    ~frmPlayCover() override;

    // ---- CoverWindowLink ----
    void Load() override;
    void ShowCentredOver(QWidget* mainWindow) override;
    void SetCover(const QPixmap& picture) override;
    void SetCaption(const QString& caption) override;
    void SetImageSaveEnabled(bool enabled) override;
    void SetupLyricDisplay() override;
    void SetVolume(int value, const QString& toolTip) override;
    void SetRandomChecked(bool checked) override;
    void SetLoopChecked(bool checked) override;

    bool Loaded() const { return loaded_; }

    // ---- handlers ----
    void Form_Load();
    void Form_Unload();
    void Form_Resize();
    void Image1_DblClick();
    void mnu_image_close_Click();
    void mnu_image_save_Click();
    void mnu_player_previous_Click();
    void mnu_player_play_Click();
    void mnu_player_pause_Click();
    void mnu_player_stop_Click();
    void mnu_player_next_Click();
    void mnu_PlayList_Open_Click();
    void mnu_PlayList_Random_Click();
    void mnu_PlayList_Loop_Click();
    void mnu_Volume_Show_Click();
    void mnu_Lyrics_On_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Volume_Slider_Click();
    void Volume_Slider_ValueChanged();

    // ---- controls ----
    QLabel* Image1 = nullptr;
    std::array<QLabel*, 4> Label1{};  // 0, 1 the shadows; 2 the current line, 3 the next one
    kivSlider* Volume_Slider = nullptr;
    QLabel* lblVolume = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QAction* mnu_image_save = nullptr;
    QAction* mnu_image_close = nullptr;
    QAction* mnu_player_previous = nullptr;
    QAction* mnu_player_play = nullptr;
    QAction* mnu_player_pause = nullptr;
    QAction* mnu_player_stop = nullptr;
    QAction* mnu_player_next = nullptr;
    QAction* mnu_Volume_Show = nullptr;
    QAction* mnu_PlayList_Open = nullptr;
    QAction* mnu_PlayList_Random = nullptr;
    QAction* mnu_PlayList_Loop = nullptr;
    QMenu* mnu_Lyrics = nullptr;
    QAction* mnu_Lyrics_On = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    void designState();
    void layoutLyricLabels();
    void showLyricLabels(bool shown);
    void setLyricTexts(const QString& current, const QString& next);
    int twips(int pixels) const;
    int pixels(double twips) const;
    void afterCommand();  // the focus back to this window

    PlayerState& s_;
    PlayerControls& main_;
    tagengine::Id3Module& engine_;
    Global& g_;
    tagedit::TagEditState& tagEdit_;
    CoverWindowCommands commands_;
    bool loaded_ = false;
};

}  // namespace songdeck::playback
