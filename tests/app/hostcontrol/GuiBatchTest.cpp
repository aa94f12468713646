// Work handed from a board thread to the GUI thread: in order, on the GUI
// thread, and with a spacing set no more than one batch per spacing.
#include "GuiBatch.h"

#include <QThread>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

const int EventuallyMs = 10000;

} // namespace

class GuiBatchTest : public QObject {
    Q_OBJECT
private slots:
    void workFromABoardThread_runsOnTheGuiThreadInItsOrder();
    void withASpacing_sendsWithinItJoinOneLaterBatch();
};

void GuiBatchTest::workFromABoardThread_runsOnTheGuiThreadInItsOrder()
{
    GuiBatch batch;
    std::vector<int> ran;
    bool offGuiThread = false;
    QThread* const guiThread = QThread::currentThread();
    std::thread board([&] {
        for (int due = 0; due < 50; ++due) {
            for (int field = 0; field < 3; ++field)
                batch.add([&, due, field] {
                    offGuiThread |= QThread::currentThread() != guiThread;
                    ran.push_back(due * 3 + field);
                });
            batch.send();
        }
    });
    board.join();
    QTRY_COMPARE_WITH_TIMEOUT(ran.size(), size_t(150), EventuallyMs);
    QVERIFY(!offGuiThread);
    for (size_t i = 0; i < ran.size(); ++i)
        QCOMPARE(ran[i], int(i));
}

void GuiBatchTest::withASpacing_sendsWithinItJoinOneLaterBatch()
{
    GuiBatch batch;
    // Far longer than the test: the spaced batch only runs when asked.
    batch.setSpacing(std::chrono::hours(1));
    std::vector<int> ran;
    batch.add([&] { ran.push_back(0); });
    batch.send();
    QTRY_COMPARE_WITH_TIMEOUT(ran.size(), size_t(1), EventuallyMs);

    std::thread board([&] {
        for (int due = 1; due <= 20; ++due) {
            batch.add([&, due] { ran.push_back(due); });
            batch.send();
        }
    });
    board.join();
    QCoreApplication::processEvents();
    QTest::qWait(100);
    QCOMPARE(ran.size(), size_t(1));

    // The end of a run delivers what waits at once, all of it, in order.
    batch.runNow();
    QCOMPARE(ran.size(), size_t(21));
    for (size_t i = 0; i < ran.size(); ++i)
        QCOMPARE(ran[i], int(i));
}

QTEST_GUILESS_MAIN(GuiBatchTest)
#include "GuiBatchTest.moc"
