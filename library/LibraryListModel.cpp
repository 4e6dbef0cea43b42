#include "library/LibraryListModel.h"

#include "library/LibraryText.h"
#include "library/Thumbnails.h"
#include "library/TrackOrder.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <iterator>
#include <numeric>

namespace songdeck::library {
namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// The end of the digit run at i; significant gets where its digits start without leading zeros.
qsizetype digitRun(QStringView s, qsizetype i, qsizetype* significant)
{
    qsizetype j = i;
    while (j < s.size() && isAsciiDigit(s[j]))
        ++j;
    qsizetype k = i;
    while (k < j - 1 && s[k] == QLatin1Char('0'))
        ++k;
    *significant = k;
    return j;
}

}  // namespace

bool EqualIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)  // beyond ASCII: the full comparison decides
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

int NaturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = isAsciiDigit(a[i]), db = isAsciiDigit(b[j]);
        if (da && db) {
            qsizetype sa = 0, sb = 0;
            const qsizetype ea = digitRun(a, i, &sa), eb = digitRun(b, j, &sb);
            if (ea - sa != eb - sb)
                return ea - sa < eb - sb ? -1 : 1;  // fewer significant digits: smaller
            if (const int c = a.mid(sa, ea - sa).compare(b.mid(sb, eb - sb)))
                return c;
            i = ea;
            j = eb;
            continue;
        }
        // A number sorts as its first digit would: after blanks and most punctuation, before letters.
        const char16_t ca = da ? u'0' : a[i].toCaseFolded().unicode();
        const char16_t cb = db ? u'0' : b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

std::u16string NaturalSortKey(QStringView s)
{
    std::u16string key;
    key.reserve(size_t(s.size()) + 4);
    for (qsizetype i = 0; i < s.size();) {
        if (!isAsciiDigit(s[i])) {
            key.push_back(s[i].toCaseFolded().unicode());
            ++i;
            continue;
        }
        qsizetype significant = 0;
        const qsizetype end = digitRun(s, i, &significant);
        // A run stands as "0" would beside other characters; among runs the number of its
        // significant digits decides first (written with the count of units it takes, so that
        // a longer count is a larger key), then the digits.
        key.push_back(u'0');
        auto length = quint64(end - significant);
        char16_t units[4];
        int count = 0;
        do {
            units[count++] = char16_t(length & 0xFFFF);
            length >>= 16;
        } while (length != 0);
        key.push_back(char16_t(count));
        while (count > 0)
            key.push_back(units[--count]);
        for (qsizetype k = significant; k < end; ++k)
            key.push_back(s[k].unicode());
        i = end;
    }
    return key;
}

LibraryListModel::LibraryListModel(ThumbnailCache* thumbnails, QObject* parent)
    : QAbstractItemModel(parent), thumbnails_(thumbnails)
{
}

QString LibraryListModel::ColumnCaption(int column)
{
    static const char* const captions[LibraryColumnCount] = {"Filename", "Artist",       "Album",     "Track", "Title",
                                                             "Time",     "Year",         "Genre",     "VA",    "Folder",
                                                             "ID",       "Last Changed", "Filelength"};
    return column >= 0 && column < LibraryColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

QString LibraryListModel::ColumnText(const LibraryRow& r, int column)
{
    if (column == ColID)
        return QString::number(r.ID);
    return column == ColTrack ? ShownTrack(r.Track) : ColumnRef(r, column);
}

const QString& LibraryListModel::ColumnRef(const LibraryRow& r, int column)
{
    static const QString none;
    switch (column) {
    case ColFileName:
        return r.FileName;
    case ColArtist:
        return r.Artist;
    case ColAlbum:
        return r.Album;
    case ColTrack:
        return r.Track;
    case ColTitle:
        return r.Title;
    case ColTime:
        return r.Time;
    case ColYear:
        return r.Year;
    case ColGenre:
        return r.Genre;
    case ColVA:
        return r.VA;
    case ColFolder:
        return r.Folder;
    case ColLastChanged:
        return r.LastChanged;
    case ColFileLength:
        return r.FileLength;
    default:
        return none;  // the ID is a number
    }
}

QModelIndex LibraryListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= entries_.size() || column < 0 || column >= LibraryColumnCount)
        return {};
    return createIndex(row, column);
}

