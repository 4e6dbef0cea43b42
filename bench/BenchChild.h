#pragma once
// Work measured the first time a process does it: the benchmark program runs itself again as a
// child ("--child <name> <arguments>"), the child does the work once and reports how long it
// took, and at its very end its peak memory, on lines of their own; the parent times iterations
// by those reports. A warm heap, loaded libraries and filled caches of earlier iterations never
// reach the figures: the files the work reads are dropped from the page cache before each run
// (EvictFromPageCache), so that they come from the disk as after a restart of the machine.
#include <QByteArray>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace songdeck::bench {

struct ChildFigures {
    bool Ok = false;
    double Seconds = 0;  // the work alone, as the child timed it
    double PeakMb = 0;   // the child's own high-water mark of resident memory, over its whole life
    QString Error;
};

// Drops every page of the files from the page cache: each file is synced first (a dirty page
// cannot be dropped), then declared not needed. A folder stands for every file below it. This
// needs no privileges; the kernel's caches of names and inodes stay, which only root can drop.
inline void EvictFromPageCache(const QStringList& paths)
{
    const auto evict = [](const QString& file) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        ::fsync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    };
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) {
            evict(path);
            continue;
        }
        QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            evict(it.next());
    }
}

// The process's high-water mark of resident memory (VmHWM), in MiB. It belongs to the memory
// the process got at its start: getrusage's and wait4's ru_maxrss would also count the memory
// of the parent it was started from (Linux keeps the larger of the two across exec).
inline double PeakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// In the child: the time of the work, for the parent.
inline void ReportToParent(double seconds)
{
    std::printf("songdeck-child-seconds %.6f\n", seconds);
    std::fflush(stdout);
}

// In the child, as the last thing its main does (its windows and threads gone): its peak memory.
inline int ReportPeakToParent(int exitCode)
{
    std::printf("songdeck-child-peak %.3f\n", PeakResidentMegabytes());
    std::fflush(stdout);
    return exitCode;
}

// In main: the child's name and its arguments when this process is a child, else nothing.
inline bool IsChild(int argc, char** argv, QString* name, QStringList* arguments)
{
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0)
        return false;
    *name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i)
        arguments->append(QString::fromLocal8Bit(argv[i]));
    return true;
}

// In the parent: runs the child and waits for its figures.
inline ChildFigures RunChild(const QString& name, const QStringList& arguments, int timeoutMs = 300000)
{
    ChildFigures f;
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child"), name} + arguments);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        f.Error = QStringLiteral("the child did not end: ") + child.errorString();
        return f;
    }
    const QByteArray out = child.readAllStandardOutput();
    bool peak = false;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 2 && fields[0] == "songdeck-child-seconds")
            f.Seconds = fields[1].toDouble(&f.Ok);
        if (fields.size() == 2 && fields[0] == "songdeck-child-peak")
            f.PeakMb = fields[1].toDouble(&peak);
    }
    if (!f.Ok || !peak || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        f.Ok = false;
        f.Error =
            QStringLiteral("the child failed: ") + QString::fromLocal8Bit(child.readAllStandardError().right(2000));
    }
    return f;
}

}  // namespace songdeck::bench
