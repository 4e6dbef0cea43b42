#include "search/SearchValueList.h"

namespace songdeck::search {

bool SearchValueList::Add(const QString& value)
{
    if (value.isEmpty())
        return false;
    const QString lower = value.toLower();
    if (lowered_.contains(lower))
        return false;
    lowered_.insert(lower);
    values_.append(value);
    return true;
}

void SearchValueList::AddUnchecked(const QString& value)
{
    lowered_.insert(value.toLower());
    values_.append(value);
}

void SearchValueList::Clear()
{
    values_.clear();
    lowered_.clear();
}

}  // namespace songdeck::search
