/*
 * Reads sequences from JSON into step lists and collects what is wrong as text instead of stopping
 * at the first fault. Raw text is parsed first and then takes the same path as a ready JSON value.
 * Each step object goes through a reader that writes faults and notices into the shared result and
 * gives a fallback for a bad field, so that the rest of the step is still checked. The lists are
 * handed out only when there is no fault, so a faulty field's fallback never reaches the caller in
 * them.
 */
#include "SequenceCheck.h"

#include "RunPlan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace {

const int MaxChannel = 8;
// Looked at between steps, not within one, so the list can end longer: with 19 faults the next
// step is still read, and three faults in it make 22.
const int MaxFaults = 20;

struct StepPlace {
    int sequence = 0; // from 1
    QString name;
    int step = 0; // from 1

    QString text() const
    {
        // The third step of a second sequence named warm reads: sequence 2 ("warm"), step 3.
        const QString sequenceText = name.isEmpty()
            ? QStringLiteral("sequence %1").arg(sequence)
            : QStringLiteral("sequence %1 (\"%2\")").arg(sequence).arg(name);
        return QStringLiteral("%1, step %2").arg(sequenceText).arg(step);
    }
};

bool wholeNumber(const QJsonValue& value)
{
    // Below 2 to the 53rd a double holds every whole number exactly, so the later cast to qint64
    // loses nothing. 3.0 passes; 3.5 and the string "3" do not.
    const double number = value.toDouble(0.5);
    return value.isDouble() && std::floor(number) == number && std::abs(number) < 0x1p53;
}

// Holds only references, so the object, the place and the check must outlive the reader.
class StepReader {
public:
    StepReader(const QJsonObject& object, const StepPlace& place, SequenceCheck& check)
        : m_object(object),
          m_place(place),
          m_check(check)
    {
    }

    void fault(const QString& key, const QString& what)
    {
        // The three texts go in with one arg call, so a %1 inside a key from the file is not taken
        // for a placeholder.
        m_check.faults.append(QStringLiteral("%1: \"%2\" %3").arg(m_place.text(), key, what));
    }
    void notice(const QString& key, const QString& what)
    {
        m_check.notices.append(QStringLiteral("%1: \"%2\" %3").arg(m_place.text(), key, what));
    }

    bool boolean(const QString& key, const QString& defaultNotice)
    {
        const QJsonValue value = m_object.value(key);
        // Only a missing key is undefined; an explicit null goes on to the type check and is a
        // fault.
        if (value.isUndefined()) {
            if (!defaultNotice.isEmpty())
                notice(key, defaultNotice);
            return false;
        }
        if (!value.isBool())
            fault(key, QStringLiteral("must be true or false"));
        return value.toBool();
    }

    // Gives min for a missing or faulty value, so that reading can go on: a channel of 9 is a
    // fault and comes back as 1.
    qint64 wholeFrom(const QString& key, qint64 min, qint64 max, bool required)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined()) {
            if (required)
                fault(key, QStringLiteral("is missing"));
            return min;
        }
        if (!wholeNumber(value) || value.toDouble() < double(min)
            || value.toDouble() > double(max)) {
            fault(key,
                  max == std::numeric_limits<int>::max()
                      ? QStringLiteral("must be a whole number from %1").arg(min)
                      : QStringLiteral("must be a whole number from %1 to %2").arg(min).arg(max));
            return min;
        }
        return qint64(value.toDouble());
    }

    // The milliseconds key when given, else the seconds key; 0 when neither.
    qint64 timeMs(const QString& key)
    {
        const QString msKey = key + QStringLiteral("Ms");
        const qint64 maxSeconds = std::numeric_limits<int>::max();
        if (m_object.contains(msKey)) {
            // The seconds are checked although the milliseconds win, so a bad value in the
            // overruled key is still a fault. runTime 2 with runTimeMs 1500 gives 1500.
            if (m_object.contains(key))
                wholeFrom(key, 0, maxSeconds, false);
            return wholeFrom(msKey, 0, maxSeconds, false);
        }
        if (!m_object.contains(key)) {
            notice(key, QStringLiteral("is missing: taken as 0"));
            return 0;
        }
        // Multiplied as qint64, since the largest seconds accepted, 2147483647, already fill an
        // int.
        return wholeFrom(key, 0, maxSeconds, false) * MsPerSecond;
    }

    double percent(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        if (value.isUndefined()) {
            notice(key, QStringLiteral("is missing: taken as 0"));
            return 0.0;
        }
        if (!value.isDouble() || value.toDouble() < 0.0 || value.toDouble() > 100.0) {
            fault(key, QStringLiteral("must be a number from 0 to 100"));
            return 0.0;
        }
        return value.toDouble();
    }

    void onlyKnownKeys()
    {
        // An unknown key is a fault and case counts, so a misspelt "waittime" does not pass as a
        // merely missing waitTime taken as 0.
        static const QStringList known{"bUse",    "bFinished", "bStarted", "channel",
                                       "runTime", "runTimeMs", "waitTime", "waitTimeMs",
                                       "value",   "seqName"};
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!known.contains(it.key()))
                fault(it.key(), QStringLiteral("is no step field"));
    }

