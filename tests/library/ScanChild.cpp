// A scan in a process of its own, for the test that kills a scan part-way:
//     library_scan_child <database> <tree> <stall after this many files>
// It scans the tree into the (existing, empty) library database, writing one line per file it
// takes up, and after the given number of files it stops and waits to be killed.
#include "common/Global.h"
#include "library/TrackLibrary.h"
#include "platform/SettingsStore.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

struct StallingUi : songdeck::library::QuietJobUi {
    int items = 0;
    int stallAfter = 0;
    void SetItem(const QString&) override
    {
        std::printf("item %d\n", ++items);
        std::fflush(stdout);
        if (items > stallAfter) {
            std::printf("stalled\n");
            std::fflush(stdout);
            QThread::sleep(120);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    QTemporaryDir home;
    songdeck::platform::SettingsStore store(home.filePath("Songdeck.ini"));
    songdeck::Global g(store);
    songdeck::tagengine::Id3Module engine(g.DataFolder, g.TagOption);
    songdeck::library::TrackLibrary library(g, engine);
    StallingUi ui;
    ui.stallAfter = QString::fromLocal8Bit(argv[3]).toInt();
    library.SetJobUi(&ui);
    g.LibraryDatabasePath = QString::fromLocal8Bit(argv[1]);
    if (!library.OpenLibraryConnection())
        return 1;
    library.DirectoryScan(QString::fromLocal8Bit(argv[2]));
    return 0;
}
