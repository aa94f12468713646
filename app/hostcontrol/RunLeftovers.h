// The channels a sequence run had lit when it lost the board. They are
// switched off when the board is back on the port it was lost on, before
// polling resumes, so that no light of the run outlives it unsaid.
#pragma once

#include <QList>
#include <QString>

class CBaseBoard;

// Switches the channel off and, on a board with shutters, closes its
// shutter; false at the first exchange that fails.
bool switchChannelOffAndShut(CBaseBoard& board, int channel);

class RunLeftovers {
public:
    // Adds to what an earlier loss left, in order, each channel once.
    void remember(const QString& port, const QList<int>& channels);
    bool isEmpty() const { return m_channels.isEmpty(); }
    // On the board just connected on port: switches off those of the
    // channels that it reports on and forgets each that it found or made
    // off; those after a failed exchange stay remembered. Gives the channels
    // switched off. A board on another port gets nothing.
    QList<int> switchOff(CBaseBoard& board, const QString& port);

private:
    QString m_port;
    QList<int> m_channels;
};
