// SIGTERM, SIGINT and SIGHUP as a queued Qt signal on the event loop, so that
// a program killed or logged out ends as its own quit does: the handler only
// writes the signal's number to a pipe that the loop reads. A second signal
// while the first is being handled ends the process at once.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    // Takes the three signals until destruction; one instance at a time.
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

    // The status a program ends with after the signal: 130 for SIGINT (as a
    // shell reports Ctrl-C), 0 for the others.
    static int exitStatusFor(int signalNumber);

signals:
    // On the thread that made the object, once: the first signal.
    void shutdownRequested(int signalNumber);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
