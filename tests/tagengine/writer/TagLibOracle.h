#pragma once
// TagLib as a second independent reader of what the writers write (tests only): the frames of a
// file's ID3v2 tag as TagLib decodes them, unsynchronisation and text encodings included.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace songdeck::test {

struct TagLibFrame {
    QByteArray id;
    QString text;                               // text frames; COMM text; otherwise TagLib's own rendering
    QString description;                        // COMM, APIC
    QByteArray language;                        // COMM
    QString owner;                              // PRIV
    int pictureType = -1;                       // APIC
    QByteArray data;                            // APIC picture, PRIV data
    QList<std::pair<QString, quint32>> lyrics;  // SYLT: each text with its time stamp
    QByteArray elementId;                       // CHAP, CTOC
    quint32 startMs = 0, endMs = 0;             // CHAP
    QList<QByteArray> children;                 // CTOC: the element IDs it lists
    QStringList embedded;                       // CHAP, CTOC: each embedded frame as "ID text"
    QStringList fields;                         // text frames: their fields (TIPL: role, person, ...)
    bool compressed = false;                    // stored compressed
};

struct TagLibTag {
    int majorVersion = 0;
    QList<TagLibFrame> frames;
    QString genre;  // the tag's genre as TagLib names it (references resolved)

    // The frames with this ID, in tag order.
    QList<TagLibFrame> all(const QByteArray& id) const;
};

// Nothing when TagLib finds no ID3v2 tag.
std::optional<TagLibTag> ReadTagWithTagLib(const QString& path);

}  // namespace songdeck::test
