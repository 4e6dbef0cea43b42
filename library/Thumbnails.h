#pragma once
// Album cover thumbnails: one 16 by 16 bitmap per CoverKey in the cover cache folder, shared by all
// libraries and kept from one run to the next, and the icons the library list shows. A bitmap is
// renewed when a track of its album changed after it was made, so a new cover shows at the next
// load or scan.
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QVector>
#include <functional>

namespace songdeck::tagengine {
class FileBytes;
class Id3Module;
}  // namespace songdeck::tagengine

namespace songdeck::library {

// The thumbnail key of an album: "VA_" and the squashed album unless the VA flag is exactly "No",
// else the squashed artist, "_" and the squashed album.
QString CoverKey(const QString& artist, const QString& album, const QString& va);

class ThumbnailCache {
public:
    static constexpr int Tags = 0;  // the default icon of a row without a thumbnail
    static constexpr int Size = 16;

    // folder: the cover cache folder (with or without a trailing "/"), kept as a copy; while it
    // is "" no thumbnail is made or shown.
    explicit ThumbnailCache(QString folder);

    // The cover cache folder from now on (GUI thread, while no reader or loader uses the cache):
    // what was known of the bitmaps of another folder is looked up again. The same folder
    // changes nothing.
    void SetFolder(const QString& folder);

    // The bitmap file of a key: the key and ".bmp" (a key too long for a file name is shortened
    // and made unique with a hash).
    QString BitmapPath(const QString& key) const;

    // The last-changed text of the key's bitmap on disk, "" when there is none (any thread).
    QString BitmapStamp(const QString& key) const;
    // What BitmapStamp found, taken by a loader that looked on another thread; a key looked at
    // before keeps what was found then.
    void KnowBitmap(const QString& key, const QString& stamp);

    enum class Extract { Never, IfTrackExists, Always };
    // The icon of a row, decided on the GUI thread: the key's bitmap when it is at least as new
    // as the row's file (lastChanged); otherwise a thumbnail made from the track's front cover
    // (as extract allows); otherwise an older bitmap of the key when there is one; else Tags.
    int IconForRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                   const QString& trackPath, Extract extract);

    // ---- the scan's readers (any thread) ----
    // Whether the reader of the scan's file number row should make its album's thumbnail: the
    // key has no bitmap as new as the track, and no earlier file of the album is being read for
    // one or gave one. A reader that claims must Finish, with the image it made (a null image
    // when the track has no usable cover), which Finish saves as the key's bitmap there and then.
    bool Claim(const QString& key, const QString& lastChanged, int row);
    void Finish(const QString& key, int row, const QImage& image);
    // The track's front cover decoded at thumbnail size; a null image when it has none or it
    // cannot be decoded (or there is no cache folder).
    QImage MakeImage(tagengine::Id3Module& engine, const QString& trackPath) const;
    QImage MakeImage(tagengine::Id3Module& engine, tagengine::FileBytes& track) const;
    // The icon of the scan's file number row on the GUI thread, decided as IconForRow decides
    // it, but with the picture its reader made (idle runs while the reader is still at it).
    int IconForScannedRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                          const QString& trackPath, int row, const std::function<void()>& idle);
    // After a scan: forgets the readers' claims.
    void EndScan();

    // The icon to draw for an id from the functions above (GUI thread; loaded once).
    QIcon Icon(int id);
    // The key of an id ("" for Tags).
    QString Key(int id) const;

private:
    struct Attempt {
        bool done = false;
        bool saved = false;  // the reader's picture is the key's bitmap now
    };
    struct KeyState {
        QString key;
        bool known = false;           // the bitmap's time was looked up
        QString stamp;                // its last-changed text; "" when there is no bitmap
        QMap<int, Attempt> attempts;  // by file number: the scan's readers' pictures
        int savedRow = -1;            // the scan's file whose picture the bitmap is (-1: none this scan)
        bool iconLoaded = false;
        QIcon icon;
    };
    QString folder() const;
    int idOf(const QString& key);  // with mutex_ held
    KeyState& known(int id);       // with mutex_ held: looks the bitmap up once
    // Saves image as the key's bitmap; row: the scan's file it comes from (-1 outside a scan),
    // which does not replace the picture of an earlier file of the scan.
    bool save(int id, const QImage& image, int row);
    // The key's bitmap time as the scan's file row may count it (all of it for -1).
    static QString stampFor(const KeyState& s, int row);
    int iconForRow(tagengine::Id3Module& engine, const QString& key, const QString& lastChanged,
                   const QString& trackPath, Extract extract, int row);

    QString folder_;
    mutable QMutex mutex_;
    QHash<QString, int> ids_;
    QVector<KeyState> states_;  // states_[0] is Tags
};

}  // namespace songdeck::library
