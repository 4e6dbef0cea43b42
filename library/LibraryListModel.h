#pragma once
// The rows of the library list in memory, as the model behind the main window's list: thirteen
// fixed columns (the file name, then sub-items 1 to 12 of LibraryRow) and the album thumbnail as
// the first column's icon. The rows carry no check box: the commands act on the selection. Sorting reorders the rows in memory; the view only
// draws the rows it shows.
#include "library/LibraryRow.h"

#include <QAbstractItemModel>
#include <QMap>
#include <QVector>
#include <array>
#include <string>
#include <vector>

namespace songdeck::library {

class ThumbnailCache;

class LibraryListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    struct Entry {
        LibraryRow Row;
        int Icon = 0;  // a ThumbnailCache id; 0 the default icon
    };

    explicit LibraryListModel(ThumbnailCache* thumbnails = nullptr, QObject* parent = nullptr);

    // The caption a column starts with: "Filename", "Artist", ... "Filelength".
    static QString ColumnCaption(int column);
    // The text a row shows in a column: the row's own text, but the ID as its number and the
    // track as its number (ShownTrack: "3" for "03/12"). Sorting and finding go by these texts.
    static QString ColumnText(const LibraryRow& row, int column);
    // The row's own text of a column without a copy (the track as the row holds it); "" for the ID.
    static const QString& ColumnRef(const LibraryRow& row, int column);

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Captions and icons of the columns (any role); the number of columns never changes.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // ---- the rows (0-based positions in the list's current order) ----
    int Count() const { return int(entries_.size()); }
    const LibraryRow& Row(int row) const { return entries_[row].Row; }
    int RowIcon(int row) const { return entries_[row].Icon; }
    // The position of the row with that ID, -1 when none has it.
    int FindID(qint64 id) const;

    void SetRows(QVector<Entry> entries);  // replaces every row
    int Append(Entry entry);               // the new row's position
    // Room for rows in all, so that a long run of Append moves no row.
    void Reserve(int rows) { entries_.reserve(rows); }
    // New values for a row; its ID and icon stay.
    void SetRowValues(int row, const LibraryRow& values);
    void SetRowIcon(int row, int icon);
    void Remove(int row);
    // Removes the rows at these positions (any order; positions outside the list are passed
    // over). Many scattered rows go in one pass that resets the model, and with it the selection.
    void RemoveRows(std::vector<int> rows);
    void Clear();

    // ---- order ----
    // Folder order, file-name order inside a folder (the list's standard order).
    void SortFolderOrder();
    // By one column's text, stably. Texts compare without regard to letter case, with runs of
    // digits by their value ("Track 2" before "Track 10"); the tracks in the order of
    // TrackOrder.h.
    void SortByColumn(int column, Qt::SortOrder order);
    // Puts the rows in an order made elsewhere: order[i] is the present position of the row that
    // goes to position i (each position once). The list then counts as not sorted.
    void Reorder(const std::vector<int>& order);
    int SortColumn() const { return sortColumn_; }
    Qt::SortOrder SortOrder() const { return sortOrder_; }
    bool IsSorted() const { return sorted_; }

    // The first row from position from on whose file name (inSubItems false) or one of whose
    // sub-items (true) equals text without regard to letter case; -1 for none.
    int Find(const QString& text, bool inSubItems, int from) const;

signals:
    // The rows were sorted by that column in that order.
    void sorted(int column, Qt::SortOrder order);

private:
    bool inFolderOrder() const;  // the rows stand in SortFolderOrder's order
    // Reorders the rows: order[i] is the old position of the row that goes to position i.
    void applyOrder(const std::vector<int>& order);

    ThumbnailCache* thumbnails_;
    QVector<Entry> entries_;
    std::array<QMap<int, QVariant>, LibraryColumnCount> headers_;
    int sortColumn_ = ColFileName;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool sorted_ = false;
};

// The order the list sorts texts in: without regard to letter case, runs of digits by their
// value ("Track 2" before "Track 10"). Negative, 0 or positive.
int NaturalCompare(QStringView a, QStringView b);
// A key of a text in that order: two keys compare (code unit by code unit) as NaturalCompare
// compares their texts, at a cost that ends at the first difference whatever runs of digits the
// texts hold.
std::u16string NaturalSortKey(QStringView s);
// Equal without regard to letter case.
bool EqualIgnoringCase(QStringView a, QStringView b);

}  // namespace songdeck::library
