/*
 * Plays a serial board on a pseudo-terminal at the speed of a real line. The public class forwards
 * to an inner Board, whose thread loops between waiting, running queued tasks and reading
 * requests. Bytes read are split into lines, each line is applied to the board state and logged,
 * and its answer is written out byte by byte on a computed schedule. Settings and state are shared
 * with callers under one mutex, while the terminal belongs to the board's thread and is changed by
 * tasks queued to it. An eventfd wakes that thread for tasks and for the stop.
 */
#include "BoardSimulator.h"

#include "AnswerShaping.h"
#include "BoardProtocol.h"
#include "LineSplitter.h"
#include "PortLink.h"
#include "PortName.h"
#include "PseudoTerminal.h"
#include "SystemError.h"

#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <queue>
#include <stdexcept>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#ifdef __linux__
#include <sched.h>
#include <sys/prctl.h>
#endif

namespace boardsim {
namespace {

constexpr int MaxChannelCount = 99;
constexpr std::size_t ReadChunkBytes = 4096;
// A start bit, eight data bits and a stop bit.
constexpr int BitsPerByte8N1 = 10;

// Time one byte occupies the line: at 115200 baud 10 * 1000000000 / 115200 gives 86805 ns, the
// fraction dropped. The LL factor keeps the product in 64 bits.
std::chrono::nanoseconds byteDuration(unsigned baudRate)
{
    // Zero means unpaced and must be caught before the division; sendPaced tests for a zero
    // duration again for the same reason.
    if (baudRate == 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(BitsPerByte8N1 * 1000000000LL / baudRate);
}

std::string defaultPortName(BoardKind board)
{
    return board == BoardKind::Led ? "led-sim" : "laser-sim";
}

// Hands its argument back so that it can sit in the constructor's initializer list and throw
// before any member is built from a bad channel count.
const SimulatorOptions& checked(const SimulatorOptions& options)
{
    if (options.channelCount < 1 || options.channelCount > MaxChannelCount)
        throw std::invalid_argument("a board has 1 to 99 channels, not "
                                    + std::to_string(options.channelCount));
    return options;
}

} // namespace

// Owns the pseudo-terminal and answers on its own thread. Requests that
// change the terminal (hang up, come back, stop) run on that thread too, so
// the terminal is never closed under a poll.
class BoardSimulator::Board {
public:
    explicit Board(const SimulatorOptions& options);
    ~Board();
    // Starts answering. Apart from the constructor, so that a request callback
    // that calls the simulator finds it complete.
    void start();

    std::string ptyPath() const;
    std::string linkPath() const { return m_link->path(); }
    void setFault(Fault fault);
    void setAnswerDelayMs(int delayMs);
    void setDataLineOrder(DataLineOrder order);
    void refuseRequestsStartingWith(std::string prefix);
    void switchOffByHand(int channel);
    void hangUp();
    void comeBack();
    RequestLog& requests() { return m_requests; }
    BoardState state() const;
    void setState(const BoardState& state);

private:
    using Clock = std::chrono::steady_clock;
    // Ready also covers an error or hang-up on the fd, because any event poll reports on it
    // counts.
    enum class Wait { Ready, Deadline, Woken };

    void run();
    void runTasks();
    void runOnBoardThread(std::function<void()> task);
    // Breaks the board's thread out of its current wait.
    void wake();
    Wait waitFor(int fd, short events, std::optional<Clock::time_point> deadline);
    void readRequests();
    void handleRequest(const std::string& line);
    void sendPaced(const std::string& bytes, Clock::time_point answerAt);
    void useTerminal(std::unique_ptr<PseudoTerminal> terminal);

    // Declared first, so the options are validated before m_state sizes its channel list from
    // them.
    const SimulatorOptions m_options;
    const std::chrono::nanoseconds m_byteDuration;

    mutable std::mutex m_boardMutex; // guards the six members below
    BoardState m_state;
    Fault m_fault = Fault::None;
    std::string m_refusedPrefix;
    int m_answerDelayMs = 0;
    DataLineOrder m_dataLineOrder;
    std::string m_ptyPath;

    RequestLog m_requests;

    // Touched only on the board's thread once it runs.
    std::unique_ptr<PseudoTerminal> m_terminal;
    // Declared after m_terminal and therefore destroyed before it: the announced path goes while
    // the terminal behind it is still open.
    std::unique_ptr<PortLink> m_link;
    comlink::LineSplitter m_splitter;
    // When the last byte received would have finished arriving at the paced speed; an answer
    // starts no earlier.
    Clock::time_point m_receiveLineFreeAt;
    // When the last byte of the latest answer is due to have left; the next answer queues behind
    // it.
    Clock::time_point m_sendLineFreeAt;
    Clock::time_point m_lastAnswerSentAt;

