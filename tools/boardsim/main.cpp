// lucivo-boardsim: a simulated LED or laser board on a pseudo-terminal.
#include "BoardSimulator.h"
#include "LucivoVersion.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>
#include <iostream>
#include <pthread.h>
#include <string>

namespace {

// The defaults and names given here repeat those in SimulatorOptions, parseFault and the option
// table. Nothing ties them together, so a change there needs one here.
const char* const HelpText = R"(Usage: lucivo-boardsim [options]

Simulates an LED board or a laser control board on a pseudo-terminal, so that
Lucivo can be used and tested without hardware. The board answers the
handshake "@ " and every command and query of its protocol, keeps real state
per channel and paces its bytes like a serial line.

The port is announced as a symlink in the virtual-port folder
($XDG_RUNTIME_DIR/lucivo/ports; without it /run/user/<uid>/lucivo/ports, or
/tmp/lucivo-<uid>/ports), which Lucivo lists with the serial ports; the link
is removed when the simulator exits. A folder on the way that is not yours
alone, or a link, is refused before anything is made in it.
Without options it is an 8-channel LED board named "led-sim" at 115200 baud.

Options:
  --board led|laser    board to simulate (default led)
  --channels N         number of channels, 1 to 99; query V reports it (default 8)
  --baud N             emulated line speed, 8N1; 0 = as fast as possible
                       (default 115200)
  --ack-first          send a query's "@OK" before its data line
                       (default: data line first)
  --name NAME          link name (default led-sim or laser-sim)
  --folder DIR         folder for the link (default: the virtual-port folder)
  --fault MODE         misbehave from the start: none, silent, garbage,
                       drop-ack, half-line, overlong-line (default none)
  --late-ms N          answer every request N ms late (default 0)
  --log-size N         keep the last N requests in memory (default 100000)
  --log-file FILE      also append every request to FILE, one a line:
                       microseconds since start, a space, the request
  --quiet              do not print the requests received
  --help               show this text
  --version            show the version

While running:
  SIGUSR1              hang up (as if the board were unplugged)
  SIGUSR2              come back on the same link (as if plugged in again)
  SIGINT, SIGTERM      remove the link and exit
)";

// The fault and the delay stand apart from the options because SimulatorOptions has no fields for
// them; main applies them through setters once the board exists.
struct CommandLine {
    boardsim::SimulatorOptions options;
    boardsim::Fault fault = boardsim::Fault::None;
    int lateMs = 0;
    bool quiet = false;
};

// Exits with 2 for a bad command line, where main returns 1 for a failure at run time. Since it
// does not return, parseFault can end with a call to it.
[[noreturn]] void failUsage(const std::string& message)
{
    std::cerr << "lucivo-boardsim: " << message << "\nTry --help.\n";
    std::exit(2);
}

// Accepts a whole decimal number from 0 to 100000000, which fits an int. Limits of a single option
// are checked elsewhere: "--channels 0" passes here and is refused when the board is built.
int parseCount(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // end == text catches text without a number, and a character left over catches "8x". A value
    // too large for long comes back from strtol as the largest long, which the upper limit
    // refuses.
    if (end == text || *end != '\0' || value < 0 || value > 100000000)
        failUsage(std::string("bad number for ") + option + ": " + text);
    return static_cast<int>(value);
}

boardsim::Fault parseFault(const std::string& text)
{
    using boardsim::Fault;
    const std::pair<const char*, Fault> names[] = {
        {"none", Fault::None},          {"silent", Fault::Silent},
        {"garbage", Fault::Garbage},    {"drop-ack", Fault::DropAck},
        {"half-line", Fault::HalfLine}, {"overlong-line", Fault::OverlongLine}};
    for (const auto& [name, fault] : names)
        if (text == name)
            return fault;
    failUsage("unknown fault: " + text);
}

