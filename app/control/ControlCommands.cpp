/*
 * Carries out the control socket's methods: a name and JSON parameters come in, and a
 * MethodOutcome goes to a reply callback. call finds the handler in a table; the handler checks
 * its parameters, then the state of the board and the run, and only then acts on the host or the
 * sequencer. An outcome that names a read-back channel is handed to a ReadBack together with the
 * reply, while other outcomes are answered at once. In the other direction, the constructor turns
 * signals of the board cache and the run watch into named notifications.
 */
#include "ControlCommands.h"

#include "BoardFactory.h"
#include "BoardKinds.h"
#include "HostControl.h"
#include "ParamReader.h"
#include "PortListing.h"
#include "PortName.h"
#include "PortScan.h"
#include "ReadBack.h"
#include "SequenceCheck.h"
#include "SequenceFile.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>

#include <limits>

namespace {

using Need = ParamReader::Need;

// For use once reader.failed() is true, when reader.error() describes the fault.
MethodOutcome invalid(const ParamReader& reader)
{
    return MethodOutcome{{}, reader.error(), std::nullopt};
}

// Takes the reason before the message, while rpc::Error holds the message first. Both are
// QStrings, so a mix-up would still compile.
MethodOutcome refused(int code, const QString& reason, const QString& message,
                      const QString& detail = QString())
{
    return MethodOutcome{{}, rpc::Error{code, message, reason, detail}, std::nullopt};
}

MethodOutcome invalidParams(const QString& message)
{
    return MethodOutcome{{}, rpc::Error{rpc::InvalidParams, message, {}, {}}, std::nullopt};
}

// Leaves both the error and the read-back channel empty, which makes call reply at once.
MethodOutcome done(const QJsonObject& result = {})
{
    return MethodOutcome{result, std::nullopt, std::nullopt};
}

// Methods without parameters refuse any, as the others refuse unknown ones.
std::optional<MethodOutcome> unexpectedParams(const QJsonObject& params)
{
    ParamReader reader(params, {});
    if (reader.failed())
        return invalid(reader);
    return std::nullopt;
}

// Cleaned so that it can be compared as text with QFileInfo::absolutePath(): a trailing slash, for
// one, would make equal folders differ.
QString virtualFolder()
{
    return QDir::cleanPath(QString::fromStdString(comlink::virtualPortFolder()));
}

// Puts all the faults the check found into one detail text, separated by "; ", so that a client
// can mend them in one go.
MethodOutcome sequencesRefused(int code, const QString& reason, const QString& message,
                               const SequenceCheck& check)
{
    return refused(code, reason, message, check.faults.join(QStringLiteral("; ")));
}

} // namespace

// One row of the table in findMethod: the name a client sends and the member function that serves
// it.
struct ControlCommands::Method {
    const char* name;
    MethodOutcome (ControlCommands::*handler)(const QJsonObject&);
};

// Binds m_board to *objects.channels, so the channel model must exist before this object and
// outlive it. The notification names used below have to match eventKinds(), since a client can
// only subscribe to names from that list.
ControlCommands::ControlCommands(const ControlObjects& objects, QObject* parent)
    : QObject(parent),
      m_objects(objects),
      m_host(objects.host),
      m_board(*objects.channels),
      m_run(objects)
{
    connect(&m_board, &BoardStateCache::channelChanged, this, [this](int channel) {
        emit notification(QStringLiteral("channel.changed"), m_board.channelJson(channel));
    });
    connect(&m_board, &BoardStateCache::boardLost, this, [this](const QString& port) {
        emit notification(QStringLiteral("board.lost"), {{"port", port}});
    });
    connect(&m_board, &BoardStateCache::boardRestored, this, [this](const QString& port) {
        emit notification(QStringLiteral("board.restored"), {{"port", port}});
    });
    connect(&m_run, &RunWatch::progressed, this, [this](const QJsonObject& state) {
        emit notification(QStringLiteral("sequence.progress"), state);
    });
    connect(&m_run, &RunWatch::logLine, this, [this](const QString& line) {
        emit notification(QStringLiteral("sequence.log"), {{"line", line}});
    });
    connect(&m_run, &RunWatch::finished, this, [this](const QJsonObject& end) {
        emit notification(QStringLiteral("sequence.finished"), end);
    });
}

