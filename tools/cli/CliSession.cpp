/*
 * Carries out one command by calling methods over the control link and printing the answers as
 * text or JSON. execute() picks the command; those that need a board first go through
 * missingBoard(), and method calls go through ask(), which prints an error itself so that callers
 * only return a status. run() and watch() wait in the event loop m_waiting until the end of a run,
 * interrupt() or the loss of the link quits it. m_runEnded, m_runEnd and m_report carry what the
 * notification handler learns back to run(), so they must be set up before a pass starts.
 */
#include "CliSession.h"

#include "CliOutput.h"
#include "SequenceCheck.h"
#include "SequenceFile.h"

#include <QFile>

#include <QJsonArray>

namespace {

const int ProgressBarWidth = 30;

} // namespace

// The link and both streams are held by reference and must outlive the session; the options are
// copied.
CliSession::CliSession(ControlLink& link, const CliOptions& options, QTextStream& out,
                       QTextStream& err, bool terminal)
    : m_link(link),
      m_options(options),
      m_out(out),
      m_err(err),
      m_terminal(terminal)
{
    connect(&m_link, &ControlLink::lost, this, [this] {
        m_err << "lucivo-cli: the window went away\n";
        m_err.flush();
        // Quitting has no effect on a loop that is not running yet, so this flag is what keeps
        // run() from starting a wait that nothing would end.
        m_runEnded = true;
        m_waiting.quit();
    });
}

int CliSession::execute()
{
    switch (m_options.command) {
    case CliOptions::Command::Ports:
        return ports();
    case CliOptions::Command::State:
        return state();
    case CliOptions::Command::Set:
        return set();
    case CliOptions::Command::Off:
        return off();
    case CliOptions::Command::Run:
        return run();
    case CliOptions::Command::Watch:
        return watch();
    case CliOptions::Command::Check:
    case CliOptions::Command::Plan:
        // Files alone: main carries them out without a link.
        break;
    }
    return Failed;
}

// For a run that has not ended, the loop is left running: sequence.stop is asked and the wait is
// left for sequence.finished to end, so the report can still take in the last switches.
// m_interrupted then keeps run() from starting another pass.
void CliSession::interrupt()
{
    m_interrupted = true;
    if (m_options.command == CliOptions::Command::Run && !m_runEnded)
        ask(QStringLiteral("sequence.stop"));
    else
        m_waiting.quit();
}

// Under --json the error goes to the output stream as an object, so a reader finds it among the
// results; otherwise the text goes to the error stream.
std::optional<QJsonObject> CliSession::ask(const QString& method, const QJsonObject& params)
{
    const MethodOutcome outcome = m_link.call(method, params);
    if (!outcome.error)
        return outcome.result;
    if (m_options.json) {
        QJsonObject error{{"code", outcome.error->code}, {"message", outcome.error->message}};
        if (!outcome.error->reason.isEmpty())
            error.insert("reason", outcome.error->reason);
        if (!outcome.error->detail.isEmpty())
            error.insert("detail", outcome.error->detail);
        m_out << jsonLine({{"error", error}}) << '\n';
    } else {
        m_err << "lucivo-cli: " << method << ": " << outcome.error->message
              << (outcome.error->detail.isEmpty() ? QString() : ": " + outcome.error->detail)
              << '\n';
    }
    m_out.flush();
    m_err.flush();
    return std::nullopt;
}

// text must bring its own line end, as only the JSON form gets one here.
void CliSession::printResult(const QJsonObject& result, const QString& text)
{
    m_out << (m_options.json ? jsonLine(result) + QLatin1Char('\n') : text);
    m_out.flush();
}

void CliSession::printFault(const QString& reason, const QString& message, const QString& detail)
{
    if (m_options.json) {
        QJsonObject error{{"reason", reason}, {"message", message}};
        if (!detail.isEmpty())
            error.insert("detail", detail);
        m_out << jsonLine({{"error", error}}) << '\n';
    } else {
        m_err << "lucivo-cli: " << message << (detail.isEmpty() ? QString() : ": " + detail)
              << '\n';
    }
    m_out.flush();
    m_err.flush();
}

