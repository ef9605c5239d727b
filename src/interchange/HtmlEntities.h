#pragma once
// The character references of HTML ("&amp;", "&#39;", "&eacute;") in a text, as a browser shows
// them: web pages and the tools that write their schema.org data put them in its texts.

#include <QString>

namespace interchange {

// The text with each character reference replaced by what it stands for, as the HTML parser
// reads references in a page's text (named ones, numeric ones, the old names without their
// ";"). Whatever is no reference ("a & b", "&foo;") stays as written; markup stays text.
QString decodeEntities(const QString& text);

} // namespace interchange
