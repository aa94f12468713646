/*
 * Turns the command line into a CliOptions value, or into one fault text at the first mistake. A
 * single pass sorts the arguments into options, which are stored at once, and positional words,
 * which are kept for later. Checks that need the whole line follow: clashing options, ranges, the
 * command name, the number of words it takes, and for set the channel and at least one change. The
 * list must start after the program name, since the first positional word is taken as the command.
 */
#include "CliOptions.h"

#include <QFileInfo>

namespace {

// Options that take a value, and those that do not.
const QStringList ValueOptions{"--socket", "--port", "--board",   "--intensity", "--duty",
                               "--period", "--pwm",  "--shutter", "--loop"};
const QStringList FlagOptions{"--json", "--on", "--off"};

// Three outcomes: true, false, or nothing for any other text. The comparison is exact, so with
// "open" and "close" as the choices "open" gives true while "Open" gives nothing, which the caller
// reports as a bad value.
std::optional<bool> onOff(const QString& text, const QString& yes, const QString& no)
{
    if (text == yes)
        return true;
    if (text == no)
        return false;
    return std::nullopt;
}

} // namespace

const char* const CliUsage =
    R"(Usage: lucivo-cli [--json] [--socket PATH] [--port PORT --board led|laser] COMMAND

Drives the light source through the Lucivo window's control socket, or, when
no window answers, directly on --port through the device core.

Commands:
  ports                          list the serial ports
  state                          the board and every channel as last polled
  set CHANNEL [--on|--off] [--intensity PERCENT] [--duty PERCENT]
      [--period MS] [--pwm on|off] [--shutter open|close]
                                 change one channel; only what is given
  off                            switch every channel off
  run FILE [--loop N]            run a sequence file N times (0: until Ctrl-C),
                                 then show every planned switch against what
                                 happened; exit 0 only when all were carried out
  watch                          print the state, then every change until Ctrl-C
  check FILE                     check a sequence file without running it: every
                                 fault by sequence, step and field
  plan FILE                      the switches a run of FILE makes and when, from
                                 its start (no window or board needed)

Options:
  --json                         machine-readable output, one JSON object a line
  --socket PATH                  the control socket (default
                                 $XDG_RUNTIME_DIR/lucivo/control.sock, else
                                 /run/user/<uid>/lucivo/ or /tmp/lucivo-<uid>/)
  --port PORT, --board led|laser drive this board directly when no window answers
  --help, --version              this text, the version
)";

// fault is written only where nothing is returned. For example, set 2 --on --intensity 40 leaves
// "set" and "2" as positional words and gives channel 2, on true and intensity 40.0, with the
// other optionals empty.
std::optional<CliOptions> parseCliArguments(const QStringList& arguments, QString& fault)
{
    CliOptions options;
    QStringList positional;
    // Kept because options.on holds just the last of --on and --off; the clash can be seen only
    // from the list of what was typed.
    QStringList given;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (FlagOptions.contains(argument)) {
            given.append(argument);
            options.json = options.json || argument == QLatin1String("--json");
            // --json must not reach this assignment: it would set on to false, and set 1 --json
            // would become a request to switch channel 1 off.
            if (argument != QLatin1String("--json"))
                options.on = argument == QLatin1String("--on");
            continue;
        }
        if (!ValueOptions.contains(argument)) {
            if (argument.startsWith(QLatin1String("--"))) {
                fault = QStringLiteral("unknown option ") + argument;
                return std::nullopt;
            }
            positional.append(argument);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            fault = argument + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        // Stepping i here keeps the value from being read as an argument of its own. It is taken
        // as it stands, even when it starts with two dashes.
        const QString& value = arguments[++i];
        given.append(argument);
        // Stays true for options that accept any text. The conversions clear it when they fail, so
        // --duty 12.5 is refused because toInt takes whole numbers only.
        bool number = true;
        if (argument == QLatin1String("--socket"))
            options.socketPath = value;
        else if (argument == QLatin1String("--port"))
            options.port = value;
        else if (argument == QLatin1String("--board"))
            options.board = value;
        else if (argument == QLatin1String("--intensity"))
            options.intensity = value.toDouble(&number);
        else if (argument == QLatin1String("--duty"))
            options.duty = value.toInt(&number);
        else if (argument == QLatin1String("--period"))
            options.periodMs = value.toInt(&number);
        else if (argument == QLatin1String("--loop"))
            options.passes = value.toInt(&number);
        else if (argument == QLatin1String("--pwm"))
            number = (options.pwm = onOff(value, "on", "off")).has_value();
        else if (argument == QLatin1String("--shutter"))
            number = (options.shutter = onOff(value, "open", "close")).has_value();
        if (!number) {
            fault = QStringLiteral("%1 does not take \"%2\"").arg(argument, value);
            return std::nullopt;
        }
    }
    if (given.contains("--on") && given.contains("--off")) {
        fault = QStringLiteral("--on and --off together");
        return std::nullopt;
    }
    if (options.board != QLatin1String("led") && options.board != QLatin1String("laser")) {
        fault = QStringLiteral("--board is led or laser");
        return std::nullopt;
    }
    if (options.passes < 0) {
        fault = QStringLiteral("--loop is 0 or more");
        return std::nullopt;
    }

    static const QList<std::pair<QString, CliOptions::Command>> commands{
        {"ports", CliOptions::Command::Ports}, {"state", CliOptions::Command::State},
        {"set", CliOptions::Command::Set},     {"off", CliOptions::Command::Off},
        {"run", CliOptions::Command::Run},     {"watch", CliOptions::Command::Watch},
        {"check", CliOptions::Command::Check}, {"plan", CliOptions::Command::Plan}};
    // value(0) gives an empty string for an empty list, which matches no command and selects the
    // "no command given" message.
    const QString name = positional.value(0);
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const auto& entry) { return entry.first == name; });
    if (command == commands.end()) {
        fault = name.isEmpty() ? QStringLiteral("no command given")
                               : QStringLiteral("unknown command ") + name;
        return std::nullopt;
    }
    options.command = command->second;
    const bool takesFile = options.command == CliOptions::Command::Run
        || options.command == CliOptions::Command::Check
        || options.command == CliOptions::Command::Plan;
    // The count includes the command word itself: set 1 has 2 words and passes, while off 3 has 2
    // where 1 is wanted and is refused.
    const int wanted = options.command == CliOptions::Command::Set || takesFile ? 2 : 1;
    if (positional.size() != wanted) {
        fault = wanted == 2 ? name + QStringLiteral(" needs one argument")
                            : name + QStringLiteral(" takes no argument");
        return std::nullopt;
    }
    // Changing nothing is a mistake, not a request.
    if (options.command == CliOptions::Command::Set) {
        bool number = false;
        // The count check above makes index 1 valid. Only the form of the number is tested here,
        // not its range.
        options.channel = positional[1].toInt(&number);
        if (!number) {
            fault = QStringLiteral("set needs a channel number");
            return std::nullopt;
        }
        // These test whether a value is present, not what it is: --off stores false in on and
        // still counts as a change.
        if (!options.on && !options.intensity && !options.duty && !options.periodMs && !options.pwm
            && !options.shutter) {
            fault = QStringLiteral("set needs something to change");
            return std::nullopt;
        }
    }
    // The window reads the file in its own working folder.
    if (takesFile)
        options.file = QFileInfo(positional[1]).absoluteFilePath();
    return options;
}
