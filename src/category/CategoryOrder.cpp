/*
 * Sorts names with a collator whose case, number and punctuation settings are fixed here. less()
 * and order() break ties alike, so both give one order.
 */
#include "category/CategoryOrder.h"

#include <algorithm>
#include <numeric>

namespace category {

CategoryOrder::CategoryOrder() : CategoryOrder(QLocale()) {}

CategoryOrder::CategoryOrder(const QLocale& locale) : collator_(locale)
{
    collator_.setCaseSensitivity(Qt::CaseSensitive);
    collator_.setNumericMode(false);
    collator_.setIgnorePunctuation(false);
}

bool CategoryOrder::less(const QString& a, const QString& b) const
{
    const int c = collator_.compare(a, b);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

std::vector<int> CategoryOrder::order(const std::vector<QString>& names) const
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QString& name : names)
        keys.push_back(collator_.sortKey(name));
    // Positions are sorted, not the names: "Soups", "Bread", "Cakes" give 1, 2, 0, the first entry
    // being the position of the name that comes first.
    std::vector<int> index(names.size());
    std::iota(index.begin(), index.end(), 0);
    std::sort(index.begin(), index.end(), [&](int a, int b) {
        const int c = keys[a].compare(keys[b]);
        if (c != 0)
            return c < 0;
        return QString::compare(names[a], names[b], Qt::CaseSensitive) < 0;
    });
    return index;
}

} // namespace category
