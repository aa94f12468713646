/*
 * Checks the conversion between lists of sequences and JSON text in both directions, with no state
 * shared between the tests. Most tests write a list with toJson and read it back with fromJson, or
 * hand literal text to fromJson. Where the outcome needs more detail they call read, which fills
 * in a reason on refusal and otherwise returns the sequences together with the values that had to
 * be defaulted. A function ending in _data fills a table, and Qt Test then runs the test of the
 * same name once per row. Refused text and odd but accepted text are kept in separate tables,
 * which together mark the border between the two.
 */
#include "SequenceJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Test tables carry steps inside a QVariant, so addColumn and QFETCH need the type registered. The
// macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(SeqChannelItem)

namespace {

// Takes the times in seconds, as the file format does, while the item holds milliseconds. The
// flags bStarted and bFinished keep the values a new item starts with.
SeqChannelItem step(int channel, bool bUse, float value, int runTime, int waitTime,
                    const QString& seqName)
{
    SeqChannelItem item;
    item.channel = channel;
    item.bUse = bUse;
    item.value = value;
    // Widened before the multiplication: 3000000 seconds would give 3000000000, which does not fit
    // a 32-bit int.
    item.runTimeMs = qint64(runTime) * 1000;
    item.waitTimeMs = qint64(waitTime) * 1000;
    item.seqName = seqName;
    return item;
}

// A failed QCOMPARE returns from this helper and not from its caller. The test is still marked as
// failed, but lines after the call go on running, so the call belongs at the end of a test.
void compareSteps(const SeqChannelItem& actual, const SeqChannelItem& expected)
{
    QCOMPARE(actual.bUse, expected.bUse);
    QCOMPARE(actual.bFinished, expected.bFinished);
    QCOMPARE(actual.bStarted, expected.bStarted);
    QCOMPARE(actual.channel, expected.channel);
    QCOMPARE(actual.runTimeMs, expected.runTimeMs);
    QCOMPARE(actual.waitTimeMs, expected.waitTimeMs);
    // For floats QCOMPARE allows a small relative difference, so this line alone does not prove
    // bit equality.
    QCOMPARE(actual.value, expected.value);
    QCOMPARE(actual.seqName, expected.seqName);
}

} // namespace

class SequenceJsonTest : public QObject {
    Q_OBJECT
private slots:
    // Pins the exact text: keys in alphabetical order, four spaces per level and a final newline.
    // The float 0.1f has to appear as 0.1 and not as the longer decimal of its binary value. Both
    // times are whole seconds, so no millisecond keys are expected.
    void oneStep_isWrittenWithEightKeysIndented()
    {
        SeqChannelItem item = step(3, true, 0.1f, 10, 2, QStringLiteral("序列1"));
        item.bStarted = true;
        const QByteArray expected = "[\n"
                                    "    [\n"
                                    "        {\n"
                                    "            \"bFinished\": false,\n"
                                    "            \"bStarted\": true,\n"
                                    "            \"bUse\": true,\n"
                                    "            \"channel\": 3,\n"
                                    "            \"runTime\": 10,\n"
                                    "            \"seqName\": \"序列1\",\n"
                                    "            \"value\": 0.1,\n"
                                    "            \"waitTime\": 2\n"
                                    "        }\n"
                                    "    ]\n"
                                    "]\n";
        // The outer braces make the list of sequences, the inner ones a sequence with a single
        // step.
        QCOMPARE(SequenceJson::toJson({{item}}), expected);
    }

    // Sequences are addressed by position. If the empty ones were dropped in writing or reading,
    // the step stored at position 1 would move to position 0.
    void emptySequences_keepTheirPlace()
    {
        const SequenceList sequences{{}, {step(1, false, 15.0f, 1, 1, QStringLiteral("b"))}, {}};
        const std::optional<SequenceList> read =
            SequenceJson::fromJson(SequenceJson::toJson(sequences));
        QVERIFY(read);
        QCOMPARE(read->size(), 3);
        QCOMPARE(read->at(0).size(), 0);
        QCOMPARE(read->at(1).size(), 1);
        QCOMPARE(read->at(2).size(), 0);
    }

    void writtenAndRead_givesTheSameSteps_data()
    {
        QTest::addColumn<SeqChannelItem>("item");
        QTest::newRow("tenth") << step(1, true, 0.1f, 10, 10, QStringLiteral("序列1"));
        QTest::newRow("unused") << step(8, false, 100.0f, 0, 0, QString());
        // Negative numbers pass through unchanged: -3 seconds is held as -3000 ms, written as -3
        // and read back as -3000 ms.
        QTest::newRow("negative times") << step(-1, true, -2.5f, -3, -4, QStringLiteral("n"));
        QTest::newRow("last tenth below full") << step(2, true, 99.9f, 1, 1, QStringLiteral("s"));
    }

