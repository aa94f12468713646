/*
 * Exercises the store of sequences, from building them step by step to saving and loading them.
 * Steps added with addChannelSeq stay pending until addSeq closes them into a sequence, and the
 * run model collects the names. Two ways of loading are kept apart: readSequenceFile appends to
 * the store, while importSequenceFile replaces it and explains a refusal through lastFileError.
 * Each test gets its own store, run model and temporary folder from init(). The failure tests
 * share one rule: a save that fails leaves the old file byte for byte, and a load that fails
 * leaves the stored sequences.
 */
#include "Eventually.h"
#include "FileFaults.h"
#include "QtMessageCapture.h"
#include "SequenceFile.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// alike to the caller.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SequenceStoreTest : public QObject {
    Q_OBJECT
private slots:
    // The store gets a plain pointer to the run model. The test keeps ownership and has to keep
    // the model alive as long as the store.
    void init()
    {
        m_store = std::make_unique<sequenceThread>();
        m_runModel = std::make_unique<SequenceRunModel>();
        m_store->setSequenceRunModel(m_runModel.get());
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    // The store goes first because it was given a pointer to the run model. Left to the order of
    // the members, the run model would be destroyed before the store.
    void cleanup()
    {
        m_store.reset();
        m_runModel.reset();
        m_folder.reset();
    }

    // The first sequence names 序列1 in both of its steps, yet the run model has two rows and not
    // three.
    void buildingOrder_storesSequencesAndListsEachNameOnce()
    {
        addTwoSequences();
        QCOMPARE(m_store->getSequenceCount(), 2);
        QCOMPARE(m_runModel->rowCount(), 2);
        QCOMPARE(m_runModel->data(m_runModel->index(1), SequenceRunModel::SeqRole).toString(),
                 QStringLiteral("序列2"));
        // Sequences are counted from 0, while the second argument is a channel number: this is the
        // step for channel 1 in the second sequence.
        QCOMPARE(m_store->getChannelValue(1, 1), 20.5f);
    }

    // Clearing the store does not clear the names in the run model. A caller who wants both empty
    // has to clear both.
    void clearSeq_leavesTheRunModelAlone()
    {
        addTwoSequences();
        m_store->clearSeq();
        QCOMPARE(m_store->getSequenceCount(), 0);
        QCOMPARE(m_runModel->rowCount(), 2);
    }

    // The run model is optional: without one, steps and sequences are still stored.
    void withoutRunModel_stepIsKept()
    {
        sequenceThread store;
        store.addChannelSeq(QStringLiteral("a"), 1, true, 5.0f, 1, 2);
        store.addSeq();
        QCOMPARE(store.getSequenceCount(), 1);
        QCOMPARE(store.getChannelWaitTime(0, 1), 2);
    }

    // clearChannelSeq drops the pending steps but does not prevent the next addSeq from storing a
    // sequence, which is then empty.
    void pendingStepsCleared_areNeitherStoredNorListedAgain()
    {
        m_store->addChannelSeq(QStringLiteral("a"), 1, true, 5.0f, 1, 2);
        m_store->clearChannelSeq();
        m_store->addSeq();
        QCOMPARE(m_store->getSequenceCount(), 1);
        QCOMPARE(m_store->getChannelCount(), 0);
    }

    // The second sequence has a step, but the count is taken from the empty first one and so stays
    // 0. getSeqChannelCount gives the count for a chosen sequence.
    void channelCount_isThatOfTheFirstSequenceOnly()
    {
        m_store->addSeq();
        m_store->addChannelSeq(QStringLiteral("b"), 1, true, 5.0f, 1, 2);
        m_store->addSeq();
        QCOMPARE(m_store->getSequenceCount(), 2);
        QCOMPARE(m_store->getChannelCount(), 0);
    }

    // An index outside the list gives 0, the same answer as for an empty sequence.
    void seqChannelCount_isTheStepCountOfThatSequence_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("steps");
        QTest::newRow("empty first sequence") << 0 << 0;
        QTest::newRow("longer later sequence") << 1 << 3;
        QTest::newRow("index below range") << -1 << 0;
        QTest::newRow("index past range") << 2 << 0;
    }

    void seqChannelCount_isTheStepCountOfThatSequence()
    {
        // Sequence 0 is closed without steps and sequence 1 gets three, so index 2 is the first
        // one past the end.
        m_store->addSeq();
        for (int channel = 1; channel <= 3; ++channel)
            m_store->addChannelSeq(QStringLiteral("b"), channel, true, 5.0f, 1, 2);
        m_store->addSeq();
        QFETCH(int, index);
        QFETCH(int, steps);
        QCOMPARE(m_store->getSeqChannelCount(index), steps);
    }

    // Covers the lookup by sequence index and channel number. Where nothing matches, the getters
    // give false, an empty name and zeros, which a caller cannot tell from a step that really
    // holds these values.
    void getters_findTheFirstStepOfAChannelNumber_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("bUse");
        QTest::addColumn<QString>("seqName");
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("waitTime");
        QTest::addColumn<int>("runTime");
        // Channel 3 is the step at position 0. A lookup by position would miss it.
        QTest::newRow("channel number, not position")
            << 0 << 3 << true << QStringLiteral("s") << 30.0f << 3 << 13;
        // Channel 5 has two steps, with values 50 and 60. The earlier one is expected in every
        // getter, including its name "s".
        QTest::newRow("first of two steps for a channel")
            << 0 << 5 << false << QStringLiteral("s") << 50.0f << 5 << 15;
        QTest::newRow("unknown channel") << 0 << 4 << false << QString() << 0.0f << 0 << 0;
        QTest::newRow("index below range") << -1 << 3 << false << QString() << 0.0f << 0 << 0;
        QTest::newRow("index past range") << 1 << 3 << false << QString() << 0.0f << 0 << 0;
    }

    void getters_findTheFirstStepOfAChannelNumber()
    {
        // The run time comes before the wait time here, whereas the table lists the wait time
        // first: 13 and 3 here are 3 and 13 there.
        m_store->addChannelSeq(QStringLiteral("s"), 3, true, 30.0f, 13, 3);
        m_store->addChannelSeq(QStringLiteral("s"), 5, false, 50.0f, 15, 5);
        m_store->addChannelSeq(QStringLiteral("t"), 5, true, 60.0f, 16, 6);
        m_store->addSeq();
        QFETCH(int, index);
        QFETCH(int, channel);
        QFETCH(bool, bUse);
        QFETCH(QString, seqName);
        QFETCH(float, value);
        QFETCH(int, waitTime);
        QFETCH(int, runTime);
        QCOMPARE(m_store->getSeqChannelIsUse(index, channel), bUse);
        QCOMPARE(m_store->getSeqName(index, channel), seqName);
        QCOMPARE(m_store->getChannelValue(index, channel), value);
        QCOMPARE(m_store->getChannelWaitTime(index, channel), waitTime);
        QCOMPARE(m_store->getChannelRunTime(index, channel), runTime);
    }

    // The getters in seconds drop the fraction, so 250 ms gives 0 and 1750 ms gives 1. The exact
    // times have to come from the Ms getters, and they survive saving and importing.
    void subSecondStep_givesWholeSecondsAndMillisecondsAndSurvivesTheFile()
    {
        m_store->addChannelSeqMs(QStringLiteral("quick"), 2, true, 10.0f, 250, 1750);
        m_store->addSeq();
        const QString path = m_folder->filePath(QStringLiteral("quick.json"));
        QVERIFY(m_store->writeSequenceFile(path));
        QVERIFY(m_store->importSequenceFile(path));
        QCOMPARE(m_store->getChannelRunTime(0, 2), 0);
        QCOMPARE(m_store->getChannelWaitTime(0, 2), 1);
        QCOMPARE(m_store->getChannelRunTimeMs(0, 2), qint64(250));
        QCOMPARE(m_store->getChannelWaitTimeMs(0, 2), qint64(1750));
        // A channel without a step gives 0 ms here too.
        QCOMPARE(m_store->getChannelRunTimeMs(0, 3), qint64(0));
    }

    // Reading appends, so the same file read twice gives 2 and then 4 sequences, and the log
    // states the new total after each read.
    void writtenFileReadTwice_doublesTheStore()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("two.json"));
        QVERIFY(m_store->writeSequenceFile(path));
        m_store->clearSeq();
        QtMessageCapture messages;
        m_store->readSequenceFile(path);
        m_store->readSequenceFile(path);
        QCOMPARE(m_store->getSequenceCount(), 4);
        QCOMPARE(messages.count(QStringLiteral("m_vecSeq size = 2")), 1);
        QCOMPARE(messages.count(QStringLiteral("m_vecSeq size = 4")), 1);
        // Index 3 is the second sequence of the second copy.
        QCOMPARE(m_store->getSeqName(3, 1), QStringLiteral("序列2"));
        QCOMPARE(m_store->getChannelValue(0, 2), 0.1f);
    }

    // The sequence already stored keeps index 0, and those from the file follow from index 1 in
    // file order.
    void readAppends_behindTheStoredSequences()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("two.json"));
        QVERIFY(m_store->writeSequenceFile(path));
        m_store->clearSeq();
        m_store->addChannelSeq(QStringLiteral("first"), 1, true, 1.0f, 1, 1);
        m_store->addSeq();
        m_store->readSequenceFile(path);
        QCOMPARE(m_store->getSequenceCount(), 3);
        QCOMPARE(m_store->getSeqName(0, 1), QStringLiteral("first"));
        QCOMPARE(m_store->getSeqName(1, 1), QStringLiteral("序列1"));
    }

    void fileDialogUrl_namesTheLocalFile()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("url.json"));
        // The path is absolute and begins with a slash, so the prefix gives a URL with three
        // slashes, the form a file dialog delivers.
        QVERIFY(m_store->writeSequenceFile(QStringLiteral("file://") + path));
        QVERIFY(QFile::exists(path));
        m_store->clearSeq();
        m_store->readSequenceFile(QStringLiteral("file://") + path);
        QCOMPARE(m_store->getSequenceCount(), 2);
    }

    // The second text is much shorter than the first. Comparing the whole content shows that
    // nothing of the old text is left behind it.
    void writeOverExistingFile_replacesIt()
    {
        const QString path = m_folder->filePath(QStringLiteral("old.json"));
        addTwoSequences();
        QVERIFY(m_store->writeSequenceFile(path));
        m_store->clearSeq();
        m_store->addSeq();
        QVERIFY(m_store->writeSequenceFile(path));
        QCOMPARE(fileContent(path), QByteArray("[\n    [\n    ]\n]\n"));
    }

    // Saving does not create missing folders. The failure shows up in three places: the return
    // value, one warning in the log and lastFileError.
    void folderMissing_writeFailsWithWarning()
    {
        addTwoSequences();
        QtMessageCapture messages;
        const QString path = m_folder->filePath(QStringLiteral("none/x.json"));
        QVERIFY(!m_store->writeSequenceFile(path));
        QCOMPARE(messages.countStartingWith(QStringLiteral("Could not open file for writing: \"")),
                 1);
        // The cause given by the system follows the colon, so just the part before it is compared.
        QVERIFY(m_store->lastFileError().startsWith(QStringLiteral("无法写入文件 ") + path + "："));
    }

    // Covers failures at different moments: when the buffered text is flushed at the end, in the
    // middle of writing, and on opening. The last gives another warning than the first two.
    void writeFault_keepsTheOldFileAndSaysWhy_data()
    {
        QTest::addColumn<int>("addedSequences");
        QTest::addColumn<int>("fileSizeLimit"); // 0: the folder is read-only instead
        QTest::addColumn<QString>("warningStart");
        QTest::addColumn<QString>("cause");
        // A short text stays in the file's write buffer until the commit.
        QTest::newRow("full disk, text within the write buffer")
            << 1 << 256 << QStringLiteral("Could not write file: \"%1\"")
            << QStringLiteral("File too large");
        // With 200 more sequences the indented text has about 51000 bytes. It goes far beyond the
        // limit of 4096, so the failure comes while the text is still being written.
        QTest::newRow("full disk, text beyond the write buffer")
            << 200 << 4096 << QStringLiteral("Could not write file: \"%1\"")
            << QStringLiteral("File too large");
        QTest::newRow("read-only folder")
            << 1 << 0 << QStringLiteral("Could not open file for writing: \"")
            << QStringLiteral("Permission denied");
    }

    // A good file is saved first and the store is then changed, so a save that touched the old
    // file would show as a difference.
    void writeFault_keepsTheOldFileAndSaysWhy()
    {
        QFETCH(int, addedSequences);
        QFETCH(int, fileSizeLimit);
        QFETCH(QString, warningStart);
        QFETCH(QString, cause);
        const QString path = m_folder->filePath(QStringLiteral("keep.json"));
        addTwoSequences();
        QVERIFY(m_store->writeSequenceFile(path));
        const QByteArray good = fileContent(path);
        for (int i = 0; i < addedSequences; ++i) {
            m_store->addChannelSeq(QStringLiteral("long"), i, true, 1.0f, 1, 1);
            m_store->addSeq();
        }
        {
            // Both faults live in the inner block, so they are gone before the file and the folder
            // are examined below. Being optional, just the one the row asks for is set up.
            std::optional<testsupport::FileSizeLimit> fullDisk;
            std::optional<testsupport::ReadOnlyFolder> readOnly;
            if (fileSizeLimit > 0) {
                fullDisk.emplace(rlim_t(fileSizeLimit));
            } else {
                readOnly.emplace(m_folder->path().toStdString());
                // A process with root rights ignores the missing write permission, and the save
                // would then succeed.
                if (!readOnly->isReadOnly())
                    QSKIP("this process can write to a folder without write permission");
            }
            QtMessageCapture messages;
            QVERIFY(!m_store->writeSequenceFile(path));
            QCOMPARE(messages.countStartingWith(warningStart.arg(path)), 1);
            QCOMPARE(m_store->lastFileError(),
                     QStringLiteral("无法写入文件 %1：").arg(path) + cause);
        }
        QCOMPARE(fileContent(path), good);
        // No half-written temporary file may stay in the folder either.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{"keep.json"});
    }

    // The limit for reading applies to saving as well. A larger file could be written but not
    // imported again.
    void textBeyondTheSizeLimit_isNotWrittenSoThatEveryFileCanBeRead()
    {
        const QString path = m_folder->filePath(QStringLiteral("keep.json"));
        addTwoSequences();
        QVERIFY(m_store->writeSequenceFile(path));
        const QByteArray good = fileContent(path);
        const QString mebibyteName(1024 * 1024, QLatin1Char('n'));
        // Each name takes 1 MiB in the file, so 64 names alone reach the limit of 64 MiB, and the
        // keys and brackets take the text beyond it.
        for (int i = 0; i < SequenceFile::maxFileMiB; ++i)
            m_store->addChannelSeq(mebibyteName, 1, true, 1.0f, 1, 1);
        m_store->addSeq();
        QVERIFY(!m_store->writeSequenceFile(path));
        QCOMPARE(m_store->lastFileError(),
                 QStringLiteral("无法写入文件 %1：超过序列文件的上限 64 MiB").arg(path));
        QCOMPARE(fileContent(path), good);
    }

    // The fault as found: a nearly full file system, the text small enough
    // to stay in the write buffer.
    void fullFileSystem_keepsTheOldFileAndSaysWhy()
    {
        const QString path = m_folder->filePath(QStringLiteral("keep.json"));
        // Reports through its result, because QVERIFY returns without a value and cannot be used
        // in a lambda that returns bool. The text goes to stderr, so the log shows which step
        // failed.
        const auto expect = [](bool condition, const char* what) {
            if (!condition)
                std::fprintf(stderr, "on the full file system: %s\n", what);
            return condition;
        };
        const std::optional<bool> passed =
            testsupport::inChildWithTmpfs(m_folder->path().toStdString(), 8192, [&] {
                // Called inside the lambda, so the first save already goes to the small file
                // system.
                addTwoSequences();
                if (!expect(m_store->writeSequenceFile(path), "the first save failed"))
                    return false;
                const QByteArray good = fileContent(path);
                QFile filler(m_folder->filePath(QStringLiteral("filler")));
                // Unbuffered, so each write reaches the file system at once and its result shows
                // whether there was room.
                filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                // Ends at the first block that is not written in full, when the space is used up.
                while (filler.write(QByteArray(512, 'x')) == 512) {}
                filler.close();
                // Changes the store, so the new text differs from the saved one and an overwritten
                // file would be noticed.
                m_store->addChannelSeq(QStringLiteral("more"), 1, true, 1.0f, 1, 1);
                m_store->addSeq();
                return expect(!m_store->writeSequenceFile(path), "the save reported success")
                    && expect(fileContent(path) == good, "the old file changed")
                    && expect(m_store->lastFileError()
                                  == QStringLiteral("无法写入文件 %1：No space left on device")
                                         .arg(path),
                              qPrintable(m_store->lastFileError()));
            });
        // No value means that the check could not run at all, which is different from a failed
        // check.
        if (!passed)
            QSKIP("no file system can be mounted here (needs root or user namespaces)");
        QVERIFY(*passed);
    }

    void missingFile_logsItsPathAndLeavesTheStore()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("missing.json"));
        QtMessageCapture messages;
        m_store->readSequenceFile(QStringLiteral("file://") + path);
        QCOMPARE(messages.count(QStringLiteral("无法打开文件 \"") + path + QStringLiteral("\"")),
                 1);
        QCOMPARE(m_store->getSequenceCount(), 2);
    }

    // readSequenceFile gives no sign when the content has the wrong shape: nothing is added and
    // nothing is logged. importSequenceFile refuses the same kind of file with a reason.
    void fileNotAnArray_isIgnoredSilently()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("object.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"sequences\": [[{\"channel\": 1}]]}");
        file.close();
        QtMessageCapture messages;
        m_store->readSequenceFile(path);
        QCOMPARE(m_store->getSequenceCount(), 2);
        QVERIFY(messages.lines().empty());
    }

    // The two sequences stored before are gone after the import, and the one from the file takes
    // index 0.
    void import_replacesTheStoreWithTheFile()
    {
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("one.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"([[{"channel": 1, "seqName": "f", "value": 40}]])");
        file.close();
        QVERIFY(m_store->importSequenceFile(QStringLiteral("file://") + path));
        QCOMPARE(m_store->getSequenceCount(), 1);
        QCOMPARE(m_store->getSeqName(0, 1), QStringLiteral("f"));
        QCOMPARE(m_store->getChannelValue(0, 1), 40.0f);
        // Five of the eight keys are missing, but the notice names three. bStarted and bFinished
        // are defaulted without a word. The import still succeeds, so lastFileNotice is the place
        // to learn what was assumed.
        QCOMPARE(m_store->lastFileNotice(),
                 QStringLiteral("序列“f”第 1 步：缺少 bUse，按不使用处理；缺少 runTime，按 0 "
                                "秒处理；缺少 waitTime，按 0 秒处理"));
    }

    // The reasons contain %1 where the path belongs; it is filled in by the test, since the
    // temporary folder is not known here.
    void unreadableImport_keepsTheStoreAndSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("无法打开文件 %1：");
        QTest::newRow("not JSON") << QByteArray("[[{") << QStringLiteral("%1 不是序列文件");
        QTest::newRow("object at the top") << QByteArray(R"({"sequences": [[{"channel": 1}]]})")
                                           << QStringLiteral("%1 不是序列文件（需要 JSON 数组）");
        QTest::newRow("numbers") << QByteArray("[1,2,3]")
                                 << QStringLiteral("%1 不是序列文件（第 1 个序列不是数组）");
        QTest::newRow("steps of text")
            << QByteArray(R"([[{"channel": 1}], ["abc"]])")
            << QStringLiteral("%1 不是序列文件（第 2 个序列的第 1 步不是步骤对象）");
        // The brackets followed by spaces are valid JSON, so the size is the reason for the
        // refusal. One byte less is still accepted, as the test near the limit shows.
        QByteArray tooLarge(int(SequenceFile::maxFileBytes) + 1, ' ');
        tooLarge.replace(0, 2, "[]");
        QTest::newRow("one byte above 64 MiB")
            << tooLarge << QStringLiteral("%1 超过序列文件的上限 64 MiB");
        // An empty list is valid JSON and fromJson accepts it, but the import refuses it:
        // replacing the store with it would leave no sequences.
        QTest::newRow("no sequences") << QByteArray("[]") << QStringLiteral("%1 中没有序列");
        QTest::newRow("truncated")
            << QByteArray("[\n  [\n    {\"channel\": 1,\n")
            << QStringLiteral("%1 不是序列文件（第 4 行第 1 列：对象没有结束）");
    }

    void unreadableImport_keepsTheStoreAndSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reasonStart);
        addTwoSequences();
        const QString path = m_folder->filePath(QStringLiteral("in.json"));
        // The block closes the file, which flushes it to disk before the import reads it.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(!m_store->importSequenceFile(path));
        QCOMPARE(m_store->getSequenceCount(), 2);
        QCOMPARE(m_store->getSeqName(1, 1), QStringLiteral("序列2"));
        // Just the start is compared, because for the missing file the system's own text follows
        // the colon.
        QVERIFY2(m_store->lastFileError().startsWith(reasonStart.arg(path)),
                 qPrintable(m_store->lastFileError()));
    }

    // Opening a FIFO for reading blocks until a writer appears, and /dev/zero has no end. The kind
    // of file has to be checked before it is opened, or the import could hang.
    void notARegularFile_isRefusedUnopenedAndKeepsTheStore_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO without a writer") << QStringLiteral("fifo");
        QTest::newRow("device") << QStringLiteral("device");
        QTest::newRow("folder") << QStringLiteral("folder");
    }

    void notARegularFile_isRefusedUnopenedAndKeepsTheStore()
    {
        QFETCH(QString, kind);
        addTwoSequences();
        QString path = m_folder->filePath(QStringLiteral("special"));
        if (kind == QLatin1String("fifo"))
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            path = QStringLiteral("/dev/zero");
        else
            QVERIFY(QDir(m_folder->path()).mkdir(QStringLiteral("special")));
        {
            // If the import did open the FIFO it would wait for a writer. The releaser exists for
            // the duration of this one call, with EventuallyMs as its time limit.
            const testsupport::FifoReleaser releaser(QFile::encodeName(path).toStdString(),
                                                     testsupport::EventuallyMs);
            QVERIFY(!m_store->importSequenceFile(path));
        }
        QCOMPARE(m_store->lastFileError(),
                 QStringLiteral("无法打开文件 %1：not a regular file").arg(path));
        QCOMPARE(m_store->getSequenceCount(), 2);
    }

    // The board takes tenths, and every tenth reads back as the same float.
    void everyTenthFrom0_1To100_isSavedAsThatTenthAndReadBack()
    {
        m_store->clearSeq();
        // The number of tenths also serves as the channel number, so every value can be looked up
        // by itself afterwards.
        for (int tenths = 1; tenths <= 1000; ++tenths)
            m_store->addChannelSeq(QStringLiteral("t"), tenths, true, float(tenths) / 10.0f, 1, 1);
        m_store->addSeq();
        const QString path = m_folder->filePath(QStringLiteral("tenths.json"));
        QVERIFY(m_store->writeSequenceFile(path));
        // Parsed here without the store, because a value rounded back to float would hide
        // superfluous digits in the file.
        const QJsonArray steps = QJsonDocument::fromJson(fileContent(path)).array().at(0).toArray();
        QCOMPARE(steps.size(), 1000);
        QVERIFY(m_store->importSequenceFile(path));
        for (int tenths = 1; tenths <= 1000; ++tenths) {
            const QJsonValue written =
                steps.at(tenths - 1).toObject().value(QStringLiteral("value"));
            // The comparison of doubles is tight enough to tell 0.1 from 0.1f widened to double,
            // which is about 0.1000000015.
            QCOMPARE(written.toDouble(), double(tenths) / 10.0);
            QCOMPARE(m_store->getChannelValue(0, tenths), float(tenths) / 10.0f);
        }
    }

    // Read, any file the program takes can be saved back, and reads back the same.
    void fileJustUnderTheReadLimit_isSavedBackAndReadsBackTheSame()
    {
        // Two steps in compact form, 225 bytes in all, with every key present.
        const QByteArray sequence =
            R"([{"bFinished":false,"bStarted":false,"bUse":true,"channel":1,"runTime":2,)"
            R"("seqName":"s","value":12.5,"waitTime":1},{"bFinished":false,"bStarted":false,)"
            R"("bUse":false,"channel":2,"runTime":0,"seqName":"s","value":0,"waitTime":0}])";
        // Two bytes go to the outer brackets, and each sequence needs one more for its comma. At
        // 64 MiB this is 67108862 / 226, which gives 296941 sequences.
        const int count = int((SequenceFile::maxFileBytes - 2) / (sequence.size() + 1));
        QByteArray text;
        text.reserve(int(SequenceFile::maxFileBytes));
        text += '[';
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? "" : ",") + sequence;
        text += ']';
        // Fills the rest with line breaks, which JSON permits after the array. The file then has
        // exactly the largest size that is accepted.
        text += QByteArray(int(SequenceFile::maxFileBytes) - text.size(), '\n');
        const QString in = m_folder->filePath(QStringLiteral("large.json"));
        QFile file(in);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), SequenceFile::maxFileBytes);
        file.close();
        // Frees the 64 MiB before the import needs memory of its own.
        text.clear();

        QVERIFY2(m_store->importSequenceFile(in), qPrintable(m_store->lastFileError()));
        QCOMPARE(m_store->getSequenceCount(), count);
        const QString out = m_folder->filePath(QStringLiteral("saved.json"));
        // The saved text has to stay within the same limit. Indentation would add many bytes to
        // each step, so this depends on the compact layout used for large lists.
        QVERIFY2(m_store->writeSequenceFile(out), qPrintable(m_store->lastFileError()));
        QVERIFY(m_store->importSequenceFile(out));
        QCOMPARE(m_store->getSequenceCount(), count);
        // Looks at the last sequence, so that a loss at the end of the list would show.
        QCOMPARE(m_store->getChannelValue(count - 1, 1), 12.5f);
        QCOMPARE(m_store->getChannelRunTime(count - 1, 1), 2);
    }

private:
    // Brings the store to a known state: 序列1 with channels 1 and 2, then 序列2 with channel 1. The
    // run model is not cleared, so its rows from before remain.
    void addTwoSequences()
    {
        // Pending steps have to go as well, or they would become part of the first sequence.
        m_store->clearChannelSeq();
        m_store->clearSeq();
        m_store->addChannelSeq(QStringLiteral("序列1"), 1, true, 15.0f, 10, 10);
        m_store->addChannelSeq(QStringLiteral("序列1"), 2, false, 0.1f, 0, 0);
        m_store->addSeq();
        m_store->addChannelSeq(QStringLiteral("序列2"), 1, true, 20.5f, 3, 1);
        m_store->addSeq();
    }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<sequenceThread> m_store;
    std::unique_ptr<SequenceRunModel> m_runModel;
};

// The store and its files need no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(SequenceStoreTest)
#include "SequenceStoreTest.moc"
