/*
 * Serves a level's values as a flat list: rows only at the top level, data only for the display
 * role.
 */
#include "search/SearchResultModel.h"

namespace songdeck::search {

int SearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= items_.size())
        return {};
    return items_[index.row()];
}

void SearchResultModel::SetItems(QStringList items)
{
    // Clearing an empty list skips the reset and sends no signals.
    if (items.isEmpty() && items_.isEmpty())
        return;
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

}  // namespace songdeck::search
