#pragma once
// The hidden file list the program walks folders with: a folder and a name pattern, refreshed
// from the disk on request, answering its number of entries and the entry at a 0-based position.
#include <QString>
#include <QStringList>

namespace songdeck::platform {

class FileListBox {
public:
    QString Path;                             // the folder listed
    QString Pattern = QStringLiteral("*.*");  // wildcards "*" and "?", e.g. "*.mp3"

    // Reads the folder again: its files (not folders, not hidden files) whose names match the
    // pattern without regard to letter case, in name order (letter case ignored, then exact),
    // so that the order stays the same from one refresh to the next. An unreadable folder lists
    // nothing.
    void Refresh();
    int ListCount() const { return int(entries_.size()); }
    // The file name (without folder) at a position from 0 to ListCount() - 1; "" outside.
    QString List(int Index) const { return entries_.value(Index); }
    const QStringList& Entries() const { return entries_; }

private:
    QStringList entries_;
};

}  // namespace songdeck::platform
