/*
 * Per field (artist, album, title), the index assigns each search key a dense value id, records
 * each row's id, and groups the rows by id with a counting sort. The list model's signals only
 * mark fields stale. field() rebuilds a stale field the next time it is asked for. MatchingRows
 * calls field() for every picked value before it reads fields_ directly, then walks the rows of
 * the first value and checks the others through valueOfRow.
 */
#include "search/LibraryRowIndex.h"

#include "library/LibraryListModel.h"
#include "search/SearchKey.h"

#include <algorithm>
#include <iterator>

namespace songdeck::search {

LibraryRowIndex::LibraryRowIndex(const library::LibraryListModel& list) : list_(list)
{
    // Any structural change can move or alter rows in every column, so all three fields are marked
    // stale at once.
    auto stale = [this] { std::fill(std::begin(dirty_), std::end(dirty_), true); };
    using M = QAbstractItemModel;
    // watcher_ is the context object, so Qt drops these connections when the index, and with it
    // watcher_, is destroyed.
    QObject::connect(&list, &M::modelReset, &watcher_, stale);
    QObject::connect(&list, &M::rowsInserted, &watcher_, stale);
    QObject::connect(&list, &M::rowsRemoved, &watcher_, stale);
    QObject::connect(&list, &M::rowsMoved, &watcher_, stale);
    QObject::connect(&list, &M::layoutChanged, &watcher_, stale);
    QObject::connect(&list, &M::dataChanged, &watcher_,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         // An empty role list means any role may have changed. Edits that touch
                         // only other roles leave the index as built.
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                             std::fill(std::begin(dirty_), std::end(dirty_), true);
                     });
}

int LibraryRowIndex::Column(int field)
{
    // field must be 0, 1 or 2; it picks the list column from this table.
    static constexpr int columns[3] = {library::ColArtist, library::ColAlbum, library::ColTitle};
    return columns[field];
}

const QString& LibraryRowIndex::FieldText(int row, int field) const
{
    return library::LibraryListModel::ColumnRef(list_.Row(row), Column(field));
}

const LibraryRowIndex::FieldRows& LibraryRowIndex::field(int field)
{
    FieldRows& f = fields_[field];
    if (!dirty_[field])
        return f;
    const int n = list_.Count();
    // Starting from an empty FieldRows drops the old ids, so a value's id can differ from one
    // build to the next.
    f = FieldRows{};
    f.valueOfRow.resize(n);
    f.idOfKey.reserve(n / 2);
    // Rows mostly share one text object per value (the load shares repeated texts): each text
    // object is turned into its key once.
    QHash<const QChar*, int> idOfText;
    idOfText.reserve(n / 2);
    QVector<int> rowCount;
    for (int r = 0; r < n; ++r) {
        const QString& text = FieldText(r, field);
        // Looked up by the text's data pointer: rows sharing one QString buffer skip SearchKey.
        // Separate copies of equal text take the slower path and still reach the same id through
        // idOfKey.
        auto it = idOfText.constFind(text.constData());
        if (it == idOfText.cend()) {
            const QString key = SearchKey(text);
            auto k = f.idOfKey.constFind(key);
            if (k == f.idOfKey.cend()) {
                // Ids are handed out 0, 1, 2… in order of first appearance in list order. rowCount
                // grows in step, so rowCount[id] always exists.
                k = f.idOfKey.insert(key, int(f.idOfKey.size()));
                rowCount.append(0);
            }
            it = idOfText.insert(text.constData(), *k);
        }
        f.valueOfRow[r] = *it;
        ++rowCount[*it];
    }
    // The rows of each value, one block per value, in list order.
    f.firstRow.resize(rowCount.size() + 1);
    // Example: rows valued A, B, A get ids 0, 1, 0; rowCount is {2, 1}, firstRow {0, 2, 3}, and
    // rows {0, 2, 1}.
    f.firstRow[0] = 0;
    for (int v = 0; v < rowCount.size(); ++v)
        f.firstRow[v + 1] = f.firstRow[v] + rowCount[v];
    f.rows.resize(n);
    // next[v] starts at block v's start and advances as rows are placed, so each block keeps list
    // order.
    QVector<int> next(f.firstRow.begin(), f.firstRow.end() - 1);
    for (int r = 0; r < n; ++r)
        f.rows[next[f.valueOfRow[r]]++] = r;
    dirty_[field] = false;
    return f;
}

QVector<int> LibraryRowIndex::MatchingRows(std::span<const FieldValue> values)
{
    // More than three values would overrun ids.
    if (values.empty() || values.size() > 3)
        return {};
    int ids[3];
    for (size_t i = 0; i < values.size(); ++i) {
        // Rebuilds a stale field; the loop below reads fields_ directly and relies on this.
        const FieldRows& f = field(values[i].Field);
        const auto it = f.idOfKey.constFind(SearchKey(values[i].Value));
        // A key that no row carries means no row can match.
        if (it == f.idOfKey.cend())
            return {};
        ids[i] = *it;
    }
    const FieldRows& first = fields_[values[0].Field];
    QVector<int> rows;
    // Only the first value's block is walked. Since blocks are in list order, the result is in
    // list order too.
    for (int k = first.firstRow[ids[0]]; k < first.firstRow[ids[0] + 1]; ++k) {
        const int r = first.rows[k];
        bool all = true;
        for (size_t i = 1; i < values.size() && all; ++i)
            all = fields_[values[i].Field].valueOfRow[r] == ids[i];
        if (all)
            rows.append(r);
    }
    return rows;
}

}  // namespace songdeck::search
