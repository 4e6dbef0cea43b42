#include "library/NamingPatterns.h"

#include "common/Global.h"
#include "common/SharedTables.h"
#include "platform/Helpers.h"
#include "platform/TemporaryFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <cerrno>

#include <algorithm>

namespace songdeck::library {
namespace {

using platform::FitUtf8;
using platform::MaxNameBytes;  // the longest file or folder name of Linux and FAT/NTFS
const QString Mp3Extension = QStringLiteral(".mp3");
const QString StandIn = QStringLiteral("_");

// The factory detail orders; the first four (file names) or two (folders) are on.
const std::array<QString, FileNameDetailCount> FactoryFileNameDetails[2] = {
    {DetailArtist, DetailAlbum, DetailTracknumber, DetailTitle, DetailGenre, DetailYear},
    {DetailAlbum, DetailTracknumber, DetailArtist, DetailTitle, DetailGenre, DetailYear}};
const std::array<QString, FolderDetailCount> FactoryFolderDetails[2] = {
    {DetailArtist, DetailAlbum, DetailGenre, DetailYear}, {DetailVariousArtists, DetailAlbum, DetailGenre, DetailYear}};

// Store keys: "DETAIL_A1", "DETAIL_A1_STATE", "SEPARATOR_A", ... ; letter 'A'..'D'.
QString detailKey(char letter, int position)
{
    return QStringLiteral("DETAIL_") + QLatin1Char(letter) + QString::number(position);
}
QString stateKey(char letter, int position)
{
    return detailKey(letter, position) + QStringLiteral("_STATE");
}
QString separatorKey(char letter)
{
    return QStringLiteral("SEPARATOR_") + QLatin1Char(letter);
}
const QString PrefixKey = QStringLiteral("PREFIX");

bool hasLibrary(const Global& g)
{
    return !g.LibraryFolder.isEmpty();
}

// Reads one pattern's details and on flags; each missing key gives its factory value.
template <size_t N>
void loadDetails(const Global& g, char letter, std::array<QString, N>& details, std::array<bool, N>& on,
                 const std::array<QString, N>& factoryDetails, const std::array<bool, N>& factoryOn)
{
    for (size_t i = 0; i < N; ++i)
        details[i] = g.Store.Get(g.CurrentOptionSection, detailKey(letter, int(i) + 1), factoryDetails[i]);
    for (size_t i = 0; i < N; ++i)
        on[i] = g.Store.GetBool(g.CurrentOptionSection, stateKey(letter, int(i) + 1), factoryOn[i]);
}

template <size_t N>
void saveDetails(Global& g, char letter, const std::array<QString, N>& details, const std::array<bool, N>& on)
{
    for (size_t i = 0; i < N; ++i)
        g.Store.Set(g.CurrentOptionSection, detailKey(letter, int(i) + 1), details[i].trimmed());
    for (size_t i = 0; i < N; ++i)
        g.Store.SetBool(g.CurrentOptionSection, stateKey(letter, int(i) + 1), on[i]);
}

bool isDotOrBlank(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(' ');
}

void dropTrailingDotsAndBlanks(QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && isDotOrBlank(s.at(end - 1)))
        --end;
    s.truncate(end);
}

// The names FAT, exFAT and NTFS drives keep for devices, with or without an extension.
bool isDeviceName(const QString& base)
{
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    const QString upper = base.toUpper();
    if (plain.contains(upper))
        return true;
    return upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))
           && upper.at(3) >= QLatin1Char('1') && upper.at(3) <= QLatin1Char('9');
}

