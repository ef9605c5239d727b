#include "interchange/HtmlEntities.h"

#include <gumbo.h>

namespace interchange {

QString decodeEntities(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    // Read as the text of a <textarea>, where the parser takes references and no markup; each
    // "<" goes in as a reference of its own, so that no end tag can close it early.
    QByteArray bytes = text.toUtf8();
    bytes.replace('<', "&lt;");
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.fragment_context = GUMBO_TAG_TEXTAREA;
    GumboOutput* output =
        gumbo_parse_with_options(&options, bytes.constData(), size_t(bytes.size()));
    QByteArray decoded;
    const GumboVector& children = output->root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
            decoded += child->v.text.text;
    }
    gumbo_destroy_output(&options, output);
    return QString::fromUtf8(decoded);
}

} // namespace interchange
