// Base's file commands of the Tracks menu (rename, relocate, remove, copy, erase); they hand the
// work to library::FileOrganiser and relay what it did to the files to the playlist.
#include "frame/Base.h"

#include "platform/EventHook.h"
#include "playback/PlaylistFollow.h"

#include <QAction>
#include <QKeyEvent>
#include <QTreeView>

namespace songdeck::frame {

using library::CommandScope;

// Builds the file organiser and wires its menu items. connectImportCommands dereferences files_,
// so this must run before it. The organiser reports progress through this window as job UI and
// host.
void Base::connectFileCommands()
{
    files_ = std::make_unique<library::FileOrganiser>(ctx_.Library, g_, ctx_.Engine, ctx_.Patterns);
    files_->SetJobUi(this);
    files_->SetHost(this);
    // After the organiser moves a file, the playlist entry and the player follow it from the old
    // path to the new path.
    files_->Events.Moved = [this](const QString& oldPath, const QString& newPath) {
        playback::FollowMovedTrack(ctx_.Player, *PlaylistModel, oldPath, newPath);
    };
    // A file was replaced. If its path is still in the playlist, that entry is dropped so the
    // playlist no longer points at it.
    files_->Events.Replaced = [this](const QString& path) {
        // A result of 0 counts as "not found", so only a nonzero row is deleted and flags the
        // menus for an update.
        if (const int row = playback::FindPlaylistRow(*PlaylistModel, path)) {
            Playlist_Track_Delete(row);
            MenusNeedUpdate = true;
        }
    };

    // Each entry pairs a menu action's object name with its handler. A new command needs both an
    // entry here and a menu item of that name.
    const std::pair<const char*, void (Base::*)()> commands[] = {
        {"mnu_Library_Rename_Track", &Base::mnu_Library_Rename_Track_Click},
        {"mnu_Library_Rename_Album", &Base::mnu_Library_Rename_Album_Click},
        {"mnu_Library_Rename_Selection", &Base::mnu_Library_Rename_Selection_Click},
        {"mnu_Library_Rename_All", &Base::mnu_Library_Rename_All_Click},
        {"mnu_Library_Relocate_Track", &Base::mnu_Library_Relocate_Track_Click},
        {"mnu_Library_Relocate_Album", &Base::mnu_Library_Relocate_Album_Click},
        {"mnu_Library_Relocate_Selection", &Base::mnu_Library_Relocate_Selection_Click},
        {"mnu_Library_Relocate_All", &Base::mnu_Library_Relocate_All_Click},
        {"mnu_Remove_Track", &Base::mnu_Remove_Track_Click},
        {"mnu_Remove_Album", &Base::mnu_Remove_Album_Click},
        {"mnu_Remove_Selection", &Base::mnu_Remove_Selection_Click},
        {"mnu_Copy_Track", &Base::mnu_Copy_Track_Click},
        {"mnu_Copy_Album", &Base::mnu_Copy_Album_Click},
        {"mnu_Copy_Selection", &Base::mnu_Copy_Selection_Click},
        {"mnu_Erase_Track", &Base::mnu_Erase_Track_Click},
        {"mnu_Erase_Album", &Base::mnu_Erase_Album_Click},
        {"mnu_Erase_Selection", &Base::mnu_Erase_Selection_Click},
    };
    // The member pointer is captured by value, so each action's lambda calls its own handler and
    // not the last one in the loop.
    for (auto [name, handler] : commands)
        connect(MenuItem(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
}

// Each handler only passes its scope on to the organiser. Rename and Relocate take Track, Album,
// Selection and All.
void Base::mnu_Library_Rename_Track_Click()
{
    files_->Rename(CommandScope::Track);
}
void Base::mnu_Library_Rename_Album_Click()
{
    files_->Rename(CommandScope::Album);
}
void Base::mnu_Library_Rename_Selection_Click()
{
    files_->Rename(CommandScope::Selection);
}
void Base::mnu_Library_Rename_All_Click()
{
    files_->Rename(CommandScope::All);
}
void Base::mnu_Library_Relocate_Track_Click()
{
    files_->Relocate(CommandScope::Track);
}
void Base::mnu_Library_Relocate_Album_Click()
{
    files_->Relocate(CommandScope::Album);
}
void Base::mnu_Library_Relocate_Selection_Click()
{
    files_->Relocate(CommandScope::Selection);
}
void Base::mnu_Library_Relocate_All_Click()
{
    files_->Relocate(CommandScope::All);
}
// Remove, Copy and Erase have no All scope; their handlers stop at Selection.
void Base::mnu_Remove_Track_Click()
{
    files_->Remove(CommandScope::Track);
}
void Base::mnu_Remove_Album_Click()
{
    files_->Remove(CommandScope::Album);
}
void Base::mnu_Remove_Selection_Click()
{
    files_->Remove(CommandScope::Selection);
}
void Base::mnu_Copy_Track_Click()
{
    files_->Copy(CommandScope::Track);
}
void Base::mnu_Copy_Album_Click()
{
    files_->Copy(CommandScope::Album);
}
void Base::mnu_Copy_Selection_Click()
{
    files_->Copy(CommandScope::Selection);
}
// Erase goes through the organiser like the other commands.
void Base::mnu_Erase_Track_Click()
{
    files_->Erase(CommandScope::Track);
}
void Base::mnu_Erase_Album_Click()
{
    files_->Erase(CommandScope::Album);
}
void Base::mnu_Erase_Selection_Click()
{
    files_->Erase(CommandScope::Selection);
}

}  // namespace songdeck::frame