// Fills in the defaults' replacements option by option; when an option is repeated, the last one
// counts. Errors, --help and --version end the program from inside the loop, so arguments after
// them are not looked at.
CommandLine parseCommandLine(int argc, char** argv)
{
    // These values are what getopt_long returns for each option. They stay clear of -1, its end
    // mark, and of '?', its answer to an unknown option or a missing argument, which lands in the
    // default case.
    enum {
        Board = 1,
        Channels,
        Baud,
        AckFirst,
        Name,
        Folder,
        FaultMode,
        LateMs,
        LogSize,
        LogFile,
        Quiet,
        Help,
        Version
    };
    // The null third field makes getopt_long return the fourth instead of storing it somewhere.
    // The row of zeros ends the table and has to stay last.
    const option options[] = {{"board", required_argument, nullptr, Board},
                              {"channels", required_argument, nullptr, Channels},
                              {"baud", required_argument, nullptr, Baud},
                              {"ack-first", no_argument, nullptr, AckFirst},
                              {"name", required_argument, nullptr, Name},
                              {"folder", required_argument, nullptr, Folder},
                              {"fault", required_argument, nullptr, FaultMode},
                              {"late-ms", required_argument, nullptr, LateMs},
                              {"log-size", required_argument, nullptr, LogSize},
                              {"log-file", required_argument, nullptr, LogFile},
                              {"quiet", no_argument, nullptr, Quiet},
                              {"help", no_argument, nullptr, Help},
                              {"version", no_argument, nullptr, Version},
                              {nullptr, 0, nullptr, 0}};
    CommandLine result;
    // The empty string means there are no one-letter options.
    for (int choice; (choice = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
        switch (choice) {
        case Board:
            if (std::string(optarg) == "led")
                result.options.board = boardsim::BoardKind::Led;
            else if (std::string(optarg) == "laser")
                result.options.board = boardsim::BoardKind::Laser;
            else
                failUsage(std::string("unknown board: ") + optarg);
            break;
        case Channels:
            result.options.channelCount = parseCount(optarg, "--channels");
            break;
        case Baud:
            // The cast cannot wrap, as parseCount refuses negative numbers.
            result.options.baudRate = static_cast<unsigned>(parseCount(optarg, "--baud"));
            break;
        case AckFirst:
            result.options.dataLineOrder = boardsim::DataLineOrder::AckFirst;
            break;
        case Name:
            result.options.portName = optarg;
            break;
        case Folder:
            result.options.portFolder = optarg;
            break;
        case FaultMode:
            result.fault = parseFault(optarg);
            break;
        case LateMs:
            result.lateMs = parseCount(optarg, "--late-ms");
            break;
        case LogSize:
            result.options.requestLogCapacity =
                static_cast<std::size_t>(parseCount(optarg, "--log-size"));
            break;
        case LogFile:
            result.options.requestLogFile = optarg;
            break;
        case Quiet:
            result.quiet = true;
            break;
        case Help:
            std::cout << HelpText;
            std::exit(0);
        case Version:
            std::cout << "lucivo-boardsim " LUCIVO_VERSION "\n";
            std::exit(0);
        default:
            failUsage("unknown option");
        }
    }
    // After the loop optind is the index of the first argument that is not an option; this program
    // takes none.
    if (optind < argc)
        failUsage(std::string("unexpected argument: ") + argv[optind]);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine commandLine = parseCommandLine(argc, argv);
    // With --quiet the callback stays empty, and the board skips an empty one.
    if (!commandLine.quiet)
        commandLine.options.onRequest = [](const boardsim::LoggedRequest& request) {
            std::printf("< %s\n",
                        request.overlong ? "(overlong line ignored)" : request.line.c_str());
            // Flushed so that each request shows at once even when the output goes to a pipe or a
            // file. This runs on the board's thread, so output that blocks delays the answer too.
            std::fflush(stdout);
        };

    // Blocked before the board's thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&signals, signal);
    // A new thread inherits its creator's mask, so this has to come before the board is built.
    // Unblocked, any of these signals would by default end the process without running
    // destructors, and the link would stay behind.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        // Lives inside the try block, so leaving the loop or throwing destroys it, which stops its
        // thread and removes the link.
        boardsim::BoardSimulator board(commandLine.options);
        board.setFault(commandLine.fault);
        board.setAnswerDelayMs(commandLine.lateMs);
        std::printf("%s\n%s -> %s\n", board.ptyPath().c_str(), board.linkPath().c_str(),
                    board.ptyPath().c_str());
        std::fflush(stdout);
        // Handles one signal at a time on the main thread, in ordinary code, so locks, waits and
        // printf are all allowed, as they would not be in a signal handler.
        for (int signal = 0; sigwait(&signals, &signal) == 0;) {
            if (signal == SIGUSR1) {
                // Returns after the terminal is closed, so the message is printed only once it is
                // true. A repeated SIGUSR1 finds the link already withdrawn and does no harm.
                board.hangUp();
                std::printf("hung up\n");
            } else if (signal == SIGUSR2) {
                // Also works without a hang-up before it: the running terminal is then replaced by
                // a new one. A failure is rethrown here from the board's thread and ends the
                // program through the catch below.
                board.comeBack();
                std::printf("back on %s\n", board.ptyPath().c_str());
            } else {
                // SIGINT and SIGTERM end the loop, and so does SIGHUP, which arrives when the
                // controlling terminal closes.
                break;
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        // Bad channel counts, unusable folders or names and failed system calls from building the
        // board end up here.
        std::cerr << "lucivo-boardsim: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
