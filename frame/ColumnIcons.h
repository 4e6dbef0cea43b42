#pragma once
// The pictures shown in the list column headers, by key (the window's column-icon list).
#include <QIcon>
#include <QStringList>

namespace songdeck::frame {

// "File", "Artist", "Album", "Track", "Title", "Time", "Year", "Genre", "VA", "Folder".
const QStringList& ColumnIconKeys();
// The picture of a key; a null icon for any other key.
QIcon ColumnIcon(const QString& key);

}  // namespace songdeck::frame
