#include "tagengine/Id3v2Text.h"

#include <algorithm>

namespace songdeck::tagengine::id3v2 {

QString Latin1Text(Bytes bytes, Zeros zeros)
{
    QString s = QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    if (zeros == Zeros::Drop)
        s.remove(QChar(0));
    return s;
}

QString Utf16Text(Bytes bytes, bool littleEndian, Zeros zeros)
{
    QString s(qsizetype(bytes.size() / 2), Qt::Uninitialized);
    QChar* to = s.data();
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit =
            littleEndian ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]);
        if (unit != 0 || zeros == Zeros::Keep)
            *to++ = QChar(unit);
    }
    s.truncate(to - s.constData());
    return s;
}

std::size_t ByteOrderMark(Bytes text, bool* littleEndian)
{
    const bool marked =
        text.size() >= 2 && ((text[0] == 0xFF && text[1] == 0xFE) || (text[0] == 0xFE && text[1] == 0xFF));
    *littleEndian = !marked || text[0] == 0xFF;
    return marked ? 2 : 0;
}

QString MarkedUtf16Text(Bytes text, Zeros zeros)
{
    bool littleEndian = true;
    const std::size_t mark = ByteOrderMark(text, &littleEndian);
    return Utf16Text(text.subspan(mark), littleEndian, zeros);
}

namespace {

// The values of a 16-bit text frame, units to the end of bytes: a zero unit ends a value, and
// each value is read in the order of its own byte-order mark (as TagLib writes the several values
// of a version 3 frame), little-endian without one. The values that are not empty are joined by
// separator, each unit going straight into the one text.
QString MarkedUtf16Values(Bytes bytes, QChar separator)
{
    QString text;
    text.reserve(qsizetype(bytes.size() / 2));
    bool separatorDue = false;  // a value ended and another is to follow
    for (std::size_t i = 0; i + 1 < bytes.size();) {
        bool littleEndian = true;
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

// The values of a Latin-1 text frame joined as MarkedUtf16Values joins them: a zero byte ends a
// value, and the values that are not empty are joined by separator, in place and in one pass, so
// that a frame of countless short values costs no more than its text.
QString Latin1Values(Bytes bytes, QChar separator)
{
    QString text = Latin1Text(bytes, Zeros::Keep);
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

}  // namespace

QString DecodeTextFrame(Bytes body)
{
    QString text;
    if (!body.empty()) {
        if (body[0] == 0)
            text = Latin1Values(body.subspan(1), QLatin1Char('/'));
        else if (body[0] == 1)
            text = MarkedUtf16Values(body.subspan(1), QLatin1Char('/'));  // as version 4 joins them
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

QString DecodeTextValues(Bytes body)
{
    if (body.empty())
        return {};
    if (body[0] == 0)
        return Latin1Text(body.subspan(1), Zeros::Keep);
    if (body[0] == 1)
        return MarkedUtf16Values(body.subspan(1), QChar(0));
    return {};
}

bool ReadTerminated(Bytes bytes, std::size_t pos, int encoding, QString* text, std::size_t* end)
{
    if (encoding == 0) {
        for (std::size_t i = pos; i < bytes.size(); ++i)
            if (bytes[i] == 0) {
                *text = Latin1Text(bytes.subspan(pos, i - pos), Zeros::Keep);
                *end = i + 1;
                return true;
            }
        return false;
    }
    for (std::size_t i = pos; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0) {
            *text = MarkedUtf16Text(bytes.subspan(pos, i - pos), Zeros::Keep);
            *end = i + 2;
            return true;
        }
    return false;
}

namespace {

// The comment text runs to the end of the body. It ends at the terminator of its last value:
// zero units after that (the terminator itself and any padding a writer left behind it) are no
// part of it, as other readers take it; zero characters between its values are.
Bytes WithoutTerminator(Bytes text, int encoding)
{
    const std::size_t unit = encoding == 1 ? 2 : 1;
    if (encoding == 1 && text.size() % 2 == 1)
        text = text.first(text.size() - 1);
    while (text.size() >= unit && std::all_of(text.end() - unit, text.end(), [](uchar b) { return b == 0; }))
        text = text.first(text.size() - unit);
    return text;
}

}  // namespace

CommentBody DecodeCommentFrame(Bytes body, Zeros textZeros)
{
    CommentBody c;
    if (body.size() < 4)
        return c;
    c.HasLanguage = true;
    c.Language = Latin1Text(body.subspan(1, 3), Zeros::Keep);
    const int encoding = body[0];
    std::size_t pos = 4;
    if (encoding == 0 || encoding == 1) {
        if (!ReadTerminated(body, pos, encoding, &c.Description, &pos))
            return c;
        const Bytes text = WithoutTerminator(body.subspan(pos), encoding);
        c.Text = encoding == 0 ? Latin1Text(text, textZeros) : MarkedUtf16Text(text, textZeros);
    }
    c.Ok = true;
    return c;
}

QString NextString(Bytes bytes, std::size_t& pos, int encoding)
{
    const std::size_t start = std::min(pos, bytes.size());
    const bool wide = encoding == 1 || encoding == 2;
    std::size_t end = start;
    if (wide) {
        while (end + 1 < bytes.size() && !(bytes[end] == 0 && bytes[end + 1] == 0))
            end += 2;
        if (end + 1 >= bytes.size())
            end = bytes.size();
    } else {
        while (end < bytes.size() && bytes[end] != 0)
            ++end;
    }
    pos = std::min(bytes.size(), end + (wide ? 2 : 1));
    const Bytes text = bytes.subspan(start, end - start);
    switch (encoding) {
    case 0:
        return Latin1Text(text, Zeros::Keep);
    case 1:
        return MarkedUtf16Text(text, Zeros::Keep);
    case 2:
        return Utf16Text(text, false, Zeros::Keep);
    case 3:
        return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), qsizetype(text.size()));
    default:
        return {};
    }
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
