#pragma once
// The about box: the product's name and version and two links to its maker, one that starts an
// e-mail and one that opens the web page. The main window creates it once and shows it with
// exec().

#include "ui_about.h"

#include <QDialog>
#include <functional>

class TAboutBox : public QDialog, private Ui::AboutBox
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void FormCreate();
    void Label1Click();
    void Label2Click();
    void OKButtonClick();
    // Hands `link` to the desktop to open; what comes of it is not looked at.
    void OpenLink(const QString& link);

    // Tests see the links handed on here instead of the desktop opening them.
    void setLinkOpenerForTesting(std::function<void(const QString&)> opener);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> opener_;
};
