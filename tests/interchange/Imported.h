#pragma once
// What the reader tests compare: a recipe as the import list would show it, its five fields,
// its categories and what it could not take over, one value that QCOMPARE prints in full.

#include "interchange/ImportedRecipe.h"

#include <QBuffer>
#include <QStringList>
#include <QtTest>

// The five fields by name, then categories and what was left out.
inline QStringList shown(const interchange::ImportedRecipe& r)
{
    return {"date=" + r.fields.date,
            "name=" + r.fields.name,
            "ingredients=" + r.fields.ingredients,
            "directions=" + r.fields.directions,
            "from=" + r.fields.from,
            "categories=" + r.categories.join(u'|'),
            "left out=" + r.leftOut.join(u'|')};
}

inline QStringList expected(const QString& date, const QString& name,
                            const QStringList& ingredients, const QStringList& directions,
                            const QString& from, const QStringList& categories = {},
                            const QStringList& leftOut = {})
{
    return {"date=" + date,
            "name=" + name,
            "ingredients=" + ingredients.join("\r\n"),
            "directions=" + directions.join("\r\n"),
            "from=" + from,
            "categories=" + categories.join(u'|'),
            "left out=" + leftOut.join(u'|')};
}

// A line whose second column begins at column 41.
inline QByteArray twoColumns(const QByteArray& left, const QByteArray& right)
{
    return left.leftJustified(41, ' ') + right;
}

inline QString u8text(const char8_t* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

inline QByteArray u8bytes(const char8_t* text)
{
    return QByteArray(reinterpret_cast<const char*>(text));
}
