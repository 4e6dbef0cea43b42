/*
 * Loads a picture file at the cover size, falling back to the default cover for any file that
 * cannot be opened or decoded. Also runs the JPEG open dialog, whose accepted answer is recorded
 * in the editor state and the settings.
 */
#include "tagedit/CoverArt.h"

#include "common/Global.h"
#include "library/CoverPicture.h"
#include "platform/FileDialogs.h"
#include "platform/Helpers.h"
#include "platform/RegularFile.h"
#include "tagedit/TagEditState.h"

#include <QImageReader>

namespace songdeck::tagedit {

QPixmap LoadCoverPicture(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !platform::OpenRegularFile(file, QIODevice::ReadOnly))
        return library::DefaultCoverPicture();
    QImageReader reader(&file);
    // The reader decodes straight to a DefaultCoverSize square, whatever the picture's own
    // proportions.
    reader.setScaledSize(QSize(library::DefaultCoverSize, library::DefaultCoverSize));
    const QImage image = reader.read();
    return image.isNull() ? library::DefaultCoverPicture() : QPixmap::fromImage(image);
}

QString BrowseCoverArt(QObject* owner, Global& settings, TagEditState& state)
{
    // Bound by reference, so setting it here changes the settings' own folder.
    QString& coversFolder = settings.General.CoversFolder;
    if (coversFolder.isEmpty())
        coversFolder = GetSpecialFolderPath(FolderPictures);
    const QString chosen =
        platform::ShowFileDialog(owner, platform::FileDialogOpen, QStringLiteral("Open"), QString(),
                                 QStringLiteral("JPEG Image Files (*.jpg)"), coversFolder, QStringLiteral("jpg"), 0);
    // For "b.JPG" the fourth character from the end is '.' and "jpg" matches once lower-cased;
    // "x.jpeg" is refused.
    if (chosen.isEmpty() || !platform::IsRegularFile(chosen) || chosen.size() < 4
        || chosen[chosen.size() - 4] != QLatin1Char('.') || chosen.right(3).toLower() != QLatin1String("jpg"))
        return {};
    state.LastCoverFile = chosen;
    state.LastCoverFileName = GetFileNamePart(chosen);
    coversFolder = GetFolderPart(chosen);
    settings.Store.Set(QStringLiteral("Folders"), QStringLiteral("Covers"), coversFolder);
    return chosen;
}

}  // namespace songdeck::tagedit