// The start of a whole name made safe: no leading blanks (a pattern that begins with an empty
// value), no leading "." (a hidden name, which scans and file managers pass over: "_" goes in
// front and the text stays whole), and no device name before the first "." ("_" follows it).
QString safeStart(const QString& name)
{
    qsizetype lead = 0;
    while (lead < name.size() && name.at(lead) == QLatin1Char(' '))
        ++lead;
    QString s = name.mid(lead);
    if (s.startsWith(QLatin1Char('.')))
        s.prepend(StandIn);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString base = dot < 0 ? s : s.left(dot);
    while (base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    if (isDeviceName(base))
        s.insert(base.size(), StandIn);
    return s;
}

// The separator a pattern's index stands for; no separator for an index outside the list.
QString separatorOf(int index)
{
    const QStringList& names = SeparatorNames();
    return index >= 0 && index < names.size() ? SeparatorText(names.at(index)) : QString();
}

// The text a detail adds to a name, by its trimmed detail name.
using DetailText = std::function<QString(const QString& detail)>;

// The one way a file name is put together, for the builder and for the preview alike.
QString joinFileName(const FileNamePattern& pattern, const DetailText& text)
{
    std::array<bool, FileNameDetailCount> on = pattern.FileNameDetailOn;
    if (std::none_of(on.begin(), on.end(), [](bool b) { return b; })) {
        // A pattern with nothing on (a store edited by hand) would name every track ".mp3":
        // the title stands in, as the one detail that tells tracks apart.
        for (int i = 0; i < FileNameDetailCount; ++i)
            on[i] = pattern.FileNameDetail[i].trimmed() == DetailTitle;
    }
    QStringList parts;
    for (int i = 0; i < FileNameDetailCount; ++i) {
        if (on[i])
            parts.append(text(pattern.FileNameDetail[i].trimmed()));
    }
    // A separator follows every detail but the last, also when a value was empty. The name
    // ends in ".mp3", so dots and blanks at the end of the values stay where they are.
    QString stem =
        FitUtf8(safeStart(parts.join(separatorOf(pattern.SeparatorIndex))), MaxNameBytes - int(Mp3Extension.size()));
    if (stem.isEmpty())
        stem = StandIn;
    return stem + Mp3Extension;
}

// The one way folder levels are put together, for the builder and for the preview alike.
QStringList joinFolderLevels(const FolderPattern& pattern, const QString& initial, const DetailText& text)
{
    QStringList levels;
    if (!initial.isEmpty())
        levels.append(initial);
    for (int i = 0; i < FolderDetailCount; ++i) {
        if (!pattern.FolderDetailOn[i])
            continue;
        const QString part = text(pattern.FolderDetail[i].trimmed());
        if (!part.isEmpty())  // an empty value adds no level
            levels.append(SafeName(part));
    }
    return levels;
}

// The initial folder of an artist: "0-9", "A".."Z" or "_#_"; "" for an artist that is empty
// once cleaned.
QString initialFolderOf(const QString& artist)
{
    const QString name = MakeValidFileName(artist.trimmed());
    if (name.isEmpty())
        return QString();
    const QChar c = name.at(0).toUpper();
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return QStringLiteral("0-9");
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        return QString(c);
    return QStringLiteral("_#_");
}

const FolderPattern* folderPatternOf(const NamingPatterns& patterns, int listIndex)
{
    if (listIndex == 2)
        return &patterns.Folder[0];
    if (listIndex == 3)
        return &patterns.Folder[1];
    return nullptr;
}

// The text value a detail of a file name stands for; nullptr for "Tracknumber" and names the
// builders do not know.
const QString* textValueOf(const QString& detail, const QString& artist, const QString& album, const QString& title,
                           const QString& genre, const QString& year)
{
    return detail == DetailArtist  ? &artist
           : detail == DetailAlbum ? &album
           : detail == DetailTitle ? &title
           : detail == DetailGenre ? &genre
           : detail == DetailYear  ? &year
                                   : nullptr;
}

// What the tag reader gives for a value the tag does not hold.
const QStringList& placeholders()
{
    static const QStringList texts = {QStringLiteral("Unknown Artist"), QStringLiteral("Unknown Album"),
                                      QStringLiteral("Unknown Title"), QStringLiteral("Unknown")};
    return texts;
}

// The two digits of a track number: the number modulo 100, also for numbers out of range.
QString trackDigits(int track)
{
    return TwoDigits(((track % 100) + 100) % 100);
}

}  // namespace

