// The one command set behind the control socket and the command line: each
// method checks all of its parameters, then calls the window's own control
// objects as the window would, so that the window shows what it did and a
// refusal carries the window's reason.
#pragma once

#include "BoardStateCache.h"
#include "ControlObjects.h"
#include "HostControl.h"
#include "JsonRpc.h"
#include "RunWatch.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

struct MethodOutcome {
    QJsonObject result;
    std::optional<rpc::Error> error;
};

class ControlCommands : public QObject {
    Q_OBJECT
public:
    // `objects` must hold a host control object and a sequencer.
    explicit ControlCommands(const ControlObjects& objects, QObject* parent = nullptr);

    MethodOutcome call(const QString& method, const QJsonObject& params);

    // The kinds events.subscribe takes, which are the notifications' methods.
    static const QStringList& eventKinds();
    const BoardStateCache& board() const { return m_board; }

signals:
    void notification(QString method, QJsonObject params);

private:
    struct Method;
    static const Method* findMethod(const QString& name);

    MethodOutcome portsList(const QJsonObject& params);
    MethodOutcome boardConnect(const QJsonObject& params);
    MethodOutcome boardDisconnect(const QJsonObject& params);
    MethodOutcome boardState(const QJsonObject& params);
    MethodOutcome channelSet(const QJsonObject& params);
    MethodOutcome channelsOff(const QJsonObject& params);
    MethodOutcome sequenceLoad(const QJsonObject& params);
    MethodOutcome sequenceStart(const QJsonObject& params);
    MethodOutcome sequenceStop(const QJsonObject& params);
    MethodOutcome sequenceState(const QJsonObject& params);
    MethodOutcome eventsSubscribe(const QJsonObject& params);

    // The listed port that `port` names by its path or its name, else `port`;
    // nothing for a path in the virtual-port folder that the scan leaves out.
    static std::optional<QString> listedPortFor(const QString& port);
    // Lists the store's sequence names in the window's run list.
    void listSequences();

    ControlObjects m_objects;
    // Null once the window's host control object has gone at the end.
    QPointer<HostControl> m_host;
    BoardStateCache& m_board;
    RunWatch m_run;
};
