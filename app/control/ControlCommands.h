// The one command set behind the control socket and the command line: each
// method checks all of its parameters, then calls the window's own control
// objects as the window would, so that the window shows what it did. A
// refusal has its own code and a stable reason (JsonRpc.h), in English.
#pragma once

#include "BoardStateCache.h"
#include "ControlObjects.h"
#include "HostControl.h"
#include "JsonRpc.h"
#include "RunWatch.h"
#include "SeqChannelItem.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct MethodOutcome {
    QJsonObject result;
    std::optional<rpc::Error> error;
    // Set: the answer waits until the board has been read after the command
    // (ReadBack.h); a channel's answer is then its state as read.
    std::optional<int> readBackChannel;
};

class ControlCommands : public QObject {
    Q_OBJECT
public:
    // `objects` must hold a host control object, its channel model and a sequencer.
    explicit ControlCommands(const ControlObjects& objects, QObject* parent = nullptr);

    using Reply = std::function<void(const MethodOutcome&)>;
    // Answers through `reply`, at once or, for a write that is read back,
    // from the event loop later; exactly once either way.
    void call(const QString& method, const QJsonObject& params, const Reply& reply);
    // The same, waiting for the answer on a local event loop.
    MethodOutcome call(const QString& method, const QJsonObject& params);

    static bool hasMethod(const QString& method);
    // The kinds events.subscribe takes, which are the notifications' methods.
    static const QStringList& eventKinds();
    const BoardStateCache& board() const { return m_board; }

signals:
    void notification(QString method, QJsonObject params);
    // window.raise: whoever shows the window brings it to the front.
    void windowRaiseRequested();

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
    MethodOutcome windowRaise(const QJsonObject& params);

    // The listed port that `port` names by its path or its name, else `port`;
    // nothing for a path in the virtual-port folder that the scan leaves out.
    static std::optional<QString> listedPortFor(const QString& port);
    // Replaces the store with checked sequences, as a file import does.
    void storeSequences(const SequenceList& sequences);
    // No board, or a lost one being reconnected.
    MethodOutcome notConnected() const;
    // Lists the store's sequence names in the window's run list.
    void listSequences();

    ControlObjects m_objects;
    // Null once the window's host control object has gone at the end.
    QPointer<HostControl> m_host;
    BoardStateCache m_board;
    RunWatch m_run;
};
