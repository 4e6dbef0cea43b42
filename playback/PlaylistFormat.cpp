#include "playback/PlaylistFormat.h"

#include "platform/Helpers.h"
#include "playback/PlaylistModel.h"

#include <sys/stat.h>
#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace songdeck::playback {
namespace {

QString decodeLine(QByteArrayView bytes)
{
    return bytes.isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// A value as it goes into an info line: a "|" doubled, line breaks (which would split the entry)
// turned into blanks.
void appendValue(QString& out, const QString& value)
{
    for (const QChar c : value) {
        if (c == QLatin1Char('|'))
            out += QLatin1String("||");
        else if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            out += QLatin1Char(' ');
        else
            out += c;
    }
}

QString unescapeValue(QStringView field)
{
    QString value = field.toString();
    value.replace(QLatin1String("||"), QLatin1String("|"));
    return value;
}

// An absolute path that cleaning would leave as it is (no "//", "." or ".." part, no "/" at
// its end): the usual path line, which need not be copied and rebuilt.
bool isCleanAbsolute(const QString& path)
{
    const qsizetype n = path.size();
    if (n > 1 && path[n - 1] == QLatin1Char('/'))
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (path[i] != QLatin1Char('/'))
            continue;
        // the part after this "/": empty, "." or ".."
        qsizetype end = i + 1;
        while (end < n && path[end] != QLatin1Char('/'))
            ++end;
        const qsizetype part = end - i - 1;
        if ((part == 0 && end < n) || (part == 1 && path[i + 1] == QLatin1Char('.'))
            || (part == 2 && path[i + 1] == QLatin1Char('.') && path[i + 2] == QLatin1Char('.')))
            return false;
        i = end - 1;
    }
    return true;
}

// Whether a part of the path is "..".
bool hasParentPart(const QString& path)
{
    qsizetype at = 0;
    while ((at = path.indexOf(QLatin1String(".."), at)) >= 0) {
        const bool starts = at == 0 || path[at - 1] == QLatin1Char('/');
        const bool ends = at + 2 == path.size() || path[at + 2] == QLatin1Char('/');
        if (starts && ends)
            return true;
        at += 2;
    }
    return false;
}

// An absolute path with "." and ".." resolved where that keeps the file it names. Dropping "."
// parts and doubled "/" never changes it; a ".." does where the part before it is a symbolic
// link: the file system goes up from the link's target, the text from the link's own folder
// ("/music/link/../x.mp3" may be "/elsewhere/x.mp3", not "/music/x.mp3"). So a path with ".." is
// cleaned only when the cleaned and the written path name the same file, or both name none.
QString cleanKeepingFile(const QString& written)
{
    const QString cleaned = QDir::cleanPath(written);
    if (cleaned == written || !hasParentPart(written))
        return cleaned;
    struct stat asWritten {};
    struct stat asCleaned {};
    const bool writtenIs = ::stat(QFile::encodeName(written).constData(), &asWritten) == 0;
    const bool cleanedIs = ::stat(QFile::encodeName(cleaned).constData(), &asCleaned) == 0;
    if (writtenIs != cleanedIs)
        return written;
    if (!writtenIs)
        return cleaned;
    return asWritten.st_dev == asCleaned.st_dev && asWritten.st_ino == asCleaned.st_ino ? cleaned : written;
}

bool isExtInf(const QString& line)
{
    return line.startsWith(QLatin1String("#EXTINF:"));
}

}  // namespace

void PlaylistLineReader::Feed(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    if (afterCr_ && n > 0) {
        afterCr_ = false;
        if (bytes[0] == '\n')
            i = 1;
    }
    const auto keep = [this](QByteArrayView run) {
        if (tooLong_)
            return;
        if (partial_.size() + run.size() > MaxPlaylistLineBytes) {
            tooLong_ = true;
            partial_ = QByteArray();
            return;
        }
        partial_.append(run);
    };
    while (i < n) {
        qsizetype end = i;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView run = bytes.sliced(i, end - i);
        if (end == n) {
            keep(run);  // the line goes on in the next bytes
            return;
        }
        if (partial_.isEmpty() && !tooLong_) {
            const bool tooLong = run.size() > MaxPlaylistLineBytes;
            sink_(tooLong ? QByteArrayView() : run, tooLong);
        } else {
            keep(run);
            sink_(tooLong_ ? QByteArrayView() : QByteArrayView(partial_), tooLong_);
            partial_.clear();
            tooLong_ = false;
        }
        i = end + 1;
        if (bytes[end] == '\r') {
            if (i == n)
                afterCr_ = true;
            else if (bytes[i] == '\n')
                ++i;
        }
    }
}

