/*
 * Turns SIGINT, SIGTERM and SIGHUP into a Qt signal by way of a pipe. The handler writes one byte,
 * the socket notifier wakes the event loop at the read end, and the slot there emits interrupted.
 * The pipe belongs to the whole process, so one notifier at a time may live.
 */
#include "InterruptNotifier.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler may only write to the pipe.
int interruptPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(interruptPipe[1], &byte, 1);
}

} // namespace

InterruptNotifier::InterruptNotifier(QObject* parent) : QObject(parent)
{
    if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(interruptPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Drains the pipe, so that signals in quick succession give one interrupted; the
        // non-blocking read ends the loop.
        while (read(interruptPipe[0], bytes, sizeof bytes) > 0) {}
        emit interrupted();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

InterruptNotifier::~InterruptNotifier()
{
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    m_notifier.reset();
    close(interruptPipe[0]);
    close(interruptPipe[1]);
}
