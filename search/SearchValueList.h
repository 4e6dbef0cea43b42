#pragma once
// A list of distinct values in the order they first came, as the library search keeps the
// library's artists, albums and titles. Two values are the same when their search keys are equal
// (SearchKey: letter case folded); the spelling that came first stays.
//
// Besides the values the list keeps, made when first asked for and kept until it changes, each
// value's key and the values' alphabetical order, so that a prefix filter over tens of thousands
// of values needs no text work but a comparison per value.
#include <QCollatorSortKey>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace songdeck::search {

class SearchValueList {
public:
    // Adds the value unless it is empty or the list holds it already; true when it was added.
    bool Add(const QString& value);
    // Appends the value with no test at all (the cache reader).
    void AddUnchecked(const QString& value);
    // Replaces the values by count values that are made when first asked for: fill appends
    // them, in order, to an empty list. A list read from its cache file is often never looked at
    // in a run (the titles of a large library are many), so its values wait in the file's text.
    void SetLater(qsizetype count, std::function<void(QStringList&)> fill);
    void Clear();
    int Count() const { return int(later_ ? laterCount_ : values_.size()); }
    // Value i, 1-based.
    const QString& Value(int i) const { return Values()[i - 1]; }
    const QStringList& Values() const
    {
        complete();
        return values_;
    }

    // The search key of value i, 1-based.
    const QString& Key(int i) const;
    // The 0-based positions of the values in alphabetical order (the user's locale, letter case
    // ignored; equal values in list order).
    const QVector<int>& SortedOrder() const;
    // Changes with every change of the list.
    quint64 Revision() const { return revision_; }

private:
    void complete() const;  // makes the values SetLater promised
    void completeKeys() const;

    mutable QStringList values_;
    mutable std::function<void(QStringList&)> later_;
    qsizetype laterCount_ = 0;
    quint64 revision_ = 0;
    // keys_[i] is the key of values_[i] for i below keys_.size(); keySet_ holds the first
    // keySetCount_ of them. Made when first needed, since a list read from its cache file is
    // often never added to.
    mutable QStringList keys_;
    mutable QSet<QString> keySet_;
    mutable qsizetype keySetCount_ = 0;
    mutable QVector<int> order_;  // empty while not made
};

}  // namespace songdeck::search