void PlaylistLineReader::Finish()
{
    if (!partial_.isEmpty() || tooLong_)
        sink_(tooLong_ ? QByteArrayView() : QByteArrayView(partial_), tooLong_);
    partial_ = QByteArray();
    tooLong_ = false;
    afterCr_ = false;
}

QStringList PlaylistLines(const QByteArray& bytes)
{
    QStringList lines;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    PlaylistLineReader reader(
        [&lines](QByteArrayView line, bool tooLong) { lines.append(tooLong ? QString() : decodeLine(line)); });
    reader.Feed(rest);
    reader.Finish();
    return lines;
}

bool IsStreamLine(const QString& line)
{
    if (line.startsWith(QLatin1String("http:")) || line.startsWith(QLatin1String("www.")))
        return true;
    // scheme "://": a letter, then letters, digits, "+", "-" or "."
    const qsizetype colon = line.indexOf(QLatin1String("://"));
    if (colon < 2 || !line[0].isLetter() || line[0].unicode() > 127)
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = line[i];
        if (c.unicode() > 127
            || !(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    return !line.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

bool IsWindowsPath(const QString& line)
{
    const bool drive = line.size() >= 2 && line[0].unicode() < 128 && line[0].isLetter() && line[1] == QLatin1Char(':');
    return drive || line.contains(QLatin1Char('\\'));
}

QString ResolvePlaylistPath(const QString& line, const QString& folder)
{
    // "." and ".." are resolved, so that an entry names its track as every other path does
    // (a renamed or moved track is followed by its path), unless that would name another file.
    if (line.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QString local = QUrl(line).toLocalFile();
        if (!local.isEmpty())
            return cleanKeepingFile(local);
    }
    const bool drive = line.size() >= 2 && line[0].unicode() < 128 && line[0].isLetter() && line[1] == QLatin1Char(':');
    if (drive)
        return line;  // a Windows path stays as it is: it names no file here
    if (line.startsWith(QLatin1Char('/')))
        return isCleanAbsolute(line) ? line : cleanKeepingFile(line);
    return cleanKeepingFile(AddBackslash(folder) + line);
}

PlaylistParser::PlaylistParser(const QString& folder, EntrySink sink)
    : folder_(folder),
      sink_(std::move(sink)),
      lines_([this](QByteArrayView bytes, bool tooLong) { line(bytes, tooLong); })
{
}

void PlaylistParser::Feed(QByteArrayView bytes)
{
    if (fed_ < BinaryProbeBytes && bytes.first(std::min<qint64>(bytes.size(), BinaryProbeBytes - fed_)).contains('\0'))
        binary_ = true;
    fed_ += bytes.size();
    lines_.Feed(bytes);
}

void PlaylistParser::line(QByteArrayView bytes, bool tooLong)
{
    if (firstLine_) {
        firstLine_ = false;
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        if (bytes == QByteArrayView("#ZELM3U")) {
            format_ = PlaylistFormat::Own;
            return;
        }
        if (bytes == QByteArrayView("#EXTM3U")) {
            format_ = PlaylistFormat::Extended;
            return;
        }
    }
    // A file name holds no control character; a line that does comes from no playlist.
    const bool usable =
        !tooLong && std::none_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x20 && c != '\t'; });
    const QString text = tooLong ? QString() : decodeLine(bytes);
    const QString extInfBefore = std::exchange(previousExtInf_, isExtInf(text) ? text : QString());
    const auto keepStream = [&] {
        QStringList stream;
        if (!extInfBefore.isEmpty())
            stream << extInfBefore;
        stream << text;
        streams_.append(stream);
    };
    const auto entryFor = [this](const QString& line) {
        PlaylistFileEntry e;
        e.Line = line;
        e.Path = ResolvePlaylistPath(line, folder_);
        e.WindowsPath = IsWindowsPath(line);
        return e;
    };

    if (format_ == PlaylistFormat::Own) {
        if (infoPending_) {
            // The line after an info line is its path, whatever it holds.
            infoPending_ = false;
            if (!usable) {
                ++unusable_;
                return;
            }
            ++candidates_;
            if (!sink_)
                return;
            PlaylistFileEntry e = entryFor(text);
            const QStringList fields = SplitInfoFields(info_);
            e.HasInfo = true;
            e.Artist = fields[0];
            e.Album = fields[1];
            e.Title = fields[2];
            e.Time = fields[3];
            e.InfoHasBackslash = info_.contains(QLatin1Char('\\'));
            e.Info = std::move(info_);
            info_ = QString();
            sink_(std::move(e));
            return;
        }
        if (text.startsWith(OwnFormInfo)) {
            info_ = text.mid(OwnFormInfo.size());
            infoPending_ = true;  // the last line of a file, it is dropped
        } else if (!usable) {
            ++unusable_;
        } else if (IsStreamLine(text)) {
            keepStream();
        }
        return;
    }
    if (!tooLong && (text.startsWith(QLatin1Char('#')) || text.trimmed().isEmpty()))
        return;
    if (!usable) {
        ++unusable_;
        return;
    }
    if (IsStreamLine(text)) {
        keepStream();
        return;
    }
    ++candidates_;
    if (sink_)
        sink_(entryFor(text));
}

ParsedPlaylist ParsePlaylist(const QByteArray& bytes, const QString& folder)
{
    ParsedPlaylist result;
    PlaylistParser parser(folder, [&result](PlaylistFileEntry&& e) { result.Entries.append(std::move(e)); });
    parser.Feed(bytes);
    parser.Finish();
    result.Format = parser.Format();
    result.Streams = parser.TakeStreams();
    return result;
}

QString JoinInfoFields(const QString& artist, const QString& album, const QString& title, const QString& time)
{
    QString out;
    out.reserve(artist.size() + album.size() + title.size() + time.size() + 12);
    appendValue(out, artist);
    out += InfoSeparator;
    appendValue(out, album);
    out += InfoSeparator;
    appendValue(out, title);
    out += InfoSeparator;
    appendValue(out, time);
    return out;
}

QStringList SplitInfoFields(const QString& info)
{
    QStringList fields;
    const qsizetype n = info.size();
    qsizetype start = 0;
    // A separator is a single "|" with a blank on each side; a doubled "|" belongs to a value.
    // Two separators may share a blank ("a | | b"): the field between them is empty.
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (info[i] != QLatin1Char('|') || info[i - 1] != QLatin1Char(' ') || info[i + 1] != QLatin1Char(' '))
            continue;
        fields.append(unescapeValue(QStringView(info).sliced(start, std::max<qsizetype>(i - 1 - start, 0))));
        if (fields.size() == 4)
            return fields;  // further fields are ignored
        start = i + 2;
        ++i;
    }
    fields.append(unescapeValue(QStringView(info).sliced(start)));
    while (fields.size() < 4)
        fields.append(QString());
    return fields;
}

