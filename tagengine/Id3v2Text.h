#pragma once
// Text in ID3v2 frame bodies as the readers decode it, in the four encodings of version 4 in every
// version (other taggers write UTF-8 and big-endian UTF-16 into version 3 tags too): 0 Latin-1,
// 1 UTF-16 with each string behind its own byte-order mark, 2 UTF-16 big-endian without one,
// 3 UTF-8; other encodings hold no text. Nothing here reads outside the span it is given.
#include "tagengine/Id3v2Format.h"

#include <QString>
#include <initializer_list>

namespace songdeck::tagengine::id3v2 {

// The characters of bytes, zero characters included.
QString Latin1Text(Bytes bytes);
// Whole 16-bit units of bytes (an odd last byte is ignored); surrogate pairs stay pairs.
QString Utf16Text(Bytes bytes, bool littleEndian);

// The byte order of a 16-bit string of encoding 1: FF FE little-endian, FE FF big-endian. A string
// without a mark (some writers leave it out; lame writes an empty one as its terminator alone) is
// little-endian, as mutagen and eyeD3 read it. The result is the length of the mark (2, or 0
// without one); *littleEndian is set either way.
std::size_t ByteOrderMark(Bytes text, bool* littleEndian);
// A whole 16-bit string of encoding 1 (without its terminator), in the order its mark gives.
QString MarkedUtf16Text(Bytes text);

// The text of a text frame's body; "0" when it is empty. A zero byte (Latin-1, UTF-8) or unit
// (UTF-16) ends a value, and several values are joined by "/" in every encoding ("A1", zero, "A2"
// reads "A1/A2"), as version 4's values are; empty values and a last value's terminator add
// nothing.
QString DecodeTextFrame(Bytes body);
// The values of a text frame's body as DecodeTextFrame finds them, separated by zero characters
// rather than joined by "/"; nothing for an unknown encoding.
QString DecodeTextValues(Bytes body);

// A COMM body: language, short description and text.
struct CommentBody {
    bool HasLanguage = false;  // the body was long enough for the language
    QString Language;
    bool Ok = false;  // the description ended inside the body
    QString Description;
    QString Text;
};
// The text runs to the end of the body and holds values as a text frame does (mutagen and kid3
// write a comment of two lines as two): they are joined by "/" as DecodeTextFrame joins them, so
// that neither a zero nor a second value's byte-order mark is shown, and a terminator or padding
// after the last value is no part of the text. A body without its language, or whose description
// does not end, is not Ok.
CommentBody DecodeCommentFrame(Bytes body);

// Of the COMM frames of a tag, the one shown and edited as the track's comment: the last one
// with an empty description, or the last one when none has an empty description. The others
// (notes in another language, a player's normalisation data and the like) belong to other
// programs and every writer keeps them as they are. Handed a tag's COMM frames in tag order,
// Take says whether this one replaces the one picked so far.
class ShownCommentPick {
public:
    bool Take(const CommentBody& comment)
    {
        const bool plain = comment.Ok && comment.Description.isEmpty();
        if (!plain && plainSeen_)
            return false;
        plainSeen_ = plainSeen_ || plain;
        return true;
    }

private:
    bool plainSeen_ = false;
};

// A zero-terminated string at bytes[pos] in one of the four encodings (a 16-bit string of
// encoding 1 behind its own byte-order mark, if any; a zero unit at an even distance ends a 16-bit
// string). Sets *end past the terminator; false when it does not end in bytes or the encoding is
// none of the four.
bool ReadTerminated(Bytes bytes, std::size_t pos, int encoding, QString* text, std::size_t* end);

// ---- The four encodings of version 4 ------------------------------------------------------
// 0 Latin-1, 1 UTF-16 behind a byte-order mark (little-endian when it is missing), 2 UTF-16
// big-endian without one, 3 UTF-8. Versions 2 and 3 define the first two; the readers take all
// four in every version, as mutagen and TagLib do.
inline bool IsKnownEncoding(int encoding)
{
    return encoding >= 0 && encoding <= 3;
}
// The string at bytes[pos] up to its terminator (one zero byte, or a zero unit at an even
// distance for the 16-bit encodings) or the end of bytes; pos moves past the terminator.
QString NextString(Bytes bytes, std::size_t& pos, int encoding);

// ---- Text as the writers write it ------------------------------------------------------------
bool IsLatin1(const QString& text);
// Encoding 0 when every text fits Latin-1, else encoding 1.
int WrittenEncoding(std::initializer_list<QString> texts);
// A text in encoding 0 (Latin-1 bytes) or 1 (byte-order mark FF FE, little-endian units),
// followed by its terminator when asked.
QByteArray EncodeText(const QString& text, int encoding, bool terminate);

}  // namespace songdeck::tagengine::id3v2
