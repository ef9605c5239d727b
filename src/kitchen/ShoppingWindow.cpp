/*
 * Holds the added recipes and the ticks in state_, and derives from them the merged lines in
 * shopping_ and the rows on screen. The constructor reads the state from the file, builds the
 * widgets and fills the list. Adding or clearing changes state_, then writes it, then rebuilds the
 * rows; a tick changes and writes state_ but leaves the rows as they stand. The text handed out
 * comes from shopping_ and the ticks, not from the rows.
 */
#include "kitchen/ShoppingWindow.h"

#include "platform/IoError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace kitchen {
namespace {

// The question Clear puts for a list of that many lines.
QString clearQuestion(qsizetype lines)
{
    return lines == 1 ? QStringLiteral("Clear the shopping list? Its 1 item will be removed.")
                      : QStringLiteral("Clear the shopping list? Its %1 items will be removed.")
                            .arg(lines);
}

// The line under the list: how many lines it has, from how many recipes.
QString countText(qsizetype lines, qsizetype recipes)
{
    // Tested on recipes, not lines: one recipe that yields no line still reads "0 lines from 1
    // recipe."
    if (recipes == 0)
        return QStringLiteral("No recipes added yet.");
    return (lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines)) +
           (recipes == 1 ? QStringLiteral(" from 1 recipe.")
                         : QStringLiteral(" from %1 recipes.").arg(recipes));
}

} // namespace

ShoppingWindow::ShoppingWindow(const QString& filePath, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(filePath), actions_(std::move(actions)),
      state_(readShoppingFile(filePath))
{
    setObjectName(QStringLiteral("ShoppingList"));
    setWindowTitle(QStringLiteral("Shopping List"));
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("Items"));
    list_->setAccessibleName(QStringLiteral("Shopping list"));
    count_ = new QLabel;
    count_->setObjectName(QStringLiteral("Count"));

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QLatin1String(name));
        return b;
    };
    print_ = button("Print", "&Print...");
    mail_ = button("Mail", "&E-mail...");
    export_ = button("Export", "E&xport...");
    clear_ = button("Clear", "C&lear");
    QPushButton* close = button("Close", "Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {print_, mail_, export_, clear_})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(count_);
    layout->addLayout(buttons);
    resize(fontMetrics().averageCharWidth() * 70, fontMetrics().height() * 24);

    // Each button gets its own copy of its callback, while the text is made at the click, so it
    // has the ticks of that moment. An empty callback leaves its button without effect.
    const auto hand = [this](const std::function<void(const QString&)>& to) {
        return [this, to] {
            if (to)
                to(plainText());
        };
    };
    connect(print_, &QPushButton::clicked, this, hand(actions_.print));
    connect(mail_, &QPushButton::clicked, this, hand(actions_.mail));
    connect(export_, &QPushButton::clicked, this, hand(actions_.exportText));
    connect(clear_, &QPushButton::clicked, this, [this] {
        if (!actions_.confirm ||
            !actions_.confirm(clearQuestion(qsizetype(shopping_.lines.size()))))
            return;
        // The ticks go with the recipes, so an ingredient added again later starts unticked.
        state_ = {};
        keep();
        refill();
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Escape closes it, as it closes the recipe book and the help: without a window manager
    // there is no other way to close it from the keyboard.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const QString key = item->data(Qt::UserRole).toString();
        const bool ticked = item->checkState() == Qt::Checked;
        // itemChanged tells of any change to a row, not just its tick; when the tick already
        // agrees with state_ there is nothing to write.
        if (ticked == state_.bought.contains(key))
            return;
        if (ticked)
            state_.bought << key;
        else
            state_.bought.removeAll(key);
        keep();
    });
    // Needs the list, the count label and the buttons to exist, as it sets them all.
    refill();
}

// A recipe added twice is held twice, so its amounts count twice and the line below counts two
// recipes.
void ShoppingWindow::add(const std::vector<ListedRecipe>& recipes)
{
    state_.recipes.insert(state_.recipes.end(), recipes.begin(), recipes.end());
    keep();
    refill();
}

QString ShoppingWindow::plainText() const
{
    return shoppingText(shopping_, state_.bought);
}

void ShoppingWindow::refill()
{
    shopping_ = shoppingLines(state_.recipes);
    // A row belongs to the list from its construction, so the calls below would emit itemChanged.
    // The check state is set before the key, so a ticked row would be recorded under an empty key.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const ShoppingLine& line : shopping_.lines) {
        auto* item = new QListWidgetItem(line.text, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Ticks are found by key, so they survive the rebuilding of the rows.
        item->setCheckState(state_.bought.contains(line.key) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, line.key);
        const QString from = shopping_.recipesOf(line);
        item->setToolTip(QStringLiteral("From ") + from);
        // Shown as "700 g butter  (Soup, Cake)"; the names are only in the row, not in line.text.
        item->setText(line.text + QStringLiteral("  (") + from + u')');
    }
    count_->setText(countText(qsizetype(shopping_.lines.size()), qsizetype(state_.recipes.size())));
    // A list of no line has nothing to print, send or write; Clear still forgets the recipes
    // added, lines or not.
    for (QPushButton* b : {print_, mail_, export_})
        b->setEnabled(!shopping_.lines.empty());
    clear_->setEnabled(!state_.recipes.empty());
}

// When the write throws IoError, state_ keeps the change, and the next change tries to write the
// whole state again.
void ShoppingWindow::keep()
{
    try {
        writeShoppingFile(path_, state_);
    } catch (const platform::IoError& e) {
        if (actions_.failed)
            actions_.failed(e.text());
    }
}

} // namespace kitchen
