#pragma once
// Text in ID3v2.3 frame bodies as the readers decode it. Encoding 0 is Latin-1; encoding 1 is
// UTF-16 behind a byte-order mark (a first byte 0xFF means little-endian, anything else
// big-endian); other encodings hold no text. Nothing here reads outside the span it is given.
#include "tagengine/Id3v2Format.h"

#include <QString>

namespace songdeck::tagengine::id3v2 {

enum class Zeros { Drop, Keep };

QString Latin1Text(Bytes bytes, Zeros zeros);
// Whole 16-bit units of bytes (an odd last byte is ignored); surrogate pairs stay pairs.
QString Utf16Text(Bytes bytes, bool littleEndian, Zeros zeros);
inline bool BomMeansLittleEndian(uchar firstByte) { return firstByte == 0xFF; }

// The text of a text frame's body; "0" when it is empty. Zero bytes and units are dropped.
QString DecodeTextFrame(Bytes body);

// A COMM body: language, short description and text.
struct CommentBody {
    bool HasLanguage = false;  // the body was long enough for the language
    QString Language;
    bool Ok = false;           // the description ended inside the body
    QString Description;
    QString Text;
};
// textZeros: whether zero bytes and units of the text are kept as characters or dropped.
CommentBody DecodeCommentFrame(Bytes body, Zeros textZeros);

// A zero-terminated string at bytes[pos]: in Latin-1 (encoding 0) or as 16-bit units in the
// given order (encoding 1). Sets *end past the terminator; false when it does not end in bytes.
bool ReadTerminated(Bytes bytes, std::size_t pos, int encoding, bool littleEndian, QString* text,
                    std::size_t* end);

}  // namespace songdeck::tagengine::id3v2