private:
    const QJsonObject& m_object;
    const StepPlace& m_place;
    SequenceCheck& m_check;
};

SeqChannelItem readStep(const QJsonObject& object, const StepPlace& place, SequenceCheck& check)
{
    StepReader reader(object, place, check);
    reader.onlyKnownKeys();
    SeqChannelItem step;
    step.bUse =
        reader.boolean(QStringLiteral("bUse"),
                       QStringLiteral("is missing: taken as false, so the step is skipped"));
    // The empty notice text lets this key be missing without a word.
    step.bFinished = reader.boolean(QStringLiteral("bFinished"), QString());
    step.bStarted = reader.boolean(QStringLiteral("bStarted"), QString());
    step.channel = int(reader.wholeFrom(QStringLiteral("channel"), 1, MaxChannel, true));
    step.value = float(reader.percent(QStringLiteral("value")));
    step.runTimeMs = reader.timeMs(QStringLiteral("runTime"));
    step.waitTimeMs = reader.timeMs(QStringLiteral("waitTime"));
    const QJsonValue name = object.value(QStringLiteral("seqName"));
    if (name.isUndefined())
        reader.notice(QStringLiteral("seqName"), QStringLiteral("is missing: taken as \"\""));
    else if (!name.isString())
        reader.fault(QStringLiteral("seqName"), QStringLiteral("must be a string"));
    step.seqName = name.toString();
    return step;
}

} // namespace

SequenceCheck checkSequences(const QJsonValue& sequences)
{
    SequenceCheck check;
    if (!sequences.isArray()) {
        check.faults.append(QStringLiteral("the sequences must be an array of sequences"));
        return check;
    }
    SequenceList list;
    const QJsonArray sequenceArray = sequences.toArray();
    for (int s = 0; s < sequenceArray.size() && check.faults.size() < MaxFaults; ++s) {
        const QJsonValue sequence = sequenceArray.at(s);
        if (!sequence.isArray()) {
            check.faults.append(
                QStringLiteral("sequence %1: must be an array of steps").arg(s + 1));
            continue;
        }
        const QJsonArray stepArray = sequence.toArray();
        // The first step's name stands for the whole sequence in messages. It is empty when that
        // step is no object or its seqName no string, as the Qt conversions then give empty
        // values.
        const QString name = stepArray.isEmpty()
            ? QString()
            : stepArray.at(0).toObject().value("seqName").toString();
        SeqChannelList steps;
        for (int t = 0; t < stepArray.size() && check.faults.size() < MaxFaults; ++t) {
            const StepPlace place{s + 1, name, t + 1};
            if (!stepArray.at(t).isObject()) {
                check.faults.append(place.text() + QStringLiteral(": must be an object"));
                continue;
            }
            steps.append(readStep(stepArray.at(t).toObject(), place, check));
        }
        // Planned from the steps as read, fallbacks included, so the count describes the given
        // sequences only when there are no faults.
        check.switches += int(planSequence(steps).size());
        list.append(steps);
    }
    // An empty array of sequences is no fault and gives an empty list, which differs from the
    // unset optional that goes with faults.
    if (check.faults.isEmpty())
        check.sequences = list;
    return check;
}

SequenceCheck checkSequenceText(const QByteArray& json)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        SequenceCheck check;
        check.faults.append(QStringLiteral("not JSON: %1 at byte %2")
                                .arg(parseError.errorString())
                                .arg(parseError.offset));
        return check;
    }
    // A document that is no array goes on as an object, which checkSequences answers with its own
    // fault.
    return checkSequences(document.isArray() ? QJsonValue(document.array())
                                             : QJsonValue(document.object()));
}
