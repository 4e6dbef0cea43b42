#include "tagedit/CoverArt.h"

#include "common/Global.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/RegularFile.h"
#include "tagedit/TagEditState.h"

#include <QImageReader>
#include <QPainter>

namespace songdeck::tagedit {

namespace {
constexpr int CoverSize = 200;
}

QPixmap DefaultCoverPicture()
{
    // Drawn once: a grey square with a record in it.
    static const QPixmap picture = [] {
        QPixmap p(CoverSize, CoverSize);
        p.fill(QColor(0xE4, 0xE4, 0xE4));
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x50, 0x50, 0x50));
        painter.drawEllipse(QPoint(CoverSize / 2, CoverSize / 2), 70, 70);
        painter.setBrush(QColor(0xE4, 0xE4, 0xE4));
        painter.drawEllipse(QPoint(CoverSize / 2, CoverSize / 2), 12, 12);
        return p;
    }();
    return picture;
}

QPixmap LoadCoverPicture(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !platform::OpenRegularFile(file, QIODevice::ReadOnly))
        return DefaultCoverPicture();
    QImageReader reader(&file);
    reader.setScaledSize(QSize(CoverSize, CoverSize));
    const QImage image = reader.read();
    return image.isNull() ? DefaultCoverPicture() : QPixmap::fromImage(image);
}

QString BrowseCoverArt(QObject* owner, Global& settings, TagEditState& state)
{
    QString& coversFolder = settings.General.CoversFolder;
    if (coversFolder.isEmpty())
        coversFolder = GetSpecialFolderPath(FolderPictures);
    const QString chosen = platform::ShowFileDialog(owner, platform::FileDialogOpen, QStringLiteral("Open"), QString(),
                                                    QStringLiteral("JPEG Image Files (*.jpg)"), coversFolder,
                                                    QStringLiteral("jpg"), 0);
    if (chosen.isEmpty() || !platform::IsRegularFile(chosen) || chosen.size() < 4 || chosen[chosen.size() - 4] != QLatin1Char('.')
        || chosen.right(3).toLower() != QLatin1String("jpg"))
        return {};
    state.LastCoverFile = chosen;
    state.LastCoverFileName = GetFileNamePart(chosen);
    coversFolder = GetFolderPart(chosen);
    settings.Store.Set(QStringLiteral("Folders"), QStringLiteral("Covers"), coversFolder);
    return chosen;
}

}  // namespace songdeck::tagedit
