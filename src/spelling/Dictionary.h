#pragma once
// One installed Hunspell dictionary (a NAME.aff and NAME.dic pair), loaded: whether it knows a
// word, what it suggests for one, and words added to it for this run. Texts are converted to and
// from the dictionary's own character set, which its .aff file names (most are UTF-8).
//
// A Hunspell object is not safe to share between threads: a Dictionary is used on the thread
// that loaded it.

#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QStringView>
#include <memory>

class Hunspell;

namespace spelling {

class Dictionary
{
public:
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    // The dictionary of the two files; none when they cannot be read or their character set is
    // one this program cannot convert to.
    static std::unique_ptr<Dictionary> load(const QString& affPath, const QString& dicPath);

    bool knows(QStringView word) const;
    QStringList suggestions(QStringView word) const;
    // Known from now on, for as long as this dictionary is loaded.
    void add(QStringView word);

private:
    Dictionary() = default;
    // The word in the dictionary's character set; false when that set has no form for it.
    bool encode(QStringView word, std::string& out) const;

    std::unique_ptr<Hunspell> hunspell_;
    bool utf8_ = true;
    QByteArray encoding_;
};

} // namespace spelling
