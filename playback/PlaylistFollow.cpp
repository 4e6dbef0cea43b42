/*
 * Renames a track's path in the player's state and in the playlist. FollowMovedTrack updates the
 * state's path fields and uses FindPlaylistRow to locate the row to rewrite.
 */
#include "playback/PlaylistFollow.h"

#include "platform/Helpers.h"

namespace songdeck::playback {

int FindPlaylistRow(const PlaylistModel& model, const QString& path)
{
    // Rows start at 1 and the scan stops at the first row HasRow denies, so 0 can mean "not
    // found".
    for (int i = 1; model.HasRow(i); ++i) {
        const PlaylistRow& row = model.Row(i);
        if (AddBackslash(row.Folder) + row.FileName == path)
            return i;
    }
    return 0;
}

void FollowMovedTrack(PlayerState& state, PlaylistModel& model, const QString& oldPath, const QString& newPath)
{
    if (oldPath == newPath)
        return;
    for (QString* path : {&state.PlayingPath, &state.LastRenderedFile, &state.LibraryPlayPath}) {
        if (*path == oldPath)
            *path = newPath;
    }
    // With no playlist entries, only the player's own paths above are updated.
    if (state.PlayListCount < 1)
        return;
    const qsizetype entry = state.PlayListPaths.indexOf(oldPath);
    if (entry >= 0)
        state.PlayListPaths[entry] = newPath;
    if (const int row = FindPlaylistRow(model, oldPath)) {
        PlaylistRow shown = model.Row(row);
        shown.Folder = GetFolderPart(newPath);
        shown.FileName = GetFileNamePart(newPath);
        model.SetRow(row, shown);
    }
}

}  // namespace songdeck::playback
