#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

// Hands work from a board thread to the GUI thread in batches: what the
// thread adds goes over in one queued call at send(), so that the GUI thread
// wakes once for a due instant or a poll cycle rather than once per field,
// and the board thread pays for one wake. Work added while a batch waits for
// the GUI thread joins it. With a spacing set, batches run at most that often
// (a window's frame interval: what changes within a frame is drawn once).
// Lives on the GUI thread; a batch not yet run when the object goes is dropped.
class GuiBatch : public QObject {
    Q_OBJECT
public:
    explicit GuiBatch(QObject* parent = nullptr);

    // On the GUI thread; 0, the default, runs each batch as soon as it can.
    void setSpacing(std::chrono::milliseconds spacing);
    // From any thread; runs on the GUI thread, in the order added.
    void add(std::function<void()> work);
    // Posts what was added since the last send, unless a batch is on its way.
    void send();
    // On the GUI thread: runs what waits now, so that nothing of it is left
    // for later.
    void runNow();

private:
    // On the GUI thread, for a posted batch: runs it, or once the spacing
    // since the last batch has passed.
    void runWhenSpaced();

    std::chrono::milliseconds m_spacing{0};
    QElapsedTimer m_sinceLastRun;
    QTimer m_spacedRun;
    std::mutex m_mutex; // guards the two members below
    std::vector<std::function<void()>> m_pending;
    bool m_bPosted = false;
};
