#pragma once
// A list of distinct values in the order they first came, as the library search keeps the
// library's artists, albums and titles. Two values are the same when they are equal once both
// are lower-cased; the spelling that came first stays.
#include <QSet>
#include <QString>
#include <QStringList>

namespace songdeck::search {

class SearchValueList {
public:
    // Adds the value unless it is empty or the list holds it already; true when it was added.
    bool Add(const QString& value);
    // Appends the value with no test at all (the cache reader).
    void AddUnchecked(const QString& value);
    void Clear();
    int Count() const { return int(values_.size()); }
    // Value i, 1-based.
    const QString& Value(int i) const { return values_[i - 1]; }
    const QStringList& Values() const { return values_; }

private:
    QStringList values_;
    // The values lower-cased, so that adding does not scan the list; made when first needed,
    // since a list read from its cache file is often never added to.
    QSet<QString> lowered_;
    qsizetype loweredCount_ = 0;  // values_ up to here are in lowered_
};

}  // namespace songdeck::search
