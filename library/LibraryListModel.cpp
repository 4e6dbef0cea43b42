#include "library/LibraryListModel.h"

#include "library/Thumbnails.h"

#include <QHash>
#include <algorithm>
#include <numeric>

namespace songdeck::library {
namespace {

constexpr int DigitWidth = 20;  // wide enough for any 64-bit number

bool equalIgnoringCase(const QString& a, const QString& b)
{
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString SortKey(const QString& text)
{
    QString key;
    key.reserve(text.size() + 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (text[i].isDigit() && text[i].unicode() < 128) {
            qsizetype j = i;
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            qsizetype k = i;
            while (k < j - 1 && text[k] == QLatin1Char('0'))  // leading zeros do not count
                ++k;
            const qsizetype digits = j - k;
            if (digits < DigitWidth)
                key.append(QString(DigitWidth - digits, QLatin1Char('0')));
            key.append(QStringView(text).mid(k, digits));
            i = j;
        } else {
            key.append(text[i].toCaseFolded());
            ++i;
        }
    }
    return key;
}

LibraryListModel::LibraryListModel(ThumbnailCache* thumbnails, QObject* parent)
    : QAbstractItemModel(parent), thumbnails_(thumbnails)
{
}

QString LibraryListModel::ColumnCaption(int column)
{
    static const char* const captions[LibraryColumnCount] = {
        "Filename", "Artist", "Album", "Track", "Title", "Time", "Year", "Genre", "VA", "Folder", "ID",
        "Last Changed", "Filelength"};
    return column >= 0 && column < LibraryColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

QString LibraryListModel::ColumnText(const LibraryRow& r, int column)
{
    switch (column) {
    case ColFileName: return r.FileName;
    case ColArtist: return r.Artist;
    case ColAlbum: return r.Album;
    case ColTrack: return r.Track;
    case ColTitle: return r.Title;
    case ColTime: return r.Time;
    case ColYear: return r.Year;
    case ColGenre: return r.Genre;
    case ColVA: return r.VA;
    case ColFolder: return r.Folder;
    case ColID: return QString::number(r.ID);
    case ColLastChanged: return r.LastChanged;
    case ColFileLength: return r.FileLength;
    default: return {};
    }
}

QModelIndex LibraryListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= entries_.size() || column < 0 || column >= LibraryColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex LibraryListModel::parent(const QModelIndex&) const { return {}; }

int LibraryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int LibraryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LibraryColumnCount;
}

QVariant LibraryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const Entry& e = entries_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return ColumnText(e.Row, index.column());
    case Qt::DecorationRole:
        if (index.column() == ColFileName && thumbnails_)
            return thumbnails_->Icon(e.Icon);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == ColFileName)
            return e.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool LibraryListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != ColFileName || role != Qt::CheckStateRole)
        return false;
    entries_[index.row()].Checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags LibraryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ColFileName)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant LibraryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LibraryColumnCount)
        return QAbstractItemModel::headerData(section, orientation, role);
    const auto it = headers_[section].constFind(role);
    if (it != headers_[section].constEnd())
        return it.value();
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    return {};
}

