#pragma once
// The steps of start-up and shut-down that need no window.
#include "common/Global.h"
#include "frame/StartupLog.h"

#include <QDateTime>
#include <QStringList>

namespace songdeck::playback {
struct PlayerState;
}
namespace songdeck::search {
struct SearchState;
}
namespace songdeck::ripping {
struct RipperState;
}

namespace songdeck::frame {

// The scratch files the program makes in its data folder. Exit deletes these and nothing else:
// the data folder may also hold the user's own files (ripped tracks, for one).
const QStringList& ScratchPictures();
const QStringList& ScratchAudio();  // "Temp.mp3", "Play00.mp3", "Play01.mp3", "Play02.mp3"

// The fixed form of the first log line: "Program Start at 14:03:07 on 2024-05-01".
QString ProgramStartLine(const QDateTime& now);

// Sets the program's folders (AppFolder from appDir), creates the data folder and its "Cover"
// folder, rewrites the log and writes its first lines. False when the log could not be created;
// start-up then goes on without it.
bool EstablishFolders(Global& g, StartupLog& log, const QString& appDir, const QDateTime& now);

// Puts the player, playlist, search and ripper state of a fresh run in place.
void ResetRunTimeState(playback::PlayerState& player, search::SearchState& search, ripping::RipperState& ripper);

// Reopening the last used library: checks the stored folder, binds its settings section and
// reads its track count, logging each step. Leaves LibraryFolder "" when it cannot be used.
void PrepareLastUsedLibrary(Global& g, StartupLog& log);

// Deletes the scratch files from the data folder (with its trailing "/"); nothing for "".
void DeleteScratchFiles(const QString& dataFolder);

}  // namespace songdeck::frame
