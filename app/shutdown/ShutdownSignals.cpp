/*
 * Turns a Unix signal into a Qt signal by way of a pipe. The handler writes one byte, and a socket
 * notifier reads it on the event loop, where ordinary code may run. Pipe, flag and handlers belong
 * to the process, so they are set up and taken down in a fixed order.
 */
#include "ShutdownSignals.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler's only state: async-signal-safe to touch.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t shutdownUnderWay = 0;

void onSignal(int signalNumber)
{
    // Whoever asks twice does not want to wait for the switch-offs.
    if (shutdownUnderWay)
        _exit(128 + signalNumber);
    shutdownUnderWay = 1;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    // On failure no notifier is made and the signals keep their former handling; the destructor
    // tests for that. O_NONBLOCK keeps the handler from hanging on a full pipe.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    shutdownUnderWay = 0;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (read(signalPipe[0], &byte, 1) != 1)
            return;
        // One byte is enough: a disabled notifier cannot emit a second time.
        m_notifier->setEnabled(false);
        emit shutdownRequested(byte);
    });
    // Handlers come last, once the pipe they write to is open.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : HandledSignals)
        sigaction(signalNumber, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals()
{
    if (!m_notifier)
        return;
    // Handlers go first, so that none writes to a closed descriptor.
    for (int signalNumber : HandledSignals)
        signal(signalNumber, SIG_DFL);
    m_notifier.reset();
    close(signalPipe[0]);
    close(signalPipe[1]);
    signalPipe[0] = signalPipe[1] = -1;
}

int ShutdownSignals::exitStatusFor(int signalNumber)
{
    return signalNumber == SIGINT ? 128 + SIGINT : 0;
}