QModelIndex LibraryListModel::parent(const QModelIndex&) const
{
    return {};
}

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
    default:
        return {};
    }
}

Qt::ItemFlags LibraryListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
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

void LibraryListModel::RemoveRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= entries_.size(); }),
               rows.end());
    if (rows.empty())
        return;
    // Runs of neighbouring rows, each removed in one step from the last run to the first.
    std::vector<std::pair<int, int>> runs;  // first, last
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    constexpr size_t FewRuns = 16;  // beyond this, moving the rows once beats moving them per run
    if (runs.size() <= FewRuns) {
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            beginRemoveRows({}, it->first, it->second);
            entries_.remove(it->first, it->second - it->first + 1);
            endRemoveRows();
        }
        return;
    }
    beginResetModel();
    QVector<Entry> kept;
    kept.reserve(entries_.size() - qsizetype(rows.size()));
    size_t next = 0;
    for (int i = 0; i < entries_.size(); ++i) {
        if (next < rows.size() && rows[next] == i)
            ++next;
        else
            kept.append(std::move(entries_[i]));
    }
    entries_ = std::move(kept);
    endResetModel();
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
    // The rows move in place, one cycle of the permutation after the other: a second copy of
    // a large list would double the memory the list takes for a moment.
    std::vector<char> placed(order.size(), 0);
    for (int start = 0; start < int(order.size()); ++start) {
        if (placed[start] || order[start] == start)
            continue;
        Entry held = std::move(entries_[start]);
        int at = start;
        while (order[at] != start) {
            entries_[at] = std::move(entries_[order[at]]);
            placed[at] = 1;
            at = order[at];
        }
        entries_[at] = std::move(held);
        placed[at] = 1;
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void LibraryListModel::Reorder(const std::vector<int>& order)
{
    if (order.size() != size_t(entries_.size()))
        return;
    applyOrder(order);
    sorted_ = false;
}

namespace {

// Folders in the list's order: by their text's order, folders that differ only in letter case
// apart.
bool folderBefore(const QString& a, const QString& b)
{
    if (const int c = NaturalCompare(a, b))
        return c < 0;
    return a < b;
}

}  // namespace

bool LibraryListModel::inFolderOrder() const
{
    for (int i = 1; i < entries_.size(); ++i) {
        const LibraryRow& a = entries_[i - 1].Row;
        const LibraryRow& b = entries_[i].Row;
        if (a.Folder.constData() == b.Folder.constData() || a.Folder == b.Folder) {
            if (NaturalCompare(a.FileName, b.FileName) > 0)
                return false;
        } else if (!folderBefore(a.Folder, b.Folder)) {
            return false;
        }
    }
    return true;
}

void LibraryListModel::SortFolderOrder()
{
    // A list loaded in the order the scan added its rows is mostly in this order already: then
    // no row moves.
    if (inFolderOrder()) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        sorted_ = true;
        sortColumn_ = ColFolder;
        sortOrder_ = Qt::AscendingOrder;
        emit sorted(sortColumn_, sortOrder_);
        return;
    }
    // Rows come in runs of one folder: group them by folder, order the folders, then the file
    // names inside each folder.
    const int n = int(entries_.size());
    QHash<QString, int> groupOf;
    std::vector<const QString*> folders;
    std::vector<std::vector<int>> members;
    int last = -1;
    for (int i = 0; i < n; ++i) {
        const QString& folder = entries_[i].Row.Folder;
        if (last < 0 || *folders[last] != folder) {
            auto it = groupOf.constFind(folder);
            if (it == groupOf.constEnd()) {
                it = groupOf.insert(folder, int(folders.size()));
                folders.push_back(&folder);
                members.emplace_back();
            }
            last = it.value();
        }
        members[last].push_back(i);
    }
    // Each text's key is made once, so that a comparison never walks a run of digits again.
    std::vector<std::u16string> folderKeys(folders.size());
    for (size_t g = 0; g < folders.size(); ++g)
        folderKeys[g] = NaturalSortKey(*folders[g]);
    std::vector<int> groups(folders.size());
    std::iota(groups.begin(), groups.end(), 0);
    std::sort(groups.begin(), groups.end(), [&](int a, int b) {
        if (const int c = folderKeys[a].compare(folderKeys[b]))
            return c < 0;
        return *folders[a] < *folders[b];  // folders that differ only in letter case stay apart
    });
    std::vector<int> order;
    order.reserve(n);
    // The file names' keys live for one folder at a time: keys for the whole list at once would
    // add a good part of the list's own memory to a load's peak.
    std::vector<std::u16string> nameKeys;
    std::vector<int> byName;
    for (int g : groups) {
        const std::vector<int>& rows = members[g];
        nameKeys.clear();
        for (int r : rows)
            nameKeys.push_back(NaturalSortKey(entries_[r].Row.FileName));
        byName.resize(rows.size());
        std::iota(byName.begin(), byName.end(), 0);
        std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) { return nameKeys[a] < nameKeys[b]; });
        for (int k : byName)
            order.push_back(rows[k]);
    }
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
    const bool descending = order == Qt::DescendingOrder;
    std::vector<int> positions(n);
    if (column == ColTrack) {
        // A number per row, made without a text of its own, sorted beside the row's position:
        // the tracks' texts are looked at only where two keys cannot tell (texts longer than a
        // key holds), so a list of plain numbers sorts as numbers do.
        struct Keyed {
            TrackKey Key;
            int Position;
        };
        std::vector<Keyed> keyed(n);
        TrackKey allExact = 1;
        for (int i = 0; i < n; ++i) {
            keyed[i] = {TrackKeyOf(entries_[i].Row.Track), i};
            allExact &= keyed[i].Key;
        }
        if (allExact) {
            // Every key holds its whole track, so the keys alone order the rows: a stable sort
            // of numbers, byte by byte from the lowest, passing over the bytes every key has
            // alike (a list of track numbers below 256 takes one pass).
            if (descending) {
                for (Keyed& k : keyed)
                    k.Key = ~k.Key;
            }
            TrackKey differing = 0;
            for (const Keyed& k : keyed)
                differing |= k.Key ^ keyed.front().Key;
            std::vector<Keyed> moved(n);
            for (int shift = 0; shift < 64; shift += 8) {
                if (((differing >> shift) & 0xFF) == 0)
                    continue;
                std::array<int, 257> start{};
                for (const Keyed& k : keyed)
                    ++start[((k.Key >> shift) & 0xFF) + 1];
                for (int b = 0; b < 256; ++b)
                    start[b + 1] += start[b];
                for (const Keyed& k : keyed)
                    moved[start[(k.Key >> shift) & 0xFF]++] = k;
                keyed.swap(moved);
            }
        } else {
            std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
                const int c =
                    CompareTrackKeys(a.Key, entries_[a.Position].Row.Track, b.Key, entries_[b.Position].Row.Track);
                return descending ? c > 0 : c < 0;
            });
        }
        for (int i = 0; i < n; ++i)
            positions[i] = keyed[i].Position;
    } else {
        // Each row's key is made once (of the ID's number for the ID), so that a comparison never
        // walks a run of digits again: a sort costs the length of the texts, not the rows times
        // the length of the longest.
        std::vector<std::u16string> keys(n);
        for (int i = 0; i < n; ++i) {
            const LibraryRow& r = entries_[i].Row;
            keys[i] = column == ColID ? NaturalSortKey(ColumnText(r, column)) : NaturalSortKey(ColumnRef(r, column));
        }
        std::iota(positions.begin(), positions.end(), 0);
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
            const int c = keys[a].compare(keys[b]);
            return descending ? c > 0 : c < 0;
        });
    }
    applyOrder(positions);
    sorted_ = true;
    sortColumn_ = column;
    sortOrder_ = order;
    emit sorted(sortColumn_, sortOrder_);
}

