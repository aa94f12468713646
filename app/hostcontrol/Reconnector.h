// Tries every two seconds to get a lost board back, on the port it was lost
// on, until it answers or the operator connects or disconnects.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class Reconnector : public QObject {
    Q_OBJECT
public:
    // attempt reconnects the board and tells whether it is back; held tells
    // whether a run holds the board, when no attempt is made.
    Reconnector(std::function<bool()> attempt, std::function<bool()> held,
                QObject* parent = nullptr);

    // The board on port was found lost.
    void boardLost(const QString& port);
    void cancel();
    bool active() const { return m_timer.isActive(); }

signals:
    void boardBack(QString port);

private:
    void tryOnce();

    std::function<bool()> m_attempt;
    std::function<bool()> m_held;
    QTimer m_timer;
    // Since the board was found lost.
    QElapsedTimer m_outage;
    QString m_port;
};
