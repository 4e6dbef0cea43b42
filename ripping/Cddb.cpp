/*
 * Builds the CDDB disc id and query command from a DiscToc and parses the server's replies: status
 * lines, match lines and the key=value lines of a disc entry. Track offsets are sent as addresses,
 * that is the logical sector plus the 150-sector pregap. ParseEntry unescapes and cleans every
 * value, so titles come out as single-line text without control characters. Extended is the
 * exception and keeps its line breaks.
 */
#include "ripping/Cddb.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace songdeck::ripping::cddb {

namespace {

int DigitSum(int n)
{
    // Zero or negative input gives 0.
    int sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

int FrameOffset(int lsn)
{
    return lsn + CdPregapSectors;
}

// Undoes the entry format's escapes: "\n", "\t" and "\\".
QString Unescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A backslash before any other character, or at the end of the value, is kept as it stands.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[i + 1];
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('t')) {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

// Example: one track at LSN 0 and the lead-out at 225000. The digit sum is 2 (150 / 75 = 2
// seconds) and the length is 225150 / 75 − 2 = 3000 seconds, so the id is 0x020bb801. Each field
// is cut to its byte or bytes by the shifts and masks.
quint32 DiscId(const DiscToc& toc)
{
    if (toc.Tracks.empty())
        return 0;
    int sum = 0;
    for (const CdTrack& t : toc.Tracks)
        sum += DigitSum(FrameOffset(t.StartLsn) / CdSectorsPerSecond);
    const int seconds = FrameOffset(toc.LeadoutLsn) / CdSectorsPerSecond
                        - FrameOffset(toc.Tracks.front().StartLsn) / CdSectorsPerSecond;
    return (quint32(sum % 0xff) << 24) | (quint32(seconds & 0xffff) << 8) | quint32(toc.Tracks.size() & 0xff);
}

QString DiscIdText(quint32 id)
{
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0'));
}

QString QueryCommand(const DiscToc& toc)
{
    // For the example above the command reads "cddb query 020bb801 1 150 3002".
    QString command = QStringLiteral("cddb query %1 %2").arg(DiscIdText(DiscId(toc))).arg(toc.Tracks.size());
    for (const CdTrack& t : toc.Tracks)
        command += QLatin1Char(' ') + QString::number(FrameOffset(t.StartLsn));
    // Only the total is given in seconds, taken from the lead-out address; the track offsets stay
    // in sectors.
    command += QLatin1Char(' ') + QString::number(FrameOffset(toc.LeadoutLsn) / CdSectorsPerSecond);
    return command;
}

bool ParseStatusLine(const QString& line, StatusLine* status)
{
    if (line.size() < 3)
        return false;
    // Only ASCII digits pass: the test against '9' rejects digits of other scripts that isDigit
    // accepts.
    for (int i = 0; i < 3; ++i)
        if (!line[i].isDigit() || line[i].unicode() > '9')
            return false;
    // The code must end the line or be followed by a space. "200 OK" gives 200 and "OK", while
    // "2000" is refused.
    if (line.size() > 3 && line[3] != QLatin1Char(' '))
        return false;
    status->Code = line.left(3).toInt();
    status->Text = line.mid(4);
    return status->Code >= 100 && status->Code <= 599;
}

bool ParseMatch(const QString& text, Match* match)
{
    // Example: "rock 0a1b2c3d Artist / Album" gives category "rock", id "0a1b2c3d" (lower-cased)
    // and title "Artist / Album". The category must be lower-case letters, and the title may be
    // absent.
    static const QRegularExpression form(QStringLiteral("^([a-z]{1,32}) ([0-9a-fA-F]{8})(?: (.*))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    match->Category = m.captured(1);
    match->DiscId = m.captured(2).toLower();
    match->Title = CleanText(m.captured(3));
    return true;
}

bool ParseEntry(const QStringList& lines, int trackCount, Entry* entry)
{
    // trackCount is clamped to 0..MaxTracks, and track titles numbered past it are skipped.
    trackCount = qBound(0, trackCount, MaxTracks);
    QString title, year, genre, extended;
    QStringList tracks(trackCount);
    std::vector<bool> hasTrack(size_t(trackCount), false);
    bool hasTitle = false;

    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QStringView key = QStringView(line).left(eq);
        const QString value = line.mid(eq + 1);
        // A repeated key is appended to, which joins a value spread over several lines.
        if (key == QLatin1String("DTITLE")) {
            title += value;
            hasTitle = true;
        } else if (key == QLatin1String("DYEAR")) {
            year += value;
        } else if (key == QLatin1String("DGENRE")) {
            genre += value;
        } else if (key == QLatin1String("EXTD")) {
            extended += value;
        } else if (key.startsWith(QLatin1String("TTITLE"))) {
            const QStringView digits = key.mid(6);
            // TTITLE takes one or two ASCII digits, so TTITLE7 and TTITLE07 both address track 7.
            bool ok = !digits.isEmpty() && digits.size() <= 2;
            for (QChar c : digits)
                ok = ok && c.unicode() >= '0' && c.unicode() <= '9';
            const int n = ok ? digits.toInt() : -1;
            if (n < 0 || n >= trackCount)
                continue;
            tracks[n] += value;
            hasTrack[size_t(n)] = true;
        }
    }
    bool anyTrack = false;
    for (bool b : hasTrack)
        anyTrack = anyTrack || b;
    // An entry with neither a disc title nor an in-range track title is refused.
    if (!hasTitle && !anyTrack)
        return false;

    Entry e;
    // Unescaping comes before cleaning, so an escaped line break ends up as a space.
    e.DiscTitle = CleanText(Unescape(title));
    const qsizetype split = e.DiscTitle.indexOf(QLatin1String(" / "));
    if (split >= 0) {
        e.Artist = e.DiscTitle.left(split).trimmed();
        e.Album = e.DiscTitle.mid(split + 3).trimmed();
    } else {
        // Without " / " the whole title serves as both artist and album.
        e.Artist = e.Album = e.DiscTitle;
    }
    e.Year = CleanText(Unescape(year));
    e.Genre = CleanText(Unescape(genre));
    // Extended is unescaped and trimmed but not cleaned, so its line breaks and tabs remain.
    e.Extended = Unescape(extended).trimmed();
    for (QString& t : tracks)
        t = CleanText(Unescape(t));
    e.TrackTitles = tracks;
    e.HasTrackTitle = hasTrack;
    *entry = std::move(e);
    return true;
}

QString DecodeLine(const QByteArray& line)
{
    // Stateless, so each line decodes on its own. Any invalid UTF-8 turns the whole line into
    // Latin-1, which accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        text = QString::fromLatin1(line);
    return text;
}

QString CleanText(const QString& text)
{
    QString out = text;
    // Control characters, DEL included, become spaces. Inner runs of spaces are not merged; only
    // the ends are trimmed.
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return out.trimmed();
}

}  // namespace songdeck::ripping::cddb
