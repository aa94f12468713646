/*
 * Plays a list of words on timers, telling its owner by signals when a light goes on or off. init
 * turns the list into words and must have found some before startSequence can succeed.
 * startSequence announces the current word's lights and starts a timer for each, plus one for the
 * word. A light's timer ends in closeLight; the word's timer ends in slotSequenceControl, which
 * starts the next word or, after the last, goes back to the first and reports the end. Repeating
 * is left to the receiver of repeltStart, who has to call startSequence again.
 */
#include "SequenceControl.h"

#include "LogCategories.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace {

using StartSignal = void (sequenceControl::*)(int, double);
using StopSignal = void (sequenceControl::*)(int);

// Both tables are indexed by light number minus 1, as m_lightTimers is, so their order must match.
constexpr std::array<StartSignal, sequenceControl::LightCount> startSignals{
    &sequenceControl::startLight_1, &sequenceControl::startLight_2, &sequenceControl::startLight_3,
    &sequenceControl::startLight_4};
constexpr std::array<StopSignal, sequenceControl::LightCount> stopSignals{
    &sequenceControl::stopLight_1, &sequenceControl::stopLight_2, &sequenceControl::stopLight_3,
    &sequenceControl::stopLight_4};

// QML hands over plain maps; C++ callers may hand over JSON objects.
QJsonObject asJsonObject(const QVariant& element)
{
    if (element.userType() == QMetaType::QJsonObject)
        return element.toJsonObject();
    // An element that is no map becomes an empty object, which init skips.
    return QJsonObject::fromVariantMap(element.toMap());
}

SequenceWord wordFromObject(const QJsonObject& object)
{
    const QJsonArray params = object.value(QStringLiteral("devParams")).toArray();
    qCDebug(lucivoSequencer) << "params size:" << params.size();
    SequenceWord word;
    // The cap keeps the loop inside the word's fixed arrays; a key missing from an entry reads as
    // 0.
    word.count = std::min<int>(params.size(), SequenceWord::MaxEntries);
    for (int i = 0; i < word.count; ++i) {
        const QVariantMap entry = params.at(i).toVariant().toMap();
        word.devID[i] = entry.value(QStringLiteral("devID")).toInt();
        word.devPower[i] = entry.value(QStringLiteral("devPower")).toDouble();
        word.lightTime[i] = entry.value(QStringLiteral("lightTime")).toInt();
        word.waitTime[i] = entry.value(QStringLiteral("waitTime")).toInt();
        qCDebug(lucivoSequencer) << "devID:" << word.devID[i];
        qCDebug(lucivoSequencer) << "devPower:" << word.devPower[i];
        qCDebug(lucivoSequencer) << "lightTime:" << word.lightTime[i];
        qCDebug(lucivoSequencer) << "waitTime:" << word.waitTime[i];
    }
    return word;
}

} // namespace

sequenceControl::sequenceControl(QObject* parent) : QThread(parent)
{
    // QTimer repeats by default, so the timeout handlers have to stop their timer themselves.
    for (QTimer*& timer : m_lightTimers) {
        timer = new QTimer(this);
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_wordTimer = new QTimer(this);
    m_wordTimer->setTimerType(Qt::PreciseTimer);

    connect(m_lightTimers[0], &QTimer::timeout, this, &sequenceControl::slotCloseLight_1);
    connect(m_lightTimers[1], &QTimer::timeout, this, &sequenceControl::slotCloseLight_2);
    connect(m_lightTimers[2], &QTimer::timeout, this, &sequenceControl::slotCloseLight_3);
    connect(m_lightTimers[3], &QTimer::timeout, this, &sequenceControl::slotCloseLight_4);
    connect(m_wordTimer, &QTimer::timeout, this, &sequenceControl::slotSequenceControl);
}

bool sequenceControl::init(const QVariantList& list)
{
    qCDebug(lucivoSequencer) << "list size:" << list.size();
    if (list.isEmpty())
        return false;

    m_words.clear();
    for (const QVariant& element : list) {
        const QJsonObject object = asJsonObject(element);
        if (object.isEmpty())
            continue;
        m_words.append(wordFromObject(object));
    }
    m_currentWord = 0;
    return true;
}

bool sequenceControl::startSequence()
{
    if (m_words.isEmpty())
        return false;

    const SequenceWord& word = m_words.at(m_currentWord);
    int wordTimeMs = 0;
    for (int i = 0; i < word.count; ++i) {
        // Counted before the light number is checked, so a skipped step still lengthens the word.
        // On-times of 1000 and 1500 with waits of 200 and 0 give max(1200, 1500) = 1500.
        wordTimeMs = std::max(wordTimeMs, word.waitTime[i] + word.lightTime[i]);
        const int light = word.devID[i];
        if (light < 1 || light > LightCount) {
            qCDebug(lucivoSequencer) << "no light" << light << "of 1 to 4, its step skipped";
            continue;
        }
        startLight(light, word.devPower[i], word.lightTime[i]);
    }
    m_wordTimer->start(wordTimeMs);
    return true;
}

void sequenceControl::stopSequence()
{
    for (QTimer* timer : m_lightTimers)
        timer->stop();
    m_wordTimer->stop();
    m_currentWord = 0;
}

void sequenceControl::repeltSequence(bool status)
{
    m_bRepeat = status;
}

void sequenceControl::setReceiveTime(int time)
{
    m_receiveTimeMs = time;
}

void sequenceControl::slotCloseLight_1()
{
    closeLight(1);
}
void sequenceControl::slotCloseLight_2()
{
    closeLight(2);
}
void sequenceControl::slotCloseLight_3()
{
    closeLight(3);
}
void sequenceControl::slotCloseLight_4()
{
    closeLight(4);
}

void sequenceControl::slotSequenceControl()
{
    qCDebug(lucivoSequencer) << "slotSequenceControl: words" << m_words.size() << "current word"
                             << m_currentWord;
    m_wordTimer->stop();
    emit updateQmlList();

    // Also true without words, as 0 >= -1, so the index is not moved past an empty list.
    if (m_currentWord >= m_words.size() - 1) {
        // Set back before the signals go out, so that a directly connected slot calling
        // startSequence begins with the first word.
        m_currentWord = 0;
        emit sequenceProgressBar(100);
        if (m_bRepeat) {
            emit repeltStart();
        } else {
            emit sigUpdateModelButtonStatus(true);
            emit sigUpdateStartSequenceStatus(false);
        }
        return;
    }

    ++m_currentWord;
    // The share counts the words already over: with four words the bar shows 25, 50 and 75, and
    // 100 comes only from the branch above.
    const float share = float(m_currentWord) / float(m_words.size());
    emit sequenceProgressBar(int(share * 100.0f));
    startSequence();
}

void sequenceControl::startLight(int light, double power, int lightTimeMs)
{
    // The light must be 1 to 4 here; startSequence has checked it.
    emit(this->*startSignals[light - 1])(light, power);
    // An on-time of 500 with a receive time of 20 runs 480 ms; a result below 0 becomes 0, which
    // fires at the event loop's next turn.
    m_lightTimers[light - 1]->start(std::max(0, lightTimeMs - m_receiveTimeMs));
}

void sequenceControl::closeLight(int light)
{
    m_lightTimers[light - 1]->stop();
    emit(this->*stopSignals[light - 1])(light);
}
