#pragma once

#include <QObject>

#include <functional>
#include <mutex>
#include <vector>

// Hands work from a board thread to the GUI thread in batches: what the
// thread adds goes over in one queued call at send(), so that the GUI thread
// wakes once for a due instant or a poll cycle rather than once per field,
// and the board thread pays for one wake. Work added while a batch waits for
// the GUI thread joins it. Lives on the GUI thread; a batch not yet run when
// the object goes is dropped.
class GuiBatch : public QObject {
    Q_OBJECT
public:
    explicit GuiBatch(QObject* parent = nullptr);

    // From any thread; runs on the GUI thread, in the order added.
    void add(std::function<void()> work);
    // Posts what was added since the last send, unless a batch is on its way.
    void send();
    // On the GUI thread: runs what waits now, so that nothing of it is left
    // for later.
    void runNow();

private:
    std::mutex m_mutex; // guards the two members below
    std::vector<std::function<void()>> m_pending;
    bool m_bPosted = false;
};