namespace {

// The sub-items a search by sub-item compares as the row holds them, in their order; bit k of
// subItemsOfSize stands for subItems[k]. The track, shown as its number, is compared apart.
QString LibraryRow::*const subItems[] = {
    &LibraryRow::Artist, &LibraryRow::Album, &LibraryRow::Title,  &LibraryRow::Time,        &LibraryRow::Year,
    &LibraryRow::Genre,  &LibraryRow::VA,    &LibraryRow::Folder, &LibraryRow::LastChanged, &LibraryRow::FileLength};
constexpr int SubItemCount = int(std::size(subItems));

// The sub-items of a row that have size letters: only they can equal a text of that size. Read
// from the row itself, without a look at any text's letters.
unsigned subItemsOfSize(const LibraryRow& r, qsizetype size)
{
    return unsigned(r.Artist.size() == size) | unsigned(r.Album.size() == size) << 1
           | unsigned(r.Title.size() == size) << 2 | unsigned(r.Time.size() == size) << 3
           | unsigned(r.Year.size() == size) << 4 | unsigned(r.Genre.size() == size) << 5
           | unsigned(r.VA.size() == size) << 6 | unsigned(r.Folder.size() == size) << 7
           | unsigned(r.LastChanged.size() == size) << 8 | unsigned(r.FileLength.size() == size) << 9;
}

// Whether a row's track, as the Track column shows it, equals text. wantedNumber: the number text
// is when it is one as the column shows numbers ("3", never "03"), else -1.
bool shownTrackEquals(const QString& track, const QString& text, int wantedNumber)
{
    if (wantedNumber >= 0)
        return WholeTrackNumber(track) == wantedNumber;
    // Any other text is shown only by a track that is no number.
    return track.size() == text.size() && EqualIgnoringCase(track, text) && WholeTrackNumber(track) < 0;
}

}  // namespace

