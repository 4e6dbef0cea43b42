/*
 * Converts between the views' 0-based rows and the program's 1-based row numbers, where 0 stands
 * for no row.
 */
#include "playback/ListSelection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace songdeck::playback {

int SelectedRow(const QAbstractItemView* view)
{
    // A null view, or one without a selection model, counts as having no selection.
    const QItemSelectionModel* selection = view ? view->selectionModel() : nullptr;
    if (!selection)
        return 0;
    const QModelIndex current = view->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), current.parent()))
        return current.row() + 1;
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void SelectOnly(QAbstractItemView* view, int row)
{
    // The view, its model and its selection model are used without checks, so all must exist.
    const QModelIndex index = view->model()->index(row - 1, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index);
}

}  // namespace songdeck::playback
