/*
 * Points four XDG variables at temporary folders and owns the board simulators started meanwhile.
 * The old values are saved before they are overwritten and put back on destruction, after the
 * simulators have stopped. The environment belongs to the whole process, so code that read a
 * variable earlier keeps the old folder.
 */
#include "PrivateSimulators.h"
#include "Eventually.h"

#include <algorithm>

namespace testsupport {

namespace {

// A null array means the variable was not set, which differs from set but empty, so it is removed
// again.
void restore(const char* name, const QByteArray& before)
{
    if (before.isNull())
        qunsetenv(name);
    else
        qputenv(name, before);
}

} // namespace

PrivateSimulators::PrivateSimulators()
    : m_runtimeBefore(qgetenv("XDG_RUNTIME_DIR")),
      m_configBefore(qgetenv("XDG_CONFIG_HOME")),
      m_dataBefore(qgetenv("XDG_DATA_HOME")),
      m_stateBefore(qgetenv("XDG_STATE_HOME"))
{
    // Without all three folders the environment stays as it was.
    if (!isValid())
        return;
    qputenv("XDG_RUNTIME_DIR", runtimeFolder().toUtf8());
    qputenv("XDG_CONFIG_HOME", m_configFolder.path().toUtf8());
    qputenv("XDG_DATA_HOME", m_userFolder.filePath(QStringLiteral("share")).toUtf8());
    qputenv("XDG_STATE_HOME", m_userFolder.filePath(QStringLiteral("state")).toUtf8());
}

QString PrivateSimulators::runtimeFolder() const
{
    return m_runtimeFolder.path();
}

PrivateSimulators::~PrivateSimulators()
{
    // Comes first, so that the simulators end while the variables still name the private folders.
    stopAll();
    restore("XDG_RUNTIME_DIR", m_runtimeBefore);
    restore("XDG_CONFIG_HOME", m_configBefore);
    restore("XDG_DATA_HOME", m_dataBefore);
    restore("XDG_STATE_HOME", m_stateBefore);
}

boardsim::BoardSimulator& PrivateSimulators::start(boardsim::BoardKind kind, int channelCount,
                                                   const std::string& name)
{
    boardsim::SimulatorOptions options;
    options.board = kind;
    options.channelCount = channelCount;
    options.portName = name;
    return start(std::move(options));
}

boardsim::BoardSimulator& PrivateSimulators::start(boardsim::SimulatorOptions options)
{
    // Held by pointer, so a growing vector does not move the simulators and returned references
    // last until stopAll.
    m_boards.push_back(std::make_unique<boardsim::BoardSimulator>(std::move(options)));
    return *m_boards.back();
}

std::vector<boardsim::BoardSimulator*> PrivateSimulators::boards() const
{
    std::vector<boardsim::BoardSimulator*> started;
    for (const auto& board : m_boards)
        started.push_back(board.get());
    return started;
}

void PrivateSimulators::restoreAll()
{
    for (const auto& board : m_boards) {
        if (board->ptyPath().empty())
            board->comeBack();
        board->clearRequests();
        board->refuseRequestsStartingWith("");
        // A fresh state with the same number of channels as the board has now.
        board->setState(boardsim::BoardState(static_cast<int>(board->state().channels.size())));
    }
}

// References from start and pointers from boards dangle after this.
void PrivateSimulators::stopAll()
{
    m_boards.clear();
}

// Matches whole lines, including ones logged before the caller's last step unless the requests
// were cleared.
bool received(const boardsim::BoardSimulator& board, const std::string& line)
{
    const std::vector<std::string> lines = board.requests().lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool eventuallyReceived(const boardsim::BoardSimulator& board, const std::string& line)
{
    return eventually([&] { return received(board, line); });
}

} // namespace testsupport
