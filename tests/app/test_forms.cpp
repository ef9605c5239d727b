// The forms laid out by hand (Options, the e-mail dialog, a recipe window), as shown: every
// caption fits its control and no control overlaps another. The same tests run at the default
// font and with the text larger (QT_FONT_DPI=144, the interface not scaled), where the forms grow
// with it; at the default font the other form tests check every rectangle as laid out.

#include "MainTests.h"

#include "mail/mail1.h"
#include "options/options.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The controls the form file placed, showing: the parts Qt makes inside a control have no name
// of their own, and a frame that only draws a line or a panel holds no text.
QList<QWidget*> controlsOf(QWidget* form)
{
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            !w->isVisible() || w->metaObject() == &QFrame::staticMetaObject ||
            w->metaObject() == &QWidget::staticMetaObject ||
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            out << w;
    }
    return out;
}

QString name(const QWidget* w)
{
    return w->objectName();
}

// How far from its start a text covers pixels, drawn in `fm`'s font.
int inkWidth(const QFontMetrics& fm, const QString& text)
{
    return text.isEmpty() ? 0 : fm.boundingRect(text).right() + 1;
}

// Where a control shows: a label only where its text is (the rest of it is blank room that a
// neighbour may cover).
QRect shownAt(QWidget* form, QWidget* w)
{
    QRect at(w->mapTo(form, QPoint(0, 0)), w->size());
    if (auto* label = qobject_cast<QLabel*>(w);
        label && (label->alignment() & Qt::AlignLeft) && !label->wordWrap())
        at.setWidth(std::min(at.width(), inkWidth(QFontMetrics(label->font()), label->text())));
    return at;
}

// What of a caption is cut: "" when it all fits.
QString cut(QWidget* w)
{
    const QFontMetrics fm(w->font());
    QString text;
    int room = 0;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        room = label->contentsRect().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text().remove(QLatin1Char('&'));
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        // A check box's text starts after its box; a push button's within its bevel's frame.
        room = qobject_cast<QCheckBox*>(w)
                   ? w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w) -
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, w)
                   : w->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, w);
    } else {
        // A field: a line of its text fits its height.
        if (w->height() < fm.height())
            return QStringLiteral("%1: its %2-pixel line in %3 pixels")
                .arg(name(w))
                .arg(fm.height())
                .arg(w->height());
        return {};
    }
    // The pixels the text covers (a glyph's advance may end in blank room).
    const int wide = inkWidth(fm, text);
    if (wide > room || fm.height() > w->height())
        return QStringLiteral("%1: \"%2\" is %3x%4, in %5x%6")
            .arg(name(w), text)
            .arg(wide)
            .arg(fm.height())
            .arg(room)
            .arg(w->height());
    return {};
}

} // namespace

using OpenForm = std::function<QWidget*(MainFixture&)>;
Q_DECLARE_METATYPE(OpenForm)

class TestForms : public QObject
{
    Q_OBJECT
private slots:
    // The dialog font the program starts with.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("MS Sans Serif"), 8)); }

    void captionsFitAndNothingOverlaps_data()
    {
        QTest::addColumn<OpenForm>("open");
        QTest::newRow("Options") << OpenForm(
            [](MainFixture& m) -> QWidget* { return &m.form->OptionsDialog(); });
        QTest::newRow("e-mail dialog")
            << OpenForm([](MainFixture& m) -> QWidget* { return &m.form->mailDialog(); });
        QTest::newRow("recipe window") << OpenForm([](MainFixture& m) -> QWidget* {
            m.trigger("FileNewItem");
            return m.form->documents().windows().value(0);
        });
    }

    void captionsFitAndNothingOverlaps()
    {
        QFETCH(OpenForm, open);
        MainFixture m;
        m.show();
        QWidget* form = open(m);
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The run with larger text has it indeed.
        if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
            QCOMPARE(form->logicalDpiY(), qEnvironmentVariableIntValue("QT_FONT_DPI"));

        QStringList cuts;
        QStringList overlaps;
        const QList<QWidget*> controls = controlsOf(form);
        QVERIFY(controls.size() > 4);
        for (QWidget* c : controls) {
            if (const QString why = cut(c); !why.isEmpty())
                cuts << why;
            // Within the dialog (a recipe window scrolls what it cannot show), and clear of
            // every other control.
            const QRect at = shownAt(form, c);
            if (form->isWindow() && !form->rect().contains(at))
                overlaps << name(c) + QStringLiteral(" outside the form");
            for (QWidget* other : controls) {
                if (other == c || name(other) < name(c))
                    continue;
                const QRect there = shownAt(form, other);
                if (at.intersects(there))
                    overlaps << name(c) + QLatin1Char('/') + name(other);
            }
        }
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(QLatin1String("; "))));
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QLatin1String("; "))));
        form->hide();
    }
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
