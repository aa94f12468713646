// Board simulators in a private runtime folder, so that a test lists and
// meets only its own simulators, never an operator's; settings and the
// user's data and state (kept sequences, logs) go to private folders as well.
#pragma once

#include "BoardSimulator.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class PrivateSimulators {
public:
    // Points XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_DATA_HOME and
    // XDG_STATE_HOME at private folders until destruction.
    PrivateSimulators();
    ~PrivateSimulators();
    PrivateSimulators(const PrivateSimulators&) = delete;
    PrivateSimulators& operator=(const PrivateSimulators&) = delete;

    bool isValid() const
    {
        return m_runtimeFolder.isValid() && m_configFolder.isValid() && m_userFolder.isValid();
    }
    // What XDG_RUNTIME_DIR names: the port folder and the control socket live below.
    QString runtimeFolder() const;
    // An empty name gives the simulator's default link name.
    boardsim::BoardSimulator& start(boardsim::BoardKind kind, int channelCount,
                                    const std::string& name = {});
    boardsim::BoardSimulator& start(boardsim::SimulatorOptions options);
    // Every simulator started here, in the order started.
    std::vector<boardsim::BoardSimulator*> boards() const;
    // Every simulator as it was started: plugged in, refusing nothing, all
    // channels off, no request logged.
    void restoreAll();
    // Stops every simulator started here.
    void stopAll();

private:
    QTemporaryDir m_runtimeFolder;
    QTemporaryDir m_configFolder;
    // Holds XDG_DATA_HOME ("share") and XDG_STATE_HOME ("state").
    QTemporaryDir m_userFolder;
    QByteArray m_runtimeBefore;
    QByteArray m_configBefore;
    QByteArray m_dataBefore;
    QByteArray m_stateBefore;
    std::vector<std::unique_ptr<boardsim::BoardSimulator>> m_boards;
};

bool received(const boardsim::BoardSimulator& board, const std::string& line);
// Waits until the board has received `line`; false after EventuallyMs.
bool eventuallyReceived(const boardsim::BoardSimulator& board, const std::string& line);

} // namespace testsupport
