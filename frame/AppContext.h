#pragma once
// The process state of one run, created once in main() (or by a test) and handed by reference to
// the windows. Each record lives here once, under the subsystem that owns it.
#include "common/Global.h"
#include "library/JobGate.h"
#include "library/NamingPatterns.h"
#include "library/TrackLibrary.h"
#include "platform/CdDrives.h"
#include "platform/SettingsStore.h"
#include "platform/SingleInstance.h"
#include "playback/PlayerState.h"
#include "printing/PrintState.h"
#include "ripping/RipperState.h"
#include "search/SearchState.h"
#include "search/Searches.h"
#include "tagedit/TagEditState.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <functional>

namespace songdeck::frame {

struct AppContext {
    platform::SettingsStore Store;
    platform::SingleInstance Instance;
    Global global{Store};
    playback::PlayerState Player;
    search::SearchState Search;
    search::Searches Searches{Search, global};
    ripping::RipperState Ripper;
    tagedit::TagEditState TagEdit;
    // The open library's accepted naming patterns, which the name and folder builders read.
    library::NamingPatterns Patterns;
    printing::PrintState Printing;
    // The tag engine, working in the data folder with the live tag options.
    tagengine::Id3Module Engine{global.DataFolder, global.TagOption};
    // The one "a job is running" state: every job claims it, every window that can start one
    // asks it first (library/JobGate.h).
    library::JobGate Jobs;
    // The open library: database, rows, thumbnails; it feeds the search's value lists.
    library::TrackLibrary Library{global, Engine, &Searches, &Jobs};
    // Lists the CD-ROM drives; a test may put its own list in place.
    std::function<QStringList()> ListCdDrives = platform::CdDriveList;
    // Ends the run with an exit code; a test records the request instead, since a quit request
    // would end every later event loop of its process.
    std::function<void(int)> EndProcess = [](int code) { QCoreApplication::exit(code); };
};

}  // namespace songdeck::frame
