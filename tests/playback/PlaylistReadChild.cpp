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
#include <sys/resource.h>

namespace {

long residentKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    songdeck::tagengine::Id3Module engine(QString(), songdeck::FactoryTagOptions);
    const long before = residentKb();
    const songdeck::playback::PlaylistRead read =
        songdeck::playback::ReadPlaylistEntries(QString::fromLocal8Bit(argv[1]), engine, true);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    if (!read.Readable)
        return 1;
    std::printf("%lld %lld %ld %ld\n", static_cast<long long>(read.Entries.size()),
                static_cast<long long>(read.Problems.size() + read.ProblemsLeftOut), before, usage.ru_maxrss);
    return 0;
}
