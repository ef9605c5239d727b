/*
 * Builds one row, the text and then two buttons, and passes each click on as a signal; the bar
 * neither hides itself nor reads a file, so the receiver must do both.
 */
#include "recipe/watch/ChangedBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace recipe::watch {

ChangedBar::ChangedBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("DiskChangedBar"));
    setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint its background role; the label takes the matching
    // text role below, so the two contrast in any sensible palette.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* text = new QLabel(
        QStringLiteral("The file was changed by another program. Your changes are kept here."),
        this);
    text->setObjectName(QStringLiteral("DiskChangedText"));
    text->setWordWrap(true);
    text->setForegroundRole(QPalette::ToolTipText);
    reload_ = new QPushButton(QStringLiteral("Reload"), this);
    reload_->setObjectName(QStringLiteral("ReloadButton"));
    keep_ = new QPushButton(QStringLiteral("Keep mine"), this);
    keep_->setObjectName(QStringLiteral("KeepMineButton"));
    // In a dialog Qt makes push buttons auto-default, and Enter could then press one.
    for (QPushButton* b : {reload_, keep_})
        b->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(text, 1);
    layout->addWidget(reload_);
    layout->addWidget(keep_);
    setAccessibleName(text->text());
    connect(reload_, &QPushButton::clicked, this, &ChangedBar::reloadChosen);
    connect(keep_, &QPushButton::clicked, this, &ChangedBar::keepChosen);
}

} // namespace recipe::watch
