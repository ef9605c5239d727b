#pragma once
// What the printing tests share: the printer error box, a sample recipe, how a font and a
// written script are described, and what the real print dialog offers.

#include "PdfText.h"
#include "RecordingSurface.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"
#include "platform/Help.h"
#include "platform/QtDialogs.h"
#include "platform/textdevice/TextDevice.h"
#include "print/RecipePrint.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace printtests {

using platform::textdevice::DeviceFont;
using platform::textdevice::TextDevice;

inline const QString printerError =
    QStringLiteral("Error: Printer error!  Please fix the problem and try this operation again.");

inline recipe::RecipeFields pancakes()
{
    return {.date = QStringLiteral("1 May 2001"),
            .name = QStringLiteral("Pancakes"),
            .ingredients = QStringLiteral("2 eggs\r\n1 cup flour\r\nmilk"),
            .directions = QStringLiteral("Whisk everything."),
            .from = QStringLiteral("old cookbook")};
}

// "Courier New 14 #000000 bold": what a piece was drawn in.
inline QString describe(const DeviceFont& f)
{
    QString s = QStringLiteral("%1 %2 %3").arg(f.name).arg(f.size).arg(f.color.name());
    if (f.bold)
        s += QStringLiteral(" bold");
    if (f.italic)
        s += QStringLiteral(" italic");
    if (f.underline)
        s += QStringLiteral(" underline");
    return s;
}

// Writes `script` to an open device; "{N}" in it sets the font size to N points.
inline void writeScript(TextDevice& device, const QString& script)
{
    static const QRegularExpression marker(QStringLiteral("\\{(\\d+)\\}"));
    qsizetype at = 0;
    for (const QRegularExpressionMatch& m : marker.globalMatch(script)) {
        device.write(script.mid(at, m.capturedStart() - at));
        DeviceFont font = device.font();
        font.size = m.captured(1).toInt();
        device.setFont(font);
        at = m.capturedEnd();
    }
    device.write(script.mid(at));
}

// What the real print dialog offers with its options open: the entries of its printer list and,
// page by page, the choices of its options.
inline QStringList offeredBy(QPrintDialog* dialog)
{
    QStringList offered;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("&Options >>"))
            button->click();
    for (QComboBox* list : dialog->findChildren<QComboBox*>(QStringLiteral("printers")))
        for (int i = 0; i < list->count(); ++i)
            offered << QStringLiteral("printer ") + list->itemText(i);
    for (QTabWidget* pages : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            for (QRadioButton* choice : pages->widget(i)->findChildren<QRadioButton*>())
                if (choice->isVisibleTo(dialog))
                    offered << pages->tabText(i) + QStringLiteral(": ") + choice->text();
        }
    return offered;
}

// The tests print to files and to schedulers of their own: a printer of the machine's must
// never get a job from them, nor be the printer a QPrinter starts on.
inline void requireNoVisiblePrinter()
{
    QVERIFY2(QPrinterInfo::availablePrinterNames().isEmpty(),
             qPrintable("the machine's printers are visible: " +
                        QPrinterInfo::availablePrinterNames().join(", ") + " (ctest hides them)"));
    QCOMPARE(QPrinterInfo::defaultPrinterName(), QString());
}

} // namespace printtests
