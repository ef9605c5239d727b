#pragma once
// The export's slow work on a worker thread (JobThread): reading the chosen recipe files, then
// laying the recipes out and writing the file. Progress and the outcome come back to the thread
// that made the job (the user interface's). Cancel stops either at the next recipe.
//
// The file is written and synced on the worker thread under no name; it takes its name back on
// the job's own thread, and only if Cancel has not been pressed by then. So Cancel pressed at
// any moment before the outcome arrives leaves no file, half written or whole, and the file
// that was at that path stays as it was.

#include "interchange/ExportFormat.h"
#include "interchange/JobThread.h"

#include <QObject>

namespace interchange {

struct ExportOutcome
{
    QString path;
    int exported = 0; // recipes in the file, once it is in place
    bool cancelled = false;
    QString failure; // the system's text, when the file could not be written
};

class ExportJob : public QObject
{
    Q_OBJECT
public:
    explicit ExportJob(QObject* parent = nullptr);

    // Reads the recipe files; progress and readDone follow.
    void read(const QStringList& paths, const QString& programDir);
    // Writes the recipes to `path`; progress and writeDone follow.
    void write(const QString& path, ExportFormat format, QList<ExportRecipe> recipes,
               const PdfLook& look);
    void cancel() { thread_.cancel(); }
    bool busy() const { return thread_.busy(); }

signals:
    // All of these are emitted on the thread that made the job.
    void progress(int done, int total);
    void readDone(const interchange::LoadedRecipes& loaded, bool cancelled);
    void writeDone(const interchange::ExportOutcome& outcome);

private:
    JobThread thread_{this};
};

} // namespace interchange