int LibraryListModel::Find(const QString& text, bool inSubItems, int from) const
{
    // The ID column holds numbers: compared as numbers, without making a text per row.
    bool isNumber = false;
    const qint64 wantedId = text.toLongLong(&isNumber);
    isNumber = isNumber && QString::number(wantedId) == text;
    const int wantedTrack = isNumber ? WholeTrackNumber(text) : -1;
    const QChar* unequalTrack = nullptr;
    // Rows share one text object for each repeated value (an album's artist, album, folder, ...):
    // the object last found unequal in a sub-item is passed over without a look at its letters,
    // so a long search reads the letters of little more than the texts each row has alone. The
    // letters of those (the title, the file name) are asked for a few rows ahead.
    constexpr int Ahead = 16;
    const QChar* unequal[SubItemCount] = {};
    const qsizetype size = text.size();
    const int n = int(entries_.size());
    for (int i = std::max(from, 0); i < n; ++i) {
        if (i + Ahead < n) {
            const LibraryRow& ahead = entries_[i + Ahead].Row;
            __builtin_prefetch(inSubItems ? ahead.Title.constData() : ahead.FileName.constData());
        }
        const LibraryRow& r = entries_[i].Row;
        if (!inSubItems) {
            if (r.FileName.size() == size && EqualIgnoringCase(r.FileName, text))
                return i;
            continue;
        }
        for (unsigned candidates = subItemsOfSize(r, size); candidates != 0; candidates &= candidates - 1) {
            const int k = std::countr_zero(candidates);
            const QString& s = r.*subItems[k];
            if (s.constData() == unequal[k])
                continue;
            if (EqualIgnoringCase(s, text))
                return i;
            unequal[k] = s.constData();
        }
        if (r.Track.constData() != unequalTrack) {
            if (shownTrackEquals(r.Track, text, wantedTrack))
                return i;
            unequalTrack = r.Track.constData();
        }
        if (isNumber && r.ID == wantedId)
            return i;
    }
    return -1;
}

}  // namespace songdeck::library