// The result reads in reverse: nothing means a board is there and the command may go on, a value
// is the status to end with. A board already connected is used as it is, whatever --port says.
std::optional<int> CliSession::missingBoard()
{
    const std::optional<QJsonObject> state = ask(QStringLiteral("board.state"));
    if (!state)
        return Failed;
    if (state->value("connected").toBool())
        return std::nullopt;
    if (m_options.port.isEmpty()) {
        printFault(QStringLiteral("not_connected"),
                   QStringLiteral("no board is connected; give --port and --board"));
        return NoWindowOrBoard;
    }
    if (!ask(QStringLiteral("board.connect"),
             {{"port", m_options.port}, {"board", m_options.board}}))
        return NoWindowOrBoard;
    // The first values are those of the first pass.
    m_link.settle();
    return std::nullopt;
}

int CliSession::ports()
{
    const std::optional<QJsonObject> result = ask(QStringLiteral("ports.list"));
    if (!result)
        return Failed;
    printResult(*result, portsText(*result));
    return 0;
}

int CliSession::state()
{
    if (const std::optional<int> status = missingBoard())
        return *status;
    const std::optional<QJsonObject> result = ask(QStringLiteral("board.state"));
    if (!result)
        return Failed;
    printResult(*result, stateText(*result));
    return 0;
}

int CliSession::set()
{
    if (const std::optional<int> status = missingBoard())
        return *status;
    QJsonObject params{{"channel", m_options.channel}};
    // Tests presence, not value: --off sends on as false, while an option that was not given sends
    // no key.
    if (m_options.on)
        params.insert("on", *m_options.on);
    if (m_options.intensity)
        params.insert("intensity", *m_options.intensity);
    if (m_options.duty)
        params.insert("duty", *m_options.duty);
    if (m_options.periodMs)
        params.insert("period", *m_options.periodMs);
    if (m_options.pwm)
        params.insert("pwm", *m_options.pwm);
    if (m_options.shutter)
        params.insert("shutter", *m_options.shutter);
    // Answered once the board has been read after it.
    const std::optional<QJsonObject> result = ask(QStringLiteral("channel.set"), params);
    if (!result)
        return Failed;
    // The channel as the board took it.
    printResult(*result, notificationText(QStringLiteral("channel.changed"), *result) + '\n');
    return 0;
}

int CliSession::off()
{
    if (const std::optional<int> status = missingBoard())
        return *status;
    const std::optional<QJsonObject> result = ask(QStringLiteral("channels.off"));
    if (!result)
        return Failed;
    printResult(*result,
                QStringLiteral("%1 channels off\n").arg(result->value("channels").toInt()));
    return 0;
}

int CliSession::watch()
{
    if (const std::optional<int> status = missingBoard())
        return *status;
    if (!ask(QStringLiteral("events.subscribe")))
        return Failed;
    // What the changes start from; subscribed before, so none is missed.
    const std::optional<QJsonObject> start = ask(QStringLiteral("board.state"));
    if (!start)
        return 1;
    printResult(*start, stateText(*start));
    connect(&m_link, &ControlLink::notified, this,
            [this](const QString& method, const QJsonObject& params) {
                m_out << (m_options.json ? jsonLine({{"method", method}, {"params", params}})
                                         : notificationText(method, params))
                      << '\n';
                m_out.flush();
            });
    // Blocks here, with the handler above printing, until interrupt() or the loss of the link
    // quits the loop.
    m_waiting.exec();
    return 0;
}

