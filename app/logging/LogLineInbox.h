// Lines handed from the logging threads to the writer thread. The writer is
// woken once per batch rather than once per line, which keeps the callers'
// cost down to a short lock.
#pragma once

#include <QStringList>

#include <mutex>

class LogLineInbox {
public:
    // Returns true when the inbox was empty, so the caller must wake the writer.
    bool append(const QString& line);
    QStringList takeAll();

private:
    std::mutex m_mutex;
    QStringList m_lines;
};
