#pragma once
// The folders the recipe book covers: the program directory, always folder 0, and its
// categories, each with the number of recipes found in it. A folder removed keeps its number,
// never given again, so that a list made before never names another folder by it.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace book {

class FolderTable
{
public:
    struct Folder
    {
        QByteArray fileName; // as the file system holds it; empty for the program directory
        QString name;        // as the list shows it
        bool listable = true;
        int recipes = 0;
    };

    FolderTable();

    int count() const { return int(folders_.size()); }
    const Folder& folder(int f) const { return folders_[size_t(f)]; }
    bool alive(int f) const { return alive_[size_t(f)]; }
    // The live folder of that name, if there is one.
    std::optional<int> find(const QByteArray& fileName) const;
    // The live folder of that name, made if there is none.
    int add(const QByteArray& fileName, const QString& name);
    // The category is no longer covered (the program directory always is).
    void remove(int f);
    void setListable(int f, bool listable) { folders_[size_t(f)].listable = listable; }
    // A recipe found in (1) or gone from (-1) folder `f`.
    void count(int f, int change) { folders_[size_t(f)].recipes += change; }

private:
    std::vector<Folder> folders_;
    std::vector<bool> alive_;
    mutable int last_ = 0; // the folder found last: recipes come folder by folder
};

} // namespace book
