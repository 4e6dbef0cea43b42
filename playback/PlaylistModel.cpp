/*
 * Keeps the playlist rows in one vector and serves them to Qt views as a flat table of six text
 * columns, with a header text and icon held for each column. The public row calls take 1-based
 * positions and turn them into 0-based model rows. Each change is wrapped in the matching
 * begin/end insert, remove or reset calls, or a dataChanged signal, so attached views stay in
 * step. Free functions build a row either from another model's library row or from a file's ID3v2
 * tag, measuring the duration from the audio when the tag has none.
 */
#include "playback/PlaylistModel.h"

#include "library/LibraryRow.h"
#include "platform/Helpers.h"
#include "tagengine/FileBytes.h"
#include "tagengine/Id3Module.h"

namespace songdeck::playback {

PlaylistModel::PlaylistModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The names are in PlaylistColumn order, so headerText_[i] is the header of column i.
    const char* const names[PlaylistColumnCount] = {"Artist", "Album", "Title", "Time", "Folder", "Filename"};
    for (int i = 0; i < PlaylistColumnCount; ++i)
        headerText_[i] = QString::fromLatin1(names[i]);
}

int PlaylistModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and no cell has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int PlaylistModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : PlaylistColumnCount;
}

QVariant PlaylistModel::data(const QModelIndex& index, int role) const
{
    // Display and tooltip roles get the same cell text, and every other role gets an empty
    // variant; index.row() is 0-based here, unlike the positions taken by Row and HasRow.
    if (!index.isValid() || index.row() >= rows_.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const PlaylistRow& r = rows_[index.row()];
    switch (index.column()) {
    case PlColArtist:
        return r.Artist;
    case PlColAlbum:
        return r.Album;
    case PlColTitle:
        return r.Title;
    case PlColTime:
        return r.Time;
    case PlColFolder:
        return r.Folder;
    case PlColFileName:
        return r.FileName;
    default:
        return {};
    }
}

QVariant PlaylistModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the six columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= PlaylistColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headerText_[section];
    if (role == Qt::DecorationRole)
        return headerIcon_[section];
    return {};
}

bool PlaylistModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= PlaylistColumnCount)
        return false;
    // Display and edit roles share one stored text, so either role sets what headerData returns
    // for display.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        headerText_[section] = value;
    else if (role == Qt::DecorationRole)
        headerIcon_[section] = value;
    else
        return false;
    // Only the one changed section is reported to the views.
    emit headerDataChanged(orientation, section, section);
    return true;
}

void PlaylistModel::AppendRow(const PlaylistRow& row)
{
    const int at = int(rows_.size());
    beginInsertRows(QModelIndex(), at, at);
    rows_.append(row);
    endInsertRows();
}

void PlaylistModel::AppendRows(QVector<PlaylistRow> rows)
{
    if (rows.isEmpty())
        return;
    const int at = int(rows_.size());
    // With 3 rows present and 2 new ones, the views are told of rows 3 to 4 in a single insertion.
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    if (rows_.isEmpty())
        rows_ = std::move(rows);  // a large list's rows are not copied once more
    else
        rows_.append(std::move(rows));
    endInsertRows();
}

void PlaylistModel::SetRow(int index, const PlaylistRow& row)
{
    // index is 1-based; 0, negatives and positions past the end are ignored quietly.
    if (!HasRow(index))
        return;
    rows_[index - 1] = row;
    // SetRow(1, r) replaces model row 0 and reports columns 0 through 5 of that row as changed.
    emit dataChanged(this->index(index - 1, 0), this->index(index - 1, PlaylistColumnCount - 1));
}

void PlaylistModel::RemoveRowAt(int index)
{
    if (!HasRow(index))
        return;
    beginRemoveRows(QModelIndex(), index - 1, index - 1);
    rows_.removeAt(index - 1);
    endRemoveRows();
}

void PlaylistModel::ClearRows()
{
    // An empty list sends no reset to the views.
    if (rows_.isEmpty())
        return;
    // A model reset takes the place of a remove-rows signal for the whole list.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

PlaylistRow PlaylistRowFromLibrary(const QAbstractItemModel& library, int row)
{
    // row is the library model's 0-based row, and each cell is read in the display role as text.
    auto text = [&](int column) { return library.data(library.index(row, column)).toString(); };
    return {text(library::ColArtist), text(library::ColAlbum),  text(library::ColTitle),
            text(library::ColTime),   text(library::ColFolder), text(library::ColFileName)};
}

PlaylistRow PlaylistRowFromTag(tagengine::Id3Module& engine, const QString& path)
{
    tagengine::FileBytes file(path);
    return PlaylistRowFromTag(engine, file, path);
}

PlaylistRow PlaylistRowFromTag(tagengine::Id3Module& engine, tagengine::FileBytes& file, const QString& path)
{
    // Tag2Info is engine state shared by every read; each read overwrites it, so the row copies
    // its strings before returning.
    engine.Tag2Info.CoverExtractFile.clear();
    engine.ReadTagV2(file);
    // Only an empty tag time triggers the audio measurement, and the formatted result is also
    // stored back into Tag2Info.
    if (engine.Tag2Info.Time.isEmpty())
        engine.Tag2Info.Time = tagengine::Id3Module::FormatTime(engine.GetDurationSeconds(file));
    const auto& t = engine.Tag2Info;
    return {t.Artist, t.Album, t.Title, t.Time, GetFolderPart(path), GetFileNamePart(path)};
}

}  // namespace songdeck::playback
