// A board core's log lines in the application log file: the adapter's own messages and the
// device errors, each under the board's category with its device label.
#include "BoardFactory.h"
#include "BoardKinds.h"
#include "CBaseBoard.h"
#include "CLog.h"
#include "CaseName.h"

#include "BoardSimulator.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The simulated kind and the type given to createBoard must name the same board, since one plays
// the device and the other talks to it. Both expected texts are matched as parts of a line, so
// whatever the log puts before or after them does not matter.
struct BoardLogCase {
    const char* name;
    boardsim::BoardKind simulated;
    int type;
    const char* intensityLine;
    const char* errorLine;
};

void PrintTo(const BoardLogCase& c, std::ostream* out)
{
    *out << testsupport::caseName(c.name);
}

class BoardLog : public ::testing::TestWithParam<BoardLogCase> {
protected:
    // Every line the application log wrote, once the log has ended.
    QStringList logLines() const
    {
        QStringList lines;
        QDirIterator files(m_logRoot.path(), {"App_*.log"}, QDir::Files,
                           QDirIterator::Subdirectories);
        // A file that cannot be opened is skipped and shows up as a missing line in the
        // expectations. Files come in directory order, so the position of a line in the list says
        // nothing about time.
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        }
        return lines;
    }

    QTemporaryDir m_portFolder;
    QTemporaryDir m_logRoot;
};

bool containsPart(const QStringList& lines, const QString& part)
{
    for (const QString& line : lines)
        if (line.contains(part))
            return true;
    return false;
}

} // namespace

TEST_P(BoardLog, adapterMessageAndDeviceError_reachTheLogFileWithTheDeviceLabel)
{
    ASSERT_TRUE(m_portFolder.isValid());
    ASSERT_TRUE(m_logRoot.isValid());
    // The log's writer thread ends through the event queue.
    int argc = 1;
    // QCoreApplication keeps using argc and argv after its constructor, so they are locals
    // declared before it and outlive it.
    char name[] = "hostcontrol_board_log_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CLog::init(m_logRoot.path(), QStringLiteral("App"));
    boardsim::SimulatorOptions options;
    options.board = GetParam().simulated;
    options.channelCount = 2;
    options.baudRate = 0;
    options.portFolder = m_portFolder.path().toStdString();
    boardsim::BoardSimulator simulator(options);
    {
        std::unique_ptr<CBaseBoard> board = createBoard(GetParam().type);
        ASSERT_TRUE(board->usartConnect(QString::fromStdString(simulator.linkPath())));
        // The value 25.0 is what the expected intensity line shows as "ChannelIntensity:25".
        ASSERT_TRUE(board->setChanelCurrentValue(1, 25.0));
        ASSERT_TRUE(board->readCurrentValue(1));
        // The read before this one succeeded, so the failure after the hang-up comes from the lost
        // port and produces the device error line.
        simulator.hangUp();
        ASSERT_FALSE(board->readCurrentValue(1));
        // The board's end ends its core, whose delivery thread hands over what is queued.
    }
    // The files are read after this call, and the call comes after the board's scope, so messages
    // still queued in the core reach the log before it ends.
    CLog::shutdown();

    const QStringList lines = logLines();
    EXPECT_TRUE(containsPart(lines, GetParam().intensityLine)) << lines.join('\n').toStdString();
    EXPECT_TRUE(containsPart(lines, GetParam().errorLine)) << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardLog,
    ::testing::Values(
        BoardLogCase{"led", boardsim::BoardKind::Led, LedBoardType,
                     "[lucivo.board][I]|dev:LedControlDevice: RIVIV ChannelIntensity:25",
                     "[lucivo.board][I]|error: Core:dev:LedControlDevice: Error in device"},
        BoardLogCase{"laser", boardsim::BoardKind::Laser, LaserBoardType,
                     "[lucivo.board][I]|dev:DarovAzovavaDevice: RIVIV ChannelIntensity:25",
                     "[lucivo.board][I]|error: Core:dev:DarovAzovavaDevice: Error in device"}),
    testsupport::ParamName());
