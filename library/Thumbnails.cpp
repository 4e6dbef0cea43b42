#include "library/Thumbnails.h"

#include "library/LibraryText.h"
#include "library/NamingPatterns.h"
#include "platform/Helpers.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryFiles.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <cstdio>
#include <utility>

namespace songdeck::library {
namespace {

// The longest file name stem the cache uses, in bytes of the file system's encoding.
constexpr int MaxStemBytes = 200;

// The default icon of a row: a small price tag.
QIcon tagsIcon()
{
    QImage image(ThumbnailCache::Size, ThumbnailCache::Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 70, 20));
    p.setBrush(QColor(240, 200, 90));
    const QPointF shape[] = {{1.5, 5.5}, {6.5, 1.5}, {14.5, 1.5}, {14.5, 14.5}, {6.5, 14.5}, {1.5, 10.5}};
    p.drawPolygon(shape, 6);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(5.0, 8.0), 1.5, 1.5);
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

}  // namespace

QString CoverKey(const QString& artist, const QString& album, const QString& va)
{
    if (va != QLatin1String("No"))
        return QStringLiteral("VA_") + SquashName(album);
    return SquashName(artist) + QLatin1Char('_') + SquashName(album);
}

ThumbnailCache::ThumbnailCache(QString folder) : folder_(std::move(folder))
{
    states_.append(KeyState{});  // Tags
}

void ThumbnailCache::SetFolder(const QString& folder)
{
    if (folder == folder_)
        return;
    QMutexLocker lock(&mutex_);
    folder_ = folder;
    // The ids stay (rows hold them); their bitmaps are those of the new folder.
    for (KeyState& s : states_) {
        s.known = false;
        s.stamp.clear();
        s.iconLoaded = false;
        s.icon = QIcon();
    }
}

QString ThumbnailCache::folder() const
{
    return folder_.isEmpty() ? QString() : AddBackslash(folder_);
}

QString ThumbnailCache::BitmapPath(const QString& key) const
{
    QString stem = key;
    if (QFile::encodeName(key).size() > MaxStemBytes) {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
        stem = CutToCharacters(key, 40) + QLatin1Char('-') + QString::fromLatin1(hash.left(20));
    }
    return folder() + stem + QStringLiteral(".bmp");
}

int ThumbnailCache::idOf(const QString& key)
{
    auto it = ids_.constFind(key);
    if (it != ids_.constEnd())
        return it.value();
    const int id = int(states_.size());
    KeyState s;
    s.key = key;
    states_.append(s);
    ids_.insert(key, id);
    return id;
}

ThumbnailCache::KeyState& ThumbnailCache::known(int id)
{
    KeyState& s = states_[id];
    if (!s.known) {
        // Looked at with the lock held, once a key: the readers of an album that arrive
        // meanwhile then see the claim of the first (and decode its cover once).
        s.stamp = BitmapStamp(s.key);
        s.known = true;
    }
    return s;
}

