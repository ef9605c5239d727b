// The forms as shown (Options, the e-mail dialog and its server settings, a recipe window, the
// Find and Replace boxes, the category manager): every caption fits its control and no control
// overlaps another. The same tests run at the default font and with the text larger
// (QT_FONT_DPI=144, the interface not scaled), where the forms grow with it; at the default font
// the other form tests check every rectangle as laid out.

#include "MainTests.h"

#include "category/newcate.h"
#include "mail/ServerSettingsDialog.h"
#include "mail/mail1.h"
#include "options/options.h"
#include "platform/InputBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTreeView>

namespace {

// The controls the form placed, showing: the parts Qt makes inside a control have no name of
// their own (but for the buttons of a row of standard buttons), and a frame that only draws a
// line or a panel holds no text.
QList<QWidget*> controlsOf(QWidget* form)
{
    QList<QWidget*> out;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const bool standardButton =
            qobject_cast<QDialogButtonBox*>(w->parentWidget()) && qobject_cast<QAbstractButton*>(w);
        if ((w->objectName().isEmpty() && !standardButton) ||
            w->objectName().startsWith(QLatin1String("qt_")) || !w->isVisible() ||
            w->metaObject() == &QFrame::staticMetaObject ||
            w->metaObject() == &QWidget::staticMetaObject ||
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QTreeView*>(w) || qobject_cast<QTableView*>(w) ||
            qobject_cast<QMenuBar*>(w))
            out << w;
    }
    return out;
}

QString name(const QWidget* w)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && w->objectName().isEmpty())
        return button->text().remove(QLatin1Char('&'));
    return w->objectName();
}

// A caption as shown: "&" marks the letter underlined, "&&" shows one "&".
QString withoutMnemonic(QString text)
{
    static const QRegularExpression mark(QStringLiteral("&(.)"));
    return text.replace(mark, QStringLiteral("\\1"));
}

// The blank a one-line edit leaves at either end of its text.
constexpr int kEditMargin = 2;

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

// The column headings of `view` that do not fit their sections: "" when all fit.
QString cutHeadings(const QAbstractItemView& view, const QHeaderView* header)
{
    if (header->isHidden())
        return {};
    const QFontMetrics fm(header->font());
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    QStringList cuts;
    for (int i = 0; i < header->count(); ++i) {
        const QString text = view.model()->headerData(i, Qt::Horizontal).toString();
        const int room = header->sectionSize(i) - 2 * margin;
        const int wide = inkWidth(fm, text);
        if (wide > room || fm.height() > header->height())
            cuts << QStringLiteral("%1: heading \"%2\" is %3x%4, in %5x%6")
                        .arg(name(&view), text)
                        .arg(wide)
                        .arg(fm.height())
                        .arg(room)
                        .arg(header->height());
    }
    return cuts.join(QLatin1String("; "));
}

// What of a caption is cut: "" when it all fits.
QString cut(QWidget* w)
{
    const QFontMetrics fm(w->font());
    QString text;
    int room = 0;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->buddy() ? withoutMnemonic(label->text()) : label->text();
        room = label->contentsRect().width();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = withoutMnemonic(button->text());
        QStyleOptionButton option;
        option.initFrom(button);
        const QStyle* style = button->style();
        // A check box's text starts after its box; a push button's within its bevel's frame.
        room = qobject_cast<QCheckBox*>(w)
                   ? w->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w) -
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, w)
                   : w->width() - 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, w);
    } else if (auto* view = qobject_cast<QTreeView*>(w)) {
        // A list: its column headings, each within its section's margins.
        return cutHeadings(*view, view->header());
    } else if (auto* table = qobject_cast<QTableView*>(w)) {
        return cutHeadings(*table, table->horizontalHeader());
    } else if (auto* list = qobject_cast<QComboBox*>(w); list && !list->isEditable()) {
        // A list to choose from: each of its choices within the part that shows the choice.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.frame = list->hasFrame();
        room =
            list->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                .width();
        for (int i = 0; i < list->count(); ++i) {
            if (const int wide = inkWidth(fm, list->itemText(i)); wide > room)
                return QStringLiteral("%1: \"%2\" is %3 wide, in %4")
                    .arg(name(w), list->itemText(i))
                    .arg(wide)
                    .arg(room);
        }
        text = list->currentText();
    } else if (auto* number = qobject_cast<QSpinBox*>(w)) {
        // A number field: its widest number within the part that shows it, less its edit's
        // margins.
        QStyleOptionSpinBox option;
        option.initFrom(number);
        option.frame = number->hasFrame();
        option.buttonSymbols = number->buttonSymbols();
        option.subControls = QStyle::SC_All;
        room =
            number->style()
                ->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, number)
                .width() -
            2 * kEditMargin;
        text = number->prefix() + QString::number(number->maximum()) + number->suffix();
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

// The input box the program showed last, as the program's dialogs show it.
QWidget* askedBox(MainFixture& m)
{
    const ScriptedDialogs::Shown asked = m.dialogs.shown.value(m.dialogs.shown.size() - 1);
    if (asked.kind != ScriptedDialogs::Kind::Input)
        return nullptr;
    return new platform::InputBox(m.form.get(), asked.caption, asked.text, asked.initial);
}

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
        // How many controls the form shows at least: what is measured is there.
        QTest::addColumn<int>("least");
        QTest::newRow("Options") << OpenForm([](MainFixture& m) -> QWidget* {
            return &m.form->OptionsDialog();
        }) << 5;
        QTest::newRow("e-mail dialog")
            << OpenForm([](MainFixture& m) -> QWidget* { return &m.form->mailDialog(); }) << 5;
        QTest::newRow("recipe window") << OpenForm([](MainFixture& m) -> QWidget* {
            m.trigger("FileNewItem");
            return m.form->documents().windows().value(0);
        }) << 5;
        QTest::newRow("server settings") << OpenForm([](MainFixture& m) -> QWidget* {
            auto* settings = new TServerSettings(&m.form->mailDialog());
            // Every row shown, the user name's too.
            settings->findChild<QComboBox*>(QStringLiteral("Security"))->setCurrentIndex(1);
            settings->findChild<QComboBox*>(QStringLiteral("Authentication"))->setCurrentIndex(1);
            return settings;
        }) << 10;
        QTest::newRow("category manager")
            << OpenForm([](MainFixture& m) -> QWidget* { return &m.form->category(); }) << 2;
        // The input boxes as the commands ask for them.
        QTest::newRow("Find") << OpenForm([](MainFixture& m) -> QWidget* {
            m.trigger("FileNewItem");
            m.dialogs.answerInput(std::nullopt);
            m.trigger("Find1");
            return askedBox(m);
        }) << 4;
        QTest::newRow("Replace, the word") << OpenForm([](MainFixture& m) -> QWidget* {
            m.trigger("FileNewItem");
            m.dialogs.answerInput(std::nullopt);
            m.trigger("Replace1");
            return askedBox(m);
        }) << 4;
        QTest::newRow("Replace, its replacement") << OpenForm([](MainFixture& m) -> QWidget* {
            m.trigger("FileNewItem");
            m.dialogs.answerInput(QStringLiteral("salt"));
            m.dialogs.answerInput(std::nullopt);
            m.trigger("Replace1");
            return askedBox(m);
        }) << 4;
    }

    void captionsFitAndNothingOverlaps()
    {
        QFETCH(OpenForm, open);
        QFETCH(int, least);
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
        QVERIFY2(controls.size() >= least, qPrintable(QString::number(controls.size())));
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
