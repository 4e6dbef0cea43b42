#pragma once
// Which library-list rows carry which artist, album and title, for the search's picks and for
// playing its matches. Made from the list's rows when first asked for after the list changed
// (a load, a sort, added, removed or rewritten rows) and kept until it changes again, so that a
// pick or a Play costs a look-up and a walk over the rows of one value instead of a pass over
// the whole library.
//
// Values are told apart by their search keys (SearchKey): a row carries a value when its
// column's key equals the value's key, so letter case does not count but a trailing blank does.
#include "search/SearchState.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>
#include <span>
#include <vector>

namespace songdeck::library {
class LibraryListModel;
}

namespace songdeck::search {

// A value picked in a field.
struct FieldValue {
    int Field = FieldArtist;
    QString Value;
};

class LibraryRowIndex {
public:
    explicit LibraryRowIndex(const library::LibraryListModel& list);

    // The 0-based positions, in list order, of the rows that carry every one of the values.
    QVector<int> MatchingRows(std::span<const FieldValue> values);
    // The text of a row's field as the list shows it.
    const QString& FieldText(int row, int field) const;
    // The list's column of a field.
    static int Column(int field);

private:
    struct FieldRows {
        QHash<QString, int> idOfKey;  // value id of each key
        QVector<int> valueOfRow;      // the value id of each row
        QVector<int> firstRow;        // rows of value id v: rows[firstRow[v] .. firstRow[v + 1])
        QVector<int> rows;
    };
    // A field's rows, made again when the list changed since they were made.
    const FieldRows& field(int f);

    const library::LibraryListModel& list_;
    QObject watcher_;  // the connections to the list live as long as the index
    // Each field is made when a pick first needs it: a level-1 pick needs only its own field.
    bool dirty_[3] = {true, true, true};
    FieldRows fields_[3];
};

}  // namespace songdeck::search
