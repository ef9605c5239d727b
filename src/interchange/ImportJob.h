#pragma once
// The import's slow work on a worker thread: reading the chosen files and writing the
// chosen recipes run on a private pool's one thread, and what they find or finish comes back to
// the thread that made the job (the user interface's) in batches, over queued calls, so a file
// of 100,000 recipes neither freezes the window nor floods it. Cancel stops either at the next
// recipe; what was written stays, each file whole.

#include "interchange/ImportFiles.h"
#include "interchange/ImportedRecipe.h"
#include "interchange/JobThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace interchange {

// A recipe read, with the file it came from.
struct FoundRecipe
{
    ImportedRecipe recipe;
    QString source; // the file's name, or the web address
};

// How writing went.
struct ImportOutcome
{
    int imported = 0;
    int total = 0;
    bool cancelled = false;
    QString failure; // the recipe and the system's text, when writing stopped on an error
};

class ImportJob : public QObject
{
    Q_OBJECT
public:
    explicit ImportJob(QObject* parent = nullptr);

    // Reads the files one after another; found, problem and readDone follow.
    void read(const QStringList& paths);
    // Reads a fetched page the same way; its recipes' source is the address.
    void readPage(const QByteArray& page, const QString& address);
    // Writes the recipes; progress and writeDone follow.
    void write(QList<FoundRecipe> recipes, const QString& programDir, const ImportPlace& place);
    void cancel() { thread_.cancel(); }
    bool busy() const { return thread_.busy(); }

signals:
    // All of these are emitted on the thread that made the job.
    void found(const QList<interchange::FoundRecipe>& batch);
    // A file that could not be read, or a recipe of it that was skipped.
    void problem(const QString& text);
    void readDone(bool cancelled);
    void progress(int done, int total);
    void writeDone(const interchange::ImportOutcome& outcome);

private:
    // Reads each source with `reader` on the pool's thread.
    void readEach(const QStringList& sources,
                  std::function<ReadSummary(const QString&, const RecipeSink&)> reader);

    JobThread thread_{this};
};

// What the summary box says after writing: how many were imported, and why any were not.
QString summaryText(const ImportOutcome& outcome, const QStringList& skipped);

} // namespace interchange
