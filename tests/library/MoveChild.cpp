// Rename All or Relocate All in a process of its own, for the test that kills them part-way:
//     library_move_child <library folder> rename|relocate|retag <run> [<stop>]
// It opens the library (settling what an earlier kill left), loads its rows and runs the command
// over every row, with the patterns set by the run's number so that every file has somewhere to
// go; retag writes every row's tag again, as the taggers do. It writes "ready" before the command
// and "item" at each item line the command shows (an empty one first, then one as each row comes
// up), "done" at the end. With stop, at that item line it writes "stopped" and goes on once a line
// comes on its standard input: a command that holds the database's write lock through a block of
// rows (Rename and Relocate All) still holds it then.
#include "ChildLibrary.h"

#include "library/FileOrganiser.h"
#include "library/NamingPatterns.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

int stopAt = 0;  // the item at which the command stops until a line comes on its input
int items = 0;

struct TellingUi : songdeck::library::QuietJobUi {
    void SetItem(const QString&) override
    {
        std::printf("item\n");
        std::fflush(stdout);
        if (++items == stopAt) {
            std::printf("stopped\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin))
                std::exit(3);
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    if (argc == 5)
        stopAt = QByteArray(argv[4]).toInt();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray command = argv[2];
    const bool relocate = command == "relocate";
    const int run = QByteArray(argv[3]).toInt();
    songdeck::test::ChildLibrary child(folder);
    songdeck::Global& g = child.g;
    songdeck::tagengine::Id3Module& engine = child.engine;
    songdeck::library::TrackLibrary& library = child.library;
    TellingUi ui;
    library.SetJobUi(&ui);
    if (!child.Open())
        return 1;

    songdeck::library::NamingPatterns patterns;
    patterns.FileName[0].SeparatorIndex = run % 2 == 0 ? 4 : 5;
    patterns.ArtistInitialFolder = run % 2 == 0;
    songdeck::library::FileOrganiser files(library, g, engine, patterns);
    files.SetJobUi(&ui);
    songdeck::platform::MessageCapture quiet;  // a box would wait for an answer
    library.SelectRow(0);
    std::printf("ready\n");
    std::fflush(stdout);
    if (command == "retag") {
        for (int i = 0; i < library.List().Count(); ++i) {
            ui.SetItem(QString());
            const QString path = library.List().Row(i).Path();
            engine.ReadTagV2(path);
            engine.Tag2Info.Title += QStringLiteral(" (again)");
            engine.WriteTagV2InPlace(path);
        }
    } else if (relocate)
        files.Relocate(songdeck::library::CommandScope::All);
    else
        files.Rename(songdeck::library::CommandScope::All);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
