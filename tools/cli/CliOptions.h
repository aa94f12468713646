// What the command line asks for, read from its arguments.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct CliOptions {
    enum class Command { Ports, State, Set, Off, Run, Watch, Check, Plan };
    Command command = Command::State;
    bool json = false;
    // Where to find the window's control socket; empty for the usual place.
    QString socketPath;
    // For driving a board directly when no window answers.
    QString port;
    QString board = QStringLiteral("led");

    // set
    int channel = 0;
    std::optional<bool> on;
    std::optional<double> intensity;
    std::optional<int> duty;
    std::optional<int> periodMs;
    std::optional<bool> pwm;
    std::optional<bool> shutter;

    // run, plan
    QString file;
    int passes = 1; // 0: until stopped
};

// The options, or the usage fault to print in `fault`.
std::optional<CliOptions> parseCliArguments(const QStringList& arguments, QString& fault);

extern const char* const CliUsage;
