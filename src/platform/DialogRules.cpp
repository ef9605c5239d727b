/*
 * Applies a dialog's conventions in two ways: applyDialogRules strips default buttons once, and a
 * filter installed on the dialog handles the rest as events arrive. The filter acts only on events
 * sent to the dialog itself, so keys its controls accept are unaffected.
 */
#include "platform/DialogRules.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

namespace platform {
namespace {

class RuleFilter : public QObject
{
public:
    RuleFilter(QDialog& dialog, DialogRules rules)
        : QObject(&dialog), dialog_(dialog), rules_(rules)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &dialog_)
            return false;
        if (event->type() == QEvent::Show && !event->spontaneous() &&
            rules_.testFlag(DialogRule::CentredOnScreen)) {
            const QScreen* screen = dialog_.screen();
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            // With an available area of 1920x1080 at 0,0 and a 400x300 dialog, the centres are
            // 959,539 and 199,149, so it moves to 760,390.
            if (screen)
                dialog_.move(screen->availableGeometry().center() - dialog_.rect().center());
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            // Keys that reach the dialog itself: what its controls did not take.
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool swallowed =
                (key == Qt::Key_Escape && rules_.testFlag(DialogRule::EscapeStaysOpen)) ||
                ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
                 rules_.testFlag(DialogRule::NoDefaultButton));
            // Returning true keeps the key from QDialog, whose own handling would reject on Escape
            // or click a default button on Enter.
            if (swallowed) {
                event->accept();
                return true;
            }
        }
        return false;
    }

private:
    QDialog& dialog_;
    DialogRules rules_;
};

} // namespace

void applyDialogRules(QDialog& dialog, DialogRules rules)
{
    if (rules.testFlag(DialogRule::NoDefaultButton)) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            button->setAutoDefault(false);
            button->setDefault(false);
        }
    }
    // The dialog owns the filter as its child, so the filter does not outlive the dialog it refers
    // to.
    dialog.installEventFilter(new RuleFilter(dialog, rules));
}

} // namespace platform
