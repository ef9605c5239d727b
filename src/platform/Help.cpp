#include "platform/Help.h"

#include "platform/IoError.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cerrno>

namespace platform::help {
namespace {

const char* const kContext = "helpContext";
const char* const kFile = "helpFile";

struct Topic
{
    QString key;
    QString title;
    QString body;
};

QList<Topic> parse(const QByteArray& bytes)
{
    QList<Topic> topics;
    const QString text = QString::fromUtf8(bytes);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("@@ "))) {
            const QString head = line.mid(3).trimmed();
            const qsizetype blank = head.indexOf(QLatin1Char(' '));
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
    "Use Back and Forward in this window's context menu to return to pages you have read, and "
    "close this window when you are done.</p>";

class Viewer : public QWidget
{
public:
    Viewer()
    {
        setObjectName(QStringLiteral("HelpViewer"));
        setWindowFlag(Qt::Window);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        browser_ = new QTextBrowser(this);
        browser_->setOpenLinks(false);
        layout->addWidget(browser_);
        QObject::connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
            if (url.scheme() == QLatin1String("topic"))
                show(file_, url.path());
        });
        resize(560, 460);
    }

    void show(const QString& file, const QString& key)
    {
        file_ = file;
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
            if (t.key == key) {
                page(t.title, t.body);
                return;
            }
        }
        page(QStringLiteral("Help"),
             QStringLiteral("<h1>Topic not found</h1><p>The help file %1 has no topic %2.</p>")
                 .arg(file.toHtmlEscaped(), key.toHtmlEscaped()));
    }

    void page(const QString& title, const QString& html)
    {
        setWindowTitle(QStringLiteral("Marjolet Help - ") + title);
        browser_->setHtml(html);
        QWidget::show();
        raise();
        activateWindow();
    }

    QString text() const { return browser_->toPlainText(); }

private:
    QTextBrowser* browser_;
    QString file_;
};

QPointer<Viewer>& viewer()
{
    static QPointer<Viewer> v;
    return v;
}

QString& request()
{
    static QString r;
    return r;
}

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
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !watched->isWidgetType())
            return false;
        const QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = QApplication::activeWindow();
        if (!focus)
            return false;
        const int context = contextOf(focus);
        if (context == 0)
            return false;
        showContext(fileOf(focus), context);
        return true;
    }
};

} // namespace

void setContext(QWidget* window, int context, const QString& file)
{
    window->setProperty(kContext, context);
    window->setProperty(kFile, file);
}

int contextOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kContext);
        if (v.isValid() && v.toInt() != 0)
            return v.toInt();
    }
    return 0;
}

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
    ensureViewer().show(file, QString::number(context));
}

void showContents(const QString& file)
{
    request() = QStringLiteral("contents ") + file;
    ensureViewer().show(file, QStringLiteral("contents"));
}

void showHelpOnHelp()
{
    request() = QStringLiteral("helponhelp");
    ensureViewer().page(QStringLiteral("Using Help"), QString::fromLatin1(kHelpOnHelp));
}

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
