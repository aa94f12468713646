#include "SequenceJson.h"

#include "IntensityTenths.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace SequenceJson {
namespace {

// The board takes tenths of a percent, so the file carries the tenth the
// float stands for: 33.3, not the float's 33.29999923706055.
double intensityForFile(float value)
{
    long long tenths = 0;
    return ZR::tenthsOfPercent(value, tenths) ? ZR::percentOfTenths(tenths) : double(value);
}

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
    object.insert(QStringLiteral("value"), intensityForFile(step.value));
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

// "第 12 行第 5 列" of a byte offset, the column counted in characters.
QString placeOf(const QByteArray& text, int offset)
{
    offset = qBound(0, offset, int(text.size()));
    const int lineStart = int(text.lastIndexOf('\n', offset - 1)) + 1;
    int column = 1;
    for (int at = lineStart; at < offset; ++at)
        column += (uchar(text.at(at)) & 0xC0) != 0x80 ? 1 : 0;
    const int line = int(text.left(offset).count('\n')) + 1;
    return tr("第 %1 行第 %2 列").arg(line).arg(column);
}

// The offset of the first byte that is not UTF-8 (overlong forms and
// surrogates included), or -1.
int firstNonUtf8Offset(const QByteArray& text)
{
    const auto byteAt = [&](int at) { return at < text.size() ? uchar(text.at(at)) : 0u; };
    for (int at = 0; at < text.size();) {
        const uchar lead = byteAt(at);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return at;
        }
        for (int next = 1; next < length; ++next) {
            if ((byteAt(at + next) & 0xC0) != 0x80)
                return at;
            code = (code << 6) | (byteAt(at + next) & 0x3F);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return at;
        at += length;
    }
    return -1;
}

QString whatWentWrong(QJsonParseError::ParseError error)
{
    switch (error) {
    case QJsonParseError::UnterminatedObject:
        return tr("对象没有结束");
    case QJsonParseError::MissingNameSeparator:
        return tr("缺少冒号");
    case QJsonParseError::UnterminatedArray:
        return tr("数组没有结束");
    case QJsonParseError::MissingValueSeparator:
        return tr("缺少逗号");
    case QJsonParseError::IllegalValue:
        return tr("不是 JSON 值");
    case QJsonParseError::TerminationByNumber:
        return tr("文本在数字中途结束");
    case QJsonParseError::IllegalNumber:
        return tr("数字无法表示");
    case QJsonParseError::IllegalEscapeSequence:
        return tr("转义序列无效");
    case QJsonParseError::IllegalUTF8String:
        return tr("不是 UTF-8");
    case QJsonParseError::UnterminatedString:
        return tr("字符串没有结束");
    case QJsonParseError::MissingObject:
        return tr("缺少对象");
    case QJsonParseError::DeepNesting:
        return tr("嵌套过深");
    case QJsonParseError::DocumentTooLarge:
        return tr("文件过大");
    case QJsonParseError::GarbageAtEnd:
        return tr("数组之后还有内容");
    case QJsonParseError::NoError:
        break;
    }
    return tr("需要 JSON 数组");
}

// What is wrong with a text that is not JSON, and where.
QString notJsonReason(const QByteArray& json, const QJsonParseError& error)
{
    if (json.trimmed().isEmpty())
        return tr("文件是空的");
    const int nonUtf8 = firstNonUtf8Offset(json);
    if (nonUtf8 >= 0)
        return tr("%1：%2").arg(placeOf(json, nonUtf8), tr("不是 UTF-8"));
    return tr("%1：%2").arg(placeOf(json, error.offset), whatWentWrong(error.error));
}

// Written by editors of one platform; not part of the JSON text.
QByteArray withoutByteOrderMark(const QByteArray& json)
{
    static const QByteArray mark("\xEF\xBB\xBF");
    return json.startsWith(mark) ? json.mid(mark.size()) : json;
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
    // Indented for reading by eye; compact when large, where indentation
    // would take more room than the content, so that whatever was read
    // fits when written back.
    const QJsonDocument document(sequenceArray);
    QByteArray compact = document.toJson(QJsonDocument::Compact);
    if (compact.size() > IndentedUpToBytes)
        return compact;
    compact.clear();
    return document.toJson(QJsonDocument::Indented);
}

std::optional<Content> read(const QByteArray& fileText, QString& refusalReason)
{
    const QByteArray json = withoutByteOrderMark(fileText);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull()) {
        refusalReason = notJsonReason(json, error);
        return std::nullopt;
    }
    if (!document.isArray()) {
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