FileNamePattern FactoryFileNamePattern(int pattern)
{
    FileNamePattern p;
    p.FileNameDetail = FactoryFileNameDetails[pattern == 1 ? 1 : 0];
    p.FileNameDetailOn = {true, true, true, true, false, false};
    p.SeparatorIndex = FactorySeparatorIndex;
    return p;
}

FolderPattern FactoryFolderPattern(int pattern)
{
    FolderPattern p;
    p.FolderDetail = FactoryFolderDetails[pattern == 1 ? 1 : 0];
    p.FolderDetailOn = {true, true, false, false};
    return p;
}

// ---- the per-library store ----

bool LoadFilenamePatterns(NamingPatterns& patterns, const Global& g)
{
    if (!hasLibrary(g))
        return false;
    const char letters[2] = {'A', 'B'};
    for (int i = 0; i < 2; ++i) {
        const FileNamePattern factory = FactoryFileNamePattern(i);
        FileNamePattern& p = patterns.FileName[i];
        loadDetails(g, letters[i], p.FileNameDetail, p.FileNameDetailOn, factory.FileNameDetail,
                    factory.FileNameDetailOn);
        // An index that is no position of the separator list reads as the factory one.
        p.SeparatorIndex = g.Store.GetInt(g.CurrentOptionSection, separatorKey(letters[i]), FactorySeparatorIndex, 0,
                                          int(SeparatorNames().size()) - 1);
    }
    return true;
}

bool LoadFolderPatterns(NamingPatterns& patterns, const Global& g)
{
    if (!hasLibrary(g))
        return false;
    const char letters[2] = {'C', 'D'};
    for (int i = 0; i < 2; ++i) {
        const FolderPattern factory = FactoryFolderPattern(i);
        FolderPattern& p = patterns.Folder[i];
        loadDetails(g, letters[i], p.FolderDetail, p.FolderDetailOn, factory.FolderDetail, factory.FolderDetailOn);
    }
    patterns.ArtistInitialFolder = g.Store.GetBool(g.CurrentOptionSection, PrefixKey, true);
    return true;
}

void SaveFilenamePatterns(const NamingPatterns& patterns, Global& g)
{
    if (!hasLibrary(g))
        return;
    const char letters[2] = {'A', 'B'};
    for (int i = 0; i < 2; ++i) {
        const FileNamePattern& p = patterns.FileName[i];
        saveDetails(g, letters[i], p.FileNameDetail, p.FileNameDetailOn);
        g.Store.SetInt(g.CurrentOptionSection, separatorKey(letters[i]), p.SeparatorIndex);
    }
}

void SaveFolderPatterns(const NamingPatterns& patterns, Global& g)
{
    if (!hasLibrary(g))
        return;
    const FolderPattern& c = patterns.Folder[0];
    saveDetails(g, 'C', c.FolderDetail, c.FolderDetailOn);
    g.Store.SetBool(g.CurrentOptionSection, PrefixKey, patterns.ArtistInitialFolder);
    const FolderPattern& d = patterns.Folder[1];
    saveDetails(g, 'D', d.FolderDetail, d.FolderDetailOn);
}

// ---- the builders ----

QString MakeValidFileName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '/':
        case '\\':
        case '*':
        case '<':
        case '>':
        case '|':
        case ':':
        case '"':
            name.append(QLatin1Char('_'));
            break;
        case '?':
            break;
        default:
            if (c.category() != QChar::Other_Control)
                name.append(c);
        }
    }
    return FitUtf8(name, MaxNameBytes);
}

QString SafeName(const QString& name)
{
    if (name.isEmpty())
        return name;
    // Windows drops trailing dots and blanks from names on FAT and NTFS drives, so a name that
    // ends in them would not be found again there; "." and ".." would name other folders.
    QString s = name;
    dropTrailingDotsAndBlanks(s);
    s = safeStart(s);
    if (s.toUtf8().size() > MaxNameBytes) {
        s = FitUtf8(s, MaxNameBytes);
        dropTrailingDotsAndBlanks(s);
    }
    return s.isEmpty() ? StandIn : s;
}

QString SquashName(const QString& text)
{
    static const QString squashed = QStringLiteral("-_&@'(!)/\\*<>|:,;.?+= ");
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (!squashed.contains(c))
            name.append(c);
    }
    return name;
}

