// A playlist read in a process of its own, for the test of the reading's memory:
//     playlist_read_child <playlist>
// It reads the playlist with the menu's reader and writes one line: the entries kept, the
// problems told, the resident memory before the reading and the highest it reached (both in kB).
#include "common/TagOptions.h"
#include "playback/PlaylistFiles.h"
#include "tagengine/Id3Module.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// A figure of /proc/self/status in kB. VmHWM is this program's own high-water mark: the figure
// getrusage gives also counts the memory of the process this one was started from.
long statusKb(const QByteArray& field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    songdeck::tagengine::Id3Module engine(QString(), songdeck::FactoryTagOptions);
    const long before = statusKb("VmRSS");
    const songdeck::playback::PlaylistRead read =
        songdeck::playback::ReadPlaylistEntries(QString::fromLocal8Bit(argv[1]), engine, true);
    if (!read.Readable)
        return 1;
    std::printf("%lld %lld %ld %ld\n", static_cast<long long>(read.Paths.size()),
                static_cast<long long>(read.Problems.size() + read.ProblemsLeftOut), before, statusKb("VmHWM"));
    return 0;
}