    std::mutex m_taskMutex;
    std::queue<std::packaged_task<void()>> m_tasks;
    // Nonblocking eventfd whose counter is nonzero while a wake-up is pending. Waits only look at
    // it; runTasks resets it.
    int m_wakeFd = -1;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

BoardSimulator::Board::Board(const SimulatorOptions& options)
    : m_options(checked(options)),
      m_byteDuration(byteDuration(options.baudRate)),
      m_state(options.channelCount),
      m_dataLineOrder(options.dataLineOrder),
      m_requests(options.requestLogCapacity, options.requestLogFile)
{
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0)
        throwSystemError("eventfd");
    // The destructor does not run when a constructor throws, so the eventfd has to be closed here
    // by hand.
    try {
        auto terminal = std::make_unique<PseudoTerminal>();
        m_link = std::make_unique<PortLink>(
            options.portFolder.empty() ? comlink::virtualPortFolder() : options.portFolder,
            options.portName.empty() ? defaultPortName(options.board) : options.portName,
            terminal->slavePath());
        useTerminal(std::move(terminal));
    } catch (...) {
        close(m_wakeFd);
        throw;
    }
}

void BoardSimulator::Board::start()
{
    m_thread = std::thread([this] { run(); });
}

BoardSimulator::Board::~Board()
{
    // Set before the wake-up, so that the woken loop finds the flag. The eventfd is closed only
    // after the join, since the thread polls it to the end. The thread is not joinable if start()
    // never launched it.
    m_stopping = true;
    wake();
    if (m_thread.joinable())
        m_thread.join();
    close(m_wakeFd);
}

std::string BoardSimulator::Board::ptyPath() const
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_ptyPath;
}

void BoardSimulator::Board::setFault(Fault fault)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_fault = fault;
}

void BoardSimulator::Board::setAnswerDelayMs(int delayMs)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_answerDelayMs = std::max(0, delayMs);
}

void BoardSimulator::Board::setDataLineOrder(DataLineOrder order)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_dataLineOrder = order;
}

void BoardSimulator::Board::refuseRequestsStartingWith(std::string prefix)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_refusedPrefix = std::move(prefix);
}

void BoardSimulator::Board::switchOffByHand(int channel)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    // Channels count from 1, so channel 2 clears channels[1]. Numbers outside the list are
    // ignored. The bound is the list's current size because setState may have replaced it. Only
    // the power flag changes; the intensity stays.
    if (channel >= 1 && static_cast<std::size_t>(channel) <= m_state.channels.size())
        m_state.channels[static_cast<std::size_t>(channel - 1)].powered = false;
}

BoardState BoardSimulator::Board::state() const
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    return m_state;
}

void BoardSimulator::Board::setState(const BoardState& state)
{
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_state = state;
}

void BoardSimulator::Board::hangUp()
{
    runOnBoardThread([this] {
        // The link goes first, so that no client finds a path leading to a closed terminal.
        m_link->withdraw();
        useTerminal(nullptr);
    });
}

void BoardSimulator::Board::comeBack()
{
    runOnBoardThread([this] {
        // The new terminal exists before the link moves to it and before the old one is dropped.
        // If creating it throws, link and terminal stay as they were and the caller gets the
        // exception.
        auto terminal = std::make_unique<PseudoTerminal>();
        m_link->repoint(terminal->slavePath());
        useTerminal(std::move(terminal));
    });
}

// Swaps the terminal, null meaning unplugged, and forgets what belonged to the old line: a
// half-received request and the times until which both directions were busy. Runs on the board's
// thread, or in the constructor before that thread exists.
void BoardSimulator::Board::useTerminal(std::unique_ptr<PseudoTerminal> terminal)
{
    m_terminal = std::move(terminal);
    m_splitter.reset();
    m_receiveLineFreeAt = m_sendLineFreeAt = Clock::now();
    // Only the path needs the lock, because other threads read this copy instead of touching
    // m_terminal.
    std::lock_guard<std::mutex> lock(m_boardMutex);
    m_ptyPath = m_terminal ? m_terminal->slavePath() : std::string();
}

// Queues the task, wakes the board's thread and blocks until the task has run; an exception thrown
// in it is rethrown here by the future. Must not be called on the board's thread, which would then
// wait for itself.
void BoardSimulator::Board::runOnBoardThread(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        m_tasks.push(std::move(packaged));
    }
    wake();
    done.get();
}

