/*
 * Records Qt messages from any thread into one process-wide store, because a Qt message handler is
 * a plain function and cannot carry an object. The constructor empties the store, starts its clock
 * and installs the handler; the destructor puts the previous handler back. The queries work on a
 * copy taken under the lock. As the store is shared, a second live object would clear the first
 * one's lines.
 */
#include "QtMessageCapture.h"

#include <QElapsedTimer>

#include <mutex>

namespace {

struct Store {
    std::mutex mutex;
    std::vector<QtMessageCapture::Line> lines;
    QElapsedTimer clock;
    QtMessageHandler previous = nullptr;
};

Store& store()
{
    static Store instance;
    return instance;
}

void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The text is kept here and not passed on to the previous handler.
    s.lines.push_back({type, text, s.clock.elapsed()});
}

} // namespace

QtMessageCapture::QtMessageCapture()
{
    Store& s = store();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.clear();
        s.clock.start();
    }
    // Installed last, so that no message is stamped before the clock runs.
    s.previous = qInstallMessageHandler(capture);
}

QtMessageCapture::~QtMessageCapture()
{
    qInstallMessageHandler(store().previous);
}

std::vector<QtMessageCapture::Line> QtMessageCapture::lines() const
{
    std::lock_guard<std::mutex> lock(store().mutex);
    return store().lines;
}

QStringList QtMessageCapture::texts() const
{
    QStringList texts;
    for (const Line& line : lines())
        texts.append(line.text);
    return texts;
}

int QtMessageCapture::count(const QString& text) const
{
    return texts().count(text);
}

int QtMessageCapture::countStartingWith(const QString& prefix) const
{
    int matches = 0;
    for (const Line& line : lines())
        matches += line.text.startsWith(prefix) ? 1 : 0;
    return matches;
}

bool QtMessageCapture::containsPart(const QString& part) const
{
    for (const Line& line : lines())
        if (line.text.contains(part))
            return true;
    return false;
}

void QtMessageCapture::clear()
{
    std::lock_guard<std::mutex> lock(store().mutex);
    store().lines.clear();
}
