/*
 * Keeps the promised values, their keys, the key set and the sorted order up to date only when
 * asked: each read first runs the pending fill, keys and the set catch up on demand, and any
 * change drops the sorted order and raises the revision.
 */
#include "search/SearchValueList.h"

#include "search/SearchKey.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace songdeck::search {

void SearchValueList::complete() const
{
    if (!later_)
        return;
    // The fill is moved out and later_ cleared before it runs, so Count and later calls see the
    // list as made.
    const auto fill = std::move(later_);
    later_ = nullptr;
    values_.reserve(laterCount_);
    fill(values_);
}

void SearchValueList::completeKeys() const
{
    complete();
    keys_.reserve(values_.size());
    // Keys are appended only for values added since the last call, starting at keys_.size().
    for (qsizetype i = keys_.size(); i < values_.size(); ++i)
        keys_.append(SearchKey(values_[i]));
}

bool SearchValueList::Add(const QString& value)
{
    if (value.isEmpty())
        return false;
    completeKeys();
    // Catches the set up with keys not yet in it, so the duplicate test sees every value.
    for (; keySetCount_ < keys_.size(); ++keySetCount_)
        keySet_.insert(keys_[keySetCount_]);
    QString key = SearchKey(value);
    if (keySet_.contains(key))
        return false;
    keySet_.insert(key);
    keys_.append(std::move(key));
    values_.append(value);
    keySetCount_ = keys_.size();
    order_.clear();
    ++revision_;
    return true;
}

void SearchValueList::AddUnchecked(const QString& value)
{
    complete();
    values_.append(value);
    order_.clear();
    ++revision_;
}

void SearchValueList::SetLater(qsizetype count, std::function<void(QStringList&)> fill)
{
    Clear();
    if (count > 0 && fill) {
        later_ = std::move(fill);
        laterCount_ = count;
    }
}

void SearchValueList::Clear()
{
    later_ = nullptr;
    laterCount_ = 0;
    values_.clear();
    keys_.clear();
    keySet_.clear();
    keySetCount_ = 0;
    order_.clear();
    ++revision_;
}

const QString& SearchValueList::Key(int i) const
{
    complete();
    // AddUnchecked appends values without keys, so the keys may lag behind.
    if (keys_.size() < values_.size())
        completeKeys();
    return keys_[i - 1];
}

const QVector<int>& SearchValueList::SortedOrder() const
{
    complete();
    // The order is reused while it covers every value; each change clears it to empty.
    if (order_.size() == values_.size())
        return order_;
    // The "C" locale has no alphabet of its own: it would order by character codes, putting
    // "Émile" after "Zappa".
    QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // One sort key per value: comparing keys is far cheaper than collating texts.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(values_.size());
    for (const QString& v : values_)
        keys.push_back(collator.sortKey(v));
    order_.resize(values_.size());
    std::iota(order_.begin(), order_.end(), 0);
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    return order_;
}

}  // namespace songdeck::search