QString BuildFileName(const NamingPatterns& patterns, int pattern, int track, const QString& artist,
                      const QString& album, const QString& title, const QString& genre, const QString& year)
{
    const FileNamePattern& p = patterns.FileName[pattern == 1 ? 1 : 0];
    return joinFileName(p, [&](const QString& detail) {
        if (detail == DetailTracknumber)
            return trackDigits(track);
        const QString* value = textValueOf(detail, artist, album, title, genre, year);
        return value ? MakeValidFileName(value->trimmed()) : QString();
    });
}

bool FileNameHasOwnValues(const NamingPatterns& patterns, int pattern, int track, const QString& artist,
                          const QString& album, const QString& title, const QString& genre, const QString& year)
{
    const FileNamePattern& p = patterns.FileName[pattern == 1 ? 1 : 0];
    bool own = false;
    joinFileName(p, [&](const QString& detail) {
        if (detail == DetailTracknumber) {
            own = own || trackDigits(track) != QLatin1String("00");
        } else if (const QString* value = textValueOf(detail, artist, album, title, genre, year)) {
            const QString v = MakeValidFileName(value->trimmed());
            own = own || !(v.isEmpty() || placeholders().contains(v));
        }
        return QString();
    });
    return own;
}

QStringList LibraryFolderLevels(const NamingPatterns& patterns, int pattern, const QString& artist,
                                const QString& album, const QString& genre, const QString& year)
{
    const FolderPattern* p = folderPatternOf(patterns, pattern);
    if (!p)
        return {};
    const QString initial = pattern == 2 && patterns.ArtistInitialFolder ? initialFolderOf(artist) : QString();
    const QString noTitle;
    return joinFolderLevels(*p, initial, [&](const QString& detail) {
        if (detail == DetailVariousArtists)
            return DetailVariousArtists;
        const QString* value =
            detail == DetailTitle ? nullptr : textValueOf(detail, artist, album, noTitle, genre, year);
        return value ? MakeValidFileName(value->trimmed()) : QString();
    });
}

QString BuildLibraryFolder(const NamingPatterns& patterns, const QString& libraryFolder, int pattern,
                           const QString& artist, const QString& album, const QString& genre, const QString& year,
                           QString* notMade)
{
    if (notMade)
        notMade->clear();
    if (libraryFolder.isEmpty())
        return QString();
    QString folder = libraryFolder;
    for (const QString& level : LibraryFolderLevels(patterns, pattern, artist, album, genre, year)) {
        folder += QLatin1Char('/') + level;
        // An existing folder or a refused one: the move will tell, unless the caller asks why.
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
            continue;
        const int code = errno;
        if (notMade && notMade->isEmpty() && !QFileInfo(folder).isDir())
            *notMade =
                QStringLiteral("the folder %1 could not be made (%2)").arg(folder, platform::SystemErrorText(code));
    }
    return folder;
}

// ---- previews ----

// A preview shows the detail names where the builders put values; a name the builders do not
// know adds nothing there, and nothing here.
QString FileNamePreview(const FileNamePattern& pattern)
{
    static const QStringList known = {DetailArtist, DetailAlbum, DetailTracknumber,
                                      DetailTitle,  DetailGenre, DetailYear};
    return joinFileName(pattern, [](const QString& detail) { return known.contains(detail) ? detail : QString(); });
}

QString FolderPreview(const FolderPattern& pattern, int listIndex, bool initialFolder)
{
    const QString initial = listIndex == 2 && initialFolder ? QStringLiteral("A") : QString();
    QString preview = QStringLiteral("LIBRARY_FOLDER/");
    static const QStringList known = {DetailArtist, DetailVariousArtists, DetailAlbum, DetailGenre, DetailYear};
    const QStringList levels = joinFolderLevels(
        pattern, initial, [](const QString& detail) { return known.contains(detail) ? detail : QString(); });
    for (const QString& level : levels)
        preview += level + QLatin1Char('/');
    return preview;
}

}  // namespace songdeck::library
