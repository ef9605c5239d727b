#pragma once
// What the program's text fields take from the user: every character but NUL, byte 26 and a
// lone surrogate, which no recipe file could carry back (NUL closes a field, byte 26 ends the
// file, a lone surrogate has no UTF-8 form). One-line fields take no line break either, nor a
// character that disguises what the line shows (see disguisesText), and a field whose text goes
// out in Windows-1252 alone takes only that code page's characters. Text the program puts into
// a field is its own business; these rules bind what the user puts in.

#include <QString>
#include <QStringView>

class QWidget;

namespace platform {

enum class FieldChars {
    Any,         // every character a file can carry back
    Windows1252, // ... that Windows-1252 also has
};

// Whether the character is invisible and makes a line show something other than what it holds:
// the C1 controls (U+0080-U+009F), the line and paragraph separators (U+2028, U+2029) and the
// bidirectional embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069). Names and
// one-line fields never take one from the user.
bool disguisesText(char32_t c);

// The text without what such a field cannot hold. `cursor`, when given, is a position in `text`
// and becomes the same place in the result.
QString keptText(QStringView text, FieldChars chars, bool oneLine, int* cursor = nullptr);

// How many characters a user sees in the text: grapheme clusters, so that an e with a combining
// accent is one, and so is an emoji made of several code points.
qsizetype visibleLength(QStringView text);

// The first `n` characters of the text, as a user sees them.
QString firstCharacters(QStringView text, qsizetype n);

// How many characters (code points) the text holds: a surrogate pair is one.
qsizetype codePoints(QStringView text);

// The status-bar texts for input that a field left out.
QString leftOutText();
QString limitText(int limit);

// Shows `text` in the main window's status bar, as a hint is shown.
void showStatus(QWidget* from, const QString& text);
// Takes away what `from` showed there, if it is still showing.
void clearStatus(QWidget* from);

} // namespace platform
