/*
 * Keeps the text of Qt messages in a static list by installing itself as the message handler, so
 * that tests can count what was logged. A handler is a plain function pointer, so the list, its
 * lock and the previous handler are static; use one instance at a time, as a second one clears the
 * list and overwrites the saved handler.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

// Records every Qt message, from any thread, while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        // Cleared before the handler goes in, so that no new message is lost.
        clear();
        s_previous = qInstallMessageHandler(&MessageCapture::record);
    }
    ~MessageCapture() { qInstallMessageHandler(s_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    static QStringList lines()
    {
        // Returns a copy made under the lock, so callers can walk it while other threads log.
        QMutexLocker locker(&s_mutex);
        return s_lines;
    }

    static int count(const QString &line) { return lines().count(line); }

    static int countStartingWith(const QString &prefix)
    {
        int found = 0;
        for (const QString &line : lines())
            found += line.startsWith(prefix) ? 1 : 0;
        return found;
    }

private:
    static void clear()
    {
        QMutexLocker locker(&s_mutex);
        s_lines.clear();
    }

    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker locker(&s_mutex);
        s_lines.append(message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
};
