#pragma once
// Tags as other taggers write them, for the tests of reading, converting and carrying them:
// frames the ID3v2.3 list lacks, compressed frames, TagLib's multi-valued UTF-16 text and
// hostile compression. Built here byte by byte (with Qt's zlib), independently of the engine.
// The version 4 frames go through Frame4Bytes / Id3v24Tag of Mp3Fixtures.h.
#include "support/Mp3Fixtures.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace songdeck::test {

// A version 4 tag of these frames (Frame4Bytes), padding zero bytes after them.
QByteArray Id3v24TagOf(const QList<Id3Frame>& frames, int padding = 0);

// A version 3 frame stored compressed: flag 0x0080, the 4-byte decompressed size, then zlib data.
Id3Frame Compressed3Frame(const QByteArray& id, const QByteArray& plainBody);
// A version 4 frame stored compressed with its data length indicator (format flags 0x09).
Id3Frame Compressed4Frame(const QByteArray& id, const QByteArray& plainBody);
// A compressed frame (version 3 or 4) whose header states statedSize bytes once inflated, made
// of zeros that zlib packs about a thousand to one.
Id3Frame HostileCompressedFrame(const QByteArray& id, quint32 statedSize, int version);

// A version 3 text frame as TagLib writes several values in UTF-16: encoding 1, each value
// behind its own byte-order mark (FF FE), a zero unit between the values.
Id3Frame TagLibMultiValueFrame(const QByteArray& id, const QStringList& values);

// A chapter frame: element ID, start and end in milliseconds, offsets FF FF FF FF, then the
// embedded frames (bytes as the tag's version stores them).
Id3Frame ChapFrame(const QByteArray& elementId, quint32 startMs, quint32 endMs, const QByteArray& embedded = {});
// A table of contents: element ID, flags 0x03 (top level, ordered), the children, then embedded
// frames.
Id3Frame CtocFrame(const QByteArray& elementId, const QList<QByteArray>& children, const QByteArray& embedded = {});

// The version 3 tag of an ordinary file tagged by another program that holds a frame the
// version 3 list lacks among its frames: TPE1 "Foreign Artist", TALB "Foreign Album", TIT2
// "Foreign Title", then unknown (default a CHAP frame), TYER "1990", COMM "kept comment", TRCK
// "6" and a front cover of picture.
QByteArray TagWithUnknownFrame(const QByteArray& picture, const Id3Frame& unknown = ChapFrame("ch0", 0, 1000));

}  // namespace songdeck::test
