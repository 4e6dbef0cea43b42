#pragma once
// The start-up log: a plain text file rewritten at every start, one line per message, each line
// ended by CR LF. When it cannot be created, writing to it does nothing.
#include <QFile>
#include <QString>

namespace songdeck::frame {

class StartupLog {
public:
    // Deletes an existing log and starts a new one; false when it cannot be created.
    bool Open(const QString& path);
    bool IsOpen() const { return file_.isOpen(); }
    void Write(const QString& line);
    void Close();

private:
    QFile file_;
};

}  // namespace songdeck::frame
