/*
 * Shows a recipe's ingredients beside a scaled copy that follows each change of the controls. The
 * signals lead to rescale, which asks refusal whether the input is usable and then fills the
 * scaled pane, the message and the state of the buttons. scaledText gets its factor from factor,
 * which itself asks refusal first, so the message and the result rest on one test. ingredients_
 * keeps the CR LF original, and the scaled text is worked out from it anew each time rather than
 * read back from a pane.
 */
#include "kitchen/ScaleDialog.h"

#include "kitchen/IngredientLine.h"
#include "kitchen/Scale.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace kitchen {

namespace {

// The most servings scaled from or to: with amounts of kMostDigits digits, scaled ones stay
// within what the lines can be written with.
constexpr int kMostServings = 1000;
// The servings fields take a number this large as typed, so one above kMostServings is shown
// and refused in words rather than cut short by a key that does nothing.
constexpr int kLargestServingsTyped = 999999999;

const QString kNoFactor = QStringLiteral("Type a number above zero, such as 2, 1.5 or ½.");

QString factorTooLarge()
{
    // Writes the limit as a row of nines, as many as a number may have digits, so the message
    // follows kMostDigits.
    return QStringLiteral("The factor is too large: type a number up to %1.")
        .arg(QString(kMostDigits, u'9'));
}

QString tooManyServings()
{
    return QStringLiteral("That is too many servings: type a number up to %1.").arg(kMostServings);
}

// Only for the panes and the clipboard; printing and the recipe get the CR LF text. The copy is
// needed because replace changes the string it is called on.
QString shownText(const QString& crlf)
{
    QString text = crlf;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QPlainTextEdit* pane(const char* name)
{
    auto* p = new QPlainTextEdit;
    p->setObjectName(QLatin1String(name));
    p->setReadOnly(true);
    // Unwrapped, each ingredient keeps to one row, so the original and the scaled text break at
    // the same places.
    p->setLineWrapMode(QPlainTextEdit::NoWrap);
    p->setTabChangesFocus(true);
    return p;
}

// A choice's mnemonic chooses it and takes the user on to its field, ready to type over what
// is there: the choice alone is nothing to type into.
class ChoiceMnemonic : public QObject
{
public:
    // The choice becomes the parent and deletes this object, which is why the dialog creates it
    // without keeping a pointer. The field is not owned and has to live as long as the choice
    // receives events.
    ChoiceMnemonic(QRadioButton* choice, QAbstractSpinBox* field)
        : QObject(choice), choice_(choice), field_(field)
    {
        choice->installEventFilter(this);
    }
    // The combo box must already be editable: otherwise lineEdit() is null and there is no field
    // to go to.
    ChoiceMnemonic(QRadioButton* choice, QComboBox* field)
        : QObject(choice), choice_(choice), field_(field->lineEdit())
    {
        choice->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // An ambiguous shortcut, one that several widgets share, is left to Qt's own handling, as
        // is one whose field is disabled and could not take the focus.
        if (watched != choice_ || event->type() != QEvent::Shortcut ||
            static_cast<QShortcutEvent*>(event)->isAmbiguous() || !field_->isEnabled())
            return QObject::eventFilter(watched, event);
        choice_->setChecked(true);
        field_->setFocus(Qt::ShortcutFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field_))
            edit->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(field_))
            spin->selectAll();
        // Handled here in full; passed on, the event would also set off the button's own click.
        return true;
    }

private:
    QRadioButton* choice_;
    QWidget* field_;
};

} // namespace

