#pragma once
// The print style settings: process-wide for the run, owned by the main window, set at start-up
// to what the print style file kept (print/PrintStyleFile.h) or else to their defaults, replaced
// by the options dialog's OK and Apply, read by printing.

#include <QColor>
#include <QString>

namespace print {

enum class TitleStyle { Normal, Bold, Italic, Underline };

struct PrintStyle
{
    QString PrintFontName = QStringLiteral("Courier New");
    QColor PrintFontColor = QColor(0, 0, 0);
    int PrintFontSize = 12; // points
    TitleStyle PrintFontStyle = TitleStyle::Normal;

    bool operator==(const PrintStyle&) const = default;
};

} // namespace print
