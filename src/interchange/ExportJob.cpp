/*
 * Runs the two halves of an export on a worker thread and brings their results back as signals.
 * Work is given to thread_.start; post carries progress back, and finish carries the result. The
 * worker only looks at the cancel flag between recipes. For a write, the last decision, whether to
 * commit, is left to the finish callback.
 */
#include "interchange/ExportJob.h"

#include "platform/AtomicFile.h"
#include "platform/IoError.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <memory>

namespace interchange {

ExportJob::ExportJob(QObject* parent) : QObject(parent) {}

void ExportJob::read(const QStringList& paths, const QString& programDir)
{
    // Paths and directory are captured by value, because the work goes on after this call has
    // returned.
    thread_.start([this, paths, programDir] {
        // On the worker thread.
        LoadedRecipes loaded;
        const QString home = QDir(programDir).canonicalPath();
        ProgressPace pace;
        const int total = int(paths.size());
        for (int i = 0; i < total && !thread_.cancelled(); ++i) {
            loadRecipe(paths[i], home, loaded);
            if (pace.due(i + 1))
                thread_.post([this, done = i + 1, total] { emit progress(done, total); });
        }
        // A cancel after the last file was read still counts, so readDone can say cancelled with
        // every recipe loaded.
        const bool cancelled = thread_.cancelled();
        thread_.finish(
            [this, loaded = std::move(loaded), cancelled] { emit readDone(loaded, cancelled); });
    });
}

void ExportJob::write(const QString& path, ExportFormat format, QList<ExportRecipe> recipes,
                      const PdfLook& look)
{
    thread_.start([this, path, format, recipes = std::move(recipes), look] {
        // On the worker thread.
        ExportOutcome outcome{path, int(recipes.size()), false, {}};
        // Shared, because the open file is handed from this lambda to the finish callback and must
        // live until that has run.
        auto file = std::make_shared<platform::AtomicFile>(path);
        if (const auto failure = platform::openWholeFile(*file, path)) {
            outcome.failure = *failure;
            thread_.finish([this, outcome] { emit writeDone(outcome); });
            return;
        }
        ProgressPace pace;
        try {
            const bool whole =
                writeRecipesTo(*file, format, recipes, look, [&](qsizetype done, qsizetype all) {
                    if (pace.due(done))
                        thread_.post(
                            [this, done = int(done), all = int(all)] { emit progress(done, all); });
                    return !thread_.cancelled();
                });
            // The contents are synced here, on the worker, before commit can give the file its
            // name; a stopped file is not worth the wait.
            if (whole)
                file->sync();
        } catch (const platform::IoError& e) {
            outcome.failure = e.text();
            file.reset(); // nothing of it is left
        }
        thread_.finish([this, outcome, file]() mutable {
            // Back on the job's thread, where Cancel is pressed: the file takes its name only
            // if it is whole and the export was not cancelled meanwhile.
            if (outcome.failure.isEmpty() && thread_.cancelled()) {
                outcome.cancelled = true;
                file.reset();
            }
            // The pointer is null here after a write error or a cancel.
            if (file && outcome.failure.isEmpty()) {
                try {
                    file->commit();
                } catch (const platform::IoError& e) {
                    outcome.failure = e.text();
                }
            }
            emit writeDone(outcome);
        });
    });
}

} // namespace interchange
