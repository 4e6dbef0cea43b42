#pragma once
// The playlist keeps naming a track whose file the library renamed or moved: the library reports
// the old and new path, the main window hands them on to these.
#include "playback/PlayerState.h"
#include "playback/PlaylistModel.h"

#include <QString>

namespace songdeck::playback {

// The first entry whose path is oldPath takes newPath, and the first row that shows oldPath
// (its folder and file name) shows newPath's; the player's own record of the playing file
// follows as well. Later entries of the same file keep the old path. Exact comparisons.
void FollowMovedTrack(PlayerState& state, PlaylistModel& model, const QString& oldPath, const QString& newPath);

// The first row (1-based) whose folder and file name make path; 0 for none.
int FindPlaylistRow(const PlaylistModel& model, const QString& path);

}  // namespace songdeck::playback
