/*
 * Turns the values a read replaced with defaults into one line for the operator. Each value's key
 * is looked up for its wording, and a key without wording is dropped before it counts. The first
 * few that remain are joined in the order recorded, each led by its sequence and step unless the
 * one before named the same place. A total follows when some were left out.
 */
#include "DefaultsNotice.h"

#include <QCoreApplication>
#include <QStringList>

namespace DefaultsNotice {
namespace {

// More would not fit the editor's message line; the count tells the rest.
constexpr int MaxNamedValues = 3;

QString tr(const char* text)
{
    return QCoreApplication::translate("DefaultsNotice", text);
}

// The operator's name for a file key and the default it takes; an empty
// name for the run flags.
struct FieldWords {
    QString name;
    QString defaultText;
};

FieldWords wordsFor(const QString& key)
{
    if (key == QLatin1String("value"))
        return {QStringLiteral("intensity"), tr(" 0 ")};
    if (key == QLatin1String("bUse"))
        return {key, tr("不使用")};
    if (key == QLatin1String("seqName"))
        return {key, tr("空名称")};
    if (key == QLatin1String("runTime") || key == QLatin1String("waitTime"))
        return {key, tr(" 0 秒")};
    if (key == QLatin1String("channel"))
        return {key, tr(" 0 ")};
    // Also reached by a key not listed above, which then goes unmentioned and uncounted.
    return {};
}

QString sequenceName(const SequenceJson::Content& content, int sequenceIndex)
{
    // The first step with a name speaks for the sequence; with none, index 0 reads "第 1 个序列".
    for (const SeqChannelItem& step : content.sequences.at(sequenceIndex)) {
        if (!step.seqName.isEmpty())
            return tr("序列“%1”").arg(step.seqName);
    }
    return tr("第 %1 个序列").arg(sequenceIndex + 1);
}

} // namespace

QString text(const SequenceJson::Content& content)
{
    QStringList named;
    int count = 0;
    // Points into content.defaultedValues, which stays unchanged throughout the loop.
    const SequenceJson::DefaultedValue* placeNamed = nullptr;
    for (const SequenceJson::DefaultedValue& value : content.defaultedValues) {
        const FieldWords words = wordsFor(value.key);
        if (words.name.isEmpty())
            continue;
        ++count;
        // Counting goes on past the limit: of five values, three are named and the suffix says 5.
        if (named.size() == MaxNamedValues)
            continue;
        const QString what =
            value.missing ? tr("缺少 %1，按%2处理") : tr("%1 的值不可用，按%2处理");
        // Values of one step follow its place once.
        const bool samePlace = placeNamed && placeNamed->sequenceIndex == value.sequenceIndex
            && placeNamed->stepIndex == value.stepIndex;
        const QString place = samePlace ? QString()
                                        : tr("%1第 %2 步：")
                                              .arg(sequenceName(content, value.sequenceIndex))
                                              .arg(value.stepIndex + 1);
        named.append(place + what.arg(words.name, words.defaultText));
        placeNamed = &value;
    }
    if (count == 0)
        return QString();
    QString notice = named.join(tr("；"));
    if (count > named.size())
        notice += tr("（共 %1 处）").arg(count);
    return notice;
}

} // namespace DefaultsNotice
