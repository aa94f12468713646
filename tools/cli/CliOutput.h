// How the command line shows results to a person; --json prints the
// objects themselves instead.
#pragma once

#include <QJsonObject>
#include <QString>

QString portsText(const QJsonObject& ports);
QString stateText(const QJsonObject& state);
QString notificationText(const QString& method, const QJsonObject& params);
// "[#####-----] 5/10 switches", `width` marks wide.
QString progressBar(int done, int total, int width);
// One compact JSON line.
QString jsonLine(const QJsonObject& object);
