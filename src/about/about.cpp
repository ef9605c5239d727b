#include "about/about.h"

#include "about/AboutLinks.h"
#include "platform/DialogRules.h"
#include "platform/Help.h"
#include "platform/Hints.h"
#include "platform/ProgramDir.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

void styleAsLink(QLabel* label, int panelWidth)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128)); // navy
    label->setPalette(palette);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->adjustSize();
    // A longer link than the box was laid out for moves left rather than being cut off.
    const int room = panelWidth - 4 - label->width();
    if (label->x() > room)
        label->move(qMax(4, room), label->y());
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 213);

    ProductName->adjustSize();
    Version->adjustSize();
    Label1->setText(QLatin1String(about::kContactAddress));
    Label2->setText(QLatin1String(about::kWebPage));
    styleAsLink(Label1, Panel1->width());
    styleAsLink(Label2, Panel1->width());

    platform::hints::setHint(Label1, QStringLiteral("Click here to E-Mail me!"));
    platform::hints::setHint(Label2, QStringLiteral("Click here to visit my homepage!"));
    platform::hints::setHint(OKButton, QStringLiteral("Click here to continue"));
    platform::hints::setWindowShowsHints(this, true);

    opener_ = [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); };
    // Each link opens from a click, or from Enter or Space once Tab has taken the focus to it
    // (from OK, Tab goes to the mail link, then to the web page, then back to OK).
    connect(Label1, &platform::LinkLabel::activated, this, &TAboutBox::Label1Click);
    connect(Label2, &platform::LinkLabel::activated, this, &TAboutBox::Label2Click);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
    // Only OK closes the box from the keyboard (Enter, as the default button); Escape does not.
    platform::applyDialogRules(*this, platform::DialogRule::CentredOnScreen |
                                          platform::DialogRule::EscapeStaysOpen);

    FormCreate();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Each showing starts on OK, so Enter alone closes the box, whichever control had the
    // focus when it last closed.
    OKButton->setFocus();
    QDialog::showEvent(event);
}

void TAboutBox::FormCreate()
{
    platform::help::setContext(this, platform::help::Context::About, platform::helpFile());
}

void TAboutBox::Label1Click()
{
    OpenLink(QLatin1String(about::kMailLink));
}

void TAboutBox::Label2Click()
{
    OpenLink(QLatin1String(about::kWebPage));
}

void TAboutBox::OKButtonClick()
{
    accept();
}

void TAboutBox::OpenLink(const QString& link)
{
    opener_(link);
}

void TAboutBox::setLinkOpenerForTesting(std::function<void(const QString&)> opener)
{
    opener_ = std::move(opener);
}
