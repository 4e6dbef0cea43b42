#include "frame/StartupLog.h"
#include "platform/RegularFile.h"

namespace songdeck::frame {

bool StartupLog::Open(const QString& path)
{
    Close();
    if (QFile::exists(path))
        QFile::remove(path);
    file_.setFileName(path);
    // Appending (to an emptied file): lines the program's log gets from elsewhere meanwhile are
    // never written over. Only a file is taken: a named pipe that could not be removed (its folder
    // cannot be changed) would hold the start up until something read it.
    return platform::OpenRegularFile(file_, QIODevice::WriteOnly | QIODevice::Append) && file_.resize(0);
}

void StartupLog::Write(const QString& line)
{
    if (!file_.isOpen())
        return;
    file_.write(line.toUtf8() + "\r\n");
    file_.flush();  // the log is the record of a start that may not finish
}

void StartupLog::Close()
{
    file_.close();
}

}  // namespace songdeck::frame