// Serves both as the list of names a subscription may contain and as the default when it names
// none.
const QStringList& ControlCommands::eventKinds()
{
    static const QStringList kinds{"channel.changed",   "board.lost",   "board.restored",
                                   "sequence.progress", "sequence.log", "sequence.finished"};
    return kinds;
}

bool ControlCommands::hasMethod(const QString& method)
{
    return findMethod(method) != nullptr;
}

// Returns null for an unknown name, and names match with case. The table is static, so the pointer
// stays valid after the return; a new method needs a row here to be reachable.
const ControlCommands::Method* ControlCommands::findMethod(const QString& name)
{
    static const Method methods[] = {
        {"ports.list", &ControlCommands::portsList},
        {"board.connect", &ControlCommands::boardConnect},
        {"board.disconnect", &ControlCommands::boardDisconnect},
        {"board.state", &ControlCommands::boardState},
        {"channel.set", &ControlCommands::channelSet},
        {"channels.off", &ControlCommands::channelsOff},
        {"sequence.load", &ControlCommands::sequenceLoad},
        {"sequence.start", &ControlCommands::sequenceStart},
        {"sequence.stop", &ControlCommands::sequenceStop},
        {"sequence.state", &ControlCommands::sequenceState},
        {"events.subscribe", &ControlCommands::eventsSubscribe},
        {"window.raise", &ControlCommands::windowRaise},
    };
    for (const Method& method : methods) {
        if (name == QLatin1String(method.name))
            return &method;
    }
    return nullptr;
}

// Every branch that ends here replies once and returns, so a caller may count on an answer to
// unknown methods and refusals too.
void ControlCommands::call(const QString& method, const QJsonObject& params, const Reply& reply)
{
    const Method* entry = findMethod(method);
    if (!entry) {
        reply(MethodOutcome{
            {}, rpc::Error{rpc::MethodNotFound, "unknown method " + method, {}, {}}, std::nullopt});
        return;
    }
    // The window is closing: the objects the methods call are going.
    if (!m_host) {
        reply(refused(rpc::WindowClosing, QStringLiteral("closing"),
                      QStringLiteral("the window is closing")));
        return;
    }
    // The handlers use m_objects.host without testing it; the m_host test above has to come before
    // this line.
    const MethodOutcome outcome = (this->*entry->handler)(params);
    // An error wins over a read-back. The test is for an empty optional, so channel 0, which
    // channelsOff returns, still leads to a ReadBack.
    if (outcome.error || !outcome.readBackChannel) {
        reply(outcome);
        return;
    }
    // Takes over the reply. Parented to this object, so it is deleted along with it at the latest.
    new ReadBack(m_board, *outcome.readBackChannel, outcome.result, m_run.running(), reply, this);
}

// The waiting form: it returns the outcome itself and runs an event loop until the reply comes, so
// other events are handled during the call.
MethodOutcome ControlCommands::call(const QString& method, const QJsonObject& params)
{
    std::optional<MethodOutcome> answer;
    QEventLoop loop;
    call(method, params, [&](const MethodOutcome& outcome) {
        answer = outcome;
        loop.quit();
    });
    // The reply may have come already, inside call. Its quit() then reached a loop that was not
    // yet running and has no effect, so starting the loop now would wait for a second reply.
    if (!answer)
        loop.exec();
    return *answer;
}

