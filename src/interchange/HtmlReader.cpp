/*
 * Finds the JSON-LD scripts of a web page with the Gumbo parser and passes their text to
 * readJsonLd. readHtml checks the size, then parseOnDeepStack runs parse on a thread of its own
 * and waits for it, so the shared Parse needs no lock. The scripts are then read on the calling
 * thread, which is also where the sink is called. Recipes and skipped entries from all scripts are
 * gathered into one summary.
 */
#include "interchange/HtmlReader.h"

#include "interchange/JsonLdReader.h"

#include <gumbo.h>

#include <pthread.h>
#include <vector>

namespace interchange {
namespace {

// Parsing and freeing a page's tree go as deep as its elements nest, on the thread's stack; a
// thread of its own with a stack that room gives the deepest page a bounded size can have.
constexpr size_t kParseStack = 512u * 1024 * 1024;

// Carries the input to the parsing thread and the result back. It lives on the caller's stack,
// which holds because the caller joins the thread before it returns.
struct Parse
{
    // Only a view: the page's bytes must stay in place until the thread has been joined.
    QByteArrayView html;
    QList<QByteArray> scripts; // the text of each JSON-LD script, in page order
};

// The node must be an element, since v is a union and v.element is read without a test.
bool jsonLdScript(const GumboNode* node)
{
    if (node->v.element.tag != GUMBO_TAG_SCRIPT)
        return false;
    const GumboAttribute* type = gumbo_get_attribute(&node->v.element.attributes, "type");
    if (!type)
        return false;
    // Blanks around the value and its case do not matter: " Application/LD+JSON " matches too.
    return QByteArray(type->value).trimmed().toLower() == "application/ld+json";
}

// Has the signature pthread_create asks for; the result goes into the Parse behind arg, so the
// return value is not used.
void* parse(void* arg)
{
    auto* p = static_cast<Parse*>(arg);
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0; // the page's mistakes are of no use here
    GumboOutput* output =
        gumbo_parse_with_options(&options, p->html.data(), size_t(p->html.size()));
    // The tree walked with a list of its own, not the stack.
    std::vector<const GumboNode*> todo{output->document};
    while (!todo.empty()) {
        const GumboNode* node = todo.back();
        todo.pop_back();
        // Texts, comments and the like have no child list; reading one from the union would give
        // garbage.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_DOCUMENT &&
            node->type != GUMBO_NODE_TEMPLATE)
            continue;
        // A template node keeps its children in v.element as an element does; only the document
        // has a member of its own.
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        if (node->type == GUMBO_NODE_ELEMENT && jsonLdScript(node)) {
            QByteArray text;
            for (unsigned i = 0; i < children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(children.data[i]);
                if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA ||
                    child->type == GUMBO_NODE_WHITESPACE)
                    text += child->v.text.text;
            }
            p->scripts << text;
            // The script's text has been taken, so there is nothing below it to walk.
            continue;
        }
        // Pushed last to first, because the list is taken from its end: children A, B, C go in as
        // C, B, A and come out in page order.
        for (unsigned i = children.length; i > 0; --i)
            todo.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
    // The script texts were copied into QByteArrays, so nothing kept points into the tree.
    gumbo_destroy_output(&options, output);
    return nullptr;
}

// Runs the parse on a thread with room for the page's depth; false when no such thread could
// be made.
bool parseOnDeepStack(Parse& p)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_attr_setstacksize(&attr, kParseStack);
    pthread_t thread;
    const bool made = pthread_create(&thread, &attr, &parse, &p) == 0;
    pthread_attr_destroy(&attr);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

// The word must be given in lower case, as only the text is lowered.
bool startsWithNoCase(QByteArrayView text, QByteArrayView word)
{
    if (text.size() < word.size())
        return false;
    return QByteArray(text.data(), word.size()).toLower() == word;
}

} // namespace

bool isHtml(QByteArrayView head)
{
    // A UTF-8 byte order mark is three bytes long and is passed over before the blanks.
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() &&
           (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    const QByteArrayView rest = head.sliced(i);
    for (const char* start : {"<!doctype html", "<html", "<head", "<meta", "<script", "<!--"}) {
        if (startsWithNoCase(rest, start))
            return true;
    }
    return false;
}

ReadSummary readHtml(QByteArrayView html, const RecipeSink& take, const ReadLimits& limits,
                     const QString& address)
{
    ReadSummary summary;
    if (html.size() > limits.htmlBytes) {
        summary.failure = ReadProblem{
            QStringLiteral("The page is larger than %1 MB, more than a recipe page holds; it is "
                           "not read.")
                .arg(limits.htmlBytes / (1024 * 1024))};
        return summary;
    }
    Parse p{html, {}};
    if (!parseOnDeepStack(p)) {
        summary.failure = ReadProblem{QStringLiteral("The page could not be read: no thread "
                                                     "could be started for it.")};
        return summary;
    }
    // Counted here, before the sink is called, so that the end can tell a page without recipes
    // from one whose recipes were handed over.
    int recipes = 0;
    for (const QByteArray& script : p.scripts) {
        const ReadSummary s = readJsonLd(
            script,
            [&](ImportedRecipe&& r) {
                ++recipes;
                return take(std::move(r));
            },
            limits, address);
        summary.skipped << s.skipped;
        // The sink wants no more: the later scripts are not read, and what was skipped so far is
        // still reported.
        if (s.stopped) {
            summary.stopped = true;
            return summary;
        }
    }
    // Skipped entries already tell why nothing came, so the failure is set only when there are
    // neither recipes nor skipped entries.
    if (recipes == 0 && summary.skipped.isEmpty())
        summary.failure = ReadProblem{
            p.scripts.isEmpty()
                ? QStringLiteral("The page holds no recipe: it has no schema.org data (JSON-LD).")
                : QStringLiteral("The page holds no recipe: its schema.org data (JSON-LD) names "
                                 "no Recipe.")};
    return summary;
}

} // namespace interchange
