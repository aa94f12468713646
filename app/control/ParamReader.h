// Reads a method's named parameters with their types and ranges. The first
// fault is kept as the error to answer with, so a method checks everything
// before it carries anything out.
#pragma once

#include "JsonRpc.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

class ParamReader {
public:
    enum class Need { Optional, Required };

    // Parameters other than `known` are a fault: a misspelt name would
    // otherwise be ignored without a word.
    ParamReader(const QJsonObject& params, const QStringList& known);

    std::optional<int> integer(const QString& name, int min, int max, Need need = Need::Optional);
    // Rounded to `decimals` places.
    std::optional<double> number(const QString& name, double min, double max, int decimals,
                                 Need need = Need::Optional);
    std::optional<bool> boolean(const QString& name, Need need = Need::Optional);
    std::optional<QString> text(const QString& name, Need need = Need::Optional);
    // One of `choices`.
    std::optional<QString> choice(const QString& name, const QStringList& choices,
                                  Need need = Need::Optional);
    // A list of texts, each one of `choices`.
    std::optional<QStringList> choiceList(const QString& name, const QStringList& choices);

    bool failed() const { return m_error.has_value(); }
    rpc::Error error() const { return m_error.value_or(rpc::Error{}); }

private:
    // The value, or nothing when it is absent (a fault if required).
    std::optional<QJsonValue> take(const QString& name, Need need);
    void fail(const QString& message);

    QJsonObject m_params;
    std::optional<rpc::Error> m_error;
};
