/*
 * Checks the list model of sequence names: a name is listed once, compared with regard to case, in
 * order of arrival. Before each test init() builds a new model and attaches Qt's model tester,
 * which watches it while names are added and cleared.
 */
#include "SequenceRunModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Reaches rows the view could still hold after the list shrank.
class ProbedRunModel : public SequenceRunModel {
public:
    // createIndex makes an index without checking the row, so data() has to do the check itself.
    QModelIndex rawIndex(int row) const { return createIndex(row, 0); }
};

} // namespace

class SequenceRunModelTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_model = std::make_unique<ProbedRunModel>();
        // Turns any breach of the model rules, such as a row count that does not match the
        // signals, into a test failure.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void sameNameTwice_givesOneRow()
    {
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        m_model->addSeq(QStringLiteral("序列1"));
        m_model->addSeq(QStringLiteral("序列1"));
        QCOMPARE(m_model->rowCount(), 1);
        QCOMPARE(inserted.count(), 1);
        // The signal's arguments are parent, first row and last row.
        QCOMPARE(inserted.at(0).at(1).toInt(), 0);
        QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    }

    void namesDifferingInCase_giveTwoRowsInArrivalOrder()
    {
        m_model->addSeq(QStringLiteral("seq"));
        m_model->addSeq(QStringLiteral("Seq"));
        QCOMPARE(m_model->rowCount(), 2);
        QCOMPARE(m_model->data(m_model->index(0), 266).toString(), QStringLiteral("seq"));
        QCOMPARE(m_model->data(m_model->index(1), 266).toString(), QStringLiteral("Seq"));
    }

    void otherRoleOrRowBeyondEnd_givesInvalidValue()
    {
        m_model->addSeq(QStringLiteral("a"));
        QVERIFY(!m_model->data(m_model->index(0), Qt::DisplayRole).isValid());
        QVERIFY(!m_model->data(m_model->rawIndex(1), 266).isValid());
    }

    void roleNames_areSeqRoleOnly()
    {
        const QHash<int, QByteArray> roles{{266, "seqRole"}};
        QCOMPARE(m_model->roleNames(), roles);
    }

    void clearSeq_resetsTheModel()
    {
        m_model->addSeq(QStringLiteral("a"));
        QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
        m_model->clearSeq();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(m_model->rowCount(), 0);
    }

private:
    std::unique_ptr<ProbedRunModel> m_model;
    // Declared after the model, so it is destroyed before the model it watches.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

QTEST_GUILESS_MAIN(SequenceRunModelTest)
#include "SequenceRunModelTest.moc"
