#pragma once
// The bounds every reader of outside files keeps, so that no input, however made, costs more
// than they allow: a file larger than a recipe archive is refused before it is read, and no
// line, field or recipe grows past its bound.

#include <QtGlobal>

namespace interchange {

struct ReadLimits
{
    qint64 fileBytes = 512ll * 1024 * 1024;    // a 100,000-recipe archive is a tenth of this
    qint64 documentBytes = 64ll * 1024 * 1024; // JSON and XML, which are read whole
    qint64 htmlBytes = 8ll * 1024 * 1024;      // a web page: its tree takes many times that
    qsizetype lineBytes = 64 * 1024;
    qsizetype recipeBytes = 4 * 1024 * 1024;
    qsizetype fieldChars = 1024 * 1024;
    int depth = 64; // nesting of JSON, XML and HTML
};

} // namespace interchange
