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

    // The exit status: 0 done, 1 refused or failed.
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

    // Connects the board given by --port when the link has none.
    bool ensureBoard();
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
    std::unique_ptr<RunReport> m_report;
    QEventLoop m_waiting;
};
