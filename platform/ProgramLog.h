#pragma once
// The program's log: the file start-up writes (Songdeck.log in the data folder). What the program
// notes after start-up, such as the messages of the libraries it uses, is appended to it, from
// any thread, one line at a time.
#include <QString>

namespace songdeck::platform {

// The log file; "" (as at the start of a run) sends the lines to standard error instead.
void SetProgramLogPath(const QString& path);
QString ProgramLogPath();
// Appends one line, ended by CR LF as the start-up log's lines are. A log that cannot be written
// is passed over.
void AppendToProgramLog(const QString& line);

}  // namespace songdeck::platform
