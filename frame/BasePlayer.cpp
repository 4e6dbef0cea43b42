// The main window's playlist and player: the player panel's controls, Play_List's handlers and
// the transport, each handing the work to playback::Player.
#include "frame/Base.h"

#include "platform/EventHook.h"
#include "playback/MarqueeBox.h"
#include "playback/Player.h"
#include "playback/PlaylistModel.h"
#include "playback/kivSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QTreeView>

namespace songdeck::frame {
void Base::buildPlayerPanel()
{
    // The parts hand the player the window's two lists and its library frame, plus two callbacks
    // into Base. One turns both tag panels on; the other runs MP3_List_Click, so the panels show
    // the library list's current row.
    playback::PlayerWindowParts parts;
    parts.MP3_List = MP3_List;
    parts.Play_List = Play_List;
    parts.FrameLibrary = FrameLibrary;
    parts.EnableTagFrames = [this] {
        FrameTag1->setEnabled(true);
        FrameTag2->setEnabled(true);
    };
    parts.ShowLibraryRow = [this] { MP3_List_Click(); };
    // player_ owns the controls. PlayerPanel points into it and is valid only while player_ lives.
    // Every handler below dereferences player_, so none may run before this line.
    player_ = std::make_unique<playback::Player>(ctx_.Player, ctx_.Engine, g_, *PlaylistModel, std::move(parts));
    PlayerPanel = &player_->Controls();
    playback::PlayerControls& c = *PlayerPanel;
    // Build makes the widgets inside Player_Frame, and each connect and hook below reaches them
    // through c, so Build comes first.
    c.Build(Player_Frame);

    // Each button goes through a Base handler rather than straight to the player. The cover
    // window's commands call these same handlers.
    connect(c.Play_Track, &QToolButton::clicked, this, [this] { Play_Track_Click(); });
    connect(c.Pause_Track, &QToolButton::clicked, this, [this] { Pause_Track_Click(); });
    connect(c.Stop_Track, &QToolButton::clicked, this, [this] { Stop_Track_Click(); });
    connect(c.Next_Track, &QToolButton::clicked, this, [this] { Next_Track_Click(); });
    connect(c.Previous_Track, &QToolButton::clicked, this, [this] { Previous_Track_Click(); });

    using playback::kivSlider;
    // Click and ValueChanged both call VolumeChanged and pass no value, so one click can reach it
    // twice. The release only calls FocusBack, and its int is dropped. The balance slider follows
    // the same pattern.
    connect(c.Volume_Slider, &kivSlider::Click, this, [this] { Volume_Slider_Click(); });
    connect(c.Volume_Slider, &kivSlider::ValueChanged, this, [this] { Volume_Slider_ValueChanged(); });
    connect(c.Volume_Slider, &kivSlider::MouseUp, this, [this](int s) { Volume_Slider_MouseUp(s); });
    connect(c.Balance_Slider, &kivSlider::Click, this, [this] { Balance_Slider_Click(); });
    connect(c.Balance_Slider, &kivSlider::ValueChanged, this, [this] { Balance_Slider_ValueChanged(); });
    connect(c.Balance_Slider, &kivSlider::MouseUp, this, [this](int s) { Balance_Slider_MouseUp(s); });
    // Each of the time slider's four events reaches its own player call: pressed, value changed,
    // seek on click, and released.
    connect(c.Time_Slider, &kivSlider::MouseDown, this, [this](int s) { Time_Slider_MouseDown(s); });
    connect(c.Time_Slider, &kivSlider::ValueChanged, this, [this] { Time_Slider_ValueChanged(); });
    connect(c.Time_Slider, &kivSlider::Click, this, [this] { Time_Slider_Click(); });
    connect(c.Time_Slider, &kivSlider::MouseUp, this, [this](int s) { Time_Slider_MouseUp(s); });
    // A box's click handling runs also when code sets its state (the cover window does).
    connect(c.CheckRandom, &QCheckBox::toggled, this, [this] { CheckRandom_Click(); });
    connect(c.CheckLoop, &QCheckBox::toggled, this, [this] { CheckLoop_Click(); });

    // The release counts only for the left button, and only when it ends inside the icon, so
    // pressing on it and releasing elsewhere does nothing. c is a reference into player_ and is
    // captured for the rect test.
    platform::OnEvent(c.mute, QEvent::MouseButtonRelease, [this, &c](QEvent* e) {
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && c.mute->rect().contains(m->position().toPoint()))
            mute_Click();
    });
    platform::OnEvent(c.Cover_Play, QEvent::MouseButtonDblClick, [this](QEvent*) { Cover_Play_DblClick(); });
    platform::OnEvent(c.song, QEvent::MouseButtonDblClick, [this](QEvent*) { song_DblClick(); });

