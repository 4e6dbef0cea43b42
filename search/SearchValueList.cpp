#include "search/SearchValueList.h"

namespace songdeck::search {

bool SearchValueList::Add(const QString& value)
{
    if (value.isEmpty())
        return false;
    for (; loweredCount_ < values_.size(); ++loweredCount_)
        lowered_.insert(values_[loweredCount_].toLower());
    const QString lower = value.toLower();
    if (lowered_.contains(lower))
        return false;
    lowered_.insert(lower);
    values_.append(value);
    loweredCount_ = values_.size();
    return true;
}

void SearchValueList::AddUnchecked(const QString& value) { values_.append(value); }

void SearchValueList::Clear()
{
    values_.clear();
    lowered_.clear();
    loweredCount_ = 0;
}

}  // namespace songdeck::search