// Gives the controls their first values before connecting any signal, so that setting up neither
// switches the choice to servings nor calls rescale on widgets not yet made.
ScaleDialog::ScaleDialog(const QString& ingredients, std::optional<int> servings, Actions actions,
                         QWidget* parent)
    : QDialog(parent), ingredients_(ingredients), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("ScaleRecipe"));
    setWindowTitle(QStringLiteral("Scale Recipe"));

    byFactor_ = new QRadioButton(QStringLiteral("By a &factor:"));
    byFactor_->setObjectName(QStringLiteral("ByFactor"));
    factor_ = new QComboBox;
    factor_->setObjectName(QStringLiteral("Factor"));
    factor_->setEditable(true);
    factor_->addItems({QStringLiteral("½"), QStringLiteral("2"), QStringLiteral("3")});
    factor_->setCurrentIndex(1);
    factor_->setAccessibleName(QStringLiteral("Factor"));
    // The list's edit field takes the keys: a screen reader names it as the list.
    factor_->lineEdit()->setAccessibleName(factor_->accessibleName());

    byServings_ = new QRadioButton(QStringLiteral("From &servings:"));
    byServings_->setObjectName(QStringLiteral("ByServings"));
    from_ = new QSpinBox;
    from_->setObjectName(QStringLiteral("FromServings"));
    from_->setAccessibleName(QStringLiteral("From servings"));
    to_ = new QSpinBox;
    to_->setObjectName(QStringLiteral("ToServings"));
    to_->setAccessibleName(QStringLiteral("To servings"));
    // The lower bound of 1 keeps the divisor in factor() from being zero, and lifts a stated
    // number below 1 to 1.
    for (QSpinBox* box : {from_, to_})
        box->setRange(1, kLargestServingsTyped);
    from_->setValue(servings.value_or(4));
    // Starts at double, like the factor 2 chosen above: 4 gives 8. Halving the limit first keeps
    // the result within it, so 700 gives 1000 and not 1400, and the product cannot overflow.
    to_->setValue(std::min(from_->value(), kMostServings / 2) * 2);
    auto* toLabel = new QLabel(QStringLiteral("&to:"));
    toLabel->setBuddy(to_);

    convert_ = new QCheckBox(QStringLiteral("Con&vert between metric and US measures"));
    convert_->setObjectName(QStringLiteral("Convert"));

    original_ = pane("Original");
    original_->setPlainText(shownText(ingredients_));
    scaled_ = pane("Scaled");
    auto* originalLabel = new QLabel(QStringLiteral("&Ingredients:"));
    originalLabel->setBuddy(original_);
    auto* scaledLabel = new QLabel(QStringLiteral("Sc&aled:"));
    scaledLabel->setBuddy(scaled_);

    message_ = new QLabel;
    message_->setObjectName(QStringLiteral("Message"));

    auto* buttons = new QDialogButtonBox;
    copy_ = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy_->setObjectName(QStringLiteral("Copy"));
    print_ = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::ActionRole);
    print_->setObjectName(QStringLiteral("Print"));
    put_ = buttons->addButton(QStringLiteral("Put into the &Recipe"), QDialogButtonBox::AcceptRole);
    put_->setObjectName(QStringLiteral("PutIntoRecipe"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("Close"));

    auto* how = new QGridLayout;
    how->addWidget(byFactor_, 0, 0);
    how->addWidget(factor_, 0, 1);
    how->addWidget(byServings_, 1, 0);
    auto* servingsRow = new QHBoxLayout;
    servingsRow->addWidget(from_);
    servingsRow->addWidget(toLabel);
    servingsRow->addWidget(to_);
    servingsRow->addStretch();
    how->addLayout(servingsRow, 1, 1);
    how->setColumnStretch(2, 1);

    auto* panes = new QGridLayout;
    panes->addWidget(originalLabel, 0, 0);
    panes->addWidget(scaledLabel, 0, 1);
    panes->addWidget(original_, 1, 0);
    panes->addWidget(scaled_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(how);
    layout->addWidget(convert_);
    layout->addLayout(panes, 1);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    // Measured in characters and lines of the font, so the window grows with a larger one.
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 24);

    new ChoiceMnemonic(byFactor_, factor_);
    new ChoiceMnemonic(byServings_, from_);

    byFactor_->setChecked(true);
    const auto again = [this] { rescale(); };
    // Both radio buttons have the dialog as parent and so exclude each other; this one toggles
    // whichever of them is chosen, and one connection serves for both.
    connect(byFactor_, &QRadioButton::toggled, this, again);
    connect(factor_, &QComboBox::currentTextChanged, this, again);
    // Changing a number of servings also chooses that way of scaling. The call to rescale is still
    // needed, because setChecked sends no signal when the choice was already on.
    connect(from_, &QSpinBox::valueChanged, this, [this] {
        byServings_->setChecked(true);
        rescale();
    });
    connect(to_, &QSpinBox::valueChanged, this, [this] {
        byServings_->setChecked(true);
        rescale();
    });
    connect(convert_, &QCheckBox::toggled, this, again);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(shownText(scaledText())); });
    connect(print_, &QPushButton::clicked, this, [this] {
        // An action may be left unset, and calling an empty std::function throws.
        if (actions_.print)
            actions_.print(scaledText());
    });
    // The text is handed over first and the dialog closes after that, as accepted.
    connect(put_, &QPushButton::clicked, this, [this] {
        if (actions_.putIntoRecipe)
            actions_.putIntoRecipe(scaledText());
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // No signal has come through the new connections yet, so the first result is filled in here.
    rescale();
}

std::optional<Amount> ScaleDialog::factor() const
{
    if (!refusal().isEmpty())
        return std::nullopt;
    // The two numbers go in as numerator and denominator, so from 4 to 6 servings is 6/4, with no
    // rounding on the way.
    if (byServings_->isChecked())
        return makeAmount(to_->value(), from_->value());
    return readNumber(factor_->currentText());
}

// The servings branch looks at the larger of the two numbers, and exactly kMostServings is still
// accepted. In the factor branch zero can be read as a number but is refused, as a recipe times
// nothing has no use.
QString ScaleDialog::refusal() const
{
    if (byServings_->isChecked())
        return std::max(from_->value(), to_->value()) > kMostServings ? tooManyServings()
                                                                      : QString();
    const QString typed = factor_->currentText();
    if (const auto f = readNumber(typed); f && f->num > 0)
        return {};
    return tooLargeNumber(typed) ? factorTooLarge() : kNoFactor;
}

QString ScaleDialog::scaledText() const
{
    const auto f = factor();
    if (!f)
        return {};
    return scaleIngredients(ingredients_, ScaleOptions{*f, convert_->isChecked()});
}

// While the input is refused the scaled pane is emptied and the three buttons are off, so none of
// them can hand on an empty text. The panes are given line feeds only.
void ScaleDialog::rescale()
{
    const QString refused = refusal();
    const bool ok = refused.isEmpty();
    scaled_->setPlainText(shownText(scaledText()));
    message_->setText(refused);
    for (QPushButton* b : {copy_, print_, put_})
        b->setEnabled(ok);
}

} // namespace kitchen
