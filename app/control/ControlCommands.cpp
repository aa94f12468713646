#include "ControlCommands.h"

#include "BoardFactory.h"
#include "HostControl.h"
#include "ParamReader.h"
#include "PortListing.h"
#include "PortName.h"
#include "PortScan.h"
#include "SequenceRunModel.h"
#include "SequenceThread.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace {

using Need = ParamReader::Need;

// The host control object's words for a command without a board.
QString notConnectedReason()
{
    return HostControl::tr("未连接板卡");
}
const int MaxPeriodMs = 10000;

MethodOutcome invalid(const ParamReader& reader)
{
    return MethodOutcome{{}, reader.error()};
}

MethodOutcome refused(const QString& reason)
{
    return MethodOutcome{{}, rpc::Error{rpc::Refused, reason}};
}

MethodOutcome invalidParams(const QString& message)
{
    return MethodOutcome{{}, rpc::Error{rpc::InvalidParams, message}};
}

MethodOutcome done(const QJsonObject& result = {})
{
    return MethodOutcome{result, std::nullopt};
}

// Methods without parameters refuse any, as the others refuse unknown ones.
std::optional<MethodOutcome> unexpectedParams(const QJsonObject& params)
{
    ParamReader reader(params, {});
    if (reader.failed())
        return invalid(reader);
    return std::nullopt;
}

QString virtualFolder()
{
    return QDir::cleanPath(QString::fromStdString(comlink::virtualPortFolder()));
}

} // namespace

struct ControlCommands::Method {
    const char* name;
    MethodOutcome (ControlCommands::*handler)(const QJsonObject&);
};

ControlCommands::ControlCommands(const ControlObjects& objects, QObject* parent)
    : QObject(parent),
      m_objects(objects),
      m_host(objects.host),
      m_board(BoardStateCache::of(*objects.host)),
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
}

const QStringList& ControlCommands::eventKinds()
{
    static const QStringList kinds{"channel.changed", "board.lost", "board.restored",
                                   "sequence.progress", "sequence.log"};
    return kinds;
}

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
    };
    for (const Method& method : methods) {
        if (name == QLatin1String(method.name))
            return &method;
    }
    return nullptr;
}

MethodOutcome ControlCommands::call(const QString& method, const QJsonObject& params)
{
    // The window is closing: the objects the methods call are going.
    if (!m_host)
        return refused(QStringLiteral("the window is closing"));
    const Method* entry = findMethod(method);
    if (!entry)
        return MethodOutcome{{}, rpc::Error{rpc::MethodNotFound, "unknown method " + method}};
    return (this->*entry->handler)(params);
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
    // The window offers connect only while it is not connected.
    if (m_board.connected())
        return refused(
            QStringLiteral("already connected to %1; disconnect first").arg(m_board.port()));
    const std::optional<QString> listed = listedPortFor(*port);
    if (!listed)
        return refused(QStringLiteral("%1 is not listed: only this user's own links in this "
                                      "user's own port folder are offered")
                           .arg(*port));
    HostControl& host = *m_objects.host;
    const int previousType = m_board.boardType();
    host.setBoardType(*board == QLatin1String("led") ? LedBoardType : LaserBoardType);
    if (!host.usartConnect(*listed)) {
        // The window's board choice stays what it showed.
        host.setBoardType(previousType);
        return refused(host.lastConnectError());
    }
    return done(m_board.stateJson());
}

