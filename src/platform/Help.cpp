/*
 * Shows help pages in a single viewer window and opens it on F1. A request, from the key or from
 * one of the show functions, is noted as the last request and goes to the viewer's open, which
 * adds it to the history and renders it. Rendering reads the help file afresh, looks for the topic
 * by its key and hands title and HTML to page, which also brings the window up. Back and Forward
 * render pages from the history without adding to it. The viewer is made on first need and made
 * again after it has been destroyed.
 */
#include "platform/Help.h"

#include "platform/IoError.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cerrno>

namespace platform::help {
namespace {

// Names of the dynamic properties that carry a window's context and file; setContext writes them,
// contextOf and fileOf read them.
const char* const kContext = "helpContext";
const char* const kFile = "helpFile";

struct Topic
{
    QString key;
    QString title;
    QString body;
};

// Splits the help file into topics in file order. "@@ 1001 A recipe window" gives the key "1001"
// and the title "A recipe window"; the lines up to the next "@@ " become its body. Lines before
// the first topic are dropped.
QList<Topic> parse(const QByteArray& bytes)
{
    QList<Topic> topics;
    const QString text = QString::fromUtf8(bytes);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("@@ "))) {
            const QString head = line.mid(3).trimmed();
            const qsizetype blank = head.indexOf(QLatin1Char(' '));
            // A head without a blank is all key and leaves the title empty.
            topics.append({blank < 0 ? head : head.left(blank),
                           blank < 0 ? QString() : head.mid(blank + 1).trimmed(),
                           {}});
        } else if (!topics.isEmpty()) {
            topics.last().body += line + QLatin1Char('\n');
        }
    }
    return topics;
}

const char* const kHelpOnHelp =
    "<h1>Using Help</h1><p>Press F1 in any window of Marjolet to read about that window. "
    "The Contents command of the Help menu lists every topic; click a topic's name to read it. "
    "The Back and Forward buttons at the top of this window return to the pages you have read "
    "and on again, and Contents shows the list of topics. Close this window when you are "
    "done.</p>";

// The page that Help on Help shows; not a topic of the help file.
// A window of its own, kept above the window it belongs to (a dialog's type makes it that
// window's transient), with the buttons of an ordinary window.
constexpr Qt::WindowFlags kViewerFlags = Qt::Dialog | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                         Qt::WindowCloseButtonHint;

// render tests for this key before it opens any file, so a topic of the same key in a help file
// would not be reached.
const QString kHelpOnHelpKey = QStringLiteral("helponhelp");
const QString kContentsKey = QStringLiteral("contents");

class Viewer : public QWidget
{
public:
    Viewer()
    {
        setObjectName(QStringLiteral("HelpViewer"));
        setWindowFlags(kViewerFlags);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(4, 4, 4, 4);
        contents_ = button(QStringLiteral("Contents"), QStringLiteral("&Contents"), buttons);
        back_ = button(QStringLiteral("Back"), QStringLiteral("&Back"), buttons);
        forward_ = button(QStringLiteral("Forward"), QStringLiteral("&Forward"), buttons);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        browser_ = new QTextBrowser(this);
        // The browser would otherwise try to load a "topic:" link as a document itself; the
        // handler below opens it as a topic of the current file, and links of other schemes do
        // nothing.
        browser_->setOpenLinks(false);
        layout->addWidget(browser_);
        QObject::connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() == QLatin1String("topic"))
                open(file_, url.path());
        });
        QObject::connect(contents_, &QPushButton::clicked, this,
                         [this] { open(file_, kContentsKey); });
        QObject::connect(back_, &QPushButton::clicked, this, [this] { go(-1); });
        QObject::connect(forward_, &QPushButton::clicked, this, [this] { go(1); });
        // Escape closes it, as it closes the recipe book: without a window manager there is no
        // other way to close it from the keyboard.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        escape->setContext(Qt::WindowShortcut);
        QObject::connect(escape, &QShortcut::activated, this, &QWidget::close);
        resize(560, 460);
        // Needs the three buttons to exist, so it comes last; with no page read yet it disables
        // them all.
        updateButtons();
    }

    // Shows a page and makes it the newest in the history: pages read forward of the one
    // shown are dropped, as a browser does.
    void open(const QString& file, const QString& key)
    {
        // With four pages read and the second showing (at_ is 1), this drops the third and fourth,
        // and the new page becomes index 2. On the first call at_ is -1, so the erased range is
        // empty.
        history_.erase(history_.begin() + (at_ + 1), history_.end());
        history_.append({file, key});
        at_ = int(history_.size()) - 1;
        render(file, key);
    }

    QString text() const { return browser_->toPlainText(); }

