#pragma once
// The library of a child process that a test stops or kills part-way: settings (in the file
// given, else one of its own) and the cover cache in a folder of its own, and the library at
// folder, which Open opens as the next start does (settling what an earlier kill left).
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "tagengine/Id3Module.h"

#include <QTemporaryDir>

namespace songdeck::test {

struct ChildLibrary {
    QTemporaryDir home;
    platform::SettingsStore store;
    Global g;
    tagengine::Id3Module engine;
    library::TrackLibrary library;

    explicit ChildLibrary(const QString& folder, const QString& settings = QString())
        : store(settings.isEmpty() ? home.filePath(QStringLiteral("Songdeck.ini")) : settings),
          g(store),
          engine(home.path() + QLatin1Char('/'), g.TagOption),
          library(g, engine)
    {
        g.DataFolder = home.path() + QLatin1Char('/');
        g.CoverCacheFolder = g.DataFolder;
        g.LibraryFolder = folder;
        g.LibraryDatabasePath = folder + QStringLiteral("/Songdeck.mdb");
    }

    // Opens the library and loads its rows, counting them in LibraryTrackCount; false when it
    // cannot be opened.
    bool Open()
    {
        if (!library.OpenLibraryConnection())
            return false;
        library.LoadLibraryRows();
        g.LibraryTrackCount = library.List().Count();
        return true;
    }
};

}  // namespace songdeck::test
