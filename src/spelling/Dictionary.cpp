/*
 * Wraps one Hunspell object behind QString texts. load() settles the character set once; after
 * that knows(), suggestions() and add() pass each word through encode(), and a word the set cannot
 * hold never reaches Hunspell.
 */
#include "spelling/Dictionary.h"

#include <QFile>
#include <QFileInfo>
#include <hunspell.hxx>

namespace spelling {

// Defined here, where Hunspell is a complete type: the header only declares it, and unique_ptr
// could not delete it there.
Dictionary::~Dictionary() = default;

std::unique_ptr<Dictionary> Dictionary::load(const QString& affPath, const QString& dicPath)
{
    // Hunspell says nothing when a file is missing and then knows no word at all.
    if (!QFileInfo(affPath).isReadable() || !QFileInfo(dicPath).isReadable())
        return nullptr;
    // The constructor is private, so make_unique cannot be used.
    std::unique_ptr<Dictionary> d(new Dictionary);
    d->hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(),
                                              QFile::encodeName(dicPath).constData());
    d->encoding_ = QByteArray(d->hunspell_->get_dic_encoding());
    d->utf8_ = d->encoding_.compare("UTF-8", Qt::CaseInsensitive) == 0;
    if (!d->utf8_) {
        // Checked at load, because encode() and suggestions() build their converters from this
        // name without testing it.
        const QStringEncoder probe(d->encoding_.constData());
        if (!probe.isValid())
            return nullptr;
    }
    return d;
}

bool Dictionary::encode(QStringView word, std::string& out) const
{
    if (utf8_) {
        out = word.toUtf8().toStdString();
        return true;
    }
    QStringEncoder encoder(encoding_.constData());
    const QByteArray bytes = encoder(word);
    if (encoder.hasError())
        return false;
    // A character the set lacks comes out as '?', which would make another word.
    QStringDecoder back(encoding_.constData());
    if (QString(back(bytes)) != word)
        return false;
    out = bytes.toStdString();
    return true;
}

bool Dictionary::knows(QStringView word) const
{
    std::string bytes;
    // A word that cannot be encoded counts as unknown.
    return encode(word, bytes) && hunspell_->spell(bytes);
}

QStringList Dictionary::suggestions(QStringView word) const
{
    std::string bytes;
    if (!encode(word, bytes))
        return {};
    QStringList out;
    // Suggestions come back in the dictionary's character set, so each is decoded with a fresh
    // converter that carries over no state.
    for (const std::string& s : hunspell_->suggest(bytes)) {
        const QByteArray raw = QByteArray::fromStdString(s);
        if (utf8_) {
            out << QString::fromUtf8(raw);
        } else {
            QStringDecoder decoder(encoding_.constData());
            out << QString(decoder(raw));
        }
    }
    return out;
}

void Dictionary::add(QStringView word)
{
    std::string bytes;
    // A word with no form in the set is passed over silently and stays unknown.
    if (encode(word, bytes))
        hunspell_->add(bytes);
}

} // namespace spelling