    // The sizes are checked before the step is taken out, because at(0) on an empty list would
    // abort the run instead of failing the test.
    void writtenAndRead_givesTheSameSteps()
    {
        QFETCH(SeqChannelItem, item);
        const std::optional<SequenceList> read =
            SequenceJson::fromJson(SequenceJson::toJson({{item}}));
        QVERIFY(read);
        QCOMPARE(read->size(), 1);
        QCOMPARE(read->at(0).size(), 1);
        compareSteps(read->at(0).at(0), item);
    }

    // Each row is well-formed JSON of the wrong shape, apart from the first two. Sequences and
    // steps are counted from 1 in the reasons.
    void notAnArrayOfSequences_isRefusedWithTheReason_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        const QString notAnArray = QStringLiteral("需要 JSON 数组");
        // The text has 17 characters and lacks its last bracket, so the position reported is
        // column 18, just past the end.
        QTest::newRow("not JSON") << QByteArray("[[{\"channel\": 1}]")
                                  << QStringLiteral("第 1 行第 18 列：数组没有结束");
        QTest::newRow("empty text") << QByteArray(" \n") << QStringLiteral("文件是空的");
        QTest::newRow("top-level object") << QByteArray("{\"seq\": [[]]}") << notAnArray;
        QTest::newRow("numbers") << QByteArray("[1,2,3]") << QStringLiteral("第 1 个序列不是数组");
        QTest::newRow("text") << QByteArray("[\"abc\"]") << QStringLiteral("第 1 个序列不是数组");
        QTest::newRow("sequence not an array")
            << QByteArray("[[{\"channel\": 3}], 7]") << QStringLiteral("第 2 个序列不是数组");
        // The outer two arrays pass as list and sequence. The third stands where a step is
        // expected, so the refusal names step 1 of sequence 1.
        QTest::newRow("nested arrays")
            << QByteArray("[[[[[]]]]]") << QStringLiteral("第 1 个序列的第 1 步不是步骤对象");
        QTest::newRow("step not an object") << QByteArray("[[{\"channel\": 3}, 5]]")
                                            << QStringLiteral("第 1 个序列的第 2 步不是步骤对象");
        // An object counts as a step when it has at least one known key. An empty one is therefore
        // refused, although missing keys by themselves are replaced by defaults.
        QTest::newRow("empty object")
            << QByteArray("[[{}]]") << QStringLiteral("第 1 个序列的第 1 步不是步骤对象");
        // The empty first sequence is accepted and still counted, which is why the reason names
        // sequence 2.
        QTest::newRow("object without step keys")
            << QByteArray("[[], [{\"colour\": \"red\"}]]")
            << QStringLiteral("第 2 个序列的第 1 步不是步骤对象");
    }

    void notAnArrayOfSequences_isRefusedWithTheReason()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        QString refusalReason;
        QVERIFY(!SequenceJson::read(json, refusalReason));
        QCOMPARE(refusalReason, reason);
        // fromJson has to refuse the same text as read, though it gives no reason.
        QVERIFY(!SequenceJson::fromJson(json));
    }

    // Positions in the reasons are line and column, both starting at 1. The column counts
    // characters and not bytes.
    void textThatIsNotJson_isRefusedWithWhatAndWhere_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // Opens a name on the third line: the quote is column 31, so the first character of the
        // name is column 32. With "ab" added the text ends at column 34. In this function the
        // variable hides the helper step().
        const QByteArray step = "[\n  [\n    {\"channel\": 1, \"seqName\": \"";
        QTest::newRow("truncated in a string")
            << step + "ab" << QStringLiteral("第 3 行第 34 列：字符串没有结束");
        QTest::newRow("truncated after a step") << QByteArray("[\n  [\n    {\"channel\": 1}\n")
                                                << QStringLiteral("第 4 行第 1 列：数组没有结束");
        // The Chinese character takes three bytes but one column, which puts the bad byte at
        // column 33.
        QTest::newRow("invalid UTF-8 in a name")
            << step + "序\xff\"}]]" << QStringLiteral("第 3 行第 33 列：不是 UTF-8");
        // The bytes C0 AF spell a slash in two bytes where one is enough. UTF-8 forbids such
        // forms, so the name is refused at its first character.
        QTest::newRow("overlong form of a slash")
            << step + "\xc0\xaf\"}]]" << QStringLiteral("第 3 行第 32 列：不是 UTF-8");
        // The size is passed because the text contains zero bytes, and a plain C string would end
        // at the first of them.
        QTest::newRow("UTF-16 with its byte order mark")
            << QByteArray("\xff\xfe[\0[\0]\0]\0", 10)
            << QStringLiteral("第 1 行第 1 列：不是 UTF-8");
        QTest::newRow("NaN") << QByteArray("[[{\"value\": NaN}]]")
                             << QStringLiteral("第 1 行第 13 列：数字无法表示");
        // Refused at bracket 1026, well before the 2000 opening brackets end, so the input cannot
        // drive the nesting any deeper.
        QTest::newRow("deep nesting") << QByteArray(2000, '[') + QByteArray(2000, ']')
                                      << QStringLiteral("第 1 行第 1026 列：嵌套过深");
        QTest::newRow("trailing garbage") << QByteArray("[[{\"channel\": 1}]]\nxyz")
                                          << QStringLiteral("第 2 行第 1 列：数组之后还有内容");
    }

    void textThatIsNotJson_isRefusedWithWhatAndWhere()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        QString refusalReason;
        QVERIFY(!SequenceJson::read(json, refusalReason));
        QCOMPARE(refusalReason, reason);
    }

    // The three bytes EF BB BF may stand before the array. The UTF-16 mark in the table above is
    // refused instead.
    void byteOrderMarkOfUtf8_isPassedOver()
    {
        QString refusalReason;
        const std::optional<SequenceJson::Content> content =
            SequenceJson::read("\xEF\xBB\xBF[[{\"channel\": 4}]]", refusalReason);
        QVERIFY2(content, qPrintable(refusalReason));
        QCOMPARE(content->sequences.at(0).at(0).channel, 4);
    }

    // Above SequenceJson::IndentedUpToBytes the text is written without line breaks, not even a
    // final one. Files of this size must still read back with the same number of sequences.
    void largeStore_isWrittenCompactAndReadsBackTheSame()
    {
        SequenceList sequences;
        const SeqChannelList steps{step(1, true, 33.3f, 1, 2, QStringLiteral("序列"))};
        // Parses the text and writes it compactly again, so the measure is the compact size
        // whichever layout toJson has chosen.
        const auto compactSize = [&] {
            return QJsonDocument::fromJson(SequenceJson::toJson(sequences))
                .toJson(QJsonDocument::Compact)
                .size();
        };
        // Grows by a thousand sequences per round, since each check writes and parses the whole
        // list again.
        while (compactSize() <= SequenceJson::IndentedUpToBytes)
            sequences.append(QVector<SeqChannelList>(1000, steps));
        const QByteArray written = SequenceJson::toJson(sequences);
        QVERIFY(!written.contains('\n'));
        const std::optional<SequenceList> read = SequenceJson::fromJson(written);
        QVERIFY(read);
        QCOMPARE(read->size(), sequences.size());
        // Every sequence holds the same step, so the last one shows that the text was read to its
        // end.
        compareSteps(read->last().at(0), steps.at(0));
    }

    // Counts the keys for which a step had to fall back on a default. The count runs over the
    // whole file, not per step.
    void valuesMissingOrOfAnotherType_areCounted_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("defaultedValueCount");
        // Has the eight keys of a step, each with a fitting type, and so adds nothing to the
        // count.
        const QByteArray whole = R"({"bUse": true, "bFinished": false, "bStarted": false,
            "channel": 1, "runTime": 2, "waitTime": 3, "value": 4.5, "seqName": "s"})";
        QTest::newRow("every key") << "[[" + whole + "," + whole + "]]" << 0;
        QTest::newRow("empty file") << QByteArray("[]") << 0;
        // One of eight keys is present, which leaves seven defaulted values.
        QTest::newRow("channel only") << QByteArray(R"([[{"channel": 3}]])") << 7;
        // Either key of a time is enough: with runTimeMs and waitTimeMs present, the missing
        // runTime and waitTime are not counted.
        QTest::newRow("milliseconds stand for seconds")
            << QByteArray(R"([[{"bUse": true, "bFinished": false, "bStarted": false, "channel": 1,
                "runTimeMs": 20, "waitTimeMs": 30, "value": 4.5, "seqName": "s"}]])")
            << 0;
        // A float ends near 3.4e38. The number is valid JSON but cannot be held, so it counts as
        // defaulted.
        QTest::newRow("value beyond the float range")
            << QByteArray(R"([[{"bUse": true, "bFinished": false, "bStarted": false, "channel": 1,
                "runTime": 2, "waitTime": 3, "value": 1e39, "seqName": "s"}]])")
            << 1;
        // The three are bUse as a number, channel as text and runTime with a fraction. The
        // complete second step adds none.
        QTest::newRow("wrong types in two steps")
            << QByteArray(R"([[{"bUse": 1, "bFinished": false, "bStarted": false, "channel": "2",
                "runTime": 2.5, "waitTime": 3, "value": 4.5, "seqName": "s"}], [)"
                          + whole + "]]")
            << 3;
    }

    void valuesMissingOrOfAnotherType_areCounted()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, defaultedValueCount);
        QString refusalReason;
        const std::optional<SequenceJson::Content> content =
            SequenceJson::read(json, refusalReason);
        QVERIFY2(content, qPrintable(refusalReason));
        QCOMPARE(content->defaultedValues.size(), defaultedValueCount);
        // What was kept is written as it reads.
        const QByteArray written = SequenceJson::toJson(content->sequences);
        const std::optional<SequenceList> readBack = SequenceJson::fromJson(written);
        QVERIFY(readBack);
        // Compares texts and not steps: after one pass through the reader, writing and reading
        // again must change nothing.
        QCOMPARE(SequenceJson::toJson(*readBack), written);
    }

    void oddContent_takesDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("sequenceCount");
        QTest::addColumn<SeqChannelItem>("firstStep");
        // The expected fallback is whatever a new SeqChannelItem holds, so the reader and the type
        // have to agree on the defaults.
        const SeqChannelItem defaults;
        // One key has to stay, since an object without a known key is refused.
        QTest::newRow("every key missing but one")
            << QByteArray("[[{\"bStarted\": false}]]") << 1 << defaults;
        // Fractions are not rounded to the nearest integer; the key is treated as if it were
        // missing.
        QTest::newRow("fractional integers")
            << QByteArray("[[{\"runTime\": 2.5, \"waitTime\": 1.5, \"channel\": 1.1}]]") << 1
            << defaults;
        QTest::newRow("wrong types")
            << QByteArray("[[{\"bUse\": 1, \"channel\": \"2\", \"value\": \"x\", \"seqName\": 7}]]")
            << 1 << defaults;
        SeqChannelItem whole = defaults;
        whole.runTimeMs = 3000;
        // Written with a decimal point but without a fraction, 3.0 is a valid integer and gives
        // 3000 ms.
        QTest::newRow("integral double") << QByteArray("[[{\"runTime\": 3.0}]]") << 1 << whole;
        SeqChannelItem third = defaults;
        third.channel = 3;
        QTest::newRow("empty sequence before")
            << QByteArray("[[], [{\"channel\": 3}]]") << 2 << third;
        // An unknown key does no harm beside a known one, whereas an object with nothing but
        // unknown keys is refused.
        QTest::newRow("unknown keys ignored")
            << QByteArray("[[{\"channel\": 3, \"colour\": \"red\"}]]") << 1 << third;
    }

    void oddContent_takesDefaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, sequenceCount);
        QFETCH(SeqChannelItem, firstStep);
        const std::optional<SequenceList> read = SequenceJson::fromJson(json);
        QVERIFY(read);
        QCOMPARE(read->size(), sequenceCount);
        // The rows have at most one empty sequence in front, so the step to check is in the first
        // or the last sequence.
        const SeqChannelList& steps = read->first().isEmpty() ? read->last() : read->first();
        QVERIFY(!steps.isEmpty());
        compareSteps(steps.first(), firstStep);
    }

    // The seconds key is written in any case, rounded down. The millisecond key is added when the
    // time is not a whole number of seconds. A null in the last column means that this key must be
    // absent.
    void time_isWrittenInWholeSecondsAndInMillisecondsWhenNotWhole_data()
    {
        QTest::addColumn<qint64>("runTimeMs");
        QTest::addColumn<QJsonValue>("runTime");
        QTest::addColumn<QJsonValue>("runTimeMsKey");
        QTest::newRow("whole seconds") << qint64(3000) << QJsonValue(3) << QJsonValue();
        QTest::newRow("quarter second") << qint64(250) << QJsonValue(0) << QJsonValue(250);
        QTest::newRow("rounded down") << qint64(2999) << QJsonValue(2) << QJsonValue(2999);
        // Rounding goes towards minus infinity: -1500 ms gives -2 seconds, where integer division
        // would give -1.
        QTest::newRow("negative, rounded down")
            << qint64(-1500) << QJsonValue(-2) << QJsonValue(-1500);
    }

    void time_isWrittenInWholeSecondsAndInMillisecondsWhenNotWhole()
    {
        QFETCH(qint64, runTimeMs);
        QFETCH(QJsonValue, runTime);
        QFETCH(QJsonValue, runTimeMsKey);
        SeqChannelItem item = step(1, true, 1.0f, 0, 0, QStringLiteral("s"));
        item.runTimeMs = runTimeMs;
        const QJsonObject written = QJsonDocument::fromJson(SequenceJson::toJson({{item}}))
                                        .array()[0]
                                        .toArray()[0]
                                        .toObject();
        QCOMPARE(written.value(QStringLiteral("runTime")), runTime);
        // An absent key reads as Undefined, which differs from null, so the table's null is
        // translated before the comparison.
        QCOMPARE(written.value(QStringLiteral("runTimeMs")),
                 runTimeMsKey.isNull() ? QJsonValue(QJsonValue::Undefined) : runTimeMsKey);
        QVERIFY(!written.contains(QStringLiteral("waitTimeMs")));
        const std::optional<SequenceList> read =
            SequenceJson::fromJson(SequenceJson::toJson({{item}}));
        QVERIFY(read);
        // The exact milliseconds come back, although the seconds key beside them holds the rounded
        // value.
        QCOMPARE(read->at(0).at(0).runTimeMs, runTimeMs);
    }

    // The seconds stay beside the milliseconds, as in waitTime 1 with waitTimeMs 1500. Reading and
    // saving such a file must leave every byte as it was, including key order and the value 50
    // without a decimal point.
    void fileWithMilliseconds_isWrittenBackByteForByte()
    {
        const QByteArray file = "[\n"
                                "    [\n"
                                "        {\n"
                                "            \"bFinished\": false,\n"
                                "            \"bStarted\": false,\n"
                                "            \"bUse\": true,\n"
                                "            \"channel\": 2,\n"
                                "            \"runTime\": 0,\n"
                                "            \"runTimeMs\": 250,\n"
                                "            \"seqName\": \"快\",\n"
                                "            \"value\": 50,\n"
                                "            \"waitTime\": 1,\n"
                                "            \"waitTimeMs\": 1500\n"
                                "        }\n"
                                "    ]\n"
                                "]\n";
        const std::optional<SequenceList> read = SequenceJson::fromJson(file);
        QVERIFY(read);
        QCOMPARE(read->at(0).at(0).runTimeMs, qint64(250));
        QCOMPARE(read->at(0).at(0).waitTimeMs, qint64(1500));
        QCOMPARE(SequenceJson::toJson(*read), file);
    }

    // When both keys are present and disagree, an integer in runTimeMs decides, as with 4250
    // against 4 seconds. A fraction or a text there is passed over and the seconds count.
    void millisecondKey_winsWhenItIsAnInteger_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("runTimeMs");
        QTest::newRow("seconds only") << QByteArray("[[{\"runTime\": 4}]]") << qint64(4000);
        QTest::newRow("milliseconds beside seconds")
            << QByteArray("[[{\"runTime\": 4, \"runTimeMs\": 4250}]]") << qint64(4250);
        QTest::newRow("milliseconds alone")
            << QByteArray("[[{\"runTimeMs\": 100}]]") << qint64(100);
        QTest::newRow("fractional milliseconds: the seconds")
            << QByteArray("[[{\"runTime\": 4, \"runTimeMs\": 4.5}]]") << qint64(4000);
        QTest::newRow("milliseconds as text: the seconds")
            << QByteArray("[[{\"runTime\": 4, \"runTimeMs\": \"250\"}]]") << qint64(4000);
    }

    void millisecondKey_winsWhenItIsAnInteger()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, runTimeMs);
        const std::optional<SequenceList> read = SequenceJson::fromJson(json);
        QVERIFY(read);
        QCOMPARE(read->at(0).at(0).runTimeMs, runTimeMs);
    }

    // The run flags are taken from the file as they stand and are not reset to false on reading.
    void runFlagsInTheFile_areRead()
    {
        const std::optional<SequenceList> read =
            SequenceJson::fromJson("[[{\"bFinished\": true, \"bStarted\": true}]]");
        QVERIFY(read);
        QVERIFY(read->at(0).at(0).bFinished);
        QVERIFY(read->at(0).at(0).bStarted);
    }
};

// Runs on a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// .cpp, hence the moc output included below.
QTEST_GUILESS_MAIN(SequenceJsonTest)
#include "SequenceJsonTest.moc"
