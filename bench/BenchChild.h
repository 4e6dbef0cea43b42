#pragma once
// Work measured the first time a process does it: the benchmark program runs itself again as a
// child ("--child <name> <arguments>"), the child does the work once and reports how long it
// took and its peak memory on a line of its own; the parent times iterations by those reports.
// A warm heap, loaded libraries and filled caches of earlier iterations never reach the figures.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstring>

namespace songdeck::bench {

struct ChildFigures {
    bool Ok = false;
    double Seconds = 0;  // the work alone, as the child timed it
    double PeakMb = 0;   // the child's high-water mark of resident memory
    QString Error;
};

// The process's high-water mark of resident memory (VmHWM), in MiB.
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

// In the child: the figures line the parent looks for.
inline void ReportToParent(double seconds)
{
    std::printf("songdeck-child-figures %.6f %.3f\n", seconds, PeakResidentMegabytes());
    std::fflush(stdout);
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
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() == 3 && fields[0] == "songdeck-child-figures") {
            f.Seconds = fields[1].toDouble(&f.Ok);
            f.PeakMb = fields[2].toDouble();
        }
    }
    if (!f.Ok || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        f.Ok = false;
        f.Error =
            QStringLiteral("the child failed: ") + QString::fromLocal8Bit(child.readAllStandardError().right(2000));
    }
    return f;
}

}  // namespace songdeck::bench
