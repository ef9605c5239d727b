// The memo's CR LF mapping against a plain model: a QString holding the CR LF text. setText
// makes every CR LF, lone CR and lone LF one CR LF; text() is the model; select() takes CR LF
// offsets, clamped to the text, and an offset between a CR and its LF means the end of that
// line; selectedText(), selectionStart() and selectionLength() then speak of the model's
// characters; replaceSelection() puts the replacement, its breaks made CR LF, in place of the
// selection and leaves the caret right after it. An offset inside a character beyond U+FFFF
// (between its two UTF-16 halves) stands for the place before it, as one between CR and LF does.
//
// Input: the text as UTF-8 (any language, as a recipe load puts it in a memo; malformed bytes
// become U+FFFD) up to the first NUL byte, then operations of five bytes each: kind, offset (two
// bytes), length (two bytes).

#include "Check.h"

#include "platform/Memo.h"

#include <QApplication>

namespace {

QString crlf(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Where a CR LF offset lands: clamped to the text, and moved before the CR when it falls
// between a CR and its LF, or before a character when it falls between its two halves.
qsizetype landing(const QString& model, qsizetype offset)
{
    offset = std::clamp<qsizetype>(offset, 0, model.size());
    if (offset > 0 && offset < model.size() && model[offset - 1] == u'\r' && model[offset] == u'\n')
        --offset;
    if (offset > 0 && offset < model.size() && model[offset - 1].isHighSurrogate() &&
        model[offset].isLowSurrogate())
        --offset;
    return offset;
}

const QString kReplacements[] = {"",
                                 "x",
                                 "\r\n",
                                 "\r",
                                 "\n",
                                 "a\r\nb",
                                 "\r\r\n\n",
                                 QString(300, u'y'),
                                 "\r\nz\r\n",
                                 QString::fromUtf8("\U0001F95F"),
                                 QString::fromUtf8("Пельмени\r\n\U0001F95F\U0001F1F5\U0001F1F1")};

// Made once and never destroyed: Qt's own globals are gone by the time static destructors
// would run, and the process ends right after the last input anyway.
QApplication* application = nullptr;
platform::Memo* memo = nullptr;

void checkSelection(const QString& model, qsizetype start, qsizetype end)
{
    FUZZ_CHECK(memo->selectionStart() == start);
    FUZZ_CHECK(memo->selectionLength() == end - start);
    if (memo->selectedText() != model.mid(start, end - start)) {
        fprintf(stderr, "selected [%s], model [%s]\n",
                fuzz::shown(memo->selectedText()).constData(),
                fuzz::shown(model.mid(start, end - start)).constData());
        FUZZ_CHECK(!"selectedText() is the model's selection");
    }
}

void checkText(const QString& model)
{
    if (memo->text() != model) {
        fprintf(stderr, "text [%s], model [%s]\n", fuzz::shown(memo->text()).constData(),
                fuzz::shown(model).constData());
        FUZZ_CHECK(!"text() is the model");
    }
    FUZZ_CHECK(memo->isEmpty() == model.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Set before the application exists, so no display is needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    application = new QApplication(*argc, *argv);
    memo = new platform::Memo;
    memo->resize(300, 200);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t textEnd = 0;
    while (textEnd < size && data[textEnd] != 0)
        ++textEnd;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(textEnd));
    bytes.replace('\x1a', "");
    const QString given = QString::fromUtf8(bytes);

    QString model = crlf(given);
    memo->setText(given);
    checkText(model);

    for (size_t at = textEnd + 1; at + 5 <= size; at += 5) {
        const uint8_t kind = data[at];
        const qsizetype span = model.size() + 4;
        const qsizetype offset = (data[at + 1] | data[at + 2] << 8) % span;
        const qsizetype length = (data[at + 3] | data[at + 4] << 8) % span;
        memo->select(offset, length);
        const qsizetype start = landing(model, offset);
        const qsizetype end = landing(model, offset + length);
        checkSelection(model, start, end);
        if (kind % 2 == 1) {
            const QString& replacement = kReplacements[(kind / 2) % std::size(kReplacements)];
            memo->replaceSelection(replacement);
            const QString inserted = crlf(replacement);
            model = model.left(start) + inserted + model.mid(end);
            checkText(model);
            checkSelection(model, start + inserted.size(), start + inserted.size());
        }
    }
    // Leave nothing of this input behind (the text, its cached CR LF form, deferred work), so
    // that what it allocated is freed within it and libFuzzer's leak check stays quiet unless
    // something really is lost.
    memo->setText(QString());
    memo->text();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return 0;
}
