#pragma once
// Album cover thumbnails: one 16 by 16 bitmap per CoverKey in the cover cache folder, shared by all
// libraries and kept from one run to the next, and the icons the library list shows. A bitmap is
// renewed when a track of its album changed after it was made, so a new cover shows at the next
// load or scan.
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QVector>

namespace songdeck::tagengine { class Id3Module; }

namespace songdeck::library {

// The name without punctuation and blanks: "Rock & Roll (Live)" gives "RockRollLive".
QString SquashName(const QString& name);
// The thumbnail key of an album: "VA_" and the squashed album unless the VA flag is exactly "No",
// else the squashed artist, "_" and the squashed album.
QString CoverKey(const QString& artist, const QString& album, const QString& va);

class ThumbnailCache {
public:
    static constexpr int Tags = 0;  // the default icon of a row without a thumbnail
    static constexpr int Size = 16;

    // folder: the cover cache folder (with or without a trailing "/"), read when used; while it
    // is "" no thumbnail is made or shown.
    explicit ThumbnailCache(const QString& folder);

    // The bitmap file of a key: the key and ".bmp" (a key too long for a file name is shortened
    // and made unique with a hash).
    QString BitmapPath(const QString& key) const;

    enum class Extract { Never, IfTrackExists, Always };
    // The icon of a row, decided on the GUI thread: the key's bitmap when it is at least as new
    // as the row's file (lastChanged); otherwise a thumbnail made from the track's front cover
    // (as extract allows); otherwise an older bitmap of the key when there is one; else Tags.
    int IconForRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                   const QString& trackPath, Extract extract);

    // ---- the scan's readers (any thread) ----
    // Whether the reader of a track should make its album's thumbnail: the key has no bitmap as
    // new as the track and no other reader is making one. A reader that claims must Finish.
    bool Claim(const QString& key, const QString& lastChanged);
    void Finish(const QString& key, bool made);
    // The track's front cover decoded at thumbnail size; a null image when it has none or it
    // cannot be decoded. Uses a scratch file of its own in the cache folder, removed afterwards.
    QImage MakeImage(tagengine::Id3Module& engine, const QString& trackPath) const;
    // On the GUI thread, for a row the scan read: attempted tells whether its reader claimed the
    // key (image is then what it made); unclaimed rows are decided as IconForRow does.
    int IconForScannedRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                          const QString& trackPath, bool attempted, const QImage& image);
    // After a scan: forgets the readers' claims.
    void EndScan();

    // The icon to draw for an id from the functions above (GUI thread; loaded once).
    QIcon Icon(int id);
    // The key of an id ("" for Tags).
    QString Key(int id) const;

private:
    struct KeyState {
        QString key;
        bool known = false;  // the bitmap's time was looked up
        QString stamp;       // its last-changed text; "" when there is no bitmap
        bool claimed = false;
        bool prepared = false;  // a reader made an image that its row will save
        bool iconLoaded = false;
        QIcon icon;
    };
    QString folder() const;
    int idOf(const QString& key);  // with mutex_ held
    KeyState& known(int id);       // with mutex_ held: looks the bitmap up once
    bool save(int id, const QImage& image);

    const QString& folder_;
    mutable QMutex mutex_;
    QHash<QString, int> ids_;
    QVector<KeyState> states_;  // states_[0] is Tags
};

}  // namespace songdeck::library
