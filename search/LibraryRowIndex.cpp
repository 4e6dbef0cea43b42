#include "search/LibraryRowIndex.h"

#include "library/LibraryListModel.h"
#include "search/SearchKey.h"

namespace songdeck::search {

LibraryRowIndex::LibraryRowIndex(const library::LibraryListModel& list) : list_(list)
{
    auto stale = [this] { dirty_ = true; };
    using M = QAbstractItemModel;
    QObject::connect(&list, &M::modelReset, &watcher_, stale);
    QObject::connect(&list, &M::rowsInserted, &watcher_, stale);
    QObject::connect(&list, &M::rowsRemoved, &watcher_, stale);
    QObject::connect(&list, &M::rowsMoved, &watcher_, stale);
    QObject::connect(&list, &M::layoutChanged, &watcher_, stale);
    QObject::connect(&list, &M::dataChanged, &watcher_,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                             dirty_ = true;
                     });
}

int LibraryRowIndex::Column(int field)
{
    static constexpr int columns[3] = {library::ColArtist, library::ColAlbum, library::ColTitle};
    return columns[field];
}

const QString& LibraryRowIndex::FieldText(int row, int field) const
{
    return library::LibraryListModel::ColumnRef(list_.Row(row), Column(field));
}

void LibraryRowIndex::build()
{
    const int n = list_.Count();
    for (int field = 0; field < 3; ++field) {
        FieldRows& f = fields_[field];
        f = FieldRows{};
        f.valueOfRow.resize(n);
        // Rows mostly share their texts: each distinct text is turned into its key once.
        QHash<QString, int> idOfText;
        QVector<int> rowCount;
        for (int r = 0; r < n; ++r) {
            const QString& text = FieldText(r, field);
            auto it = idOfText.constFind(text);
            if (it == idOfText.cend()) {
                const QString key = SearchKey(text);
                auto k = f.idOfKey.constFind(key);
                const int id = k != f.idOfKey.cend() ? *k : int(f.idOfKey.size());
                if (k == f.idOfKey.cend()) {
                    f.idOfKey.insert(key, id);
                    rowCount.append(0);
                }
                it = idOfText.insert(text, id);
            }
            f.valueOfRow[r] = *it;
            ++rowCount[*it];
        }
        // The rows of each value, one block per value, in list order.
        f.firstRow.resize(rowCount.size() + 1);
        f.firstRow[0] = 0;
        for (int v = 0; v < rowCount.size(); ++v)
            f.firstRow[v + 1] = f.firstRow[v] + rowCount[v];
        f.rows.resize(n);
        QVector<int> next(f.firstRow.begin(), f.firstRow.end() - 1);
        for (int r = 0; r < n; ++r)
            f.rows[next[f.valueOfRow[r]]++] = r;
    }
    dirty_ = false;
}

QVector<int> LibraryRowIndex::MatchingRows(std::span<const FieldValue> values)
{
    if (values.empty() || values.size() > 3)
        return {};
    if (dirty_)
        build();
    int ids[3];
    for (size_t i = 0; i < values.size(); ++i) {
        const FieldRows& f = fields_[values[i].Field];
        const auto it = f.idOfKey.constFind(SearchKey(values[i].Value));
        if (it == f.idOfKey.cend())
            return {};
        ids[i] = *it;
    }
    const FieldRows& first = fields_[values[0].Field];
    QVector<int> rows;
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
