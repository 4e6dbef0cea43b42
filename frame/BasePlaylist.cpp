// The main window's playlist files, library-to-playlist commands, cover window and duplicate
// scan, each handing the work to its class in playback/.
#include "frame/Base.h"

#include "playback/FrmScanDups.h"
#include "playback/LibraryToPlaylist.h"
#include "playback/Player.h"
#include "playback/PlaylistFiles.h"
#include "playback/frmPlayCover.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace songdeck::frame {

void Base::connectPlaylistCommands()
{
    // PlaylistFiles gets the window pieces it works on: Owner, the shield, the playlist view, the
    // top Playlist menu's action and the Export item.
    playback::PlaylistFileWindowParts parts;
    parts.Owner = this;
    parts.PlayShield = PlayShield;
    parts.Play_List = Play_List;
    parts.PlayListMenu = TopMenu(QStringLiteral("mnu_PlayList"))->menuAction();
    parts.ExportItem = MenuItem(QStringLiteral("mnu_PlayList_Export"));
    // Both helpers take *player_, so this must run after buildPlayerPanel has made player_. The
    // cover window below also needs PlayerPanel from there.
    playlistFiles_ = std::make_unique<playback::PlaylistFiles>(*player_, ctx_.Player, ctx_.Engine, g_, parts);
    libraryToPlaylist_ = std::make_unique<playback::LibraryToPlaylist>(*player_, ctx_.Player, ctx_.Engine, MP3_List);

    // The cover window's buttons run the same Base handlers as the panel. As a result, Open from
    // the cover window passes the same running-job check as the menu.
    playback::CoverWindowCommands commands;
    commands.Previous = [this] { Previous_Track_Click(); };
    commands.Play = [this] { Play_Track_Click(); };
    commands.Pause = [this] { Pause_Track_Click(); };
    commands.Stop = [this] { Stop_Track_Click(); };
    commands.Next = [this] { Next_Track_Click(); };
    commands.OpenPlaylist = [this] { mnu_PlayList_Open_Click(); };
    commands.Jobs = &ctx_.Jobs;
    coverWindow_ = std::make_unique<playback::frmPlayCover>(ctx_.Player, *PlayerPanel, ctx_.Engine, g_, ctx_.TagEdit,
                                                            std::move(commands));
    // The player gets a plain pointer while coverWindow_ owns the window, so the pointer is valid
    // only while coverWindow_ holds it.
    player_->SetCoverWindow(coverWindow_.get());

    // Each entry pairs an action's object name with the Base member it triggers.
    const std::pair<const char*, void (Base::*)()> items[] = {
        {"mnu_Library_AddPlaylist_Track", &Base::mnu_Library_AddPlaylist_Track_Click},
        {"mnu_Library_AddPlaylist_Artist", &Base::mnu_Library_AddPlaylist_Artist_Click},
        {"mnu_Library_AddPlaylist_Album", &Base::mnu_Library_AddPlaylist_Album_Click},
        {"mnu_Library_AddPlaylist_Selection", &Base::mnu_Library_AddPlaylist_Selection_Click},
        {"mnu_Playlist_PlayTrack", &Base::mnu_Playlist_PlayTrack_Click},
        {"mnu_Playlist_PlayArtist", &Base::mnu_Playlist_PlayArtist_Click},
        {"mnu_Playlist_PlayAlbum", &Base::mnu_Playlist_PlayAlbum_Click},
        {"mnu_Playlist_PlaySelection", &Base::mnu_Playlist_PlaySelection_Click},
        {"mnu_PlayList_Open", &Base::mnu_PlayList_Open_Click},
        {"mnu_PlayList_Save", &Base::mnu_PlayList_Save_Click},
        {"mnu_PlayList_Save_As", &Base::mnu_PlayList_Save_As_Click},
        {"mnu_PlayList_Merge", &Base::mnu_PlayList_Merge_Click},
        {"mnu_PlayList_Export", &Base::mnu_PlayList_Export_Click},
        {"mnu_Playlist_Duplicates", &Base::mnu_Playlist_Duplicates_Click},
    };
    // Each lambda captures its member pointer by value, so every action keeps its own handler
    // after the loop ends.
    for (auto [name, handler] : items)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
    // A double click in the library list goes to the library-to-playlist helper; a single click is
    // wired separately to show the track's tags.
    connect(MP3_List, &QTreeView::doubleClicked, this, [this] { MP3_List_DblClick(); });
}

// ---- library to playlist ----

void Base::mnu_Library_AddPlaylist_Track_Click()
{
    // Every library-to-playlist command, and the double click, raises MenusNeedUpdate after the
    // helper returns.
    libraryToPlaylist_->AddTrack();
    MenusNeedUpdate = true;
}

void Base::mnu_Library_AddPlaylist_Artist_Click()
{
    libraryToPlaylist_->AddArtist();
    MenusNeedUpdate = true;
}

void Base::mnu_Library_AddPlaylist_Album_Click()
{
    libraryToPlaylist_->AddAlbum();
    MenusNeedUpdate = true;
}

void Base::mnu_Library_AddPlaylist_Selection_Click()
{
    libraryToPlaylist_->AddSelection();
    MenusNeedUpdate = true;
}

void Base::mnu_Playlist_PlayTrack_Click()
{
    libraryToPlaylist_->PlayTrack();
    MenusNeedUpdate = true;
}

void Base::mnu_Playlist_PlayArtist_Click()
{
    libraryToPlaylist_->PlayArtist();
    MenusNeedUpdate = true;
}

void Base::mnu_Playlist_PlayAlbum_Click()
{
    libraryToPlaylist_->PlayAlbum();
    MenusNeedUpdate = true;
}

void Base::mnu_Playlist_PlaySelection_Click()
{
    libraryToPlaylist_->PlaySelection();
    MenusNeedUpdate = true;
}

void Base::MP3_List_DblClick()
{
    libraryToPlaylist_->ListDblClick();
    MenusNeedUpdate = true;
}

// ---- playlist files ----

void Base::mnu_PlayList_Open_Click()
{
    // Opening handles events while it reads and plays: not inside a running job's event round.
    if (!ctx_.Jobs.Free())
        return;
    playlistFiles_->Open();
    MenusNeedUpdate = true;
}

// Save, Save As and Export neither check for a running job nor raise MenusNeedUpdate.
void Base::mnu_PlayList_Save_Click()
{
    playlistFiles_->Save();
}
void Base::mnu_PlayList_Save_As_Click()
{
    playlistFiles_->SaveAs();
}

void Base::mnu_PlayList_Merge_Click()
{
    // Merging reads a playlist file as Open does.
    if (!ctx_.Jobs.Free())
        return;
    playlistFiles_->Merge();
    MenusNeedUpdate = true;
}

void Base::mnu_PlayList_Export_Click()
{
    playlistFiles_->Export();
}

// ---- duplicates ----

void Base::mnu_Playlist_Duplicates_Click()
{
    // The scan handles events until it is done and then shows its window: as Open.
    if (!ctx_.Jobs.Free())
        return;
    // The scan is skipped entirely while a job runs, and the menus are marked for update after it
    // returns.
    playback::RunDuplicateScan(*player_, ctx_.Player, this);
    MenusNeedUpdate = true;
}

}  // namespace songdeck::frame
