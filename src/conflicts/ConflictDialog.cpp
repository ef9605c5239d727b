/*
 * Shows two versions of a recipe side by side and reports which one the user keeps, changing
 * neither file itself. The constructor stores the paths, builds a column of widgets for each with
 * makeSide(), then fills both through load(), which also remembers the bytes it showed. A keep
 * button runs chosen(), which reads both files again and compares them with those bytes. If both
 * match, it sends the signal and closes; otherwise it reloads the columns and waits for another
 * press.
 */
#include "conflicts/ConflictDialog.h"

#include "platform/IoError.h"
#include "platform/SmallFile.h"
#include "recipe/RecipeFile.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace conflicts {
namespace {

// The largest recipe file shown; the book reads none larger either.
constexpr qsizetype kLargestShown = 16 * 1024 * 1024;

// The file's bytes, or none when it cannot be read (gone, not a file, too large, a read error).
std::optional<QByteArray> bytesOf(const QString& path)
{
    try {
        // The limit passed is one byte above the largest size shown, so a result of 16,777,217
        // bytes is known to be too large and is refused, while one of exactly 16,777,216 passes.
        std::optional<QByteArray> bytes = platform::readSmallFile(path, kLargestShown + 1);
        if (bytes && bytes->size() > kLargestShown)
            return std::nullopt;
        return bytes;
    } catch (const platform::IoError&) {
        return std::nullopt;
    }
}

// Turns each CR LF into a single line feed for display: "a\r\nb" becomes "a\nb". chosen() compares
// the raw bytes, so this cannot make a file look altered.
QString memoText(const QString& crlf)
{
    QString text = crlf;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace

ConflictDialog::ConflictDialog(const QString& original, const QString& copy, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ResolveConflict"));
    setWindowTitle(QStringLiteral("Resolve Conflict"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The paths must be set before makeSide(), which takes the box's title and tooltip from them.
    // Index 0 has to stay the original: original(), copy() and the button handlers rely on that
    // order.
    sides_[0].path = original;
    sides_[1].path = copy;

    auto* layout = new QVBoxLayout(this);
    // Both names go into one arg() call, which fills the places in a single pass, so a file name
    // that itself contains "%2" is left as it is.
    auto* intro = new QLabel(
        QStringLiteral("\"%1\" was changed on two machines before they met, and the other "
                       "version was kept as \"%2\". Keep one: it stays under \"%1\", and the "
                       "other goes to the trash.")
            .arg(QFileInfo(original).fileName(), QFileInfo(copy).fileName()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* both = new QHBoxLayout;
    both->addWidget(makeSide(sides_[0], QStringLiteral("Original")));
    both->addWidget(makeSide(sides_[1], QStringLiteral("Copy")));
    layout->addLayout(both, 1);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("ConflictNote"));
    note_->setWordWrap(true);
    note_->hide();
    layout->addWidget(note_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The keyboard starts on Cancel, so that Enter keeps both; Shift+Tab goes to "Keep This One"
    // of the copy, then of the file.
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    setTabOrder(sides_[0].keep, sides_[1].keep);
    setTabOrder(sides_[1].keep, cancel);
    cancel->setDefault(true);
    cancel->setFocus();

    connect(sides_[0].keep, &QPushButton::clicked, this, [this] { chosen(false); });
    connect(sides_[1].keep, &QPushButton::clicked, this, [this] { chosen(true); });
    for (Side& side : sides_)
        load(side);
    resize(760, 520);
}

// The side's widgets are named after it: "OriginalName", "CopyDirections", "KeepCopy", ...
QGroupBox* ConflictDialog::makeSide(Side& side, const QString& which)
{
    side.box = new QGroupBox(QFileInfo(side.path).fileName(), this);
    side.box->setToolTip(side.path);
    auto* form = new QFormLayout(side.box);
    side.about = new QLabel(side.box);
    side.about->setObjectName(which + QStringLiteral("About"));
    form->addRow(side.about);
    const auto line = [&](const QString& label, const char* name) {
        auto* edit = new QLineEdit(side.box);
        edit->setObjectName(which + QLatin1String(name));
        edit->setReadOnly(true);
        form->addRow(label, edit);
        return edit;
    };
    const auto memo = [&](const QString& label, const char* name) {
        auto* edit = new QPlainTextEdit(side.box);
        edit->setObjectName(which + QLatin1String(name));
        edit->setReadOnly(true);
        form->addRow(label, edit);
        return edit;
    };
    side.date = line(QStringLiteral("Date:"), "Date");
    side.name = line(QStringLiteral("Name:"), "Name");
    side.ingredients = memo(QStringLiteral("Ingredients:"), "Ingredients");
    side.directions = memo(QStringLiteral("Directions:"), "Directions");
    side.from = line(QStringLiteral("Recipe From:"), "From");
    side.keep = new QPushButton(QStringLiteral("Keep This One"), side.box);
    side.keep->setObjectName(QStringLiteral("Keep") + which);
    form->addRow(side.keep);
    return side.box;
}

void ConflictDialog::load(Side& side)
{
    // Without bytes the parser is not called and the fields stay as constructed, so a reload still
    // replaces what the side showed before.
    side.bytes = bytesOf(side.path);
    recipe::RecipeFields fields;
    const bool recipe =
        side.bytes && recipe::parseRecipe(*side.bytes, fields) == recipe::ReadOutcome::Loaded;
    if (!side.bytes)
        side.about->setText(QStringLiteral("The file cannot be read."));
    else if (!recipe)
        side.about->setText(QStringLiteral("The file is not a recipe file."));
    else
        side.about->setText(QStringLiteral("Changed %1")
                                .arg(QFileInfo(side.path).lastModified().toString(
                                    QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    side.date->setText(fields.date);
    side.name->setText(fields.name);
    side.ingredients->setPlainText(memoText(fields.ingredients));
    side.directions->setPlainText(memoText(fields.directions));
    side.from->setText(fields.from);
    // Having the bytes is enough: a file that is no recipe can still be kept, an unreadable one
    // cannot.
    side.keep->setEnabled(side.bytes.has_value());
}

void ConflictDialog::chosen(bool copy)
{
    bool same = true;
    for (Side& side : sides_) {
        // Two failed reads compare equal, so a side that was unreadable and still is does not stop
        // the other from being kept. A file that has since vanished, come back or changed by one
        // byte counts as changed.
        if (bytesOf(side.path) != side.bytes)
            same = false;
    }
    if (!same) {
        for (Side& side : sides_)
            load(side);
        note_->setText(QStringLiteral("A version changed since it was shown; here they are as "
                                      "they are now. Choose again."));
        note_->show();
        return;
    }
    // The signal goes out before accept(), while the dialog is still open, so a directly connected
    // listener can ask it for original() and copy().
    emit keep(copy);
    accept();
}

} // namespace conflicts