// Gives the same error code in both cases; the reason tells a client whether the board may come
// back by itself (board_lost) or has to be connected (not_connected).
MethodOutcome ControlCommands::notConnected() const
{
    if (m_host && m_host->reconnecting())
        return refused(rpc::NotConnected, QStringLiteral("board_lost"),
                       QStringLiteral("the board was lost; it is being reconnected"));
    return refused(rpc::NotConnected, QStringLiteral("not_connected"),
                   QStringLiteral("no board is connected"));
}

MethodOutcome ControlCommands::portsList(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    QJsonArray ports;
    for (const QString& listed : availablePortNames())
        ports.append(describePort(listed, virtualFolder()));
    return done({{"ports", ports}});
}

MethodOutcome ControlCommands::boardConnect(const QJsonObject& params)
{
    ParamReader reader(params, {"port", "board"});
    const std::optional<QString> port = reader.text("port", Need::Required);
    const std::optional<QString> board = reader.choice("board", {"led", "laser"}, Need::Required);
    if (reader.failed())
        return invalid(reader);
    // Turned into the listed spelling first, so that the comparison with the connected port below
    // works whichever form the client used.
    const std::optional<QString> listed = listedPortFor(*port);
    const int boardType = *board == QLatin1String("led") ? LedBoardType : LaserBoardType;
    // The window offers connect only while it is not connected; asking again
    // for the board it has is no fault.
    if (m_board.connected()) {
        // Both the port and the board type must match; the same port asked for as the other type
        // is refused as already connected.
        if (listed && m_board.port() == *listed && m_board.boardType() == boardType)
            return done(m_board.stateJson());
        return refused(
            rpc::AlreadyConnected, QStringLiteral("already_connected"),
            QStringLiteral("already connected to %1; disconnect first").arg(m_board.port()));
    }
    if (!listed)
        return refused(rpc::NoBoard, QStringLiteral("port_unlisted"),
                       QStringLiteral("%1 is not listed: only this user's own links in this "
                                      "user's own port folder are offered")
                           .arg(*port));
    HostControl& host = *m_objects.host;
    const int previousType = m_board.boardType();
    // The type is set before connecting, and the failure branch puts the earlier one back, which
    // is why previousType is read first.
    host.setBoardType(boardType);
    if (!host.usartConnect(*listed)) {
        // The window's board choice stays what it showed.
        host.setBoardType(previousType);
        return refused(rpc::NoBoard, QStringLiteral("no_board"),
                       QStringLiteral("no %1 board could be connected on %2").arg(*board, *port),
                       host.lastConnectError());
    }
    return done(m_board.stateJson());
}

MethodOutcome ControlCommands::boardDisconnect(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    // Tested before the connection, so during a run the client is told to stop it even while the
    // board is lost.
    if (m_run.running())
        return refused(rpc::RunInProgress, QStringLiteral("run_in_progress"),
                       QStringLiteral("a sequence is running; stop it first"));
    // While reconnecting, connected() is false but a disconnect is still accepted, so a client can
    // give up on a lost board.
    if (!m_board.connected() && !m_objects.host->reconnecting())
        return notConnected();
    if (!m_objects.host->disConnect())
        return refused(rpc::Refused, QStringLiteral("disconnect_failed"),
                       QStringLiteral("the board could not be disconnected"),
                       m_objects.host->lastConnectError());
    return done(m_board.stateJson());
}

MethodOutcome ControlCommands::boardState(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    return done(m_board.stateJson());
}