private:
    QPushButton* button(const QString& name, const QString& caption, QHBoxLayout* row)
    {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    }

    // Moves within the history and renders from it; open would cut off the pages ahead. A step
    // past either end is ignored.
    void go(int by)
    {
        const int to = at_ + by;
        if (to < 0 || to >= history_.size())
            return;
        at_ = to;
        render(history_[at_].first, history_[at_].second);
    }

    void updateButtons()
    {
        back_->setEnabled(at_ > 0);
        forward_->setEnabled(at_ + 1 < history_.size());
        contents_->setEnabled(!file_.isEmpty());
    }

    // Draws a page without touching the history, so that open and go can share it. A missing file
    // or topic still gives a page that says so.
    void render(const QString& file, const QString& key)
    {
        // An empty name keeps the file known before, so the Contents button still has one to lead
        // to.
        if (!file.isEmpty())
            file_ = file;
        if (key == kHelpOnHelpKey) {
            page(QStringLiteral("Using Help"), QString::fromLatin1(kHelpOnHelp));
            return;
        }
        // Read again for each page, so a change to the file shows at the next page.
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            page(QStringLiteral("Help"),
                 QStringLiteral("<h1>Help is not available</h1><p>The help file %1 could not be "
                                "opened: %2.</p>")
                     .arg(file.toHtmlEscaped(), systemText(errno).toHtmlEscaped()));
            return;
        }
        const QList<Topic> topics = parse(in.readAll());
        for (const Topic& t : topics) {
            // The first topic with the key wins if the file has it twice.
            if (t.key == key) {
                page(t.title, t.body);
                return;
            }
        }
        page(QStringLiteral("Help"),
             QStringLiteral("<h1>Topic not found</h1><p>The help file %1 has no topic %2.</p>")
                 .arg(file.toHtmlEscaped(), key.toHtmlEscaped()));
    }

    // Puts a page in the window and brings the window to the front. stayAbove has to come first,
    // since changing a window's parent hides it and show must follow.
    void page(const QString& title, const QString& html)
    {
        stayAbove();
        setWindowTitle(QStringLiteral("Marjolet Help - ") + title);
        browser_->setAccessibleName(title); // what a screen reader calls the text it reads
        browser_->setHtml(html);
        updateButtons();
        // Asked after stayAbove: a viewer that has just changed owner is hidden too, so it is
        // placed anew, while one that stays visible keeps the place the user gave it.
        const bool opening = !isVisible();
        QWidget::show();
        if (opening)
            placeBelowMenus(); // shown, its frame has its real size
        raise();
        activateWindow();
    }

    // The viewer belongs to the window it helps with and stays above it, never lost behind the
    // main window: to a dialog or box showing (which leaves it usable, as a dialog blocks every
    // window but its own), else to the main window.
    void stayAbove()
    {
        QWidget* over = QApplication::activeModalWidget();
        if (!over)
            over = mainWindow();
        // Reparents only on a real change, as setParent would hide the viewer each time. The flags
        // are passed again because setParent without them would turn the window into a plain
        // child. The new parent also owns the viewer and deletes it along with itself.
        if (over && over != parentWidget())
            setParent(over, kViewerFlags);
    }

    // Finds the visible main window among the top-level widgets, or null; if there are several,
    // the last one listed is taken.
    static QMainWindow* mainWindow()
    {
        QMainWindow* main = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible())
                main = m;
        }
        return main;
    }

    // The viewer opens at the right of the program's main window, below its menu bar, so the
    // menus stay in reach while help is read.
    void placeBelowMenus()
    {
        QMainWindow* main = mainWindow();
        if (!main || !main->centralWidget())
            return;
        // The central widget's area in screen coordinates, which leaves out the menu bar above it.
        const QRect below(main->centralWidget()->mapToGlobal(QPoint(0, 0)),
                          main->centralWidget()->size());
        QRect place(QPoint(), frameGeometry().size());
        place.moveTopRight(below.topRight());
        // Keeps the left edge inside when the viewer is wider than the area. With the area at x
        // 100 and 800 wide, a frame of 560 starts at 340; with an area 400 wide it would start at
        // -60, so it is moved to 100.
        if (place.left() < below.left())
            place.moveLeft(below.left());
        move(place.topLeft());
    }

    QTextBrowser* browser_;
    QPushButton* contents_;
    QPushButton* back_;
    QPushButton* forward_;
    QString file_;
    QList<QPair<QString, QString>> history_; // file and topic of each page read
    // Index in history_ of the page showing; -1 until the first is opened.
    int at_ = -1;
};