QByteArray OwnFormText(const QVector<PlaylistRow>& rows, const QStringList& paths, const QList<QStringList>& streams,
                       QStringList* leftOut)
{
    QString text;
    qsizetype size = 16;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PlaylistRow& r = rows[i];
        size += 24 + r.Artist.size() + r.Album.size() + r.Title.size() + r.Time.size()
                + (i < paths.size() ? paths[i].size() : 0);
    }
    text.reserve(size);
    const QLatin1String crlf("\r\n");
    text += OwnFormHeader;
    text += crlf;
    const auto oneLine = [](QString value) {
        return value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    for (qsizetype i = 0; i < rows.size() && i < paths.size(); ++i) {
        // A line break in a path would split it over two lines: the entry could not be read
        // back, so it is not written. One in a tag value is only text: it becomes a blank.
        if (HasLineBreak(paths[i])) {
            if (leftOut)
                leftOut->append(paths[i]);
            continue;
        }
        const PlaylistRow& r = rows[i];
        text += OwnFormInfo;
        text += JoinInfoFields(oneLine(r.Artist), oneLine(r.Album), oneLine(r.Title), oneLine(r.Time));
        text += crlf;
        text += paths[i];
        text += crlf;
    }
    for (const QStringList& stream : streams) {
        for (const QString& line : stream) {
            text += line;
            text += crlf;
        }
    }
    return text.toUtf8();
}

bool HasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString FixUtf8Accents(const QString& path)
{
    QString out;
    out.reserve(path.size());
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n;) {
        const ushort lead = path[i].unicode();
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        if (length > 0 && i + length <= n) {
            QByteArray bytes;
            bytes.reserve(length);
            bytes.append(char(lead));
            for (int k = 1; k < length; ++k) {
                const ushort c = path[i + k].unicode();
                if (c < 0x80 || c > 0xBF)
                    break;
                bytes.append(char(c));
            }
            if (bytes.size() == length && QByteArrayView(bytes).isValidUtf8()) {
                out += QString::fromUtf8(bytes);
                i += length;
                continue;
            }
        }
        out += path[i];
        ++i;
    }
    return out;
}

}  // namespace songdeck::playback
