#pragma once
// What the collection did since the program started, newest last, so that Undo can reverse it
// one command at a time. Only what can be reversed is kept: a recipe deleted for good is not.

#include <QString>
#include <optional>
#include <vector>

namespace collection {

// KeepOne: one version of a recipe kept and the other to the trash (a file to the trash, and
// the kept copy, when it was not the file itself, moved under the file's name).
enum class Kind { Move, Rename, Duplicate, Trash, KeepOne };

// One file of a command: where it was and where it went (for a duplicate, the copy; for the
// trash, its place in the trash).
struct Step
{
    QString from;
    QString to;
    std::optional<QString> recipeName; // a rename that changed the recipe's name: the old one
    std::optional<Kind> kind;          // what this step did, where it is not its command's kind
    bool listed = false; // `from` was listed among the recipes kept anywhere: Undo lists it again
};

struct Entry
{
    Kind kind;
    std::vector<Step> steps;
};

class Journal
{
public:
    // Keeps the command, unless nothing was done.
    void record(Entry entry);
    bool empty() const { return entries_.empty(); }
    // Takes the newest command out of the journal.
    std::optional<Entry> takeLast();

private:
    std::vector<Entry> entries_;
};

} // namespace collection
