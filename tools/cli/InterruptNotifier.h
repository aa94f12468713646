// Ctrl-C (SIGINT), SIGTERM and SIGHUP (a closed terminal) as a Qt signal on the event loop, so that
// the command line can stop a run cleanly instead of dying in the middle of it.
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

class InterruptNotifier : public QObject {
    Q_OBJECT
public:
    explicit InterruptNotifier(QObject* parent = nullptr);
    ~InterruptNotifier() override;

signals:
    void interrupted();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