bool LibraryListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LibraryColumnCount)
        return false;
    headers_[section].insert(role == Qt::EditRole ? int(Qt::DisplayRole) : role, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

int LibraryListModel::FindID(qint64 id) const
{
    for (int i = 0; i < entries_.size(); ++i) {
        if (entries_[i].Row.ID == id)
            return i;
    }
    return -1;
}

void LibraryListModel::SetRows(QVector<Entry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int LibraryListModel::Append(Entry entry)
{
    const int row = int(entries_.size());
    beginInsertRows({}, row, row);
    entries_.append(std::move(entry));
    endInsertRows();
    return row;
}

void LibraryListModel::SetRowValues(int row, const LibraryRow& values)
{
    if (row < 0 || row >= entries_.size())
        return;
    LibraryRow& r = entries_[row].Row;
    const qint64 id = r.ID;
    r = values;
    r.ID = id;
    emit dataChanged(index(row, 0), index(row, LibraryColumnCount - 1), {Qt::DisplayRole});
}

void LibraryListModel::SetRowIcon(int row, int icon)
{
    if (row < 0 || row >= entries_.size())
        return;
    entries_[row].Icon = icon;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

void LibraryListModel::Remove(int row)
{
    if (row < 0 || row >= entries_.size())
        return;
    beginRemoveRows({}, row, row);
    entries_.remove(row);
    endRemoveRows();
}

void LibraryListModel::Clear()
{
    if (entries_.isEmpty())
        return;
    beginResetModel();
    entries_.clear();
    endResetModel();
}

void LibraryListModel::applyOrder(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newPosition(order.size());
    for (int i = 0; i < int(order.size()); ++i)
        newPosition[order[i]] = i;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newPosition[i.row()], i.column()));
    changePersistentIndexList(from, to);
    QVector<Entry> sortedEntries;
    sortedEntries.reserve(entries_.size());
    for (int old : order)
        sortedEntries.append(std::move(entries_[old]));
    entries_ = std::move(sortedEntries);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LibraryListModel::SortFolderOrder()
{
    const int n = int(entries_.size());
    // Many rows share a folder: each folder's key is made once.
    QHash<QString, QString> folderKeys;
    std::vector<QString> folders(n), names(n);
    for (int i = 0; i < n; ++i) {
        const LibraryRow& r = entries_[i].Row;
        auto it = folderKeys.constFind(r.Folder);
        if (it == folderKeys.constEnd())
            it = folderKeys.insert(r.Folder, SortKey(r.Folder));
        folders[i] = it.value();
        names[i] = SortKey(r.FileName);
    }
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        if (const int c = folders[a].compare(folders[b]))
            return c < 0;
        // Folders that differ only in letter case stay apart.
        if (const int c = entries_[a].Row.Folder.compare(entries_[b].Row.Folder))
            return c < 0;
        if (const int c = names[a].compare(names[b]))
            return c < 0;
        return a < b;
    });
    applyOrder(order);
    sorted_ = true;
    sortColumn_ = ColFolder;
    sortOrder_ = Qt::AscendingOrder;
    emit sorted(sortColumn_, sortOrder_);
}

void LibraryListModel::SortByColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= LibraryColumnCount)
        return;
    const int n = int(entries_.size());
    QHash<QString, QString> shared;  // columns such as artist or genre repeat their texts
    std::vector<QString> keys(n);
    for (int i = 0; i < n; ++i) {
        const QString text = ColumnText(entries_[i].Row, column);
        auto it = shared.constFind(text);
        if (it == shared.constEnd())
            it = shared.insert(text, SortKey(text));
        keys[i] = it.value();
    }
    const bool descending = order == Qt::DescendingOrder;
    std::vector<int> positions(n);
    std::iota(positions.begin(), positions.end(), 0);
    std::sort(positions.begin(), positions.end(), [&](int a, int b) {
        if (const int c = keys[a].compare(keys[b]))
            return descending ? c > 0 : c < 0;
        return a < b;
    });
    applyOrder(positions);
    sorted_ = true;
    sortColumn_ = column;
    sortOrder_ = order;
    emit sorted(sortColumn_, sortOrder_);
}

int LibraryListModel::Find(const QString& text, bool inSubItems, int from) const
{
    // The ID column holds numbers: compared as numbers, without making a text per row.
    bool isNumber = false;
    const qint64 wantedId = text.toLongLong(&isNumber);
    isNumber = isNumber && QString::number(wantedId) == text;
    for (int i = std::max(from, 0); i < entries_.size(); ++i) {
        const LibraryRow& r = entries_[i].Row;
        if (!inSubItems) {
            if (equalIgnoringCase(r.FileName, text))
                return i;
            continue;
        }
        const QString* subItems[] = {&r.Artist, &r.Album, &r.Track, &r.Title, &r.Time, &r.Year,
                                     &r.Genre,  &r.VA,    &r.Folder, &r.LastChanged, &r.FileLength};
        for (const QString* s : subItems) {
            if (equalIgnoringCase(*s, text))
                return i;
        }
        if (isNumber && r.ID == wantedId)
            return i;
    }
    return -1;
}

}  // namespace songdeck::library
