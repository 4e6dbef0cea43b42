#include "tagengine/Id3v2Text.h"

#include <algorithm>

namespace songdeck::tagengine::id3v2 {

QString Latin1Text(Bytes bytes)
{
    return QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QString Utf16Text(Bytes bytes, bool littleEndian)
{
    QString s(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    QChar* to = s.data();
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        *to++ =
            QChar(littleEndian ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]));
    return s;
}

std::size_t ByteOrderMark(Bytes text, bool* littleEndian)
{
    const bool marked =
        text.size() >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF));
    *littleEndian = !marked || text[0] == 0xFF;
    return marked ? 2 : 0;
}

QString MarkedUtf16Text(Bytes text)
{
    bool littleEndian = true;
    const std::size_t mark = ByteOrderMark(text, &littleEndian);
    return Utf16Text(text.subspan(mark), littleEndian);
}

namespace {

// The values of a 16-bit text, units to the end of bytes: a zero unit ends a value. Marked
// (encoding 1): each value is read in the order of its own byte-order mark (as TagLib writes the
// several values of a version 3 frame), little-endian without one; else (encoding 2) big-endian,
// without marks. The values that are not empty are joined by separator, each unit going straight
// into the one text.
QString Utf16Values(Bytes bytes, bool marked, QChar separator)
{
    QString text;
    text.reserve(qsizetype(bytes.size() / 2));
    bool separatorDue = false;  // a value ended and another is to follow
    for (std::size_t i = 0; i + 1 < bytes.size();) {
        bool littleEndian = false;
        if (marked)
            i += ByteOrderMark(bytes.subspan(i), &littleEndian);
        bool valueEmpty = true;  // nothing of this value yet
        for (; i + 1 < bytes.size(); i += 2) {
            const char16_t unit =
                littleEndian ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]);
            if (unit == 0) {
                i += 2;
                break;
            }
            if (separatorDue && valueEmpty)
                text.append(separator);
            separatorDue = false;
            valueEmpty = false;
            text.append(QChar(unit));
        }
        separatorDue = separatorDue || !valueEmpty;
    }
    return text;
}

// The values of an 8-bit text (Latin-1 or UTF-8, in which no character holds a zero byte), decoded
// with the zero characters that end them, joined as Utf16Values joins them: in place, in one pass,
// so that a frame of countless short values costs no more than its text.
QString JoinedAtZeros(QString text, QChar separator)
{
    if (!text.contains(QChar(0)))
        return text;  // one value, as nearly every frame holds: nothing to join
    QChar* const begin = text.data();
    QChar* to = begin;
    bool separatorDue = false;  // a value ended and another is to follow
    for (const QChar* from = begin; from != begin + text.size(); ++from) {
        if (from->isNull()) {
            separatorDue = to != begin;
            continue;
        }
        if (separatorDue)
            *to++ = separator;  // takes the place of a zero already passed
        separatorDue = false;
        *to++ = *from;
    }
    text.truncate(to - begin);
    return text;
}

QString Utf8Text(Bytes bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// The values of a text in one of the four encodings, to the end of bytes, joined by separator.
QString JoinedValues(Bytes text, int encoding, QChar separator)
{
    switch (encoding) {
    case 0:
        return JoinedAtZeros(Latin1Text(text), separator);
    case 1:
        return Utf16Values(text, true, separator);
    case 2:
        return Utf16Values(text, false, separator);
    case 3:
        return JoinedAtZeros(Utf8Text(text), separator);
    default:
        return {};
    }
}

}  // namespace

QString DecodeTextFrame(Bytes body)
{
    const QString text = body.empty() ? QString() : JoinedValues(body.subspan(1), body[0], QLatin1Char('/'));
    return text.isEmpty() ? QStringLiteral("0") : text;  // as version 4 joins them
}

QString DecodeTextValues(Bytes body)
{
    return body.empty() ? QString() : JoinedValues(body.subspan(1), body[0], QChar(0));
}

namespace {

bool IsWide(int encoding)
{
    return encoding == 1 || encoding == 2;
}

// Where the string at bytes[pos] ends: at its terminator (one zero byte, or a zero unit at an
// even distance for the 16-bit encodings), or at the end of bytes without one.
std::size_t TerminatorAt(Bytes bytes, std::size_t pos, int encoding)
{
    std::size_t end = std::min(pos, bytes.size());
    if (IsWide(encoding)) {
        while (end + 1 < bytes.size() && !(bytes[end] == 0 && bytes[end + 1] == 0))
            end += 2;
        return end + 1 < bytes.size() ? end : bytes.size();
    }
    while (end < bytes.size() && bytes[end] != 0)
        ++end;
    return end;
}

// One string of the encoding, without its terminator; zero characters in it are kept.
QString StringText(Bytes text, int encoding)
{
    switch (encoding) {
    case 0:
        return Latin1Text(text);
    case 1:
        return MarkedUtf16Text(text);
    case 2:
        return Utf16Text(text, false);
    case 3:
        return Utf8Text(text);
    default:
        return {};
    }
}

}  // namespace

bool ReadTerminated(Bytes bytes, std::size_t pos, int encoding, QString* text, std::size_t* end)
{
    const std::size_t terminator = TerminatorAt(bytes, pos, encoding);
    if (!IsKnownEncoding(encoding) || terminator >= bytes.size())
        return false;
    *text = StringText(bytes.subspan(pos, terminator - pos), encoding);
    *end = terminator + (IsWide(encoding) ? 2 : 1);
    return true;
}

CommentBody DecodeCommentFrame(Bytes body)
{
    CommentBody c;
    if (body.size() < 4)
        return c;
    c.HasLanguage = true;
    c.Language = Latin1Text(body.subspan(1, 3));
    const int encoding = body[0];
    std::size_t pos = 4;
    if (IsKnownEncoding(encoding)) {
        if (!ReadTerminated(body, pos, encoding, &c.Description, &pos))
            return c;
        // The text runs to the end of the body; its values are read as a text frame's are.
        c.Text = JoinedValues(body.subspan(pos), encoding, QLatin1Char('/'));
    }
    c.Ok = true;
    return c;
}

QString NextString(Bytes bytes, std::size_t& pos, int encoding)
{
    const std::size_t start = std::min(pos, bytes.size());
    const std::size_t end = TerminatorAt(bytes, start, encoding);
    pos = std::min(bytes.size(), end + (IsWide(encoding) ? 2 : 1));
    return StringText(bytes.subspan(start, end - start), encoding);
}

bool IsLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

int WrittenEncoding(std::initializer_list<QString> texts)
{
    return std::all_of(texts.begin(), texts.end(), [](const QString& t) { return IsLatin1(t); }) ? 0 : 1;
}

QByteArray EncodeText(const QString& text, int encoding, bool terminate)
{
    if (encoding == 0) {
        QByteArray out = text.toLatin1();
        if (terminate)
            out.append('\0');
        return out;
    }
    QByteArray out("\xFF\xFE", 2);
    out.reserve(4 + 2 * text.size());
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    if (terminate)
        out.append(2, '\0');
    return out;
}

}  // namespace songdeck::tagengine::id3v2
