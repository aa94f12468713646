#pragma once

#include <QThread>
#include <QVariantList>
#include <QVector>

#include <array>

class QTimer;

// One word of a four-light sequence: up to four lights switched on together,
// each for its own on-time, the word lasting its longest on-time plus wait.
struct SequenceWord {
    static constexpr int MaxEntries = 4;

    int count = 0;
    std::array<int, MaxEntries> devID{};
    std::array<double, MaxEntries> devPower{};
    std::array<int, MaxEntries> lightTime{};
    std::array<int, MaxEntries> waitTime{};
};

// A timer-driven sequencer for up to four lights. It switches nothing itself:
// its owner connects startLight_N / stopLight_N to whatever drives light N.
// All timers live in the owner's thread.
class sequenceControl : public QThread {
    Q_OBJECT
public:
    static constexpr int LightCount = 4;

    explicit sequenceControl(QObject* parent = nullptr);

    // Replaces the words by the "devParams" objects of the list; entries past
    // the fourth of a word are ignored. An empty list keeps the old words.
    Q_INVOKABLE bool init(const QVariantList& list);
    Q_INVOKABLE bool startSequence();
    // Stops every timer; lights that are on are not switched off.
    Q_INVOKABLE void stopSequence();
    Q_INVOKABLE void repeltSequence(bool status);
    // Subtracted from every on-time; an on-time below it switches off at once.
    Q_INVOKABLE void setReceiveTime(int time);

signals:
    void startLight_1(int controlTableNum, double lightStrength);
    void startLight_2(int controlTableNum, double lightStrength);
    void startLight_3(int controlTableNum, double lightStrength);
    void startLight_4(int controlTableNum, double lightStrength);
    void stopLight_1(int controlTableNum);
    void stopLight_2(int controlTableNum);
    void stopLight_3(int controlTableNum);
    void stopLight_4(int controlTableNum);
    void updateQmlList();
    void repeltStart();
    void sequenceProgressBar(int number);
    void sigUpdateModelButtonStatus(bool status);
    void sigUpdateStartSequenceStatus(bool status);

public slots:
    void slotCloseLight_1();
    void slotCloseLight_2();
    void slotCloseLight_3();
    void slotCloseLight_4();
    void slotSequenceControl();

private:
    void startLight(int light, double power, int lightTimeMs);
    void closeLight(int light);

    QVector<SequenceWord> m_words;
    std::array<QTimer*, LightCount> m_lightTimers{};
    QTimer* m_wordTimer = nullptr;
    int m_currentWord = 0;
    bool m_bRepeat = true;
    int m_receiveTimeMs = 0;
};
