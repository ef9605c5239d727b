#include "interchange/PdfLinks.h"

#include <QMap>
#include <QRegularExpression>
#include <optional>

namespace interchange {
namespace {

// Where each object begins, from the cross-reference table at `xref` (one or more runs of
// twenty-byte entries, as the writer makes it). Empty when the table is not there.
QMap<int, qint64> objectOffsets(const QByteArray& pdf, qint64 xref)
{
    QMap<int, qint64> out;
    if (xref < 0 || xref >= pdf.size() || !QByteArrayView(pdf).sliced(xref).startsWith("xref"))
        return {};
    qsizetype at = pdf.indexOf('\n', xref) + 1;
    while (at > 0 && at < pdf.size() && !QByteArrayView(pdf).sliced(at).startsWith("trailer")) {
        const qsizetype lineEnd = pdf.indexOf('\n', at);
        if (lineEnd < 0)
            return {};
        const QList<QByteArray> run = pdf.mid(at, lineEnd - at).trimmed().split(' ');
        if (run.size() != 2)
            return {};
        const int first = run[0].toInt();
        const int count = run[1].toInt();
        at = lineEnd + 1;
        for (int i = 0; i < count; ++i, at += 20) {
            if (at + 20 > pdf.size())
                return {};
            const QByteArray entry = pdf.mid(at, 20);
            if (entry[17] == 'n')
                out[first + i] = entry.left(10).toLongLong();
        }
    }
    return out;
}

// The text of object `number`, up to its "endobj"; empty when there is none.
QByteArrayView objectText(const QByteArray& pdf, const QMap<int, qint64>& offsets, int number)
{
    const qint64 at = offsets.value(number, -1);
    const QByteArray head = QByteArray::number(number) + " 0 obj";
    if (at < 0 || !QByteArrayView(pdf).sliced(at).startsWith(head))
        return {};
    const qsizetype end = pdf.indexOf("endobj", at);
    if (end < 0)
        return {};
    return QByteArrayView(pdf).sliced(at + head.size(), end - at - head.size());
}

// The object numbers of "N 0 R" references in `text`, in order.
QList<int> references(QByteArrayView text)
{
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    QList<int> out;
    for (const auto& m : ref.globalMatch(QString::fromLatin1(text)))
        out << m.captured(1).toInt();
    return out;
}

// The number after `key` in `text`.
std::optional<qint64> numberAfter(QByteArrayView text, QByteArrayView key)
{
    const qsizetype at = text.lastIndexOf(key);
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    qsizetype j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9')
        ++j;
    if (j == i)
        return std::nullopt;
    return QByteArrayView(text).sliced(i, j - i).toLongLong();
}

QByteArray real(double v)
{
    return QByteArray::number(v, 'f', 2);
}

QByteArray xrefEntry(qint64 offset)
{
    return QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
}

} // namespace

QByteArray withLinks(const QByteArray& pdf, const QList<PdfLink>& links, const print::PdfPage& page)
{
    if (links.isEmpty())
        return pdf;
    // The trailer at the end: where the cross-reference table is, how many objects there are.
    const QByteArrayView tail = QByteArrayView(pdf).last(std::min<qsizetype>(pdf.size(), 1024));
    const auto xref = numberAfter(tail, "startxref");
    const auto size = numberAfter(tail, "/Size");
    const auto root = numberAfter(tail, "/Root");
    const auto info = numberAfter(tail, "/Info");
    if (!xref || !size || !root)
        return pdf;
    const QMap<int, qint64> objects = objectOffsets(pdf, *xref);
    // The pages in order, from the catalogue's page tree, and the list of annotations of each.
    const auto pagesRef = references(objectText(pdf, objects, int(*root))).value(0, -1);
    const QByteArrayView pagesText = objectText(pdf, objects, pagesRef);
    const qsizetype kids = pagesText.indexOf("/Kids");
    if (kids < 0)
        return pdf;
    const qsizetype kidsEnd = pagesText.indexOf(']', kids);
    if (kidsEnd < 0)
        return pdf;
    const QList<int> pages = references(pagesText.sliced(kids, kidsEnd - kids));
    QList<int> annots;
    for (int p : pages) {
        const auto a = numberAfter(objectText(pdf, objects, p), "/Annots");
        if (!a)
            return pdf;
        annots << int(*a);
    }

    // Device units to PDF points: the writer scales by 72 / resolution from the printable
    // area's corner; PDF counts upward from the page's foot.
    const QRectF paint = page.layout.paintRectPoints();
    const double height = page.layout.fullRectPoints().height();
    const double scale = 72.0 / std::max(1, page.resolution);

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    QMap<int, qint64> offsets; // object number -> its offset in the file
    QMap<int, QList<int>> onPage;
    int next = int(*size);
    for (const PdfLink& link : links) {
        if (link.page < 0 || link.page >= pages.size() || link.target < 0 ||
            link.target >= pages.size())
            continue;
        const double x1 = paint.left() + link.area.left() * scale;
        const double x2 = paint.left() + (link.area.left() + link.area.width()) * scale;
        const double y1 = height - (paint.top() + (link.area.top() + link.area.height()) * scale);
        const double y2 = height - (paint.top() + link.area.top() * scale);
        offsets[next] = out.size();
        out += QByteArray::number(next) + " 0 obj\n<<\n/Type /Annot\n/Subtype /Link\n/Rect [" +
               real(x1) + ' ' + real(y1) + ' ' + real(x2) + ' ' + real(y2) +
               "]\n/Border [0 0 0]\n/Dest [" + QByteArray::number(pages[link.target]) +
               " 0 R /XYZ null null null]\n>>\nendobj\n";
        onPage[link.page] << next;
        ++next;
    }
    for (auto it = onPage.cbegin(); it != onPage.cend(); ++it) {
        const int list = annots[it.key()];
        offsets[list] = out.size();
        QByteArray refs;
        for (int n : it.value())
            refs += QByteArray::number(n) + " 0 R ";
        out += QByteArray::number(list) + " 0 obj\n[ " + refs + "]\nendobj\n";
    }

    // A cross-reference section for what was added, in runs of consecutive numbers.
    const qint64 table = out.size();
    out += "xref\n";
    for (auto it = offsets.cbegin(); it != offsets.cend();) {
        auto run = it;
        int count = 0;
        while (run != offsets.cend() && run.key() == it.key() + count)
            ++run, ++count;
        out += QByteArray::number(it.key()) + ' ' + QByteArray::number(count) + '\n';
        for (; it != run; ++it)
            out += xrefEntry(it.value());
    }
    out += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " +
           QByteArray::number(*root) + " 0 R\n";
    if (info)
        out += "/Info " + QByteArray::number(*info) + " 0 R\n";
    out += "/Prev " + QByteArray::number(*xref) + "\n>>\nstartxref\n" + QByteArray::number(table) +
           "\n%%EOF\n";
    return out;
}

} // namespace interchange
