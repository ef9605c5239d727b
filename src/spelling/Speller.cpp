/*
 * Answers whether a word is known by asking the ignored words, the personal words and then one
 * language's dictionary. Folder scans record only file paths; a dictionary is loaded at the first
 * question that needs it and then kept until the next scan. Changes to folders or words end in
 * bump(), which raises the generation before it emits changed(), so a listener that compares
 * generations already sees its old results as stale. The same dictionaries also serve to guess
 * which language some words are in.
 */
#include "spelling/Speller.h"

#include "platform/IoError.h"
#include "spelling/Dictionary.h"
#include "spelling/PersonalWords.h"

#include <QDir>
#include <QLocale>

namespace spelling {

Speller::Speller(const QStringList& folders, const QString& personalPath)
    : folders_(folders), personalPath_(personalPath)
{
    personalOrder_ = readPersonalWords(personalPath_);
    personal_ = QSet<QString>(personalOrder_.begin(), personalOrder_.end());
    rescan();
}

Speller::~Speller() = default;

QStringList Speller::installedFolders()
{
    return {QStringLiteral("/usr/share/hunspell")};
}

void Speller::setFolders(const QStringList& folders)
{
    folders_ = folders;
    rescan();
    bump();
}

void Speller::rescan()
{
    files_.clear();
    // Loaded dictionaries go together with the paths they came from, so a pointer obtained from
    // dictionary() must not be kept across a rescan.
    loaded_.clear();
    for (const QString& folder : folders_) {
        const QDir dir(folder);
        for (const QString& aff : dir.entryList({QStringLiteral("*.aff")}, QDir::Files)) {
            // Cuts off the four characters of ".aff": "en_US.aff" gives "en_US", whose partner
            // must be "en_US.dic".
            const QString language = aff.chopped(4);
            const QString dic = dir.filePath(language + QStringLiteral(".dic"));
            // The first folder that has a language wins; a later folder's files for it are passed
            // over, as is an .aff without its .dic.
            if (!files_.contains(language) && QFileInfo(dic).isFile())
                files_.insert(language, {dir.filePath(aff), dic});
        }
    }
}

void Speller::bump()
{
    ++generation_;
    emit changed();
}

QStringList Speller::languages() const
{
    QStringList out = files_.keys();
    out.sort();
    return out;
}

Dictionary* Speller::dictionary(const QString& language)
{
    const auto found = loaded_.constFind(language);
    if (found != loaded_.constEnd())
        return found->get();
    const auto files = files_.constFind(language);
    if (files == files_.constEnd())
        return nullptr;
    std::shared_ptr<Dictionary> d = Dictionary::load(files->aff, files->dic);
    if (d) {
        for (const QString& w : personalOrder_)
            d->add(w);
    }
    // A failed load is stored as null too, so the files are not tried again for each word asked
    // about.
    loaded_.insert(language, d);
    return d.get();
}

bool Speller::knows(const QString& language, QStringView word)
{
    const QString w = word.toString();
    if (ignored_.contains(w) || personal_.contains(w))
        return true;
    Dictionary* d = dictionary(language);
    // A language that is missing or failed to load knows the word, so it underlines nothing.
    return !d || d->knows(word);
}

QStringList Speller::suggestions(const QString& language, QStringView word)
{
    Dictionary* d = dictionary(language);
    return d ? d->suggestions(word) : QStringList();
}

void Speller::addToPersonal(const QString& word)
{
    if (personal_.contains(word))
        return;
    // The file is the truth: what another run added since is kept.
    QStringList words = readPersonalWords(personalPath_);
    if (!words.contains(word))
        words << word;
    // On failure the word is ignored for this run before the error goes on, so changed() has
    // already been emitted when the caller gets the exception. The personal lists stay as they
    // were, and adding the word again tries the file again.
    try {
        writePersonalWords(personalPath_, words);
    } catch (const platform::IoError&) {
        ignore(word);
        throw;
    }
    personalOrder_ = words;
    personal_ = QSet<QString>(words.begin(), words.end());
    for (const std::shared_ptr<Dictionary>& d : std::as_const(loaded_)) {
        if (d)
            d->add(word);
    }
    bump();
}

void Speller::ignore(const QString& word)
{
    if (ignored_.contains(word))
        return;
    ignored_.insert(word);
    bump();
}

QString Speller::preferredLanguage() const
{
    if (files_.isEmpty())
        return {};
    const QString system = QLocale::system().name();
    if (files_.contains(system))
        return system;
    const QStringList all = languages();
    // Another territory of the same language will do: for "de_AT" the prefix is "de_", and "de_CH"
    // is taken before "de_DE" because the list is sorted.
    const QString prefix = system.section(u'_', 0, 0) + u'_';
    for (const QString& l : all) {
        if (system != QStringLiteral("C") && l.startsWith(prefix))
            return l;
    }
    if (files_.contains(QStringLiteral("en_US")))
        return QStringLiteral("en_US");
    return all.first();
}

QString Speller::guess(const QStringList& words)
{
    const QString preferred = preferredLanguage();
    // With fewer than two languages there is nothing to compare, and no dictionary is loaded for
    // it.
    if (words.isEmpty() || files_.size() < 2)
        return preferred;
    // Asks the dictionaries directly, not through knows(), which would count ignored words for
    // every language and give full marks to one that cannot be loaded. Such a one gets -1, below a
    // dictionary that knows none of the words.
    const auto score = [&](const QString& language) {
        Dictionary* d = dictionary(language);
        if (!d)
            return -1;
        int n = 0;
        for (const QString& w : words)
            n += d->knows(w);
        return n;
    };
    QString best = preferred;
    int bestScore = score(preferred);
    for (const QString& language : languages()) {
        const int s = language == preferred ? bestScore : score(language);
        // Strictly more is needed, so a tie keeps the preferred language: 12 words against its 12
        // change nothing, 13 do.
        if (s > bestScore) {
            best = language;
            bestScore = s;
        }
    }
    return best;
}

QString Speller::displayName(const QString& language)
{
    const QLocale locale(language);
    // QLocale replaces a name it does not know with the C locale and completes a partial one, so
    // "en" would come back as "en_US". Only a name that survives unchanged is turned into words.
    if (locale.language() == QLocale::C || locale.name() != language)
        return language;
    return QStringLiteral("%1 (%2)").arg(QLocale::languageToString(locale.language()),
                                         QLocale::territoryToString(locale.territory()));
}

} // namespace spelling
