/*
 * Serves one client from the event loop, driven by two socket notifiers and two timers. Bytes
 * gather in m_input, serve() cuts them into lines, a parsed line becomes m_job, and continueJob()
 * passes its requests to the command set and collects the answers. Answers and subscribed
 * notifications share m_output, which is written at once as far as the socket takes it, with the
 * write notifier sending the rest. m_dropped stops reading and serving while output may still
 * drain; m_ended means the descriptor is closed and the notifiers are gone.
 */
#include "ControlConnection.h"

#include "ControlCommands.h"
#include "LogCategories.h"

#include <QJsonArray>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int ReadChunkBytes = 64 * 1024;
// Sent output is cut from the front in pieces, not byte by byte.
const qint64 CompactOutputBytes = 256 * 1024;

} // namespace

ControlConnection::ControlConnection(int socketDescriptor, ControlCommands& commands, int idleMs,
                                     QObject* parent)
    : QObject(parent),
      m_fd(socketDescriptor),
      m_commands(commands)
{
    // Without this, a read that finds nothing would block the whole event loop.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    // Enabled only while output waits, since a socket with room for more would activate it over
    // and over.
    m_writeNotifier->setEnabled(false);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, [this] {
        readInput();
        serve();
    });
    connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] {
        writeOutput();
        // Draining the pile may let held-back lines go on, or let a finished connection close.
        serve();
    });
    connect(&m_commands, &ControlCommands::notification, this, &ControlConnection::forward);

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleMs);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        // Whole minutes, rounded down: 120000 ms reads "2 minutes", while 30000 ms gives 0 and
        // reads "30000 ms".
        const int minutes = m_idleTimer.interval() / 60000;
        const QString after = minutes > 0 ? QStringLiteral("%1 minutes").arg(minutes)
                                          : QStringLiteral("%1 ms").arg(m_idleTimer.interval());
        send(rpc::errorText("null",
                            {rpc::ConnectionClosed,
                             QStringLiteral("closed after %1 without a request").arg(after),
                             QStringLiteral("idle"),
                             {}})
             + '\n');
        drop(QStringLiteral("sending nothing for ") + after, true);
    });
    m_idleTimer.start();
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(StalledOutputMs);
    connect(&m_stallTimer, &QTimer::timeout, this,
            [this] { drop(QStringLiteral("more than 1 MiB of answers it does not read"), false); });
}

ControlConnection::~ControlConnection()
{
    // The notifiers go before the descriptor they watch. After end() it is already closed, and its
    // number may belong to something else by now.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (!m_ended)
        ::close(m_fd);
}

