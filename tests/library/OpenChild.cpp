// Opening a library in a process of its own, for the tests that kill an open part-way or run two
// opens of one library at once:
//     library_open_child <library folder> copy|place|pause|judge|tag|go [<writer>]
// At a named step of giving the library's database a file of its own (a database shared with
// another library through a link) the open dies: "copy" as the finished copy is renamed onto the
// name reserved beside the database for it, "place" as that copy is renamed into the database's
// place. It writes the step's name just before it dies. "pause" stops at the copy step instead
// (the open has decided on the name, and nothing is in place yet): it writes "copy" and goes on
// once a line comes on its standard input. "judge" stops the same way once the open has read the
// database file alone, before it reads it through the -wal beside it, and writes "judging". "go"
// stops nowhere. It writes "opened" when the open
// ends. With a writer (1 or 2) it then loads the rows and gives every row of an odd ID (1) or an
// even one (2) the title "Written by <writer>", one write each, and writes "written <count>".
// "tag" writes that title into the tag of each such row's track too, as a tag edit of the
// library writes it, and stops once the first new copy of a track is whole beside it, before it
// is renamed over the track: it writes "replacing" and goes on once a line comes.
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* stopAt = "";
sqlite3* fileAlone = nullptr;  // the last database file opened alone (immutable)

// Writes what the open reached and waits for a line on the standard input.
void stopHere(const char* reached)
{
    std::printf("%s\n", reached);
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
    stopAt = "";
}

}  // namespace

// Every SQLite open and close of the program's own code passes here, on to the library's.
extern "C" int sqlite3_open_v2(const char* name, sqlite3** db, int flags, const char* vfs)
{
    using Open = int (*)(const char*, sqlite3**, int, const char*);
    static const auto open = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "sqlite3_open_v2"));
    const int result = open(name, db, flags, vfs);
    if (std::strstr(name, "immutable=1"))
        fileAlone = *db;
    return result;
}

extern "C" int sqlite3_close(sqlite3* db)
{
    using Close = int (*)(sqlite3*);
    static const auto close = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "sqlite3_close"));
    const int result = close(db);
    if (db && db == fileAlone && std::strcmp(stopAt, "judge") == 0)
        stopHere("judging");
    return result;
}

// Every rename of the program passes here (this definition takes the place of the C library's).
extern "C" int rename(const char* from, const char* to) noexcept
{
    const QString name = QFileInfo(QFile::decodeName(to)).fileName();
    if (std::strcmp(stopAt, "tag") == 0 && name.endsWith(QLatin1String(".mp3")))
        stopHere("replacing");
    const bool pausing = std::strcmp(stopAt, "pause") == 0;
    const bool step = pausing || std::strcmp(stopAt, "copy") == 0
                          ? songdeck::platform::IsTemporaryNameBeside(name)
                          : std::strcmp(stopAt, "place") == 0 && name == QLatin1String("Songdeck.mdb");
    if (step && pausing) {
        stopHere("copy");
    } else if (step) {
        std::printf("%s\n", stopAt);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 && argc != 4)
        return 2;
    stopAt = argv[2];
    const bool tagging = std::strcmp(stopAt, "tag") == 0;
    QTemporaryDir home;
    songdeck::platform::SettingsStore store(home.filePath("Songdeck.ini"));
    songdeck::Global g(store);
    g.DataFolder = home.path() + "/";
    g.CoverCacheFolder = g.DataFolder;
    g.LibraryFolder = QString::fromLocal8Bit(argv[1]);
    g.LibraryDatabasePath = g.LibraryFolder + "/Songdeck.mdb";
    songdeck::tagengine::Id3Module engine(g.DataFolder, g.TagOption);
    songdeck::library::TrackLibrary library(g, engine);
    QString error;
    if (!library.OpenLibraryConnection(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("opened\n");
    std::fflush(stdout);
    if (argc == 3)
        return 0;
    const int writer = std::atoi(argv[3]);
    if (!library.LoadLibraryRows()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.Database().FailureCause()));
        return 1;
    }
    int written = 0;
    for (int i = 0; i < library.List().Count(); ++i) {
        songdeck::library::LibraryRow row = library.List().Row(i);
        if (row.ID % 2 != writer % 2)
            continue;
        row.Title = QStringLiteral("Written by %1").arg(writer);
        if (tagging) {
            engine.ReadTagV2(row.Path());
            engine.Tag2Info.Title = row.Title;
            if (!engine.WriteTagV2InPlace(row.Path())) {
                std::fprintf(stderr, "%s\n", qPrintable(engine.LastWriteFailure));
                return 1;
            }
        }
        if (!library.UpdateTrack(i, row)) {
            std::fprintf(stderr, "%s\n", qPrintable(library.RowError()));
            return 1;
        }
        ++written;
    }
    std::printf("written %d\n", written);
    return 0;
}