MethodOutcome ControlCommands::channelSet(const QJsonObject& params)
{
    ParamReader reader(params,
                       {"channel", "on", "intensity", "duty", "period", "pwm", "shutter", "wait"});
    // The full int range lets the reader check only that a whole number is given; its bounds
    // depend on the board and are tested below with their own errors.
    const std::optional<int> channel =
        reader.integer("channel", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                       Need::Required);
    const std::optional<bool> on = reader.boolean("on");
    // Before the board is known: the widest that any kind takes; the board's kind decides below.
    const BoardKind& pulse = pulseWidthKind();
    const std::optional<double> intensity =
        reader.number("intensity", 0.0, mostIntensityPercentOfAnyKind(), 1);
    const std::optional<int> duty =
        reader.integer("duty", pulse.minDutyPercent, pulse.maxDutyPercent);
    const std::optional<int> periodMs =
        reader.integer("period", pulse.minPeriodMs, pulse.maxPeriodMs);
    const std::optional<bool> pwm = reader.boolean("pwm");
    const std::optional<bool> shutter = reader.boolean("shutter");
    // Without "wait" the reply follows a read-back; only an explicit false skips it.
    const bool wait = reader.boolean("wait").value_or(true);
    if (reader.failed())
        return invalid(reader);
    if (!m_board.connected()) {
        // With no board, a number that no kind of board could have is a parameter fault; one that
        // some board could have is answered with not connected.
        if (*channel < 1 || *channel > mostChannelsOfAnyKind())
            return invalidParams(QStringLiteral("channel must be from 1 to %1 (the board's count)")
                                     .arg(mostChannelsOfAnyKind()));
        return notConnected();
    }
    if (*channel < 1 || *channel > m_board.channelCount())
        return refused(rpc::ChannelUnsupported, QStringLiteral("channel_unsupported"),
                       QStringLiteral("channel must be from 1 to %1").arg(m_board.channelCount()));
    const BoardKind* kind = boardKind(m_board.boardType());
    // These tests look at whether a setting was given, so "pwm": false is refused on the laser
    // board as well. Every refusal comes before the first host call, so a refused request changes
    // nothing.
    if (kind && !kind->hasPulseWidth && (duty || periodMs || pwm))
        return refused(rpc::ChannelUnsupported, QStringLiteral("setting_unsupported"),
                       QStringLiteral("the laser board has no duty, period or pwm"));
    if (kind && !kind->hasShutter && shutter)
        return refused(rpc::ChannelUnsupported, QStringLiteral("setting_unsupported"),
                       QStringLiteral("the LED board has no shutter"));
    const ChannelRecord& record = m_board.channel(*channel);
    // A value given now goes before the remembered one. With a stored period of 100, {"duty": 30,
    // "pwm": true} uses duty 30 and period 100.
    const std::optional<int> pulseDuty = duty ? duty : record.duty;
    const std::optional<int> pulsePeriodMs = periodMs ? periodMs : record.periodMs;
    // Needed for switching pwm off too, because setChannelDutySwitch takes the duty and period in
    // either case.
    if (pwm && (!pulseDuty || !pulsePeriodMs))
        return invalidParams(QStringLiteral("pwm needs a duty and a period, given now or before"));

    HostControl& host = *m_objects.host;
    // Settings are passed on before the switch, so a request that gives an intensity and "on"
    // together does not switch the channel on ahead of its new intensity.
    if (intensity)
        host.setChannelValue(*channel, *intensity);
    // True when pwm was given, whatever its value. This call already carries the duty and period,
    // so the separate calls for them are made only without pwm.
    if (pwm)
        host.setChannelDutySwitch(*channel, *pwm, *pulseDuty, *pulsePeriodMs);
    else if (duty)
        host.setChannelDuty(*channel, *duty);
    if (periodMs && !pwm)
        host.setChannelDutyTime(*channel, *periodMs);
    if (shutter)
        host.setShutterStatus(*channel, *shutter);
    // Three cases: true switches on, false switches off, and a missing "on" leaves the switch as
    // it is.
    if (on)
        *on ? host.setChannelSwitch(*channel) : host.setCloseChannel(*channel);
    // Notes only what this request gave, not the remembered values filled in above.
    m_board.notePulse(*channel, duty, periodMs, pwm);
    // Without waiting, the reply shows what the model holds now, which may not yet reflect the
    // commands just given.
    if (!wait)
        return done(m_board.channelJson(*channel));
    return MethodOutcome{{}, std::nullopt, *channel};
}