void BoardSimulator::Board::wake()
{
    // Writes add to the counter, so several wake-ups before the next read merge into one.
    const uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
}

void BoardSimulator::Board::runTasks()
{
    // The counter is reset before the queue is taken. In the other order, a task pushed between
    // the two steps would lose its wake-up and its caller would keep waiting. With nothing pending
    // the read returns at once.
    uint64_t count = 0;
    (void)!read(m_wakeFd, &count, sizeof count);
    std::queue<std::packaged_task<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_taskMutex);
        // Taking the whole queue lets the tasks run without the mutex, so callers can queue more
        // meanwhile.
        std::swap(tasks, m_tasks);
    }
    for (; !tasks.empty(); tasks.pop())
        tasks.front()();
}

void BoardSimulator::Board::run()
{
#ifdef __linux__
    // Pacing sleeps are a byte long (87 us); the default 50 us slack would
    // stretch every line noticeably.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // The result is ignored: where the system refuses, the thread goes on with its default
    // scheduling.
    if (m_options.realTimePriority > 0) {
        sched_param param{};
        param.sched_priority = m_options.realTimePriority;
        sched_setscheduler(0, SCHED_FIFO, &param);
    }
#endif
    while (!m_stopping) {
        // Fetched anew each round because a task may have replaced the terminal. While unplugged
        // it is -1 and the loop waits for tasks alone.
        const int masterFd = m_terminal ? m_terminal->masterFd() : -1;
        const Wait wait = waitFor(masterFd, POLLIN, std::nullopt);
        if (wait == Wait::Woken)
            runTasks();
        else if (wait == Wait::Ready)
            readRequests();
    }
    // Answer anyone still waiting for a task, so no caller hangs.
    runTasks();
}

// Sleeps until the fd is ready, the deadline passes or a task arrives; a task
// always wins, so that a hang-up or a stop is never kept waiting by a slow
// answer.
BoardSimulator::Board::Wait
BoardSimulator::Board::waitFor(int fd, short events, std::optional<Clock::time_point> deadline)
{
    for (;;) {
        pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {fd, events, 0}};
        timespec timeout{};
        timespec* timeoutPointer = nullptr;
        if (deadline) {
            // Recomputed from the absolute deadline on each pass, so an interrupted wait does not
            // start over; a deadline already past gives a zero timeout.
            const auto left = std::max(Clock::duration::zero(), *deadline - Clock::now());
            const auto leftNs = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = leftNs / 1000000000;
            timeout.tv_nsec = leftNs % 1000000000;
            timeoutPointer = &timeout;
        }
        // A negative fd leaves just the wake-up descriptor to poll, which turns the call into an
        // interruptible sleep.
        const int ready = ppoll(fds, fd >= 0 ? 2 : 1, timeoutPointer, nullptr);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throwSystemError("ppoll");
        if (fds[0].revents != 0)
            return Wait::Woken;
        if (ready > 0)
            return Wait::Ready;
        return Wait::Deadline;
    }
}

void BoardSimulator::Board::readRequests()
{
    char chunk[ReadChunkBytes];
    const ssize_t count = read(m_terminal->masterFd(), chunk, sizeof chunk);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (count <= 0) {
        // Cannot happen while we hold the slave open; behave as unplugged
        // rather than spin on a dead terminal.
        m_link->withdraw();
        useTerminal(nullptr);
        return;
    }
    const auto now = Clock::now();
    // The pseudo-terminal delivers a chunk at once, so its line time is added here. Three bytes at
    // 115200 baud keep the line busy for 3 * 86805 = 260415 ns, counted from now or from the end
    // of earlier bytes, whichever is later.
    m_receiveLineFreeAt = std::max(now, m_receiveLineFreeAt) + count * m_byteDuration;
    m_splitter.append(chunk, static_cast<std::size_t>(count));

    std::string line;
    for (;;) {
        // One read may hold several requests or part of one; an incomplete rest stays in the
        // splitter for the next read.
        const auto outcome = m_splitter.takeLine("\n", MaxRequestLength, line);
        if (outcome == comlink::LineSplitter::Outcome::Incomplete)
            break;
        if (outcome == comlink::LineSplitter::Outcome::Overlong) {
            // Logged with empty text and the overlong flag; it gets no answer and does not reach
            // the state.
            m_requests.append({std::string(), now, true});
            continue;
        }
        handleRequest(line);
        if (!m_terminal)
            break;
    }
}

