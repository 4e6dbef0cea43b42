/*
 * Runs the start-up and exit steps that need no window, against the shared Global.
 * EstablishFolders must come first: it sets DataFolder and opens the log that
 * PrepareLastUsedLibrary writes to. If the log could not be opened, those writes do nothing.
 * DeleteScratchFiles is given the same data folder at exit and removes only the names listed by
 * ScratchPictures and ScratchAudio.
 */
#include "frame/Startup.h"
#include "library/LibraryDatabase.h"

#include "platform/Helpers.h"
#include "playback/PlayerState.h"
#include "ripping/RipperState.h"
#include "search/SearchState.h"
#include "tagedit/FilenameTagger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace songdeck::frame {

// Built once, on the first call; later calls return the same list.
const QStringList& ScratchPictures()
{
    static const QStringList names = {
        QStringLiteral("NewCover.jpg"),     QStringLiteral("Playing.jpg"), QStringLiteral("PrintCover.jpg"),
        QStringLiteral("STBCover.jpg"),     QStringLiteral("STCover.jpg"), QStringLiteral("Tagv2Cover.jpg"),
        QStringLiteral("TagSelection.jpg"), QStringLiteral("Retag.jpg"),   QStringLiteral("RipCover.jpg"),
        tagedit::FtCoverScratchName,
    };
    return names;
}

const QStringList& ScratchAudio()
{
    static const QStringList names = {QStringLiteral("Temp.mp3"), QStringLiteral("Play00.mp3"),
                                      QStringLiteral("Play01.mp3"), QStringLiteral("Play02.mp3")};
    return names;
}

QString ProgramStartLine(const QDateTime& now)
{
    return QStringLiteral("Program Start at ") + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" on ")
           + now.toString(QStringLiteral("yyyy-MM-dd"));
}

bool EstablishFolders(Global& g, StartupLog& log, const QString& appDir, const QDateTime& now)
{
    g.AppFolder = AddBackslash(appDir);
    g.LocalAppDataFolder = AddBackslash(GetSpecialFolderPath(FolderLocalAppData));
    g.DataFolder = g.LocalAppDataFolder + QStringLiteral("Songdeck");
    QDir().mkpath(g.DataFolder);  // usually there already
    // The separator is added after mkpath because every later path is built by appending a bare
    // name to DataFolder.
    g.DataFolder = AddBackslash(g.DataFolder);

    g.LogFilePath = g.DataFolder + QStringLiteral("Songdeck.log");
    const bool logOpen = log.Open(g.LogFilePath);
    // Written even when Open failed; Write then does nothing.
    log.Write(ProgramStartLine(now));

    log.Write(QStringLiteral("Check for Cover Folder"));
    g.CoverCacheFolder = g.DataFolder + QStringLiteral("Cover");
    QDir().mkpath(g.CoverCacheFolder);
    g.CoverCacheFolder = AddBackslash(g.CoverCacheFolder);
    log.Write(QStringLiteral("Cover Folder is set to ") + g.CoverCacheFolder);
    // The cover folder is set whether or not the log opened; only the log's state is returned.
    return logOpen;
}

void ResetRunTimeState(playback::PlayerState& player, search::SearchState& search, ripping::RipperState& ripper)
{
    player.Reset();
    ripper.Reset();
    search.Reset();
}

void PrepareLastUsedLibrary(Global& g, StartupLog& log)
{
    // Both are cleared together, so a library that cannot be used leaves no folder or database
    // path for later code to act on.
    auto forget = [&g] {
        g.LibraryFolder.clear();
        g.LibraryDatabasePath.clear();
    };
    log.Write(QStringLiteral("Preparing last used Library"));
    // A stored value replaces the current folder; with none stored, the current folder stays as it
    // is.
    g.LibraryFolder = g.Store.Get(QStringLiteral("Folders"), QStringLiteral("Library"), g.LibraryFolder);
    log.Write(QStringLiteral("Library folder is set to ") + g.LibraryFolder);
    if (g.LibraryFolder.isEmpty()) {
        log.Write(QStringLiteral("No valid library folder"));
        forget();
        return;
    }
    log.Write(QStringLiteral("Check if library folder exists"));
    if (!QFileInfo(g.LibraryFolder).isDir()) {
        log.Write(QStringLiteral("Library folder doesn't exist."));
        forget();
        return;
    }
    log.Write(QStringLiteral("Library folder confirmed"));
    // Zero means no section was found; the same value is passed to BindLibraryOptionSection in
    // both cases.
    const int found = g.FindLibraryOptionSection();
    log.Write(found != 0 ? QStringLiteral("Register Section for private options present")
                         : QStringLiteral("Creating Register Section for private options"));
    g.BindLibraryOptionSection(found);

    log.Write(QStringLiteral("Check if Library Database file exists"));
    g.LibraryDatabasePath = AddBackslash(g.LibraryFolder) + library::LibraryDatabaseName;
    // A link that leads nowhere is a database kept elsewhere that cannot be reached now (its disk
    // away): the load tries it and says why, as Library > Open does.
    const bool confirmed = FileExists(g.LibraryDatabasePath);
    // FileExists admits only a reachable file, and ExistsOrLink also admits a link that leads
    // nowhere. In both cases the track count is loaded; only when neither holds is the library
    // forgotten.
    if (confirmed || ExistsOrLink(g.LibraryDatabasePath)) {
        log.Write(confirmed ? QStringLiteral("Library Database file confirmed")
                            : QStringLiteral("Library Database file is a link that leads nowhere"));
        log.Write(QStringLiteral("Getting Track count in Library"));
        g.LoadLibraryTrackCount();
        log.Write(QStringLiteral("Library has ") + QString::number(g.LibraryTrackCount) + QStringLiteral(" Tracks"));
    } else {
        log.Write(QStringLiteral("Library database file not found."));
        forget();
    }
}

void DeleteScratchFiles(const QString& dataFolder)
{
    if (dataFolder.isEmpty())
        return;  // never resolve the names against the working folder
    const QString folder = AddBackslash(dataFolder);
    for (const QStringList* names : {&ScratchPictures(), &ScratchAudio()}) {
        for (const QString& name : *names) {
            const QString path = folder + name;
            // Only regular files are removed, so a folder or other entry that carries a scratch
            // name stays.
            if (QFileInfo(path).isFile())
                QFile::remove(path);
        }
    }
}

}  // namespace songdeck::frame