MethodOutcome ControlCommands::channelsOff(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    if (!m_board.connected())
        return notConnected();
    // As the window's all-off button: a run stops first, or it would switch on again.
    m_objects.sequencer->switchAllOff();
    // Channels count from 1, so 0 names no single channel; being a value, it still makes call read
    // back before the reply.
    return MethodOutcome{{{"channels", m_board.channelCount()}}, std::nullopt, 0};
}

MethodOutcome ControlCommands::sequenceLoad(const QJsonObject& params)
{
    ParamReader reader(params, {"path", "sequences"});
    const std::optional<QString> path = reader.text("path");
    if (reader.failed())
        return invalid(reader);
    // Only the presence of the key counts here; what it holds is judged by checkSequences, so a
    // wrong type is reported as a refused sequence.
    const bool inline_ = params.contains("sequences");
    // Equal means both or neither was given, and either is refused.
    if (path.has_value() == inline_)
        return invalidParams(QStringLiteral("give either path or sequences"));
    if (m_run.running())
        return refused(rpc::RunInProgress, QStringLiteral("run_in_progress"),
                       QStringLiteral("a sequence is running; stop it first"));
    sequenceThread& sequencer = *m_objects.sequencer;
    if (inline_) {
        const SequenceCheck check = checkSequences(params.value("sequences"));
        // Checked in full before anything is stored, so a refused list leaves the loaded sequences
        // as they were.
        if (!check.sequences)
            return sequencesRefused(rpc::SequenceRefused, QStringLiteral("sequences_invalid"),
                                    QStringLiteral("the sequences were refused"), check);
        storeSequences(*check.sequences);
        return done({{"sequences", sequencer.getSequenceCount()},
                     {"switches", check.switches},
                     {"notices", QJsonArray::fromStringList(check.notices)}});
    }
    // The program's working folder means nothing to a client.
    if (!QDir::isAbsolutePath(*path))
        return invalidParams(QStringLiteral("path must be absolute"));
    // Only a regular file, opened without waiting: a FIFO would hold the window.
    QString openCause;
    const std::optional<QByteArray> text = SequenceFile::readText(*path, openCause);
    // An empty cause together with no text means the size limit was exceeded; otherwise the cause
    // is the reason the file could not be opened.
    if (!text)
        return refused(rpc::FileRefused, QStringLiteral("file_refused"),
                       QStringLiteral("the sequence file was refused"),
                       openCause.isEmpty()
                           ? QStringLiteral("%1 is larger than %2 MiB")
                                 .arg(*path)
                                 .arg(SequenceFile::maxFileMiB)
                           : QStringLiteral("cannot open %1: %2").arg(*path, openCause));
    // Run before the import so that the client gets the single faults as detail, and the switch
    // count and notices on success.
    const SequenceCheck check = checkSequenceText(*text);
    if (!check.sequences)
        return sequencesRefused(rpc::FileRefused, QStringLiteral("file_refused"),
                                QStringLiteral("the sequence file was refused"), check);
    if (!sequencer.importSequenceFile(*path))
        return refused(rpc::FileRefused, QStringLiteral("file_refused"),
                       QStringLiteral("the sequence file was refused"), sequencer.lastFileError());
    // importSequenceFile is called on the sequencer alone, so the run list is rebuilt here;
    // storeSequences does the same for inline sequences.
    listSequences();
    return done({{"sequences", sequencer.getSequenceCount()},
                 {"switches", check.switches},
                 {"notices", QJsonArray::fromStringList(check.notices)}});
}

