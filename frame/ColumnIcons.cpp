#include "frame/ColumnIcons.h"

#include <QHash>

// The pictures are built into this static library; naming the resource keeps the linker from
// dropping it.
static void initColumnIconResources()
{
    Q_INIT_RESOURCE(songdeck);
}

namespace songdeck::frame {

const QStringList& ColumnIconKeys()
{
    static const QStringList keys = {"File", "Artist", "Album", "Track", "Title",
                                     "Time", "Year",   "Genre", "VA",    "Folder"};
    return keys;
}

QIcon ColumnIcon(const QString& key)
{
    static const QHash<QString, QIcon> icons = [] {
        initColumnIconResources();
        QHash<QString, QIcon> list;
        for (const QString& k : ColumnIconKeys()) {
            QIcon icon;
            icon.addFile(QStringLiteral(":/columns/%1.png").arg(k));
            icon.addFile(QStringLiteral(":/columns/%1@2x.png").arg(k));
            list.insert(k, icon);
        }
        return list;
    }();
    return icons.value(key);
}

}  // namespace songdeck::frame
