#include "platform/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <functional>

namespace songdeck::platform {
namespace {

// How much of the target's name a temporary name keeps: enough to tell whose it is.
constexpr int ReadableBytes = 64;
const QString Marker = QStringLiteral(".songdeck-");
constexpr int UniqueLetters = 6;

int utf8Size(const QString& text)
{
    return int(text.toUtf8().size());
}

// "." + the start of the target's name + the marker, leaving room for the unique letters and
// the suffix.
QString prefixBeside(const QString& fileName, const QString& suffix)
{
    const int room = MaxNameBytes - 1 - utf8Size(Marker) - UniqueLetters - utf8Size(suffix);
    return QLatin1Char('.') + FitUtf8(fileName, std::min(ReadableBytes, std::max(room, 0))) + Marker;
}

}  // namespace

QString FitUtf8(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        int size;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            units = 2;
            size = 4;
        } else {
            size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;  // a lone surrogate is written as 3 bytes
        }
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += units;
    }
    return text.left(i);
}

QString TemporaryPatternBeside(const QString& target, const QString& suffix)
{
    const QFileInfo info(target);
    return info.absolutePath() + QLatin1Char('/') + prefixBeside(info.fileName(), suffix)
           + QString(UniqueLetters, QLatin1Char('X')) + suffix;
}

namespace {

constexpr char UniqueLetterSet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The unique letters a made name ends with, before its suffix.
bool endsWithUniqueLetters(const QString& stem)
{
    if (stem.size() < UniqueLetters)
        return false;
    for (qsizetype i = stem.size() - UniqueLetters; i < stem.size(); ++i) {
        const QChar c = stem.at(i);
        if (c.unicode() >= 0x80 || !std::strchr(UniqueLetterSet, char(c.unicode())) || c.unicode() == 0)
            return false;
    }
    return true;
}

// Makes a new name "<folder>/<prefix><six random letters><suffix>" with make (0 when it made the
// name, else the error code), trying other letters while the name exists.
QString makeUnique(const QString& folder, const QString& prefix, const QString& suffix, QString* error,
                   const std::function<int(const QByteArray& path)>& make)
{
    static constexpr const char* Letters = UniqueLetterSet;
    const QString start = FitUtf8(prefix, std::max(MaxNameBytes - UniqueLetters - utf8Size(suffix), 0));
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    int code = EEXIST;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = start;
        for (int i = 0; i < UniqueLetters; ++i)
            name += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof UniqueLetterSet) - 1)]);
        const QString path = base + name + suffix;
        code = make(QFile::encodeName(path));
        if (code == 0)
            return path;
        if (code != EEXIST)
            break;
    }
    if (error)
        *error = QStringLiteral("No file can be written in %1: %2").arg(QDir::cleanPath(folder), SystemErrorText(code));
    errno = code;
    return {};
}

}  // namespace

int CreateTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix, QString* path,
                        QString* error)
{
    int fd = -1;
    *path = makeUnique(folder, prefix, suffix, error, [&fd](const QByteArray& name) {
        // 0666 lets the user's umask decide, as for any file the user makes.
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        return fd < 0 ? errno : 0;
    });
    return path->isEmpty() ? -1 : fd;
}

QString ReserveTemporaryFile(const QString& folder, const QString& prefix, const QString& suffix, QString* error)
{
    QString path;
    const int fd = CreateTemporaryFile(folder, prefix, suffix, &path, error);
    if (fd >= 0)
        ::close(fd);
    return path;
}

QString ReserveTemporaryBeside(const QString& target, QString* error)
{
    const QFileInfo info(target);
    return ReserveTemporaryFile(info.absolutePath(), prefixBeside(info.fileName(), QString()), QString(), error);
}

QString TemporaryLinkBeside(const QString& target, const QString& linkTarget, QString* error)
{
    const QFileInfo info(target);
    const QByteArray holds = QFile::encodeName(linkTarget);
    return makeUnique(
        info.absolutePath(), prefixBeside(info.fileName(), QString()), QString(), error,
        [&holds](const QByteArray& path) { return ::symlink(holds.constData(), path.constData()) == 0 ? 0 : errno; });
}

bool IsTemporaryNameBeside(const QString& fileName)
{
    // "." + the start of the target's name + ".songdeck-" + the unique letters.
    if (!fileName.startsWith(QLatin1Char('.')) || !endsWithUniqueLetters(fileName))
        return false;
    const qsizetype marker = fileName.size() - UniqueLetters - Marker.size();
    return marker >= 1 && QStringView(fileName).mid(marker, Marker.size()) == Marker
           && utf8Size(fileName) <= MaxNameBytes;
}

bool IsTemporaryNameFor(const QString& fileName, const QString& targetName)
{
    if (!IsTemporaryNameBeside(fileName))
        return false;
    const QString prefix = prefixBeside(targetName, QString());
    if (fileName.size() == prefix.size() + UniqueLetters && fileName.startsWith(prefix))
        return true;
    // Made beside another temporary name: that name is kept whole in this one while it is short.
    const QString made = fileName.mid(1, fileName.size() - 1 - Marker.size() - UniqueLetters);
    return IsTemporaryNameFor(made, targetName);
}

bool IsTemporaryName(const QString& fileName, const QString& prefix, const QString& suffix)
{
    if (fileName.size() != prefix.size() + UniqueLetters + suffix.size() || !fileName.startsWith(prefix)
        || !fileName.endsWith(suffix))
        return false;
    return endsWithUniqueLetters(fileName.left(fileName.size() - suffix.size()));
}

QString SystemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace songdeck::platform
