#pragma once
// The program's spelling: the Hunspell dictionaries installed on the machine (NAME.aff beside
// NAME.dic in the dictionary folders, Debian's /usr/share/hunspell; NAME, "en_US", is the
// language), the personal dictionary and the words ignored for this run. Every recipe window
// asks the one Speller its Documents keep. Dictionaries are loaded when first asked about, on
// the thread that asks (the user interface's; a Hunspell object is not shared between threads).
//
// Hunspell's library reads the files it is given and no search path of its own, so the folders
// are the program's choice alone.
//
// With no dictionary installed every word is known: nothing is underlined and nothing offered.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace spelling {

class Dictionary;

class Speller : public QObject
{
    Q_OBJECT
public:
    // `personalPath` is the personal dictionary's file (PersonalWords.h).
    Speller(const QStringList& folders, const QString& personalPath);
    ~Speller() override;

    // Where Debian installs Hunspell dictionaries.
    static QStringList installedFolders();

    // Looks for dictionaries in other folders from now on (tests point it at their own).
    void setFolders(const QStringList& folders);

    // The installed languages, by name, in order.
    QStringList languages() const;
    bool hasDictionaries() const { return !files_.isEmpty(); }

    // Whether the word counts as spelled right in the language: its dictionary knows it, it is
    // in the personal dictionary, or it is ignored for this run. A language that is not
    // installed knows every word.
    bool knows(const QString& language, QStringView word);
    QStringList suggestions(const QString& language, QStringView word);

    // Adds the word to the personal dictionary's file and to every language. Raises
    // platform::IoError with the system's text when the file cannot be written; the word is
    // then ignored for this run, so that what the user chose still holds until the program ends.
    void addToPersonal(const QString& word);
    // The word is known in every language until the program ends.
    void ignore(const QString& word);

    // The installed language that knows most of the words; the preferred one when none knows
    // more than it does (and when there are no words).
    QString guess(const QStringList& words);
    // The language of the user's locale when it is installed, else American English, else the
    // first installed.
    QString preferredLanguage() const;

    // What the user reads for a language: "English (United States)" for en_US, the name itself
    // when it names no locale.
    static QString displayName(const QString& language);

    // Counts every change of the words known (a word added or ignored, other dictionaries): a
    // result checked before a change is out of date.
    quint64 generation() const { return generation_; }

signals:
    void changed();

private:
    struct Files
    {
        QString aff;
        QString dic;
    };
    Dictionary* dictionary(const QString& language);
    void rescan();
    void bump();

    QStringList folders_;
    QString personalPath_;
    QHash<QString, Files> files_;
    QHash<QString, std::shared_ptr<Dictionary>> loaded_; // null: cannot be loaded
    QSet<QString> personal_;
    QStringList personalOrder_;
    QSet<QString> ignored_;
    quint64 generation_ = 1;
};

} // namespace spelling
