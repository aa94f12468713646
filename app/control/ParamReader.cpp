/*
 * Checks a method's parameters one by one and remembers the first thing wrong. The constructor
 * rejects unknown names, and each typed reader gets its value through take(), tests type and
 * range, and reports trouble through fail(). Once m_error is set, take() yields nothing, so later
 * reads do no more work. An empty result can mean either absent or faulty, so the caller has to
 * ask failed() after its reads and before acting on them.
 */
#include "ParamReader.h"

#include <QJsonArray>

#include <cmath>

ParamReader::ParamReader(const QJsonObject& params, const QStringList& known) : m_params(params)
{
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!known.contains(it.key())) {
            fail(QStringLiteral("unknown parameter \"%1\"").arg(it.key()));
            return;
        }
    }
}

std::optional<int> ParamReader::integer(const QString& name, int min, int max, Need need)
{
    const std::optional<QJsonValue> value = take(name, need);
    if (!value)
        return std::nullopt;
    const double number = value->toDouble();
    if (!value->isDouble() || std::floor(number) != number) {
        fail(QStringLiteral("%1 must be a whole number").arg(name));
        return std::nullopt;
    }
    // The range is compared as a double, before the cast: converting something like 1e20 to int
    // would be undefined behaviour.
    if (number < min || number > max) {
        fail(QStringLiteral("%1 must be from %2 to %3").arg(name).arg(min).arg(max));
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<double> ParamReader::number(const QString& name, double min, double max, int decimals,
                                          Need need)
{
    const std::optional<QJsonValue> value = take(name, need);
    if (!value)
        return std::nullopt;
    if (!value->isDouble()) {
        fail(QStringLiteral("%1 must be a number").arg(name));
        return std::nullopt;
    }
    const double scale = std::pow(10.0, decimals);
    // Rounding comes before the range check, so the limits apply to the value the method will use.
    // With 2 decimals and a maximum of 5, 5.004 becomes 5 and passes, while 5.006 becomes 5.01 and
    // is refused.
    const double rounded = std::round(value->toDouble() * scale) / scale;
    if (rounded < min || rounded > max) {
        fail(QStringLiteral("%1 must be from %2 to %3").arg(name).arg(min).arg(max));
        return std::nullopt;
    }
    return rounded;
}

std::optional<bool> ParamReader::boolean(const QString& name, Need need)
{
    const std::optional<QJsonValue> value = take(name, need);
    if (!value)
        return std::nullopt;
    if (!value->isBool()) {
        fail(QStringLiteral("%1 must be true or false").arg(name));
        return std::nullopt;
    }
    return value->toBool();
}

std::optional<QString> ParamReader::text(const QString& name, Need need)
{
    const std::optional<QJsonValue> value = take(name, need);
    if (!value)
        return std::nullopt;
    // An empty string is a fault, not the same as leaving the parameter out.
    if (!value->isString() || value->toString().isEmpty()) {
        fail(QStringLiteral("%1 must be a non-empty string").arg(name));
        return std::nullopt;
    }
    return value->toString();
}

std::optional<QString> ParamReader::choice(const QString& name, const QStringList& choices,
                                           Need need)
{
    std::optional<QString> value = text(name, need);
    // When text() gave nothing, the parameter was absent or its fault is already recorded, so
    // there is nothing to add. The comparison is case-sensitive.
    if (value && !choices.contains(*value)) {
        fail(QStringLiteral("%1 must be one of %2").arg(name, choices.join(QStringLiteral(", "))));
        return std::nullopt;
    }
    return value;
}

std::optional<QStringList> ParamReader::choiceList(const QString& name, const QStringList& choices)
{
    const std::optional<QJsonValue> value = take(name, Need::Optional);
    if (!value)
        return std::nullopt;
    const QString fault =
        QStringLiteral("%1 must be a list of %2").arg(name, choices.join(QStringLiteral(", ")));
    if (!value->isArray()) {
        fail(fault);
        return std::nullopt;
    }
    QStringList list;
    // One bad entry refuses the whole list. An empty list passes and comes back as an empty list,
    // distinct from an absent parameter; repeated entries are kept.
    for (const QJsonValue& entry : value->toArray()) {
        if (!entry.isString() || !choices.contains(entry.toString())) {
            fail(fault);
            return std::nullopt;
        }
        list.append(entry.toString());
    }
    return list;
}

std::optional<QJsonValue> ParamReader::take(const QString& name, Need need)
{
    if (failed())
        return std::nullopt;
    const QJsonValue value = m_params.value(name);
    // Only a missing member counts as absent. An explicit null is handed on and then fails the
    // reader's type test, even for an optional parameter.
    if (value.isUndefined()) {
        if (need == Need::Required)
            fail(QStringLiteral("missing parameter \"%1\"").arg(name));
        return std::nullopt;
    }
    return value;
}

void ParamReader::fail(const QString& message)
{
    // Later faults are dropped, so the answer names the first one found.
    if (!m_error)
        m_error = rpc::Error{rpc::InvalidParams, message};
}
