// Import > Track, Folder or Tree in a process of its own, for the tests that stop it at a chosen
// step and kill it there:
//     library_import_child <library folder> track|folder|tree <source> <point> <n>
// It opens the library (settling what an earlier kill left), loads its rows and imports source (a
// file for track, a folder otherwise) with the factory patterns, answering Yes to every question
// about a file in the way. It writes the name of each of these points as the import reaches it:
//   copying  halfway through writing a copy of a track beside its place in the library folder
//   placing  just before a whole copy takes its place (renamed from its temporary name)
//   placed   just after
//   moving   just before a track file is renamed or moved (given its pattern name or folder)
//   moved    just after
//   erasing  just before a track file is deleted (a copy the import leaves out again)
//   erased   just after
// The n-th time it reaches the point named (never for 0), it writes "stopped" and waits until a
// line comes on its standard input, then goes on. It writes "done" when the import ends.
#include "ChildLibrary.h"

#include "library/FileOrganiser.h"
#include "library/NamingPatterns.h"
#include "library/TrackImport.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFiles.h"

#include <QApplication>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QByteArray stopAt;
int stopCount = 0;
int reached = 0;

// The import reached the point: true the n-th time it reaches the one to stop at.
bool due(const char* point)
{
    std::printf("%s\n", point);
    std::fflush(stdout);
    return stopAt == point && ++reached == stopCount;
}

void stop()
{
    std::printf("stopped\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
}

void at(const char* point)
{
    if (due(point))
        stop();
}

bool isTrack(const char* path)
{
    return QByteArray(path).toLower().endsWith(".mp3");
}

bool isTemporary(const char* path)
{
    return songdeck::platform::IsTemporaryNameBeside(QFileInfo(QFile::decodeName(path)).fileName());
}

// A rename of the program's: the copy taking its place, or a track file given another name.
int renaming(const char* from, const char* to, const std::function<int()>& rename)
{
    const char* before = nullptr;
    const char* after = nullptr;
    if (isTrack(to) && isTemporary(from)) {
        before = "placing";
        after = "placed";
    } else if (isTrack(to) && isTrack(from)) {
        before = "moving";
        after = "moved";
    }
    if (before)
        at(before);
    const int result = rename();
    if (after)
        at(after);
    return result;
}

}  // namespace

// These definitions take the place of the C library's for the program's own code (and Qt's).
extern "C" ssize_t copy_file_range(int in, __off64_t* inAt, int out, __off64_t* outAt, size_t length, unsigned flags)
{
    // The first bytes of a copy: only half of them are written before the stop.
    if (length > 1 && ::lseek(out, 0, SEEK_CUR) == 0 && due("copying")) {
        const ssize_t half = ::syscall(SYS_copy_file_range, in, inAt, out, outAt, length / 2, flags);
        stop();
        return half;
    }
    return ::syscall(SYS_copy_file_range, in, inAt, out, outAt, length, flags);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    return renaming(from, to, [&] { return ::renameat(AT_FDCWD, from, AT_FDCWD, to); });
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept
{
    return renaming(from, to, [&] { return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags)); });
}

extern "C" int unlink(const char* path) noexcept
{
    const bool track = isTrack(path);
    if (track)
        at("erasing");
    const int result = ::unlinkat(AT_FDCWD, path, 0);
    if (track)
        at("erased");
    return result;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 6)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray kind = argv[2];
    const QString source = QString::fromLocal8Bit(argv[3]);
    stopAt = argv[4];
    stopCount = QByteArray(argv[5]).toInt();
    songdeck::test::ChildLibrary child(folder);
    if (!child.Open())
        return 1;

    songdeck::library::NamingPatterns patterns;
    songdeck::library::FileOrganiser files(child.library, child.g, child.engine, patterns);
    songdeck::library::TrackImporter importer(child.library, files, child.g, child.engine);
    namespace MessageScript = songdeck::platform::MessageScript;
    MessageScript::Start();
    MessageScript::WhileShown([](const songdeck::platform::MessageRecord& box) {
        if (box.title == QLatin1String("File exists"))
            MessageScript::QueueAnswer(songdeck::platform::MsgAnswer::Yes);
    });
    songdeck::platform::DialogScript::Start();
    songdeck::platform::DialogScript::QueueAnswer({source});
    if (kind == "track")
        importer.ImportTrackCommand();
    else
        importer.ImportFolderCommand(kind == "tree");
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