MethodOutcome ControlCommands::sequenceStart(const QJsonObject& params)
{
    ParamReader reader(params, {"loop"});
    const std::optional<bool> loop = reader.boolean("loop");
    if (reader.failed())
        return invalid(reader);
    if (m_run.running())
        return refused(rpc::RunInProgress, QStringLiteral("run_in_progress"),
                       QStringLiteral("a sequence is running already"));
    if (m_objects.sequencer->getSequenceCount() == 0)
        return refused(rpc::SequenceRefused, QStringLiteral("no_sequence"),
                       QStringLiteral("no sequence loaded"));
    if (!m_board.connected())
        return notConnected();
    // Set on every start, so a loop asked for earlier does not carry over to a start without
    // "loop".
    m_objects.sequencer->setLoopRun(loop.value_or(false));
    // Read before the start, to tell an end caused by this start from an older one: if 3 becomes 4
    // and the last end is a refusal, this run was refused. The reason alone could stem from an
    // earlier attempt.
    const int endsBefore = m_run.endCount();
    m_objects.sequencer->sequenceStart();
    // The sequencer checks the run against the board and refuses at once.
    if (m_run.endCount() != endsBefore && m_run.lastEnd().reason == RunEndReason::Refused)
        return refused(rpc::SequenceRefused, QStringLiteral("refused"),
                       QStringLiteral("the run was refused before it started"),
                       m_run.lastEnd().detail);
    return done(m_run.stateJson());
}

MethodOutcome ControlCommands::sequenceStop(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    // Read before the stop, which may change it. With nothing running the call still succeeds and
    // answers "stopping": false.
    const bool wasRunning = m_run.running();
    m_objects.sequencer->sequenceStop();
    return done({{"stopping", wasRunning}});
}

MethodOutcome ControlCommands::sequenceState(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    return done(m_run.stateJson());
}

// Only checks and returns the chosen kinds, all six when none are named. Nothing is stored, and
// the notification signal is emitted whatever was chosen.
MethodOutcome ControlCommands::eventsSubscribe(const QJsonObject& params)
{
    ParamReader reader(params, {"kinds"});
    const std::optional<QStringList> kinds = reader.choiceList("kinds", eventKinds());
    if (reader.failed())
        return invalid(reader);
    return done({{"kinds", QJsonArray::fromStringList(kinds.value_or(eventKinds()))}});
}

MethodOutcome ControlCommands::windowRaise(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    // A second start of the program asks the window to come to the front.
    emit windowRaiseRequested();
    return done({{"pid", qint64(QCoreApplication::applicationPid())}});
}

// Accepts a port by its listed name, its path or its short name and returns the listed name. An
// empty result means the port must not be opened.
std::optional<QString> ControlCommands::listedPortFor(const QString& port)
{
    for (const QString& listed : availablePortNames()) {
        const QJsonObject described = describePort(listed, virtualFolder());
        if (port == listed || port == described.value("path").toString()
            || port == described.value("name").toString())
            return listed;
    }
    // A link in the port folder that the scan leaves out is not to be trusted.
    if (QFileInfo(port).isAbsolute() && QFileInfo(port).absolutePath() == virtualFolder())
        return std::nullopt;
    // Any other unlisted port is passed on as typed, and connecting decides whether a board is
    // there.
    return port;
}

// Replaces everything the sequencer holds, so it must be given sequences that have passed the
// check.
void ControlCommands::storeSequences(const SequenceList& sequences)
{
    sequenceThread& sequencer = *m_objects.sequencer;
    sequencer.clearSeq();
    for (const SeqChannelList& steps : sequences) {
        for (const SeqChannelItem& step : steps)
            sequencer.addChannelSeqMs(step.seqName, step.channel, step.bUse, step.value,
                                      step.runTimeMs, step.waitTimeMs);
        // Called once after the steps of each sequence, which separates them from the steps of the
        // next.
        sequencer.addSeq();
    }
    listSequences();
}

// Rebuilds the whole list from the sequencer rather than adding to it, so that its order and
// indexes match the sequencer's after any load.
void ControlCommands::listSequences()
{
    SequenceRunModel* runList = m_objects.runList;
    // The run list is optional; without one the sequences are still loaded.
    if (!runList)
        return;
    runList->clearSeq();
    for (int index = 0; index < m_objects.sequencer->getSequenceCount(); ++index)
        runList->addSeq(sequenceNameOf(*m_objects.sequencer, index));
}