void BoardSimulator::Board::handleRequest(const std::string& line)
{
    // The two answer times are taken before this request's own answer changes them, so they
    // describe the previous answer.
    LoggedRequest request{line, Clock::now(), false, m_sendLineFreeAt, m_lastAnswerSentAt};
    // Called without the mutex held, so the callback may read the state or change a setting, and
    // that setting already applies to this request.
    if (m_options.onRequest)
        m_options.onRequest(request);

    std::string bytes;
    int answerDelayMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_boardMutex);
        // A refused line skips answerRequest, which leaves the state untouched. The empty prefix
        // must be excluded because it would match every line.
        const bool refused = !m_refusedPrefix.empty() && line.rfind(m_refusedPrefix, 0) == 0;
        const BoardReply reply =
            refused ? BoardReply{} : answerRequest(line, m_options.board, m_state);
        // Fault and line order are fixed here; changing them later does not alter an answer
        // already on its way.
        bytes = answerBytes(reply, m_dataLineOrder, m_fault);
        answerDelayMs = m_answerDelayMs;
    }
    // Logged once the state holds it: whoever sees the request may read the state.
    m_requests.append(std::move(request));
    if (!bytes.empty())
        sendPaced(bytes, m_receiveLineFreeAt + std::chrono::milliseconds(answerDelayMs));
}

// Each byte leaves when its frame would have ended on a real line, counted
// from when the request's last byte arrived. The deadlines are absolute, so
// a late wake-up of this thread never adds to the time a line takes.
void BoardSimulator::Board::sendPaced(const std::string& bytes, Clock::time_point answerAt)
{
    const auto start = std::max(answerAt, m_sendLineFreeAt);
    // Reserves the line for the whole answer up front: four bytes at 115200 baud take 4 * 86805 =
    // 347220 ns from start.
    m_sendLineFreeAt = start + static_cast<long>(bytes.size()) * m_byteDuration;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto now = Clock::now();
        std::size_t due = 0;
        // Counts the bytes whose time has fully passed: 200000 ns after start, 200000 / 86805
        // makes 2 due. A late wake-up finds more bytes due and sends them together.
        if (now >= start)
            due = m_byteDuration.count() == 0
                ? bytes.size()
                : std::min<std::size_t>(bytes.size(),
                                        static_cast<std::size_t>((now - start) / m_byteDuration));
        if (due <= sent) {
            // Sleeps until the next unsent byte is due. A wake-up abandons the rest of the answer,
            // leaving the task to the main loop.
            if (waitFor(-1, 0, start + static_cast<long>(sent + 1) * m_byteDuration) == Wait::Woken)
                return;
            continue;
        }
        // A write may take fewer bytes than offered, so progress follows its result.
        const ssize_t written = write(m_terminal->masterFd(), bytes.data() + sent, due - sent);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
            if (sent == bytes.size())
                m_lastAnswerSentAt = Clock::now();
        } else if (written < 0 && errno == EAGAIN) {
            // The client does not read: wait for room, as a real UART would.
            if (waitFor(m_terminal->masterFd(), POLLOUT, std::nullopt) == Wait::Woken)
                return;
        } else if (!(written < 0 && errno == EINTR)) {
            return;
        }
    }
}

BoardSimulator::BoardSimulator(const SimulatorOptions& options)
    : m_board(std::make_unique<Board>(options))
{
    m_board->start();
}

// Defined here, where Board is a complete type, as the unique_ptr needs to delete it.
BoardSimulator::~BoardSimulator() = default;

std::string BoardSimulator::ptyPath() const
{
    return m_board->ptyPath();
}
std::string BoardSimulator::linkPath() const
{
    return m_board->linkPath();
}
void BoardSimulator::setFault(Fault fault)
{
    m_board->setFault(fault);
}
void BoardSimulator::setAnswerDelayMs(int delayMs)
{
    m_board->setAnswerDelayMs(delayMs);
}
void BoardSimulator::setDataLineOrder(DataLineOrder order)
{
    m_board->setDataLineOrder(order);
}
void BoardSimulator::refuseRequestsStartingWith(std::string prefix)
{
    m_board->refuseRequestsStartingWith(std::move(prefix));
}
void BoardSimulator::switchOffByHand(int channel)
{
    m_board->switchOffByHand(channel);
}
void BoardSimulator::hangUp()
{
    m_board->hangUp();
}
void BoardSimulator::comeBack()
{
    m_board->comeBack();
}
// Refers to the live log, which keeps growing and does its own locking.
const RequestLog& BoardSimulator::requests() const
{
    return m_board->requests();
}
void BoardSimulator::clearRequests()
{
    m_board->requests().clear();
}
BoardState BoardSimulator::state() const
{
    return m_board->state();
}
void BoardSimulator::setState(const BoardState& state)
{
    m_board->setState(state);
}

} // namespace boardsim
