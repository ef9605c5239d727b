#pragma once
// The help engine: our own viewer for the program's help file. Every window carries a help
// context number and a help file; F1 anywhere asks for the topic of the window that has the
// focus. The help file is plain text made of topics, each beginning with a line
//   @@ KEY Title
// where KEY is a context number or "contents", followed by the topic's body in HTML. A link
// "topic:1001" leads to another topic.

#include "platform/HelpContext.h"

#include <QString>

class QApplication;
class QWidget;

namespace platform::help {

// Gives a window its help context and help file.
void setContext(QWidget* window, Context context, const QString& file);
// The help context of the nearest window or widget above `widget` that has one; 0 if none.
int contextOf(const QWidget* widget);
QString fileOf(const QWidget* widget);

// Installs the F1 key on the application; once.
void install(QApplication& app);

// The engine's commands.
void showContext(const QString& file, int context);
// A topic by its key: a context number or a name ("printing").
void showTopic(const QString& file, const QString& key);
void showContents(const QString& file);
// Help on Help; `file` is the help file its Contents button leads to.
void showHelpOnHelp(const QString& file);
void quit();

// What the engine shows now, for tests: the window title and the plain text of the page.
bool isShowing();
QString shownTitle();
QString shownText();
// Every context asked for since start, most recent last.
QString lastRequest();

} // namespace platform::help
