#include "platform/FileListBox.h"

#include <QDir>
#include <algorithm>

namespace songdeck::platform {

void FileListBox::Refresh()
{
    entries_.clear();
    if (Path.isEmpty())
        return;  // never list the working folder by accident
    // Hidden files stay out: the temporary files of a track swap among them.
    entries_ = QDir(Path).entryList({Pattern}, QDir::Files, QDir::Unsorted);
    std::sort(entries_.begin(), entries_.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
}

}  // namespace songdeck::platform
