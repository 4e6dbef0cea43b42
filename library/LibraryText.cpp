/*
 * Turns tag and file data into the text a library row stores: tag fields are cut to fixed
 * character widths, a file's modification time becomes UTC ISO text, and file facts come from
 * stat, optionally spread over threads. RowFromTag joins a tag's fields with the folder and
 * file-name parts of the path and with the file's LastChanged and FileLength text, taking those
 * from StatFile unless the caller already has them. The track-number readers give a number from
 * the Track text, and ShownTrack uses one of them to pick the text to display.
 */
#include "library/LibraryText.h"

#include "platform/Helpers.h"

#include <sys/stat.h>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

namespace songdeck::library {

// Counts n characters, not 16-bit units, so a surrogate pair is never split: with n = 1 on "😀x" (3
// units), units becomes 2 and the whole pair is kept.
QString CutToCharacters(const QString& s, int n)
{
    // A text of at most n units has at most n characters, so nothing needs cutting.
    if (s.size() <= n)
        return s;
    qsizetype units = 0;
    for (int chars = 0; chars < n && units < s.size(); ++chars)
        units += s.at(units).isHighSurrogate() && units + 1 < s.size() ? 2 : 1;
    return s.left(units);
}

namespace {

constexpr int ArtistWidth = 100;
constexpr int AlbumWidth = 100;
constexpr int TitleWidth = 150;
constexpr int GenreWidth = 50;

}  // namespace

void ClipTagFieldsForLibrary(tagengine::Tag2Record& tag)
{
    const std::pair<QString*, int> widths[] = {{&tag.Artist, ArtistWidth},
                                               {&tag.Album, AlbumWidth},
                                               {&tag.Track, TrackWidth},
                                               {&tag.Title, TitleWidth},
                                               {&tag.Time, 10},
                                               {&tag.Year, 4},
                                               {&tag.Genre, GenreWidth},
                                               {&tag.VA, 5}};
    for (auto [field, width] : widths)
        *field = CutToCharacters(*field, width);
}

bool MayHoldCutText(const LibraryRow& row)
{
    // A text of fewer 16-bit units than its width has fewer characters: it was never cut.
    return row.Artist.size() >= ArtistWidth || row.Album.size() >= AlbumWidth || row.Title.size() >= TitleWidth
           || row.Genre.size() >= GenreWidth;
}

QString LastChangedText(const QDateTime& modified)
{
    return modified.toUTC().toString(Qt::ISODate);
}

QString LastChangedText(qint64 secondsSinceEpoch)
{
    // Days to a civil date (proleptic Gregorian), as Qt's ISO text counts them.
    qint64 days = secondsSinceEpoch / 86400;
    qint64 rest = secondsSinceEpoch % 86400;
    // Integer division truncates toward zero, so a time before the epoch needs the floor taken by
    // hand: -1 gives rest 86399 and days -1, which is 1969-12-31T23:59:59Z.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days are counted from a March 1 so that the leap day ends each counted year, and then split
    // into 400-year eras of 146097 days.
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // Only four-digit years fit the fixed form below.
    if (year < 1 || year > 9999)  // outside four digits: Qt's own form
        return LastChangedText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC));
    // Twenty characters plus the terminating NUL.
    char text[21];
    const int values[] = {int(year), month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60)};
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", values[0], values[1], values[2], values[3],
                  values[4], values[5]);
    return QString::fromLatin1(text, 20);
}

FileFacts StatFile(const QString& path)
{
    struct stat st {};
    // An empty path is reported as ENOENT without calling stat.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        FileFacts none;
        none.Error = path.isEmpty() ? ENOENT : errno;
        return none;
    }
    return FileFactsOf(st);
}

FileFacts FileFactsOf(const struct stat& st)
{
    FileFacts facts;
    facts.Exists = true;
    facts.LastChanged = LastChangedText(qint64(st.st_mtim.tv_sec));
    facts.FileLength = QString::number(qint64(st.st_size));
    facts.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    facts.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    facts.Device = quint64(st.st_dev);
    facts.Inode = quint64(st.st_ino);
    return facts;
}

void StatFiles(const QStringList& paths, qsizetype first, qsizetype count, std::vector<FileFacts>& facts)
{
    facts.assign(size_t(count), FileFacts());
    // At most 8 threads, and one for each 256 paths plus one: 1000 paths give at most 4. Each
    // thread fills its own slots (t, t + threads, …), so the threads need no lock, and the calling
    // thread does share 0 itself.
    const int threads = int(std::min<qsizetype>(std::clamp(QThread::idealThreadCount(), 1, 8), count / 256 + 1));
    const auto part = [&](int t) {
        for (qsizetype i = t; i < count; i += threads)
            facts[size_t(i)] = StatFile(paths.at(first + i));
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(part, t);
    part(0);
    for (std::thread& h : helpers)
        h.join();
}

// Reads the leading digits after trimming: "7/12" gives 7. Text with no leading digit gives 0, and
// a number above 32767 also gives 0.
int TrackNumberOf(const QString& track)
{
    constexpr int Largest = 32767;
    const QString t = track.trimmed();
    int n = 0;
    for (const QChar c : t) {
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > Largest)
            return 0;
    }
    return n;
}

// The part before any '/', with its spaces stripped, must be all digits: "07/12" gives 7. An empty
// part, a non-digit such as in "7a", more than 18 characters, or a value above 32767 gives -1.
int WholeTrackNumber(QStringView track)
{
    constexpr int Largest = 32767;
    qsizetype last = track.indexOf(QLatin1Char('/'));
    if (last < 0)
        last = track.size();
    qsizetype first = 0;
    while (first < last && track[first] == QLatin1Char(' '))
        ++first;
    while (last > first && track[last - 1] == QLatin1Char(' '))
        --last;
    if (first == last || last - first > 18)  // as the tag's reader takes a number
        return -1;
    int n = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = track[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
        if (n > Largest)
            return -1;
    }
    return n;
}

// A readable number is shown without leading zeros ("007" shows as "7"); any other text is shown
// as it stands.
QString ShownTrack(const QString& track)
{
    const int n = WholeTrackNumber(track);
    return n < 0 ? track : QString::number(n);
}

LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path)
{
    return RowFromTag(tag, path, StatFile(path));
}

LibraryRow RowFromTag(const tagengine::Tag2Record& tag, const QString& path, const FileFacts& file)
{
    LibraryRow row;
    row.FileName = GetFileNamePart(path);
    row.Artist = tag.Artist;
    row.Album = tag.Album;
    row.Track = tag.Track;
    row.Title = tag.Title;
    row.Time = tag.Time;
    row.Year = tag.Year;
    row.Genre = tag.Genre;
    row.VA = tag.VA;
    row.Folder = GetFolderPart(path);
    row.LastChanged = file.LastChanged;
    row.FileLength = file.FileLength;
    return row;
}

// Puts the heading first, then each problem on its own CRLF-separated line; an empty list gives
// the heading alone.
QString ProblemList(const QString& heading, const QStringList& problems)
{
    QString text = heading;
    for (const QString& p : problems)
        text += QStringLiteral("\r\n") + p;
    return text;
}

}  // namespace songdeck::library