MethodOutcome ControlCommands::boardDisconnect(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    if (!m_objects.host->disConnect())
        return refused(m_objects.host->lastConnectError());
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
    ParamReader reader(params, {"channel", "on", "intensity", "duty", "period", "pwm", "shutter"});
    const std::optional<int> channel = reader.integer("channel", 1, 99, Need::Required);
    const std::optional<bool> on = reader.boolean("on");
    const std::optional<double> intensity = reader.number("intensity", 0.0, 100.0, 1);
    const std::optional<int> duty = reader.integer("duty", 0, 100);
    const std::optional<int> periodMs = reader.integer("period", 1, MaxPeriodMs);
    const std::optional<bool> pwm = reader.boolean("pwm");
    const std::optional<bool> shutter = reader.boolean("shutter");
    if (reader.failed())
        return invalid(reader);
    if (!m_board.connected())
        return refused(notConnectedReason());
    if (*channel > m_board.channelCount())
        return invalidParams(
            QStringLiteral("channel must be from 1 to %1").arg(m_board.channelCount()));
    const bool laser = m_board.boardType() == LaserBoardType;
    if (laser && (duty || periodMs || pwm))
        return invalidParams(QStringLiteral("the laser board has no duty, period or pwm"));
    if (!laser && shutter)
        return invalidParams(QStringLiteral("the LED board has no shutter"));
    const ChannelRecord& record = m_board.channel(*channel);
    const std::optional<int> pulseDuty = duty ? duty : record.duty;
    const std::optional<int> pulsePeriodMs = periodMs ? periodMs : record.periodMs;
    if (pwm && (!pulseDuty || !pulsePeriodMs))
        return invalidParams(QStringLiteral("pwm needs a duty and a period, given now or before"));

    HostControl& host = *m_objects.host;
    if (intensity)
        host.setChannelValue(*channel, *intensity);
    if (pwm)
        host.setChannelDutySwitch(*channel, *pwm, *pulseDuty, *pulsePeriodMs);
    else if (duty)
        host.setChannelDuty(*channel, *duty);
    if (periodMs && !pwm)
        host.setChannelDutyTime(*channel, *periodMs);
    if (shutter)
        host.setShutterStatus(*channel, *shutter);
    if (on)
        *on ? host.setChannelSwitch(*channel) : host.setCloseChannel(*channel);
    m_board.notePulse(*channel, duty, periodMs, pwm);
    return done({{"channel", *channel}});
}

MethodOutcome ControlCommands::channelsOff(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
    if (!m_board.connected())
        return refused(notConnectedReason());
    // As the window's all-off button: a run stops first, or it would switch on again.
    m_objects.sequencer->switchAllOff();
    return done({{"channels", m_board.channelCount()}});
}

MethodOutcome ControlCommands::sequenceLoad(const QJsonObject& params)
{
    ParamReader reader(params, {"path"});
    const std::optional<QString> path = reader.text("path", Need::Required);
    if (reader.failed())
        return invalid(reader);
    // The program's working folder means nothing to a client.
    if (!QDir::isAbsolutePath(*path))
        return invalidParams(QStringLiteral("path must be absolute"));
    sequenceThread& sequencer = *m_objects.sequencer;
    if (!sequencer.importSequenceFile(*path))
        return refused(sequencer.lastFileError());
    listSequences();
    return done({{"sequences", sequencer.getSequenceCount()}});
}

MethodOutcome ControlCommands::sequenceStart(const QJsonObject& params)
{
    ParamReader reader(params, {"loop"});
    const std::optional<bool> loop = reader.boolean("loop");
    if (reader.failed())
        return invalid(reader);
    if (m_run.running())
        return refused(QStringLiteral("a sequence is running already"));
    if (m_objects.sequencer->getSequenceCount() == 0)
        return refused(QStringLiteral("no sequence loaded"));
    if (!m_board.connected())
        return refused(notConnectedReason());
    m_objects.sequencer->setLoopRun(loop.value_or(false));
    m_objects.sequencer->sequenceStart();
    return done(m_run.stateJson());
}

MethodOutcome ControlCommands::sequenceStop(const QJsonObject& params)
{
    if (auto fault = unexpectedParams(params))
        return *fault;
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

MethodOutcome ControlCommands::eventsSubscribe(const QJsonObject& params)
{
    ParamReader reader(params, {"kinds"});
    const std::optional<QStringList> kinds = reader.choiceList("kinds", eventKinds());
    if (reader.failed())
        return invalid(reader);
    return done({{"kinds", QJsonArray::fromStringList(kinds.value_or(eventKinds()))}});
}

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
    return port;
}

void ControlCommands::listSequences()
{
    SequenceRunModel* runList = m_objects.runList;
    if (!runList)
        return;
    runList->clearSeq();
    for (int index = 0; index < m_objects.sequencer->getSequenceCount(); ++index)
        runList->addSeq(sequenceNameOf(*m_objects.sequencer, index));
}
