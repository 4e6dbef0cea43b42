// Opening a library in a process of its own, for the test that kills an open part-way:
//     library_open_child <library folder> copy|place
// The open dies at the named step of giving the library's database a file of its own (a database
// shared with another library through a link): "copy" as the finished copy is renamed onto the
// name reserved beside the database for it, "place" as that copy is renamed into the database's
// place. It writes the step's name just before it dies; "opened" when the open ends.
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

const char* dieAt = "";

}  // namespace

// Every rename of the program passes here (this definition takes the place of the C library's).
extern "C" int rename(const char* from, const char* to) noexcept
{
    const QString name = QFileInfo(QFile::decodeName(to)).fileName();
    const bool step = std::strcmp(dieAt, "copy") == 0 ? songdeck::platform::IsTemporaryNameBeside(name)
                                                      : name == QLatin1String("Songdeck.mdb");
    if (step) {
        std::printf("%s\n", dieAt);
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    dieAt = argv[2];
    QTemporaryDir home;
    songdeck::platform::SettingsStore store(home.filePath("Songdeck.ini"));
    songdeck::Global g(store);
    g.DataFolder = home.path() + "/";
    g.CoverCacheFolder = g.DataFolder;
    g.LibraryFolder = QString::fromLocal8Bit(argv[1]);
    g.LibraryDatabasePath = g.LibraryFolder + "/Songdeck.mdb";
    songdeck::tagengine::Id3Module engine(g.DataFolder, g.TagOption);
    songdeck::library::TrackLibrary library(g, engine);
    if (!library.OpenLibraryConnection())
        return 1;
    std::printf("opened\n");
    return 0;
}
