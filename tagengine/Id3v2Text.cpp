#include "tagengine/Id3v2Text.h"

#include <algorithm>

namespace songdeck::tagengine::id3v2 {

QString Latin1Text(Bytes bytes, Zeros zeros)
{
    QString s;
    s.reserve(qsizetype(bytes.size()));
    for (uchar b : bytes)
        if (b != 0 || zeros == Zeros::Keep)
            s.append(QChar(b));
    return s;
}

QString Utf16Text(Bytes bytes, bool littleEndian, Zeros zeros)
{
    QString s;
    s.reserve(qsizetype(bytes.size() / 2));
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = littleEndian ? char16_t(bytes[i] | (bytes[i + 1] << 8))
                                           : char16_t((bytes[i] << 8) | bytes[i + 1]);
        if (unit != 0 || zeros == Zeros::Keep)
            s.append(QChar(unit));
    }
    return s;
}

namespace {

// Text behind a byte-order mark: the mark's two bytes, then units to the end of bytes.
QString MarkedUtf16(Bytes bytes, Zeros zeros)
{
    if (bytes.size() < 2)
        return {};
    return Utf16Text(bytes.subspan(2), BomMeansLittleEndian(bytes[0]), zeros);
}

}  // namespace

QString DecodeTextFrame(Bytes body)
{
    QString text;
    if (!body.empty()) {
        if (body[0] == 0)
            text = Latin1Text(body.subspan(1), Zeros::Drop);
        else if (body[0] == 1)
            text = MarkedUtf16(body.subspan(1), Zeros::Drop);
    }
    return text.isEmpty() ? QStringLiteral("0") : text;
}

bool ReadTerminated(Bytes bytes, std::size_t pos, int encoding, bool littleEndian, QString* text,
                    std::size_t* end)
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
            *text = Utf16Text(bytes.subspan(pos, i - pos), littleEndian, Zeros::Keep);
            *end = i + 2;
            return true;
        }
    return false;
}

namespace {

// The comment text runs to the end of the body; a terminator there ends the string and is not
// part of it (zero characters inside it are).
Bytes WithoutTerminator(Bytes text, int encoding)
{
    const std::size_t unit = encoding == 1 ? 2 : 1;
    if (encoding == 1 && text.size() % 2 == 1)
        text = text.first(text.size() - 1);
    if (text.size() >= unit && std::all_of(text.end() - unit, text.end(), [](uchar b) { return b == 0; }))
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
    if (encoding == 0) {
        if (!ReadTerminated(body, pos, 0, false, &c.Description, &pos))
            return c;
        c.Text = Latin1Text(WithoutTerminator(body.subspan(pos), 0), textZeros);
    } else if (encoding == 1) {
        if (pos + 2 > body.size())
            return c;
        const bool le = BomMeansLittleEndian(body[pos]);
        if (!ReadTerminated(body, pos + 2, 1, le, &c.Description, &pos))
            return c;
        const Bytes text = body.subspan(pos);
        if (text.size() >= 2)
            c.Text = Utf16Text(WithoutTerminator(text.subspan(2), 1), BomMeansLittleEndian(text[0]), textZeros);
    }
    c.Ok = true;
    return c;
}

}  // namespace songdeck::tagengine::id3v2