void ControlConnection::readInput()
{
    if (m_inputEnded || m_dropped)
        return;
    char buffer[ReadChunkBytes];
    // One read per activation: whatever exceeds the buffer stays in the socket and activates the
    // notifier again.
    const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
    if (got > 0) {
        m_input.append(buffer, int(got));
        return;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // The client closed its side, perhaps only that: what it sent is still answered.
    m_inputEnded = true;
}

void ControlConnection::serve()
{
    if (m_ended)
        return;
    // Each round either advances the current job or takes one new line, so a line starts only when
    // the job before it is finished. The output limit is checked between rounds, so one job's
    // answers may overshoot it.
    while (!m_dropped && !m_awaitingAnswer && pendingOutput() <= MaxPendingOutputBytes) {
        if (m_job) {
            continueJob();
            continue;
        }
        QByteArray line;
        if (!takeLine(line))
            break;
        startLine(line);
    }
    // Pausing the notifier leaves further input in the socket, which holds the client back. It
    // must also stay off after the end of input, which would otherwise keep reporting as readable.
    const bool outputPiled = pendingOutput() > MaxPendingOutputBytes;
    if (!m_ended)
        m_readNotifier->setEnabled(!m_inputEnded && !m_dropped && !m_awaitingAnswer
                                   && !outputPiled);
    closeWhenDone();
}

bool ControlConnection::takeLine(QByteArray& line)
{
    // The limit leaves out the line end: 65536 bytes and a newline pass, while 65537 bytes are
    // refused even before a newline arrives.
    const int end = m_input.indexOf('\n');
    // Too long whether its end has come or not.
    if (end > MaxLineBytes || (end < 0 && m_input.size() > MaxLineBytes)) {
        send(rpc::errorText(
                 "null",
                 {rpc::InvalidRequest, QStringLiteral("request line longer than 64 KiB"), {}, {}})
             + '\n');
        drop(QStringLiteral("a request line longer than 64 KiB"), true);
        return false;
    }
    if (end >= 0) {
        line = m_input.left(end);
        m_input.remove(0, end + 1);
        return true;
    }
    // The last request of a client that ended its side without a line end.
    if (m_inputEnded && !m_input.trimmed().isEmpty()) {
        line = m_input;
        m_input.clear();
        return true;
    }
    return false;
}

void ControlConnection::startLine(const QByteArray& rawLine)
{
    // Accepts CRLF line ends too. A blank line gets no answer and does not count as activity for
    // the idle timer, whereas a malformed one does.
    const QByteArray line = rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine;
    if (line.trimmed().isEmpty())
        return;
    restartIdleTimer();
    rpc::ParsedLine parsed = rpc::parseLine(line);
    if (parsed.error) {
        send(rpc::errorText("null", *parsed.error) + '\n');
        return;
    }
    m_job = Job{parsed.batch, std::move(parsed.requests), 0, {}};
}

void ControlConnection::continueJob()
{
    Job& job = *m_job;
    while (job.next < job.requests.size()) {
        // Copied because the reply below keeps it until an answer that may come after this method
        // has returned.
        const rpc::ParsedRequest parsed = job.requests[job.next];
        if (!parsed.request) {
            job.answers.append(rpc::errorText(parsed.idText, parsed.error));
            ++job.next;
            continue;
        }
        const rpc::Request& request = *parsed.request;
        // An unknown method is said before anything about its parameters.
        if (request.paramsFault && ControlCommands::hasMethod(request.method)) {
            finishRequest(parsed, MethodOutcome{{}, request.paramsFault, std::nullopt});
            continue;
        }
        // Set before the call because the reply may run inside it. finishRequest() clears it, so
        // if it is still set afterwards the answer is yet to come, and the job stays at this
        // request.
        m_awaitingAnswer = true;
        // An answer that comes later resumes serving from the event loop.
        auto calling = std::make_shared<bool>(true);
        // The connection may be deleted before a late answer arrives.
        QPointer<ControlConnection> self(this);
        m_commands.call(request.method, request.params,
                        [self, parsed, calling](const MethodOutcome& outcome) {
                            if (!self)
                                return;
                            self->finishRequest(parsed, outcome);
                            // An answer given during the call is picked up by the loop here. A
                            // late one queues serve(), so that the next request does not start
                            // inside the command set's reply.
                            if (!*calling)
                                QMetaObject::invokeMethod(
                                    self.data(), [self] { self->serve(); }, Qt::QueuedConnection);
                        });
        *calling = false;
        if (m_awaitingAnswer)
            return;
    }
    if (job.batch) {
        // A batch of notifications alone gets nothing back.
        if (!job.answers.isEmpty())
            send(rpc::batchText(job.answers) + '\n');
    } else if (!job.answers.isEmpty()) {
        // Empty when the request had no id, and then nothing is sent.
        send(job.answers.first() + '\n');
    }
    m_job.reset();
}

void ControlConnection::finishRequest(const rpc::ParsedRequest& parsed,
                                      const MethodOutcome& outcome)
{
    // Stores the outcome of the request at m_job->next and moves on, which keeps answers in
    // request order.
    m_awaitingAnswer = false;
    if (!m_job)
        return;
    const rpc::Request& request = *parsed.request;
    if (!outcome.error && request.method == QLatin1String("events.subscribe")) {
        // A new subscription replaces the earlier one instead of adding to it.
        m_subscribedKinds.clear();
        for (const QJsonValue& kind : outcome.result.value("kinds").toArray())
            m_subscribedKinds.append(kind.toString());
        // A watcher may wait for hours for its first event.
        m_idleTimer.stop();
    }
    // A request without an id gets no answer, not even for an error, but is still counted as done
    // below.
    if (request.id)
        m_job->answers.append(outcome.error ? rpc::errorText(parsed.idText, *outcome.error)
                                            : rpc::resultText(parsed.idText, outcome.result));
    ++m_job->next;
}

void ControlConnection::forward(const QString& method, const QJsonObject& params)
{
    // After a drop nothing more is queued, so that the remaining output can run out.
    if (!m_dropped && m_subscribedKinds.contains(method))
        send(rpc::notificationLine(method, params));
}

void ControlConnection::send(const QByteArray& text)
{
    if (m_ended)
        return;
    m_output += text;
    // This may end or drop the connection, so callers must check the state again before touching
    // the notifiers.
    writeOutput();
}

void ControlConnection::writeOutput()
{
    if (m_ended)
        return;
    bool progressed = false;
    while (pendingOutput() > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t sent = ::send(m_fd, m_output.constData() + m_outputSent,
                                    std::size_t(pendingOutput()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            m_outputSent += sent;
            progressed = true;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && errno == EAGAIN)
            break;
        // The client has gone.
        end();
        return;
    }
    // Cutting the front moves the rest of the buffer. With 1 MiB queued and 100 KiB taken only the
    // offset advances; once 256 KiB are taken the front is removed.
    if (m_outputSent >= CompactOutputBytes || pendingOutput() == 0) {
        m_output.remove(0, int(m_outputSent));
        m_outputSent = 0;
    }
    m_writeNotifier->setEnabled(pendingOutput() > 0);
    // Notifications pile up without any request: the limit holds for them too.
    if (pendingOutput() > MaxStalledOutputBytes) {
        drop(QStringLiteral("more than 16 MiB of answers and events it does not read"), false);
        return;
    }
    // Above the limit, the timer restarts whenever the client takes something, but not when output
    // is merely added, so it measures time without progress.
    if (pendingOutput() <= MaxPendingOutputBytes)
        m_stallTimer.stop();
    else if (progressed || !m_stallTimer.isActive())
        m_stallTimer.start();
}

void ControlConnection::restartIdleTimer()
{
    if (m_subscribedKinds.isEmpty())
        m_idleTimer.start();
}

void ControlConnection::drop(const QString& why, bool flush)
{
    if (m_dropped || m_ended)
        return;
    qCWarning(lucivoControl).noquote() << "control socket: dropping a client for" << why;
    // Set before closeWhenDone(), which reads it. With output still waiting, the close then
    // happens from serve() once the write notifier has drained it.
    m_dropped = true;
    m_idleTimer.stop();
    m_stallTimer.stop();
    m_readNotifier->setEnabled(false);
    if (!flush)
        end();
    else
        closeWhenDone();
}

void ControlConnection::closeWhenDone()
{
    if (m_ended || pendingOutput() > 0)
        return;
    // After a half-close, the connection stays until the job, any awaited answer and the remaining
    // input are done.
    const bool nothingLeft = m_inputEnded && !m_job && !m_awaitingAnswer
        && m_input.indexOf('\n') < 0 && m_input.trimmed().isEmpty();
    if (m_dropped || nothingLeft)
        end();
}

void ControlConnection::end()
{
    if (m_ended)
        return;
    // Set first so that a nested call returns at once and the descriptor is closed only once.
    m_ended = true;
    m_idleTimer.stop();
    m_stallTimer.stop();
    m_readNotifier.reset();
    m_writeNotifier.reset();
    ::close(m_fd);
    // Callers up the stack, such as serve(), still read members after this, so a receiver must
    // defer the deletion.
    emit finished();
}
