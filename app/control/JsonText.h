// Spans of a JSON text that is known to be valid, taken without parsing
// its numbers, so that a request's id goes back exactly as it was written
// (Qt reads every number as a double, which loses digits past 2^53).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace jsontext {

// The texts of the elements of a top-level array, in order.
QVector<QByteArray> arrayElements(const QByteArray& text);
// The value text of a top-level object's member `key`; empty when absent.
QByteArray memberText(const QByteArray& objectText, const QString& key);

} // namespace jsontext