QString ThumbnailCache::BitmapStamp(const QString& key) const
{
    // Only a bitmap file serves; anything else at its name (a named pipe would hold the icon's
    // read up for good) gives way to a new bitmap.
    struct stat st {};
    if (folder_.isEmpty() || ::stat(QFile::encodeName(BitmapPath(key)).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return FileFactsOf(st).LastChanged;
}

void ThumbnailCache::KnowBitmap(const QString& key, const QString& stamp)
{
    if (folder_.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    KeyState& s = states_[idOf(key)];
    if (!s.known) {
        s.stamp = stamp;
        s.known = true;
    }
}

QString ThumbnailCache::Key(int id) const
{
    QMutexLocker lock(&mutex_);
    return id > 0 && id < states_.size() ? states_[id].key : QString();
}

QImage ThumbnailCache::MakeImage(tagengine::Id3Module& engine, const QString& trackPath) const
{
    if (folder().isEmpty())
        return {};
    tagengine::FileBytes track(trackPath);
    return MakeImage(engine, track);
}

QImage ThumbnailCache::MakeImage(tagengine::Id3Module& engine, tagengine::FileBytes& track) const
{
    if (folder().isEmpty())
        return {};
    QByteArray jpeg = engine.FrontCover(track);
    if (jpeg.isNull())
        return {};
    QBuffer bytes(&jpeg);
    bytes.open(QIODevice::ReadOnly);
    QImageReader reader(&bytes);
    reader.setScaledSize(QSize(Size, Size));  // a JPEG is decoded at a fraction of its size
    QImage image = reader.read();
    if (!image.isNull() && image.size() != QSize(Size, Size))
        image = image.scaled(Size, Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool ThumbnailCache::save(int id, const QImage& image, int row)
{
    if (image.isNull())
        return false;
    QByteArray bitmap;
    {
        QBuffer bytes(&bitmap);
        if (!bytes.open(QIODevice::WriteOnly) || !image.save(&bytes, "BMP"))
            return false;
    }
    QString path;
    {
        QMutexLocker lock(&mutex_);
        path = BitmapPath(states_[id].key);
    }
    // Written beside the bitmap and renamed over it, so that nobody meets half a bitmap. A cache
    // file is not worth a wait for the disk: a thumbnail lost in a crash is made again.
    QString temporary;
    const int fd =
        platform::CreateTemporaryFile(folder(), QStringLiteral("thumb-"), QStringLiteral(".part"), &temporary);
    if (fd < 0)
        return false;
    const bool written = platform::WriteFully(fd, bitmap);
    ::close(fd);
    const QByteArray from = QFile::encodeName(temporary);
    // Decided and renamed under the lock: of the scan's files, the first with a cover gives its
    // album's picture, in whatever order the readers finish.
    QMutexLocker lock(&mutex_);
    KeyState& s = states_[id];
    if (written && row >= 0 && s.savedRow >= 0 && s.savedRow < row) {
        ::unlink(from.constData());
        return true;  // an earlier file's picture stands
    }
    if (!written || std::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(from.constData());
        return false;
    }
    s.stamp = StatFile(path).LastChanged;
    s.known = true;
    s.iconLoaded = false;  // a renewed bitmap replaces the icon loaded before
    s.savedRow = row;
    return true;
}

int ThumbnailCache::IconForRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                               const QString& trackPath, Extract extract)
{
    return iconForRow(engine, key, lastChanged, trackPath, extract, -1);
}

QString ThumbnailCache::stampFor(const KeyState& s, int row)
{
    return row < 0 || s.savedRow <= row ? s.stamp : QString();
}

int ThumbnailCache::iconForRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                               const QString& trackPath, Extract extract, int row)
{
    if (folder_.isEmpty())
        return Tags;
    int id = 0;
    QString stamp;
    {
        QMutexLocker lock(&mutex_);
        id = idOf(key);
        stamp = stampFor(known(id), row);
    }
    if (!stamp.isEmpty() && stamp >= lastChanged)
        return id;
    const bool tryTrack =
        extract == Extract::Always || (extract == Extract::IfTrackExists && QFileInfo::exists(trackPath));
    if (tryTrack && save(id, MakeImage(engine, trackPath), row))
        return id;
    return stamp.isEmpty() ? Tags : id;
}

bool ThumbnailCache::Claim(const QString& key, const QString& lastChanged, int row)
{
    if (folder_.isEmpty())
        return false;
    QMutexLocker lock(&mutex_);
    KeyState& s = known(idOf(key));
    const QString stamp = stampFor(s, row);  // a later file's picture does not serve this one
    if (!stamp.isEmpty() && stamp >= lastChanged)
        return false;
    // An earlier row of the album that is being read or gave a picture serves this row too.
    for (auto it = s.attempts.cbegin(); it != s.attempts.cend() && it.key() < row; ++it) {
        if (!it->done || it->saved)
            return false;
    }
    s.attempts.insert(row, Attempt{});
    return true;
}

void ThumbnailCache::Finish(const QString& key, int row, const QImage& image)
{
    // Saved by the reader: writing a bitmap is file work the scan's window thread need not wait for.
    int id = 0;
    {
        QMutexLocker lock(&mutex_);
        id = idOf(key);
    }
    const bool saved = !image.isNull() && save(id, image, row);
    QMutexLocker lock(&mutex_);
    Attempt& a = states_[id].attempts[row];
    a.done = true;
    a.saved = saved;
}

int ThumbnailCache::IconForScannedRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                                      const QString& trackPath, int row, const std::function<void()>& idle)
{
    if (folder_.isEmpty())
        return Tags;
    for (;;) {
        QMutexLocker lock(&mutex_);
        const int id = idOf(key);
        KeyState& s = known(id);
        // Decided as if the files were read one after another: a picture a later file's reader
        // made meanwhile does not count for this row.
        const QString stamp = stampFor(s, row);
        if (!stamp.isEmpty() && stamp >= lastChanged)
            return id;
        const auto it = s.attempts.constFind(row);
        if (it == s.attempts.constEnd()) {  // no reader tried this row: decided here, as for a loaded row
            lock.unlock();
            return iconForRow(engine, key, lastChanged, trackPath, Extract::Always, row);
        }
        if (!it->done) {  // its reader is decoding the cover right now
            lock.unlock();
            idle();
            QThread::msleep(1);
            continue;
        }
        const bool saved = it->saved;
        s.attempts.remove(row);
        return saved || !stamp.isEmpty() ? id : Tags;
    }
}

void ThumbnailCache::EndScan()
{
    QMutexLocker lock(&mutex_);
    for (KeyState& s : states_) {
        s.attempts.clear();
        s.savedRow = -1;
    }
}

QIcon ThumbnailCache::Icon(int id)
{
    QMutexLocker lock(&mutex_);
    if (id < 0 || id >= states_.size())
        id = Tags;
    KeyState& tags = states_[Tags];
    if (!tags.iconLoaded) {
        tags.icon = tagsIcon();
        tags.iconLoaded = true;
    }
    KeyState& s = states_[id];
    if (!s.iconLoaded) {
        QFile file(BitmapPath(s.key));
        const QImage image =
            platform::OpenRegularFile(file, QIODevice::ReadOnly) ? QImageReader(&file).read() : QImage();
        s.icon = image.isNull() ? tags.icon : QIcon(QPixmap::fromImage(image));
        s.iconLoaded = true;
    }
    return s.icon;
}

}  // namespace songdeck::library
