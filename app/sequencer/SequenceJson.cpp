#include "SequenceJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace SequenceJson {
namespace {

// A time in whole seconds under key, beside it in milliseconds under key
// "Ms" when it is not whole seconds, so that older readers get the seconds.
void insertTime(QJsonObject& object, const QString& key, qint64 ms)
{
    object.insert(key, wholeSeconds(ms));
    if (ms % MsPerSecond != 0)
        object.insert(key + QStringLiteral("Ms"), ms);
}

QJsonObject stepToObject(const SeqChannelItem& step)
{
    QJsonObject object;
    object.insert(QStringLiteral("bUse"), step.bUse);
    object.insert(QStringLiteral("bFinished"), step.bFinished);
    object.insert(QStringLiteral("bStarted"), step.bStarted);
    object.insert(QStringLiteral("channel"), step.channel);
    insertTime(object, QStringLiteral("runTime"), step.runTimeMs);
    insertTime(object, QStringLiteral("waitTime"), step.waitTimeMs);
    object.insert(QStringLiteral("value"), double(step.value));
    object.insert(QStringLiteral("seqName"), step.seqName);
    return object;
}

// The keys that make an object a step; one of them is enough.
const QStringList& stepKeys()
{
    static const QStringList keys{QStringLiteral("bUse"),     QStringLiteral("bFinished"),
                                  QStringLiteral("bStarted"), QStringLiteral("channel"),
                                  QStringLiteral("runTime"),  QStringLiteral("runTimeMs"),
                                  QStringLiteral("waitTime"), QStringLiteral("waitTimeMs"),
                                  QStringLiteral("value"),    QStringLiteral("seqName")};
    return keys;
}

bool isStep(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (const QString& key : stepKeys())
        if (object.contains(key))
            return true;
    return false;
}

// Reads the fields of one step object, each with the conversion of its type;
// a field that is missing or of another type takes its default and is noted.
class StepFields {
public:
    StepFields(const QJsonObject& object, const DefaultedValue& place,
               QVector<DefaultedValue>& defaulted)
        : m_object(object),
          m_place(place),
          m_defaulted(defaulted)
    {
    }

    bool boolean(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        return usable(key, value.isBool()) && value.toBool();
    }
    int integer(const QString& key)
    {
        // Qt's own rule: a number without fraction within range.
        const QJsonValue value = m_object.value(key);
        return usable(key, value.toInt(0) == value.toInt(1)) ? value.toInt() : 0;
    }
    // A number beyond a float's range would become infinity, which the file
    // cannot carry back: it takes the default like a mistyped value.
    float floatNumber(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        const bool fits =
            value.isDouble() && std::abs(value.toDouble()) <= std::numeric_limits<float>::max();
        return usable(key, fits) ? float(value.toDouble()) : 0.0f;
    }
    QString text(const QString& key)
    {
        const QJsonValue value = m_object.value(key);
        return usable(key, value.isString()) ? value.toString() : QString();
    }
    // The milliseconds key when the object has it as an integer, else the
    // seconds key.
    qint64 timeMs(const QString& key)
    {
        const QJsonValue ms = m_object.value(key + QStringLiteral("Ms"));
        const double msNumber = ms.toDouble(0.5);
        if (ms.isDouble() && std::trunc(msNumber) == msNumber && std::abs(msNumber) < 0x1p53)
            return qint64(msNumber);
        return qint64(integer(key)) * MsPerSecond;
    }

private:
    bool usable(const QString& key, bool isOfTheType)
    {
        if (!isOfTheType) {
            DefaultedValue defaulted = m_place;
            defaulted.key = key;
            defaulted.missing = !m_object.contains(key);
            m_defaulted.append(defaulted);
        }
        return isOfTheType;
    }

    const QJsonObject& m_object;
    const DefaultedValue& m_place;
    QVector<DefaultedValue>& m_defaulted;
};

SeqChannelItem stepFromObject(const QJsonObject& object, const DefaultedValue& place,
                              QVector<DefaultedValue>& defaulted)
{
    StepFields fields(object, place, defaulted);
    SeqChannelItem step;
    step.bUse = fields.boolean(QStringLiteral("bUse"));
    step.bFinished = fields.boolean(QStringLiteral("bFinished"));
    step.bStarted = fields.boolean(QStringLiteral("bStarted"));
    step.channel = fields.integer(QStringLiteral("channel"));
    step.runTimeMs = fields.timeMs(QStringLiteral("runTime"));
    step.waitTimeMs = fields.timeMs(QStringLiteral("waitTime"));
    step.value = fields.floatNumber(QStringLiteral("value"));
    step.seqName = fields.text(QStringLiteral("seqName"));
    return step;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("SequenceJson", text);
}

} // namespace

QByteArray toJson(const SequenceList& sequences)
{
    QJsonArray sequenceArray;
    for (const SeqChannelList& steps : sequences) {
        QJsonArray stepArray;
        for (const SeqChannelItem& step : steps)
            stepArray.append(stepToObject(step));
        sequenceArray.append(stepArray);
    }
    return QJsonDocument(sequenceArray).toJson();
}

std::optional<Content> read(const QByteArray& json, QString& refusalReason)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (document.isNull() || !document.isArray()) {
        refusalReason = tr("需要 JSON 数组");
        return std::nullopt;
    }
    const QJsonArray sequenceArray = document.array();
    Content content;
    content.sequences.reserve(sequenceArray.size());
    for (int sequenceIndex = 0; sequenceIndex < sequenceArray.size(); ++sequenceIndex) {
        const QJsonValue sequenceValue = sequenceArray.at(sequenceIndex);
        if (!sequenceValue.isArray()) {
            refusalReason = tr("第 %1 个序列不是数组").arg(sequenceIndex + 1);
            return std::nullopt;
        }
        const QJsonArray stepArray = sequenceValue.toArray();
        SeqChannelList steps;
        steps.reserve(stepArray.size());
        for (int stepIndex = 0; stepIndex < stepArray.size(); ++stepIndex) {
            const QJsonValue stepValue = stepArray.at(stepIndex);
            if (!isStep(stepValue)) {
                refusalReason = tr("第 %1 个序列的第 %2 步不是步骤对象")
                                    .arg(sequenceIndex + 1)
                                    .arg(stepIndex + 1);
                return std::nullopt;
            }
            const DefaultedValue place{sequenceIndex, stepIndex, QString(), true};
            steps.append(stepFromObject(stepValue.toObject(), place, content.defaultedValues));
        }
        content.sequences.append(steps);
    }
    return content;
}

std::optional<SequenceList> fromJson(const QByteArray& json)
{
    QString refusalReason;
    std::optional<Content> content = read(json, refusalReason);
    if (!content)
        return std::nullopt;
    return std::move(content->sequences);
}

} // namespace SequenceJson
