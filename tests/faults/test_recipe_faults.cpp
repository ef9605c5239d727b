// Recipe files under faults: saves that cannot complete, opens of files that are not there, not
// readable, huge or garbage. Each case checks the boxes the user sees, the bytes on disk, and
// what the window keeps.

#include "Faults.h"
#include "Fixture.h"

#include "platform/IoError.h"
#include "platform/ansi.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kCannotSave = QStringLiteral("Error: An error occurred while saving.");
const QString kCannotRead =
    QStringLiteral("Error: File could not be read from!  Please make sure the file exists.");
const QString kInvalid =
    QStringLiteral("Error: File cannot be opened!  Invalid format (it may not be an MJL record).");

const QByteArray kTea("\0\0Tea\0\0Water\r\nMint\0\0Boil\0\0\0\0", 28);
const QStringList kTeaFields{"", "Tea", "Water\r\nMint", "Boil", ""};

QByteArray teaWithDirections(const QString& directions)
{
    return QByteArray("\0\0Tea\0\0Water\r\nMint\0\0", 20) + directions.toLatin1() +
           QByteArray("\0\0\0\0", 4);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// The first field's verdict, straight from the format: it closes with two NULs within 49 reads
// (a NUL with the byte after it is one read), and a byte 26 or the end of the file inside it
// rejects the file.
bool firstFieldCloses(const QByteArray& bytes)
{
    qsizetype i = 0;
    auto get = [&]() -> int {
        if (i >= bytes.size())
            return 26;
        return static_cast<unsigned char>(bytes[i++]);
    };
    for (int pass = 1; pass <= 49; ++pass) {
        const int b = get();
        if (b == 26)
            return false;
        if (b != 0)
            continue;
        const int next = get();
        if (next == 0)
            return true;
        if (next == 26)
            return false;
    }
    return false;
}

// The five fields as the window shows them: each field's bytes up to its first NUL, the end of
// the file or a byte 26 ending a field and emptying the ones after it.
QStringList shownFields(const QByteArray& bytes)
{
    qsizetype i = 0;
    bool ended = false;
    QStringList out;
    for (int field = 0; field < 5; ++field) {
        QByteArray value;
        bool closed = false;
        while (!closed && !ended) {
            if (i >= bytes.size() || bytes[i] == char(26)) {
                ended = true;
                break;
            }
            const char b = bytes[i++];
            if (b != 0) {
                value.append(b);
                continue;
            }
            if (i >= bytes.size() || bytes[i] == char(26)) {
                ended = true;
                break;
            }
            const char next = bytes[i++];
            if (next == 0)
                closed = true;
            else
                value.append('\0').append(next);
        }
        const qsizetype nul = value.indexOf('\0');
        QString text = platform::ansi::decode(nul < 0 ? value : value.left(nul));
        if (field == 2 || field == 3) {
            // A memo makes a line break of CR LF, a lone CR and a lone LF alike, and gives each
            // back as CR LF.
            text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        }
        out << text;
    }
    return out;
}

} // namespace

class TestRecipeFaults : public QObject
{
    Q_OBJECT

    enum SaveFault {
        DeviceFull,
        ReadOnlyFolder,
        WriteProtected,
        WriteProtectedForRoot,
        WritableByGroupOnly,
        TargetIsAFolder,
        FolderGone,
        FileGone
    };
    enum OpenFault { RemovedAfterTheDialog, AFolder, NoReadPermission };

private slots:
    void initTestCase() { platform::help::install(*qApp); }

