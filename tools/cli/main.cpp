// lucivo-cli: the light source from scripts and terminals, through the
// window's control socket or, without a window, directly on a port.
#include "CheckCommand.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "ControlSocketPath.h"
#include "InterruptNotifier.h"
#include "LocalLink.h"
#include "LucivoVersion.h"
#include "PlanCommand.h"
#include "SocketLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTextStream>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Whatever a library prints goes to standard error; what this program
    // prints goes to the real standard output alone, so that --json output
    // stays readable.
    const int outputFd = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    QFile outputFile;
    outputFile.open(outputFd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    QTextStream out(&outputFile);
    QTextStream err(stderr);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 streams write UTF-8 already.
    out.setCodec("UTF-8");
    err.setCodec("UTF-8");
#endif

    QCoreApplication app(argc, argv);
    // The host control's and the boards' debug lines are for the window's log file.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QStringList arguments = app.arguments();
    arguments.removeFirst();
    if (arguments.contains(QStringLiteral("--help"))) {
        out << CliUsage;
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        out << "lucivo-cli " LUCIVO_VERSION "\n";
        return 0;
    }
    QString fault;
    const std::optional<CliOptions> options = parseCliArguments(arguments, fault);
    if (!options) {
        // A script that asked for JSON reads the fault as JSON too.
        if (arguments.contains(QStringLiteral("--json")))
            out << jsonLine({{"error", QJsonObject{{"reason", "usage"}, {"message", fault}}}})
                << '\n';
        else
            err << "lucivo-cli: " << fault << "\n\n" << CliUsage;
        return 2;
    }

    if (options->command == CliOptions::Command::Plan)
        return printPlan(options->file, options->json, out, err);
    if (options->command == CliOptions::Command::Check)
        return checkSequenceFile(options->file, options->json, out);

    // --socket, else $LUCIVO_SOCKET, else where the window serves.
    QString socketPath = options->socketPath;
    if (socketPath.isEmpty())
        socketPath = qEnvironmentVariable("LUCIVO_SOCKET");
    if (socketPath.isEmpty())
        socketPath = controlSocketPath();
    std::unique_ptr<ControlLink> link = SocketLink::open(socketPath);
    if (!link) {
        if (options->port.isEmpty() && options->command != CliOptions::Command::Ports) {
            const QString message =
                QStringLiteral("no Lucivo window answers on %1; give --port and --board to drive "
                               "a board directly")
                    .arg(socketPath);
            if (options->json)
                out << jsonLine(
                    {{"error", QJsonObject{{"reason", "no_window"}, {"message", message}}}})
                    << '\n';
            else
                err << "lucivo-cli: " << message << '\n';
            return CliSession::NoWindowOrBoard;
        }
        link = std::make_unique<LocalLink>();
    }
    InterruptNotifier interrupts;
    CliSession session(*link, *options, out, err, isatty(outputFd) != 0);
    QObject::connect(&interrupts, &InterruptNotifier::interrupted, &session,
                     &CliSession::interrupt);
    return session.execute();
}
