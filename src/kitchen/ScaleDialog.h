#pragma once
// "Scale Recipe": the active recipe's ingredients scaled by a factor or from one number of
// servings to another, beside the originals, optionally converted between metric and US
// measures. It changes nothing by itself: Copy puts the scaled lines on the clipboard, Print and
// "Put into the Recipe" hand them to whoever opened the dialog.

#include "kitchen/Amount.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kitchen {

class ScaleDialog : public QDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        // Each takes the scaled Ingredients text, with CR LF line breaks.
        std::function<void(const QString&)> print;
        std::function<void(const QString&)> putIntoRecipe;
    };

    // `ingredients` with CR LF line breaks; `servings` as the recipe states them, if it does.
    ScaleDialog(const QString& ingredients, std::optional<int> servings, Actions actions,
                QWidget* parent = nullptr);

    // The factor in force, none while what is typed is refused.
    std::optional<Amount> factor() const;
    // Why what is typed gives no factor, in the words the dialog shows; empty when it does.
    QString refusal() const;
    // The scaled Ingredients text, CR LF, empty while there is no factor.
    QString scaledText() const;

private:
    void rescale();

    QString ingredients_;
    Actions actions_;
    QRadioButton* byFactor_;
    QComboBox* factor_;
    QRadioButton* byServings_;
    QSpinBox* from_;
    QSpinBox* to_;
    QCheckBox* convert_;
    QPlainTextEdit* original_;
    QPlainTextEdit* scaled_;
    QLabel* message_;
    QPushButton* copy_;
    QPushButton* print_;
    QPushButton* put_;
};

} // namespace kitchen
