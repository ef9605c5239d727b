#pragma once
// The order of the category list: by name, with the user's locale's case-sensitive comparison.
// Names the locale deems equal fall back to their code points, so the order is always total.

#include <QCollator>
#include <QString>
#include <vector>

namespace category {

class CategoryOrder
{
public:
    CategoryOrder(); // the user's locale
    explicit CategoryOrder(const QLocale& locale);

    bool less(const QString& a, const QString& b) const;
    // The locale's comparison alone (as sort keys compare): below, at or above 0.
    int compare(const QString& a, const QString& b) const { return collator_.compare(a, b); }

    // The key that orders `name` among others; equal keys fall back to the names' code points.
    QCollatorSortKey sortKey(const QString& name) const { return collator_.sortKey(name); }

    // The permutation that puts `names` in order; sort keys are made once per name.
    std::vector<int> order(const std::vector<QString>& names) const;

private:
    QCollator collator_;
};

} // namespace category
