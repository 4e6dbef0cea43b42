#pragma once
// A new, empty library for a benchmark to fill: its settings, engine and open library.
#include "common/Global.h"
#include "library/LibraryText.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "tagengine/Id3Module.h"

#include <QDir>
#include <QString>
#include <QtGlobal>
#include <memory>

namespace songdeck::bench {

// A row of a made-up track (no file behind it) of that artist and album, in folder/artist/album.
inline library::LibraryRow MadeUpRow(qint64 id, int artist, int album, int track, const QString& title,
                                     const QString& folder)
{
    library::LibraryRow r;
    r.ID = id;
    r.Artist = QString("Artist %1").arg(artist);
    r.Album = QString("Album %1").arg(album);
    r.Track = QString::number(track);
    r.Title = title;
    r.Time = "03:21";
    r.Year = "1999";
    r.Genre = "Rock";
    r.VA = "No";
    r.Folder = QString("%1/%2/%3").arg(folder, r.Artist, r.Album);
    r.FileName = QString("%1 %2.mp3").arg(r.Track.rightJustified(2, '0'), r.Title);
    r.LastChanged = "2020-01-01T00:00:00Z";
    r.FileLength = "4812345";
    return r;
}

struct OpenLibrary {
    platform::SettingsStore store;
    Global g;
    std::unique_ptr<tagengine::Id3Module> engine;
    std::unique_ptr<library::TrackLibrary> library;

    // The library's database goes into root (any earlier one there is replaced); the settings
    // file and the thumbnail cache into work.
    OpenLibrary(const QString& root, const QString& work) : store(work + "/Songdeck.ini"), g(store)
    {
        g.DataFolder = work + "/data/";
        g.CoverCacheFolder = g.DataFolder + "Cover/";
        QDir().mkpath(g.CoverCacheFolder);
        QDir().mkpath(root);
        g.LibraryFolder = root;
        g.LibraryDatabasePath = root + "/Songdeck.mdb";
        g.CurrentOptionSection = "MP3Options01";
        library::LibraryDatabase::RemoveFiles(g.LibraryDatabasePath);
        QString error;
        if (!library::LibraryDatabase::CreateFromTemplate(SONGDECK_TEMPLATE, g.LibraryDatabasePath, &error))
            qFatal("cannot create the library: %s", qPrintable(error));
        engine = std::make_unique<tagengine::Id3Module>(g.DataFolder, g.TagOption);
        library = std::make_unique<library::TrackLibrary>(g, *engine);
        if (!library->OpenLibraryConnection(&error))
            qFatal("cannot open the library: %s", qPrintable(error));
    }

    // Enters the track at path as a database row and a list row; callers wrap many in the
    // library's batches.
    void Enter(const QString& path)
    {
        engine->ReadTagV2(path);
        if (library->AddTrack(library::RowFromTag(engine->Tag2Info, path), false) < 0)
            qFatal("cannot add a row");
    }
};

}  // namespace songdeck::bench
