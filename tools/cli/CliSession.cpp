#include "CliSession.h"

#include "CliOutput.h"
#include "SequenceFile.h"

#include <QJsonArray>

namespace {

const int ProgressBarWidth = 30;

} // namespace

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
    }
    return 1;
}

void CliSession::interrupt()
{
    m_interrupted = true;
    if (m_options.command == CliOptions::Command::Run && !m_runEnded)
        ask(QStringLiteral("sequence.stop"));
    else
        m_waiting.quit();
}

std::optional<QJsonObject> CliSession::ask(const QString& method, const QJsonObject& params)
{
    const MethodOutcome outcome = m_link.call(method, params);
    if (!outcome.error)
        return outcome.result;
    if (m_options.json)
        m_out << jsonLine(
            {{"error",
              QJsonObject{{"code", outcome.error->code}, {"message", outcome.error->message}}}})
              << '\n';
    else
        m_err << "lucivo-cli: " << method << ": " << outcome.error->message << '\n';
    m_out.flush();
    m_err.flush();
    return std::nullopt;
}

void CliSession::printResult(const QJsonObject& result, const QString& text)
{
    m_out << (m_options.json ? jsonLine(result) + QLatin1Char('\n') : text);
    m_out.flush();
}

bool CliSession::ensureBoard()
{
    const std::optional<QJsonObject> state = ask(QStringLiteral("board.state"));
    if (!state)
        return false;
    if (state->value("connected").toBool())
        return true;
    if (m_options.port.isEmpty()) {
        m_err << "lucivo-cli: no board is connected; give --port and --board\n";
        m_err.flush();
        return false;
    }
    if (!ask(QStringLiteral("board.connect"),
             {{"port", m_options.port}, {"board", m_options.board}}))
        return false;
    // The first values are those of the first pass.
    m_link.settle();
    return true;
}

int CliSession::ports()
{
    const std::optional<QJsonObject> result = ask(QStringLiteral("ports.list"));
    if (!result)
        return 1;
    printResult(*result, portsText(*result));
    return 0;
}

int CliSession::state()
{
    if (!ensureBoard())
        return 1;
    const std::optional<QJsonObject> result = ask(QStringLiteral("board.state"));
    if (!result)
        return 1;
    printResult(*result, stateText(*result));
    return 0;
}

int CliSession::set()
{
    if (!ensureBoard())
        return 1;
    QJsonObject params{{"channel", m_options.channel}};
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
    const std::optional<QJsonObject> result = ask(QStringLiteral("channel.set"), params);
    if (!result)
        return 1;
    m_link.settle();
    printResult(*result, QStringLiteral("channel %1 set\n").arg(m_options.channel));
    return 0;
}

int CliSession::off()
{
    if (!ensureBoard())
        return 1;
    const std::optional<QJsonObject> result = ask(QStringLiteral("channels.off"));
    if (!result)
        return 1;
    m_link.settle();
    printResult(*result,
                QStringLiteral("%1 channels off\n").arg(result->value("channels").toInt()));
    return 0;
}

int CliSession::watch()
{
    if (!ensureBoard() || !ask(QStringLiteral("events.subscribe")))
        return 1;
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
    m_waiting.exec();
    return 0;
}

int CliSession::run()
{
    QString reason;
    const std::optional<SequenceJson::Content> content = SequenceFile::read(m_options.file, reason);
    if (!content) {
        m_err << "lucivo-cli: " << reason << '\n';
        m_err.flush();
        return 1;
    }
    m_report = std::make_unique<RunReport>(content->sequences, std::max(m_options.passes, 1));
    if (!ensureBoard())
        return 1;
    connect(&m_link, &ControlLink::notified, this, &CliSession::onRunNotification);
    if (!ask(QStringLiteral("events.subscribe"),
             {{"kinds", QJsonArray{"sequence.progress", "sequence.log"}}})
        || !ask(QStringLiteral("sequence.load"), {{"path", m_options.file}}))
        return 1;
    for (int pass = 1; !m_interrupted && (m_options.passes == 0 || pass <= m_options.passes);
         ++pass) {
        if (pass > m_report->passes())
            m_report->addPass();
        m_runEnded = false;
        if (!ask(QStringLiteral("sequence.start"), {{"loop", false}}))
            break;
        drawProgress();
        // The end of this pass's start is already read: only its end ends the wait.
        if (!m_runEnded)
            m_waiting.exec();
    }
    if (m_terminal && !m_options.json)
        m_out << '\n';
    if (m_options.json)
        m_out << jsonLine(m_report->json()) << '\n';
    else
        m_out << m_report->table();
    m_out.flush();
    return m_report->allCarriedOut() && !m_interrupted ? 0 : 1;
}

void CliSession::onRunNotification(const QString& method, const QJsonObject& params)
{
    if (method == QLatin1String("sequence.log")) {
        const QString line = params.value("line").toString();
        if (const std::optional<LoggedSwitch> logged = parseRunLogLine(line))
            m_report->record(*logged);
        if (m_options.json)
            m_out << jsonLine({{"log", line}}) << '\n';
        else
            m_out << (m_terminal ? QStringLiteral("\r\33[K") : QString()) << line << '\n';
        drawProgress();
    } else if (method == QLatin1String("sequence.progress") && !params.value("running").toBool()) {
        m_runEnded = true;
        m_waiting.quit();
    }
    m_out.flush();
}

void CliSession::drawProgress()
{
    if (!m_terminal || m_options.json)
        return;
    m_out << "\r\33[K" << progressBar(m_report->carriedOut(), m_report->total(), ProgressBarWidth);
    m_out.flush();
}
