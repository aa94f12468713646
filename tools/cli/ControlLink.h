// The way to the command set: the window's control socket, or the device
// core in this process when no window answers.
#pragma once

#include "ControlCommands.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class ControlLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Waits for the answer, serving events meanwhile.
    virtual MethodOutcome call(const QString& method, const QJsonObject& params = {}) = 0;
    // Returns once the commands posted so far have gone out to the board.
    virtual void settle() = 0;

signals:
    void notified(QString method, QJsonObject params);
    // The window went away.
    void lost();
};
