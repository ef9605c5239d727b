#pragma once
// The "Shopping List" window: the merged lines of the recipes added, each with the recipes it
// comes from and a tick for what is bought; Print, E-mail and Export hand the list as plain text
// to whoever opened the window, and wait for a line to hand; Clear empties it once the user has
// said so (there is no undo).
// Every change is kept in shopping.ini at once.

#include "kitchen/ShoppingFile.h"

#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace kitchen {

class ShoppingWindow : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        // Each takes the list as plain text with CR LF line breaks.
        std::function<void(const QString&)> print;
        std::function<void(const QString&)> mail;
        std::function<void(const QString&)> exportText;
        // A change could not be kept; the system's text.
        std::function<void(const QString&)> failed;
        // Puts a Yes/No question whose default is No; true when the user answers Yes. Without
        // it nothing that needs a question is done.
        std::function<bool(const QString&)> confirm;
    };

    ShoppingWindow(const QString& filePath, Actions actions, QWidget* parent = nullptr);

    // Adds the recipes at the end of the list, kept at once.
    void add(const std::vector<ListedRecipe>& recipes);
    const ShoppingState& state() const { return state_; }
    QString plainText() const;

private:
    void refill();
    void keep();

    QString path_;
    Actions actions_;
    ShoppingState state_;
    ShoppingList shopping_; // the list's lines as shown
    QListWidget* list_;
    QLabel* count_;
    QPushButton* print_;
    QPushButton* mail_;
    QPushButton* export_;
    QPushButton* clear_;
};

} // namespace kitchen
