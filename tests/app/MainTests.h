/*
 * Keeps the expected values as inline constants, so that several sources can include them and a
 * changed text is corrected once. Each message starts with Error or Confirm, as the scripted
 * dialogs list it.
 */
#pragma once
// What the main window's tests share: the fixture, the boxes' texts and a small recipe file.

#include "Fixture.h"

#include "platform/IoError.h"
#include "platform/ProgramDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>

inline const QString kTooMany =
    QStringLiteral("Error: Too many windows open, please close one before trying this operation "
                   "again.");
inline const QString kAskSave = QStringLiteral("Confirm: Do you wish to save your changes?");
inline const QString kCannotSave = QStringLiteral("Error: An error occurred while saving.");
inline const QString kInvalid =
    QStringLiteral("Error: File cannot be opened!  Invalid format (it may not be an MJL record).");
inline const QString kCannotRead =
    QStringLiteral("Error: File could not be read from!  Please make sure the file exists.");
inline const QString kCannotWriteIni = QStringLiteral(
    "Error: File could not be written to!  Please make sure you have enough drive space.");

// Five fields, date, name, ingredients, directions and source, each followed by two zero bytes;
// here the first and last are empty. The length 28 is given because a QByteArray built from the
// bare literal would stop at its first zero byte.
inline const QByteArray kTea("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0", 28);

inline bool visible(TMainForm& f, const char* name)
{
    return f.item(QLatin1String(name))->isVisible();
}

inline bool enabled(TMainForm& f, const char* name)
{
    return f.item(QLatin1String(name))->isEnabled();
}
