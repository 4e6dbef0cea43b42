#pragma once
// The rows of the playlist list Play_List: a model of our own, so that a list of 100,000 entries
// costs one small record per row. The columns are fixed; the main window sets their header texts
// and icons through setHeaderData (display and decoration roles).
#include <QAbstractTableModel>
#include <QVector>
#include <array>

class QAbstractItemModel;

namespace songdeck::tagengine {
class FileBytes;
class Id3Module;
}  // namespace songdeck::tagengine

namespace songdeck::playback {

// One row of Play_List. Row texts are copies taken when the entry was added; a tag writer that
// rewrites the track updates the row itself.
struct PlaylistRow {
    QString Artist;    // the row's text
    QString Album;     // sub-item 1
    QString Title;     // sub-item 2
    QString Time;      // sub-item 3, as shown ("03:45", "01:02:03")
    QString Folder;    // sub-item 4, without a trailing "/"
    QString FileName;  // sub-item 5

    friend bool operator==(const PlaylistRow&, const PlaylistRow&) = default;
};

}  // namespace songdeck::playback
// Texts only: a growing list of rows moves them as bytes.
Q_DECLARE_TYPEINFO(songdeck::playback::PlaylistRow, Q_RELOCATABLE_TYPE);
namespace songdeck::playback {

enum PlaylistColumn { PlColArtist, PlColAlbum, PlColTitle, PlColTime, PlColFolder, PlColFileName, PlaylistColumnCount };

class PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PlaylistModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // Rows by their 1-based position, as the playlist addresses them.
    const PlaylistRow& Row(int index) const { return rows_[index - 1]; }
    bool HasRow(int index) const { return index >= 1 && index <= rows_.size(); }
    void AppendRow(const PlaylistRow& row);
    void AppendRows(QVector<PlaylistRow> rows);  // one insertion for all of them
    void SetRow(int index, const PlaylistRow& row);
    void RemoveRowAt(int index);
    void ClearRows();

private:
    QVector<PlaylistRow> rows_;
    std::array<QVariant, PlaylistColumnCount> headerText_;
    std::array<QVariant, PlaylistColumnCount> headerIcon_;
};

// The row for library row `row` (0-based) of the library list's model, read through the model
// only: artist, album, title, time, folder and file name.
PlaylistRow PlaylistRowFromLibrary(const QAbstractItemModel& library, int row);

// The row for a file from its own ID3v2.3 tag (read into the engine's Tag2Info, without cover
// extraction); the time comes from the audio when the tag has none.
PlaylistRow PlaylistRowFromTag(tagengine::Id3Module& engine, const QString& path);
// The same from the file already open as file.
PlaylistRow PlaylistRowFromTag(tagengine::Id3Module& engine, tagengine::FileBytes& file, const QString& path);

}  // namespace songdeck::playback