    // One selected entry at a time: Delete Track and a double click act on it, and after a
    // deletion the row that took its place is the selected one.
    Play_List->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Play_List, &QTreeView::doubleClicked, this, [this] { Play_List_DblClick(); });
    // Auto-repeated releases of a held key are dropped, so holding Delete sends one
    // Play_List_KeyUp, not one per repeat.
    platform::OnEvent(Play_List, QEvent::KeyRelease, [this](QEvent* e) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat())
            Play_List_KeyUp(k->key(), platform::ShiftState(k->modifiers()));
    });
    // An item view's mouse events arrive at its viewport, not at the view, so the hook is on the
    // viewport. The position is passed along, but MP3_List_MouseUp uses only the button.
    platform::OnEvent(MP3_List->viewport(), QEvent::MouseButtonRelease, [this](QEvent* e) {
        const auto* m = static_cast<QMouseEvent*>(e);
        const QPoint at = m->position().toPoint();
        MP3_List_MouseUp(m->button(), platform::ShiftState(m->modifiers()), at.x(), at.y());
    });
    // MenuItem finds the actions by object name; every menu connect in these files uses the same
    // lookup.
    connect(MenuItem(QStringLiteral("mnu_PlayList_DeleteTrack")), &QAction::triggered, this,
            [this] { mnu_PlayList_DeleteTrack_Click(); });
    connect(MenuItem(QStringLiteral("mnu_PlayList_Clear")), &QAction::triggered, this,
            [this] { mnu_PlayList_Clear_Click(); });
}

// ---- playlist ----

bool Base::Add_To_PlayList(const QString& path, int libIndex)
{
    return player_->Add_To_PlayList(path, libIndex);
}

void Base::Add_Track_To_Array(const QString& path)
{
    player_->Add_Track_To_Array(path);
}
void Base::Add_Entree_To_PlayList(const QString& path)
{
    player_->Add_Entree_To_PlayList(path);
}
bool Base::PlayFind(int index)
{
    return player_->PlayFind(index);
}
void Base::Playlist_Track_Delete(int index)
{
    player_->Playlist_Track_Delete(index);
}

// Deleting or clearing changes what the menus can offer, so MenusNeedUpdate is raised once the
// player is done.
void Base::mnu_PlayList_DeleteTrack_Click()
{
    player_->DeleteSelectedTrack();
    MenusNeedUpdate = true;
}

void Base::mnu_PlayList_Clear_Click()
{
    player_->ClearPlaylist();
    MenusNeedUpdate = true;
}

// Every key goes to the player, but only Delete raises MenusNeedUpdate.
void Base::Play_List_KeyUp(int KeyCode, int Shift)
{
    player_->PlayListKeyUp(KeyCode, Shift);
    if (KeyCode == Qt::Key_Delete)
        MenusNeedUpdate = true;
}

// ---- transport ----

void Base::Play_Track_Click()
{
    // The transport handlers take no arguments and pass none; which track they act on is decided
    // inside the player.
    player_->Play();
}
void Base::Pause_Track_Click()
{
    player_->Pause();
}
void Base::Stop_Track_Click()
{
    player_->Stop();
}
void Base::Next_Track_Click()
{
    player_->Next();
}
void Base::Previous_Track_Click()
{
    player_->Previous();
}
void Base::PlayLibraryTrack(const QString& path)
{
    player_->PlayLibraryTrack(path);
}
void Base::Load_Play_Cover(const QString& path)
{
    player_->Load_Play_Cover(path);
}
// Only the button is used; the shift state and both coordinates are ignored.
void Base::MP3_List_MouseUp(Qt::MouseButton Button, int, int, int)
{
    player_->LibraryListMouseUp(Button);
}
void Base::Play_List_DblClick()
{
    player_->PlayListDblClick();
}
void Base::song_DblClick()
{
    player_->SongDblClick();
}

// ---- main timer ----

void Base::ScrollSongTitle()
{
    // Both are called from the main timer and only forward, so each tick costs one call into the
    // player apiece.
    player_->ScrollSongTitle();
}
void Base::UpdatePlayPosition()
{
    player_->UpdatePlayPosition();
}

// ---- panel controls ----

void Base::Volume_Slider_Click()
{
    player_->VolumeChanged();
}
void Base::Volume_Slider_ValueChanged()
{
    player_->VolumeChanged();
}
// Releasing either slider calls FocusBack; the int given by MouseUp is not used.
void Base::Volume_Slider_MouseUp(int)
{
    player_->FocusBack();
}
void Base::Balance_Slider_Click()
{
    player_->BalanceChanged();
}
void Base::Balance_Slider_ValueChanged()
{
    player_->BalanceChanged();
}
void Base::Balance_Slider_MouseUp(int)
{
    player_->FocusBack();
}
void Base::mute_Click()
{
    player_->MuteClicked();
}
void Base::Time_Slider_MouseDown(int)
{
    player_->TimeSliderPressed();
}
void Base::Time_Slider_ValueChanged()
{
    player_->TimeSliderValueChanged();
}
void Base::Time_Slider_Click()
{
    player_->TimeSliderSeek();
}
void Base::Time_Slider_MouseUp(int)
{
    player_->TimeSliderReleased();
}
void Base::CheckRandom_Click()
{
    player_->RandomClicked();
}
void Base::CheckLoop_Click()
{
    player_->LoopClicked();
}
// A double click on the panel's cover picture opens the cover window through the player, which
// holds the pointer set in connectPlaylistCommands.
void Base::Cover_Play_DblClick()
{
    player_->OpenCoverWindow();
}

}  // namespace songdeck::frame