    void saveUnderFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("no space left on the device") << int(DeviceFull);
        QTest::newRow("read-only folder") << int(ReadOnlyFolder);
        // A folder the user may write in, and the recipe file in it write-protected.
        QTest::newRow("write-protected file") << int(WriteProtected);
        QTest::newRow("file without any write bit, for root") << int(WriteProtectedForRoot);
        // Its owner may not write it, though others may.
        QTest::newRow("file writable by its group only") << int(WritableByGroupOnly);
        QTest::newRow("target replaced by a folder") << int(TargetIsAFolder);
        QTest::newRow("folder removed between the dialog and the write") << int(FolderGone);
        QTest::newRow("file removed between the dialog and the write") << int(FileGone);
    }

    void saveUnderFaults()
    {
        QFETCH(int, fault);
        MainFixture m;
        const QString folder = m.dir.file("recipes");
        const QString path = folder + "/tea.txt";
        std::unique_ptr<FullDir> full;
        std::unique_ptr<ReadOnlyDir> locked;
        QString directions = QStringLiteral("Boil, then steep for five minutes.");
        if (fault == DeviceFull) {
            full = std::make_unique<FullDir>(folder, 64 * 1024);
            if (!full->ok())
                QSKIP(qPrintable(full->why()));
            writeBytes(path, kTea);
            directions = QString(200 * 1024, QLatin1Char('x'));
        } else if (fault == ReadOnlyFolder) {
            locked = std::make_unique<ReadOnlyDir>(folder, [&] { writeBytes(path, kTea); });
            if (!locked->ok())
                QSKIP(qPrintable(locked->why()));
        } else if (fault == WriteProtected || fault == WriteProtectedForRoot ||
                   fault == WritableByGroupOnly) {
            QVERIFY(QDir().mkpath(folder));
            writeBytes(path, kTea);
            setMode(path, fault == WritableByGroupOnly ? 0460 : 0444);
            if (fault != WriteProtectedForRoot) {
                // Root writes whatever the bits say: the save runs as uid 65534, whose folder
                // and file these are.
                setMode(m.dir.path(), 0755);
                setOwner(folder, 65534);
                setOwner(path, 65534);
            }
        } else {
            QVERIFY(QDir().mkpath(folder));
            writeBytes(path, kTea);
        }
        TMDIChild* w = m.open(path);
        QVERIFY(w);
        w->Memo2->setText(directions);
        const int changed = w->chngd;
        m.dialogs.clear();

        const QString elsewhere = m.dir.file("elsewhere");
        QStringList expected{kCannotSave};
        // Queued after the save dialog's answer where there is one: boxes come in order.
        auto answerTheBox = [&] { m.dialogs.answer(platform::Answer::Ok); };
        switch (fault) {
        case DeviceFull:
            expected = {"Error: " + platform::systemText(full->mounted() ? ENOSPC : EFBIG)};
            answerTheBox();
            m.trigger("FileSaveItem");
            break;
        case ReadOnlyFolder:
        case WriteProtectedForRoot:
            answerTheBox();
            m.trigger("FileSaveItem");
            break;
        case WriteProtected:
        case WritableByGroupOnly: {
            answerTheBox();
            const AsNobody nobody;
            QVERIFY(nobody.ok());
            m.trigger("FileSaveItem");
            break;
        }
        case TargetIsAFolder:
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
            writeBytes(path + "/kept.txt", "kept");
            answerTheBox();
            m.trigger("FileSaveItem");
            break;
        case FolderGone:
            QVERIFY(QDir().mkdir(elsewhere));
            m.dialogs.answerSave(elsewhere + "/copy.txt",
                                 [&] { QVERIFY(QDir().rmdir(elsewhere)); });
            answerTheBox();
            m.trigger("FileSaveAsItem");
            break;
        case FileGone:
            expected = {};
            m.dialogs.answerSave(path, [&] { QVERIFY(QFile::remove(path)); });
            m.trigger("FileSaveAsItem");
            break;
        }
        QCOMPARE(m.dialogs.messages(), expected);
        QVERIFY(m.dialogs.unexpected.isEmpty());
        QCOMPARE(m.windows(), 1);
        QCOMPARE(w->caption(), QStringLiteral("Tea"));
        QCOMPARE(w->Label6, path);
        QCOMPARE(w->Tag, 1);
        QCOMPARE(w->Memo2->text(), directions); // nothing typed is lost

        if (fault == FileGone) {
            // The save makes the file anew: that is what the user asked for.
            QCOMPARE(readBytes(path), teaWithDirections(directions));
            QCOMPARE(m.copies(w), m.fields(w));
            QCOMPARE(w->chngd, 0);
        } else {
            QCOMPARE(m.copies(w), kTeaFields);
            QCOMPARE(w->chngd, changed);
        }
        if (fault == TargetIsAFolder) {
            QCOMPARE(entries(folder), QStringList({"tea.txt"}));
            QCOMPARE(entries(path), QStringList({"kept.txt"}));
            QCOMPARE(readBytes(path + "/kept.txt"), QByteArray("kept"));
        } else {
            if (fault != FileGone)
                QCOMPARE(readBytes(path), kTea);
            // No temporary file is left beside the target.
            QCOMPARE(entries(folder), QStringList({"tea.txt"}));
        }
        if (fault == FolderGone)
            QVERIFY(!QFileInfo::exists(elsewhere));

        // The program goes on: a save that can succeed now does.
        if (fault != DeviceFull && fault != ReadOnlyFolder && fault != FileGone) {
            m.dialogs.clear();
            const QString rescue = m.dir.file("rescued.txt");
            m.dialogs.answerSave(rescue);
            m.trigger("FileSaveAsItem");
            QCOMPARE(m.dialogs.messages(), QStringList());
            QCOMPARE(readBytes(rescue), teaWithDirections(directions));
            QCOMPARE(w->Label6, rescue);
        }
    }

    void openUnderFaults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("file removed between the dialog and the read") << int(RemovedAfterTheDialog);
        QTest::newRow("a folder chosen") << int(AFolder);
        QTest::newRow("no read permission") << int(NoReadPermission);
    }

    // A file that cannot be read: the Abort/Retry box as long as the user retries; after Abort
    // the window stays open, empty and bound to nothing, so a later Save asks for a name.
    void openUnderFaults()
    {
        QFETCH(int, fault);
        MainFixture m;
        const QString path = m.dir.file("tea.txt");
        if (fault == AFolder) {
            QVERIFY(QDir().mkdir(path));
        } else {
            writeBytes(path, kTea);
        }
        std::unique_ptr<AsNobody> nobody;
        if (fault == NoReadPermission) {
            // Root reads whatever the bits say, so the open runs as uid 65534, for whom the
            // program directory is open and the file is not.
            setMode(m.dir.path(), 0755);
            setMode(path, 0000);
            nobody = std::make_unique<AsNobody>();
            QVERIFY(nobody->ok());
        }
        m.dialogs.answerOpen(path, [&] {
            if (fault == RemovedAfterTheDialog)
                QVERIFY(QFile::remove(path));
        });
        m.dialogs.answer(platform::Answer::Retry);
        m.dialogs.answer(platform::Answer::Abort);
        m.trigger("FileOpenItem");
        nobody.reset();

        QCOMPARE(m.dialogs.messages(), QStringList({kCannotRead, kCannotRead}));
        QCOMPARE(m.dialogs.shown[1].buttons, platform::Buttons::AbortRetry);
        QVERIFY(m.dialogs.unexpected.isEmpty());
        QCOMPARE(m.windows(), 1);
        TMDIChild* w = m.active();
        QCOMPARE(w->Tag, 0);
        QCOMPARE(w->Label6, QString());
        QCOMPARE(w->caption(), QString());
        QCOMPARE(m.fields(w), QStringList({"", "", "", "", ""}));
        QCOMPARE(m.copies(w), QStringList({"", "", "", "", ""}));
        switch (fault) {
        case RemovedAfterTheDialog:
            QVERIFY(!QFileInfo::exists(path));
            break;
        case AFolder:
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(entries(path), QStringList());
            break;
        case NoReadPermission:
            setMode(path, 0644);
            QCOMPARE(readBytes(path), kTea);
            break;
        }
    }

    void openOfOddContent_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("loads");
        QTest::newRow("only NULs") << QByteArray(64 * 1024, '\0') << true;
        QTest::newRow("only byte 26s") << QByteArray(64 * 1024, char(26)) << false;
        QTest::newRow("a single NUL") << QByteArray(1, '\0') << false;
        QTest::newRow("byte 26 right after the date") << QByteArray("1 May\0\0\x1a"
                                                                    "Tea\0\0",
                                                                    11)
                                                      << true;
    }

    // A file of only NULs is five empty fields: it loads, and the window's caption is its empty
    // recipe name. Byte 26 ends a file, so a file of them is empty and not a recipe.
    void openOfOddContent()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, loads);
        MainFixture m;
        const QString path = m.dir.file("odd.txt");
        writeBytes(path, file);
        TMDIChild* w =
            m.open(path, loads ? QList<platform::Answer>() : QList{platform::Answer::Ok});
        if (loads) {
            QVERIFY(w);
            QCOMPARE(m.dialogs.messages(), QStringList());
            QCOMPARE(m.fields(w), shownFields(file));
            QCOMPARE(w->caption(), w->Edit2->text());
            QCOMPARE(w->Tag, 1);
        } else {
            QVERIFY(!w);
            QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));
            QCOMPARE(m.windows(), 0);
        }
        QCOMPARE(readBytes(path), file);
    }

    void openOfRandomBytes_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("nulRich");
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            QTest::addRow("uniform, seed %u", seed) << seed << false;
            QTest::addRow("many NULs, seed %u", seed) << seed << true;
        }
    }

    // Random bytes: the program either rejects the file with the invalid-format box or loads
    // what the format says; a loaded file saves and reopens to the same five fields.
    void openOfRandomBytes()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, nulRich);
        QRandomGenerator random(seed);
        QByteArray file(int(random.bounded(1, 8192)), Qt::Uninitialized);
        for (char& c : file) {
            const quint32 r = random.generate();
            c = nulRich && r % 4 == 0 ? '\0' : char(r >> 8);
        }
        if (nulRich && seed % 2 == 0)
            file.prepend(QByteArray("\0\0", 2)); // an empty date: the rest is the body
        MainFixture m;
        const QString path = m.dir.file("random.txt");
        writeBytes(path, file);
        const bool loads = firstFieldCloses(file);
        TMDIChild* w =
            m.open(path, loads ? QList<platform::Answer>() : QList{platform::Answer::Ok});
        QCOMPARE(readBytes(path), file);
        if (!loads) {
            QVERIFY(!w);
            QCOMPARE(m.dialogs.messages(), QStringList({kInvalid}));
            QCOMPARE(m.windows(), 0);
            return;
        }
        QVERIFY(w);
        QCOMPARE(m.dialogs.messages(), QStringList());
        QCOMPARE(m.fields(w), shownFields(file));
        QCOMPARE(w->caption(), w->Edit2->text());

        const QString copy = m.dir.file("copy.txt");
        m.dialogs.answerSave(copy);
        m.trigger("FileSaveAsItem");
        QCOMPARE(m.dialogs.messages(), QStringList());
        const QStringList loaded = m.fields(w);
        TMDIChild* again = m.open(copy);
        QVERIFY(again);
        QCOMPARE(m.fields(again), loaded);
        QCOMPARE(m.dialogs.messages(), QStringList());
        QVERIFY(m.dialogs.unexpected.isEmpty());
    }

    // A file of 1 GiB, a valid start and then a hole of NULs: the reader stops after the fifth
    // field, so the open takes no more memory than a small file's and the program answers.
    void openOfAGigabyteSparseFile()
    {
        MainFixture m;
        const QString path = m.dir.file("big.txt");
        const QByteArray start("12 May\0\0Big soup\0\0Water\0\0", 24);
        const qint64 size = qint64(1) << 30;
        writeBytes(path, start);
        QVERIFY(::truncate(QFile::encodeName(path).constData(), size) == 0);
        if (!resetPeakMemory())
            QSKIP("the peak resident size cannot be reset here");
        const qint64 before = statusKiB("VmRSS");

        TMDIChild* w = m.open(path);
        QVERIFY(w);
        const qint64 grew = statusKiB("VmHWM") - before;
        QCOMPARE(m.dialogs.messages(), QStringList());
        QCOMPARE(m.fields(w), QStringList({"12 May", "Big soup", "Water", "", ""}));
        QVERIFY2(grew < 64 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grew)));
        QCOMPARE(QFileInfo(path).size(), size);

        bool answered = false;
        QTimer::singleShot(0, this, [&] { answered = true; });
        QTRY_VERIFY(answered);
        m.trigger("FileNewItem");
        QCOMPARE(m.windows(), 2);
    }

    // A directions field of 256 MiB: it loads whole, the memory taken stays within a small
    // multiple of the file's size (at the peak: the text decoded, the document's own copy and
    // its layout, and the CR LF text the memo keeps), and the program answers afterwards.
    void openOfAHugeDirectionsField()
    {
        MainFixture m;
        const QString path = m.dir.file("huge.txt");
        // Paragraphs of 1 KiB. (Millions of short lines load too, but Qt's text document takes
        // minutes over them: a matter for the benchmarks, not for this test.)
        const QByteArray line = QByteArray("Stir the pot gently and taste. ").repeated(32) +
                                QByteArray("Serve.\r\n"); // 1,000 bytes
        const qint64 lines = (qint64(256) << 20) / line.size();
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\0\0Huge\0\0Water\0\0", 15));
            const QByteArray block = line.repeated(int(lines / 64));
            for (int i = 0; i < 64; ++i)
                f.write(block);
            f.write(QByteArray("\0\0Granny\0\0", 10));
        }
        const qint64 size = QFileInfo(path).size();
        if (!resetPeakMemory())
            QSKIP("the peak resident size cannot be reset here");
        const qint64 before = statusKiB("VmRSS");

        TMDIChild* w = m.open(path);
        QVERIFY(w);
        const qint64 grew = statusKiB("VmHWM") - before;
        QCOMPARE(m.dialogs.messages(), QStringList());
        QCOMPARE(w->Edit2->text(), QStringLiteral("Huge"));
        QCOMPARE(w->Edit3->text(), QStringLiteral("Granny"));
        const QString directions = w->Memo2->text();
        QCOMPARE(directions.size(), size - 25);
        QVERIFY(directions.endsWith(QLatin1String("taste. Serve.\r\n")));
        QVERIFY2(
            grew < 8 * size / 1024,
            qPrintable(
                QStringLiteral("grew by %1 KiB for a file of %2 KiB").arg(grew).arg(size / 1024)));

        bool answered = false;
        QTimer::singleShot(0, this, [&] { answered = true; });
        QTRY_VERIFY(answered);
        m.trigger("FileCloseItem"); // unchanged: closes without asking
        QCOMPARE(m.windows(), 0);
        QCOMPARE(m.dialogs.messages(), QStringList());
    }
};

QTEST_MAIN(TestRecipeFaults)
#include "test_recipe_faults.moc"
