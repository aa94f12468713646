// Counts a signal that another thread emits. A QSignalSpy appends in the
// emitting thread while the test thread reads its list; this counter is
// updated through a queued connection, in the thread that reads it.
#pragma once

#include <QObject>

namespace testsupport {

class QueuedSignalCounter : public QObject {
public:
    template <typename Sender, typename Signal>
    QueuedSignalCounter(const Sender* sender, Signal signal)
    {
        connect(
            sender, signal, this, [this] { ++m_count; }, Qt::QueuedConnection);
    }

    int count() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace testsupport
