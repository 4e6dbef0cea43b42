#include "playback/PlaylistFormat.h"

#include "platform/Helpers.h"
#include "playback/PlaylistModel.h"

#include <QByteArrayView>
#include <QDir>
#include <QUrl>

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

bool isExtInf(const QString& line) { return line.startsWith(QLatin1String("#EXTINF:")); }

}  // namespace

QStringList PlaylistLines(const QByteArray& bytes)
{
    QStringList lines;
    QByteArrayView rest(bytes);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    qsizetype start = 0;
    const qsizetype n = rest.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = rest[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(decodeLine(rest.sliced(start, i - start)));
        if (c == '\r' && i + 1 < n && rest[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(decodeLine(rest.sliced(start)));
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
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-')
                                   || c == QLatin1Char('.')))
            return false;
    }
    return !line.startsWith(QLatin1String("file://"), Qt::CaseInsensitive);
}

bool IsWindowsPath(const QString& line)
{
    const bool drive = line.size() >= 2 && line[0].unicode() < 128 && line[0].isLetter()
                       && line[1] == QLatin1Char(':');
    return drive || line.contains(QLatin1Char('\\'));
}

QString ResolvePlaylistPath(const QString& line, const QString& folder)
{
    // "." and ".." are resolved, so that an entry names its track as every other path does
    // (a renamed or moved track is followed by its path).
    if (line.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QString local = QUrl(line).toLocalFile();
        if (!local.isEmpty())
            return QDir::cleanPath(local);
    }
    const bool drive = line.size() >= 2 && line[0].unicode() < 128 && line[0].isLetter()
                       && line[1] == QLatin1Char(':');
    if (drive)
        return line;  // a Windows path stays as it is: it names no file here
    if (line.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(line);
    return QDir::cleanPath(AddBackslash(folder) + line);
}

ParsedPlaylist ParsePlaylist(const QByteArray& bytes, const QString& folder)
{
    ParsedPlaylist result;
    const QStringList lines = PlaylistLines(bytes);
    if (lines.isEmpty())
        return result;
    qsizetype i = 0;
    if (lines[0] == OwnFormHeader) {
        result.Format = PlaylistFormat::Own;
        i = 1;
    } else if (lines[0] == ExtendedHeader) {
        result.Format = PlaylistFormat::Extended;
        i = 1;
    }
    const bool own = result.Format == PlaylistFormat::Own;
    result.Entries.reserve(own ? lines.size() / 2 : lines.size());

    auto entryFor = [&folder](const QString& line) {
        PlaylistFileEntry e;
        e.Line = line;
        e.Path = ResolvePlaylistPath(line, folder);
        e.WindowsPath = IsWindowsPath(line);
        return e;
    };
    auto keepStream = [&](qsizetype at) {
        QStringList stream;
        if (at > 0 && isExtInf(lines[at - 1]))
            stream << lines[at - 1];
        stream << lines[at];
        result.Streams.append(stream);
    };

    for (; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (own) {
            if (line.startsWith(OwnFormInfo)) {
                if (i + 1 >= lines.size())
                    break;  // an info line without its path ends the file
                const QString info = line.mid(OwnFormInfo.size());
                PlaylistFileEntry e = entryFor(lines[++i]);
                const QStringList fields = SplitInfoFields(info);
                e.HasInfo = true;
                e.Info = info;
                e.Artist = fields[0];
                e.Album = fields[1];
                e.Title = fields[2];
                e.Time = fields[3];
                e.InfoHasBackslash = info.contains(QLatin1Char('\\'));
                result.Entries.append(std::move(e));
            } else if (IsStreamLine(line)) {
                keepStream(i);
            }
            continue;
        }
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        if (IsStreamLine(line)) {
            keepStream(i);
            continue;
        }
        result.Entries.append(entryFor(line));
    }
    return result;
}

QString JoinInfoFields(const QString& artist, const QString& album, const QString& title,
                       const QString& time)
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
    for (qsizetype i = 1; i + 1 < n; ++i) {
        if (info[i] != QLatin1Char('|') || info[i - 1] != QLatin1Char(' ') || info[i + 1] != QLatin1Char(' '))
            continue;
        fields.append(unescapeValue(QStringView(info).sliced(start, i - 1 - start)));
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

QByteArray OwnFormText(const QVector<PlaylistRow>& rows, const QStringList& paths,
                       const QList<QStringList>& streams, QStringList* leftOut)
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
        const int length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4                          ? 4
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
