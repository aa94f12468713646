// One command of lucivo-cli carried out over a control link.
#pragma once

#include "CliOptions.h"
#include "ControlLink.h"
#include "RunReport.h"

#include <QEventLoop>
#include <QTextStream>

#include <memory>

class CliSession : public QObject {
    Q_OBJECT
public:
    // `terminal`: the output is a terminal, which gets a progress bar.
    CliSession(ControlLink& link, const CliOptions& options, QTextStream& out, QTextStream& err,
               bool terminal);

    // The exit statuses, as the README lists them.
    enum ExitStatus { Done = 0, Failed = 1, Usage = 2, NoWindowOrBoard = 3, Interrupted = 130 };

    int execute();
    // Ctrl-C: a run stops, which switches off what it lit; watch ends.
    void interrupt();

private:
    int ports();
    int state();
    int set();
    int off();
    int run();
    int watch();

    // Connects the board given by --port when the link has none; the exit
    // status to end with when there is none.
    std::optional<int> missingBoard();
    // A fault before anything was asked, as text or under --json as JSON.
    void printFault(const QString& reason, const QString& message, const QString& detail = {});
    // The result, or nothing after printing the error.
    std::optional<QJsonObject> ask(const QString& method, const QJsonObject& params = {});
    void printResult(const QJsonObject& result, const QString& text);
    void onRunNotification(const QString& method, const QJsonObject& params);
    void drawProgress();

    ControlLink& m_link;
    CliOptions m_options;
    QTextStream& m_out;
    QTextStream& m_err;
    bool m_terminal;
    bool m_interrupted = false;
    bool m_runEnded = false;
    // The last sequence.finished: {"reason", "detail", "switched_off"}.
    QJsonObject m_runEnd;
    std::unique_ptr<RunReport> m_report;
    QEventLoop m_waiting;
};
