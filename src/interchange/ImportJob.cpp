#include "interchange/ImportJob.h"

#include "interchange/ImportSource.h"
#include "platform/IoError.h"

#include <QElapsedTimer>
#include <QFileInfo>

namespace interchange {
namespace {

// A batch goes back when it holds this many recipes or is this old.
constexpr qsizetype kBatch = 500;
constexpr qint64 kBatchMs = 100;
// Writing tells its progress this often too, so that Cancel is seen soon however fast files go.
constexpr int kProgressEvery = 64;
// The most skipped recipes the summary names one by one.
constexpr qsizetype kNamed = 20;

QString recipes(int n)
{
    return n == 1 ? QStringLiteral("1 recipe") : QStringLiteral("%1 recipes").arg(n);
}

} // namespace

ImportJob::ImportJob(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1);
}

ImportJob::~ImportJob()
{
    cancel_ = true;
    pool_.waitForDone();
}

void ImportJob::post(std::function<void()> call)
{
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void ImportJob::start(std::function<void()> work)
{
    cancel_ = false;
    busy_ = true;
    pool_.start(std::move(work));
}

void ImportJob::read(const QStringList& paths)
{
    readEach(paths,
             [](const QString& path, const RecipeSink& take) { return readFile(path, take); });
}

void ImportJob::readPage(const QByteArray& page, const QString& address)
{
    readEach({address}, [page](const QString& at, const RecipeSink& take) {
        return interchange::readPage(page, at, take);
    });
}

void ImportJob::readEach(const QStringList& sources,
                         std::function<ReadSummary(const QString&, const RecipeSink&)> reader)
{
    start([this, sources, reader] {
        // On the pool's thread.
        QList<FoundRecipe> batch;
        QElapsedTimer age;
        age.start();
        const auto flush = [&] {
            if (!batch.isEmpty())
                post([this, b = std::move(batch)] { emit found(b); });
            batch.clear();
            age.restart();
        };
        for (const QString& path : sources) {
            if (cancel_)
                break;
            const QString name =
                path.contains(QLatin1String("://")) ? path : QFileInfo(path).fileName();
            const ReadSummary s = reader(path, [&](ImportedRecipe&& r) {
                batch.append({std::move(r), name});
                if (batch.size() >= kBatch || age.elapsed() >= kBatchMs)
                    flush();
                return !cancel_.load();
            });
            flush();
            QStringList problems;
            if (s.failure)
                problems << s.failure->text;
            for (const ReadProblem& p : s.skipped)
                problems << name + QStringLiteral(": ") + p.text;
            for (const QString& p : problems)
                post([this, p] { emit problem(p); });
        }
        const bool cancelled = cancel_;
        post([this, cancelled] {
            busy_ = false;
            emit readDone(cancelled);
        });
    });
}

void ImportJob::write(QList<FoundRecipe> recipes, const QString& programDir,
                      const ImportPlace& place)
{
    start([this, recipes = std::move(recipes), programDir, place] {
        // On the pool's thread.
        ImportFiles files(programDir, place);
        ImportOutcome outcome;
        outcome.total = int(recipes.size());
        QElapsedTimer age;
        age.start();
        for (const FoundRecipe& r : recipes) {
            if (cancel_) {
                outcome.cancelled = true;
                break;
            }
            try {
                files.write(r.recipe);
            } catch (const platform::IoError& e) {
                outcome.failure = QStringLiteral("\"%1\" could not be written: %2.")
                                      .arg(r.recipe.fields.name, e.text());
                break;
            }
            ++outcome.imported;
            if (outcome.imported % kProgressEvery == 0 || age.elapsed() >= kBatchMs) {
                age.restart();
                post([this, done = outcome.imported, total = outcome.total] {
                    emit progress(done, total);
                });
            }
        }
        post([this, outcome] {
            busy_ = false;
            emit progress(outcome.imported, outcome.total);
            emit writeDone(outcome);
        });
    });
}

QString summaryText(const ImportOutcome& outcome, const QStringList& skipped)
{
    QString text;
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
        for (qsizetype i = 0; i < skipped.size() && i < kNamed; ++i)
            text += QLatin1Char('\n') + skipped[i];
        if (skipped.size() > kNamed)
            text += QStringLiteral("\n... and %1 more.").arg(skipped.size() - kNamed);
    }
    return text;
}

} // namespace interchange
