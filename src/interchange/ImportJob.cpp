/*
 * Runs the reading and writing of recipes on a worker thread and hands the results back as
 * signals. read() and readPage() share readEach() and differ only in the reader function they give
 * it; for each source it posts the recipes in batches, then the problems, and ends with readDone.
 * write() uses one ImportFiles for the whole run and ends with writeDone, whose outcome
 * summaryText() puts into words. Both loops check for cancelling as they go and keep what was done
 * up to then.
 */
#include "interchange/ImportJob.h"

#include "interchange/ImportSource.h"
#include "platform/IoError.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace interchange {
namespace {

// A batch goes back when it holds this many recipes, or once it is ProgressPace::kMs old.
constexpr qsizetype kBatch = 500;
// The most skipped recipes the summary names one by one.
constexpr qsizetype kNamed = 20;

QString recipes(int n)
{
    return n == 1 ? QStringLiteral("1 recipe") : QStringLiteral("%1 recipes").arg(n);
}

} // namespace

ImportJob::ImportJob(QObject* parent) : QObject(parent) {}

void ImportJob::read(const QStringList& paths)
{
    readEach(paths,
             [](const QString& path, const RecipeSink& take) { return readFile(path, take); });
}

void ImportJob::readPage(const QByteArray& page, const QString& address)
{
    // The page is captured by value, because the reader runs on the worker thread and may outlive
    // this call.
    readEach({address}, [page](const QString& at, const RecipeSink& take) {
        return interchange::readPage(page, at, take);
    });
}

void ImportJob::readEach(const QStringList& sources,
                         std::function<ReadSummary(const QString&, const RecipeSink&)> reader)
{
    thread_.start([this, sources, reader] {
        // On the worker thread.
        QList<FoundRecipe> batch;
        QElapsedTimer age;
        age.start();
        // Moves the batch into the posted call, so the recipes are not copied. The clear()
        // afterwards gives the moved-from list a known empty state before it is filled again.
        const auto flush = [&] {
            if (!batch.isEmpty())
                thread_.post([this, b = std::move(batch)] { emit found(b); });
            batch.clear();
            age.restart();
        };
        for (const QString& path : sources) {
            if (thread_.cancelled())
                break;
            // A web address is shown whole, a file only by its name without the folders.
            const QString name =
                path.contains(QLatin1String("://")) ? path : QFileInfo(path).fileName();
            const ReadSummary s = reader(path, [&](ImportedRecipe&& r) {
                batch.append({std::move(r), name});
                // The age is looked at only when a recipe arrives, so a slow source holds back a
                // partial batch until its next recipe or its end.
                if (batch.size() >= kBatch || age.elapsed() >= ProgressPace::kMs)
                    flush();
                // False tells the reader to stop, so cancelling also takes effect in the middle of
                // a source.
                return !thread_.cancelled();
            });
            // Sends the remainder before the problems, so that a source's recipes are posted ahead
            // of its complaints.
            flush();
            QStringList problems;
            if (s.failure)
                problems << s.failure->text;
            for (const ReadProblem& p : s.skipped)
                problems << name + QStringLiteral(": ") + p.text;
            for (const QString& p : problems)
                thread_.post([this, p] { emit problem(p); });
        }
        const bool cancelled = thread_.cancelled();
        thread_.finish([this, cancelled] { emit readDone(cancelled); });
    });
}

void ImportJob::write(QList<FoundRecipe> recipes, const QString& programDir,
                      const ImportPlace& place)
{
    thread_.start([this, recipes = std::move(recipes), programDir, place] {
        // On the worker thread.
        ImportFiles files(programDir, place);
        ImportOutcome outcome;
        outcome.total = int(recipes.size());
        ProgressPace pace;
        for (const FoundRecipe& r : recipes) {
            // Checked between recipes only: one already begun is finished and counted.
            if (thread_.cancelled()) {
                outcome.cancelled = true;
                break;
            }
            // The first failure ends the run, since the loop breaks. If the second of three
            // recipes fails, the outcome holds imported 1 and total 3.
            try {
                files.write(r.recipe);
            } catch (const platform::IoError& e) {
                outcome.failure = QStringLiteral("\"%1\" could not be written: %2.")
                                      .arg(r.recipe.fields.name, e.text());
                break;
            }
            ++outcome.imported;
            if (pace.due(outcome.imported)) {
                // What the bar counts is on disk, names and all.
                files.syncFolders();
                thread_.post([this, done = outcome.imported, total = outcome.total] {
                    emit progress(done, total);
                });
            }
        }
        // Reached after cancelling and after a failed write too, so the files written since the
        // last progress step get their names synced.
        files.syncFolders();
        thread_.finish([this, outcome] {
            // The pace may have passed over the last recipes, so the final count is sent once more
            // before writeDone.
            emit progress(outcome.imported, outcome.total);
            emit writeDone(outcome);
        });
    });
}

QString summaryText(const ImportOutcome& outcome, const QStringList& skipped)
{
    QString text;
    // write() leaves its loop at a failure or a cancel, so at most one of the two is set. A cancel
    // after one recipe of three reads "1 recipe of 3 imported."
    if (!outcome.failure.isEmpty())
        text = QStringLiteral("The import stopped: %1 %2 of %3 imported.")
                   .arg(outcome.failure, recipes(outcome.imported))
                   .arg(outcome.total);
    else if (outcome.cancelled)
        text = QStringLiteral("The import was cancelled: %1 of %2 imported.")
                   .arg(recipes(outcome.imported))
                   .arg(outcome.total);
    else
        text = QStringLiteral("%1 imported.").arg(recipes(outcome.imported));
    if (!skipped.isEmpty()) {
        text += QStringLiteral("\n\n%1 skipped:").arg(skipped.size());
        // With 23 skipped recipes, 20 are listed and the line below adds "... and 3 more."
        for (qsizetype i = 0; i < skipped.size() && i < kNamed; ++i)
            text += QLatin1Char('\n') + skipped[i];
        if (skipped.size() > kNamed)
            text += QStringLiteral("\n... and %1 more.").arg(skipped.size() - kNamed);
    }
    return text;
}

} // namespace interchange
