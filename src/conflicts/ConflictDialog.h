#pragma once
// "Resolve Conflict": two versions of one recipe side by side, the file's own and the copy a
// sync service made beside it, each with a button that keeps it. The dialog only tells which
// one the user chose; the files are changed by whoever listens. It checks first that both files
// still hold what it shows: when one changed meanwhile, it shows them anew and asks again.

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace conflicts {

class ConflictDialog : public QDialog
{
    Q_OBJECT
public:
    // `original` is the file the recipe belongs to, `copy` the conflict copy beside it.
    ConflictDialog(const QString& original, const QString& copy, QWidget* parent = nullptr);

    const QString& original() const { return sides_[0].path; }
    const QString& copy() const { return sides_[1].path; }

signals:
    // The version to keep: the copy's (true) or the original's (false). Sent once, as the
    // dialog closes.
    void keep(bool copy);

private:
    struct Side
    {
        QString path;
        std::optional<QByteArray> bytes; // as shown; none when the file could not be read
        QGroupBox* box = nullptr;
        QLabel* about = nullptr; // when the file last changed, or why it is not shown
        QLineEdit* date = nullptr;
        QLineEdit* name = nullptr;
        QPlainTextEdit* ingredients = nullptr;
        QPlainTextEdit* directions = nullptr;
        QLineEdit* from = nullptr;
        QPushButton* keep = nullptr;
    };

    QGroupBox* makeSide(Side& side, const QString& which);
    void load(Side& side);
    void chosen(bool copy);

    std::array<Side, 2> sides_;
    QLabel* note_ = nullptr;
};

} // namespace conflicts
