// Tries every two seconds to get a lost board back, on the port it was lost
// on, until it answers or the operator connects or disconnects. The attempts
// log at debug level; a line every minute sums them up.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Reconnector : public QObject {
    Q_OBJECT
public:
    // attempt reconnects the board and gives nothing when it is back, else
    // why not; held tells whether a run holds the board, when no attempt is
    // made. Every summaryIntervalMs of an outage, one line gives the attempts
    // so far and the last cause.
    Reconnector(std::function<std::optional<QString>()> attempt, std::function<bool()> held,
                QObject* parent = nullptr, int summaryIntervalMs = 60000);

    // The board on port was found lost.
    void boardLost(const QString& port);
    void cancel();
    bool active() const { return m_timer.isActive(); }

signals:
    void boardBack(QString port);

private:
    void tryOnce();

    std::function<std::optional<QString>()> m_attempt;
    std::function<bool()> m_held;
    QTimer m_timer;
    // Since the board was found lost.
    QElapsedTimer m_outage;
    QString m_port;
    int m_summaryIntervalMs;
    QElapsedTimer m_sinceSummary;
    int m_failedAttempts = 0;
};
