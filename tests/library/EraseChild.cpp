// Erase Selection or Remove Selection of every row, in a process of its own, for the test that
// kills it at a chosen point:
//     library_erase_child <library folder> <settings file> erase|remove <point> <n>
// It opens the library (settling what an earlier kill left), loads its rows, keeps its track
// count in section MP3Options01 of the settings file, selects every row and runs the command.
// It dies at the point: "item" as the n-th row comes up, "unlink" just before the n-th track
// file is deleted, "unlinked" just after; it writes the point's name just before it dies, and
// "done" should the command end first.
#include "ChildLibrary.h"

#include "library/FileOrganiser.h"
#include "library/NamingPatterns.h"
#include "platform/MessageBox.h"

#include <QApplication>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

namespace {

QByteArray point;
int dieAt = 0;
int items = 0;
int unlinks = 0;

void die()
{
    std::printf("%s\n", point.constData());
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

struct DyingUi : songdeck::library::QuietJobUi {
    void SetItem(const QString& text) override
    {
        if (!text.isEmpty() && point == "item" && ++items == dieAt)
            die();
    }
};

}  // namespace

// Every unlink of the program passes here (this definition takes the place of the C library's).
extern "C" int unlink(const char* path) noexcept
{
    const bool track = QByteArray(path).toLower().endsWith(".mp3");
    if (track && point == "unlink" && ++unlinks == dieAt)
        die();
    const int result = ::unlinkat(AT_FDCWD, path, 0);
    if (track && point == "unlinked" && ++unlinks == dieAt)
        die();
    return result;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 6)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool erase = QByteArray(argv[3]) == "erase";
    point = argv[4];
    dieAt = QByteArray(argv[5]).toInt();
    songdeck::test::ChildLibrary child(folder, QString::fromLocal8Bit(argv[2]));
    songdeck::Global& g = child.g;
    songdeck::library::TrackLibrary& library = child.library;
    g.CurrentOptionSection = QStringLiteral("MP3Options01");
    DyingUi ui;
    library.SetJobUi(&ui);
    if (!child.Open())
        return 1;
    g.SaveLibraryTrackCount();

    songdeck::library::NamingPatterns patterns;
    songdeck::library::FileOrganiser files(library, g, child.engine, patterns);
    files.SetJobUi(&ui);
    songdeck::platform::MessageCapture quiet;  // a box would wait for an answer
    library.SelectRow(0);
    library.Selection().select(
        QItemSelection(library.List().index(0, 0), library.List().index(library.List().Count() - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (erase)
        files.Erase(songdeck::library::CommandScope::Selection);
    else
        files.Remove(songdeck::library::CommandScope::Selection);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