// The one viewer, held by a guarded pointer because the window it belongs to may delete it; the
// pointer then reads as null instead of dangling.
QPointer<Viewer>& viewer()
{
    static QPointer<Viewer> v;
    return v;
}

// The last request as text. Each show function overwrites it, while links and the viewer's buttons
// leave it alone.
QString& request()
{
    static QString r;
    return r;
}

// A new viewer starts with an empty history and no parent; page gives it one before showing it.
Viewer& ensureViewer()
{
    if (!viewer())
        viewer() = new Viewer;
    return *viewer();
}

class F1Filter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An application filter also sees the key on its way to the native window object, which is
        // not a widget; the type test lets that pass so that F1 is answered at the widget.
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !watched->isWidgetType())
            return false;
        const QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = QApplication::activeWindow();
        if (!focus)
            return false;
        const int context = contextOf(focus);
        // Without a context the key goes on to the widget as usual.
        if (context == 0)
            return false;
        showContext(fileOf(focus), context);
        return true;
    }
};

} // namespace

void setContext(QWidget* window, Context context, const QString& file)
{
    window->setProperty(kContext, int(context));
    window->setProperty(kFile, file);
}

// Climbs through the parents, past window borders too, so a dialog without a context takes that of
// the window it was made over. A stored 0 counts as none and the climb goes on.
int contextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kContext);
        if (v.isValid() && v.toInt() != 0)
            return v.toInt();
    }
    return 0;
}

// Stops at the first widget where the property is set, even to an empty name. setContext sets both
// properties together, so the file belongs to the context found.
QString fileOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kFile);
        if (v.isValid())
            return v.toString();
    }
    return {};
}

void install(QApplication& app)
{
    app.installEventFilter(new F1Filter(&app));
}

void showContext(const QString& file, int context)
{
    request() = QStringLiteral("context %1 %2").arg(context).arg(file);
    // The number in decimal is the topic's key: 1001 looks for "@@ 1001".
    ensureViewer().open(file, QString::number(context));
}

void showTopic(const QString& file, const QString& key)
{
    request() = QStringLiteral("topic %1 %2").arg(key, file);
    ensureViewer().open(file, key);
}

void showContents(const QString& file)
{
    request() = QStringLiteral("contents ") + file;
    ensureViewer().open(file, kContentsKey);
}

void showHelpOnHelp(const QString& file)
{
    request() = QStringLiteral("helponhelp");
    ensureViewer().open(file, kHelpOnHelpKey);
}

// Deletes the viewer with its history; with none there it does nothing, and a later request makes
// a new one.
void quit()
{
    delete viewer();
}

bool isShowing()
{
    return viewer() && viewer()->isVisible();
}

QString shownTitle()
{
    return viewer() ? viewer()->windowTitle() : QString();
}

QString shownText()
{
    return viewer() ? viewer()->text() : QString();
}

QString lastRequest()
{
    return request();
}

} // namespace platform::help
