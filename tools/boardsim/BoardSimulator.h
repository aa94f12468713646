// A simulated LED or laser board on a pseudo-terminal, for operators to train
// with and for tests and benchmarks to talk to.
//
//     boardsim::BoardSimulator board;              // 8-channel LED board
//     open(board.linkPath()) ... "@ \n" -> "@OK\n"
//     board.requests().lines()                     // the last lines received
//     board.state().channels[0].intensityTenths    // what the board holds
//     board.setFault(boardsim::Fault::Silent);     // switchable at any time
//     board.hangUp(); board.comeBack();            // unplug and replug
//     board.refuseRequestsStartingWith("@AW01");   // "@ERR" to those, state kept
//     board.switchOffByHand(2);                    // the board's own button
//
// The board answers on its own thread; every member may be called from any
// other thread.
#pragma once

#include "BoardState.h"
#include "RequestLog.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace boardsim {

// Where a query's data line goes relative to the "@OK".
enum class DataLineOrder { DataFirst, AckFirst };

enum class Fault {
    None,
    Silent, // reads and logs requests, answers nothing
    Garbage, // answers one line of noise instead
    DropAck, // leaves out every "@OK" (a query keeps its data line)
    HalfLine, // sends the first half of the first answer line, unterminated
    OverlongLine, // answers one line of OverlongLineLength characters instead
};

constexpr std::size_t OverlongLineLength = 2048;
// Longer request lines are logged as overlong and ignored.
constexpr std::size_t MaxRequestLength = 1023;

struct SimulatorOptions {
    BoardKind board = BoardKind::Led;
    int channelCount = 8; // 1 to 99; also what query V reports ("@08")
    unsigned baudRate = 115200; // paced as 8N1 both ways; 0 = as fast as possible
    DataLineOrder dataLineOrder = DataLineOrder::DataFirst;
    std::string portFolder; // empty: the virtual-port folder the app scans
    std::string portName; // empty: "led-sim" or "laser-sim"
    // Called on the board's thread for every request line received.
    std::function<void(const LoggedRequest&)> onRequest;
    // How many of the last requests requests() keeps; every request also
    // goes to requestLogFile when one is named.
    std::size_t requestLogCapacity = DefaultRequestLogCapacity;
    std::string requestLogFile;
    // Above 0: the board's thread asks for SCHED_FIFO at this priority, so
    // that a bench on a loaded machine stamps requests as they arrive; where
    // the system refuses, it keeps the default scheduling.
    int realTimePriority = 0;
};

class BoardSimulator {
public:
    // Opens the pseudo-terminal, announces it and starts answering. Throws
    // std::runtime_error (or std::system_error) when any of it fails.
    explicit BoardSimulator(const SimulatorOptions& options = {});
    // Stops answering, removes the link and closes the pseudo-terminal.
    ~BoardSimulator();
    BoardSimulator(const BoardSimulator&) = delete;
    BoardSimulator& operator=(const BoardSimulator&) = delete;

    // The current pseudo-terminal; empty while hung up.
    std::string ptyPath() const;
    // The announced path; it follows the board across comeBack().
    std::string linkPath() const;

    void setFault(Fault fault);
    void setAnswerDelayMs(int delayMs); // added before every answer
    void setDataLineOrder(DataLineOrder order);
    // Answers "@ERR" to every request line that starts with prefix and
    // leaves the state as it was, as a board that refuses a value does;
    // an empty prefix refuses nothing again.
    void refuseRequestsStartingWith(std::string prefix);
    // The channel is switched off at the board itself, not over the line.
    void switchOffByHand(int channel);

    // Closes the master side: the client sees POLLHUP and EIO, the link goes.
    // Returns once done.
    void hangUp();
    // A new pseudo-terminal behind the same link, board state kept. Returns
    // once the board answers there.
    void comeBack();

    const RequestLog& requests() const;
    void clearRequests();

    BoardState state() const;
    void setState(const BoardState& state);

private:
    class Board;
    std::unique_ptr<Board> m_board;
};

} // namespace boardsim