int CliSession::run()
{
    QString reason;
    const std::optional<SequenceJson::Content> content = SequenceFile::read(m_options.file, reason);
    if (!content) {
        // The file is read a second time to list its faults together, joined by semicolons. A file
        // that cannot be opened gets its error text as the only fault.
        QFile file(m_options.file);
        const SequenceCheck check = file.open(QIODevice::ReadOnly)
            ? checkSequenceText(file.readAll())
            : SequenceCheck{std::nullopt, {file.errorString()}, {}, 0};
        printFault(QStringLiteral("file_refused"),
                   QStringLiteral("%1 is refused").arg(m_options.file), check.faults.join("; "));
        return Failed;
    }
    // Comes after the file check, so a refused file never connects a board, and before the handler
    // is connected, since that uses m_report without a test. With --loop 0 it starts at one pass
    // and grows by one as later passes begin.
    m_report = std::make_unique<RunReport>(content->sequences, std::max(m_options.passes, 1));
    if (const std::optional<int> status = missingBoard())
        return *status;
    connect(&m_link, &ControlLink::notified, this, &CliSession::onRunNotification);
    if (!ask(QStringLiteral("events.subscribe"),
             {{"kinds", QJsonArray{"sequence.progress", "sequence.log", "sequence.finished"}}})
        || !ask(QStringLiteral("sequence.load"), {{"path", m_options.file}}))
        return Failed;
    bool refused = false;
    for (int pass = 1; !m_interrupted && (m_options.passes == 0 || pass <= m_options.passes);
         ++pass) {
        if (pass > m_report->passes())
            m_report->addPass();
        // Cleared before the start is asked, because sequence.finished may arrive during that
        // call. Clearing afterwards would erase it and leave the wait below without an end.
        m_runEnded = false;
        m_runEnd = {};
        // Each pass is started without looping, so passes are counted here and each one has an end
        // of its own to wait for.
        if (!ask(QStringLiteral("sequence.start"), {{"loop", false}})) {
            refused = true;
            break;
        }
        drawProgress();
        // The end of this pass's start is already read: only its end ends the wait.
        if (!m_runEnded)
            m_waiting.exec();
        const QString ended = m_runEnd.value("reason").toString();
        if (!ended.isEmpty() && ended != QLatin1String("completed"))
            break;
    }
    if (m_terminal && !m_options.json)
        m_out << '\n';
    const QString ended = refused ? QStringLiteral("refused") : m_runEnd.value("reason").toString();
    const bool completed = m_report->allCarriedOut() && !refused
        && (ended.isEmpty() || ended == QLatin1String("completed"));
    if (m_options.json) {
        QJsonObject report = m_report->json();
        report.insert("end", m_runEnd.isEmpty() ? QJsonObject{{"reason", ended}} : m_runEnd);
        report.insert("ok", completed && !m_interrupted);
        m_out << jsonLine(report) << '\n';
    } else {
        m_out << m_report->table();
        if (!ended.isEmpty() && ended != QLatin1String("completed"))
            m_out << "run ended: " << ended
                  << (m_runEnd.value("detail").toString().isEmpty()
                          ? QString()
                          : ": " + m_runEnd.value("detail").toString())
                  << '\n';
    }
    m_out.flush();
    // An interrupt decides the status even when all switches were carried out.
    if (m_interrupted)
        return Interrupted;
    return completed ? Done : Failed;
}

void CliSession::onRunNotification(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("sequence.log")) {
        const QString line = params.value("line").toString();
        // Each line is echoed, but only one that parses as a switch counts in the report.
        if (const std::optional<LoggedSwitch> logged = parseRunLogLine(line))
            m_report->record(*logged);
        if (m_options.json)
            m_out << jsonLine({{"log", line}}) << '\n';
        else
            m_out << (m_terminal ? QStringLiteral("\r\33[K") : QString()) << line << '\n';
        // On a terminal the log line was written over the bar, so the bar is drawn again below it.
        drawProgress();
    } else if (method == QLatin1String("sequence.finished")) {
        // Stored before quitting, because run() reads it once the wait returns.
        m_runEnd = params;
        m_runEnded = true;
        m_waiting.quit();
    }
    m_out.flush();
}

void CliSession::drawProgress()
{
    if (!m_terminal || m_options.json)
        return;
    // Returns to the line start and erases it, so each bar replaces the last. No line break
    // follows, which is why run() writes one before its report.
    m_out << "\r\33[K" << progressBar(m_report->carriedOut(), m_report->total(), ProgressBarWidth);
    m_out.flush();
}
