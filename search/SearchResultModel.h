#pragma once
// A search level's result list: the values its filter let through, in alphabetical order, as
// the model of the panel's list view. A level can show tens of thousands of values, so the view
// gets them through this model rather than as items of its own.
#include <QAbstractListModel>
#include <QStringList>

namespace songdeck::search {

class SearchResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& Items() const { return items_; }
    int Count() const { return int(items_.size()); }
    void SetItems(QStringList items);
    void Clear() { SetItems({}); }

private:
    QStringList items_;
};

}  // namespace songdeck::search
