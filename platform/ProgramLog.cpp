#include "platform/ProgramLog.h"

#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <cstdio>
#include <mutex>

namespace songdeck::platform {
namespace {

std::mutex logMutex;
QString logPath;

}  // namespace

void SetProgramLogPath(const QString& path)
{
    std::lock_guard lock(logMutex);
    logPath = path;
}

QString ProgramLogPath()
{
    std::lock_guard lock(logMutex);
    return logPath;
}

void AppendToProgramLog(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + "\r\n";
    std::lock_guard lock(logMutex);
    if (logPath.isEmpty()) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        return;
    }
    // One write of the whole line at the end of the file: lines of several threads never mix.
    const int fd = OpenRegularFile(logPath, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    ::close(fd);
}

}  // namespace songdeck::platform
