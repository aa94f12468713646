#include "TerminalFilter.h"

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

struct ShownTypes {
    bool debug = false;
    bool info = false;
};

std::mutex s_mutex;
QHash<QByteArray, ShownTypes> s_shown;
// Set once installFilter has returned; Qt calls the new filter before that.
std::atomic<QLoggingCategory::CategoryFilter> s_qtFilter{nullptr};

bool keptInFile(const char* category)
{
    return std::strncmp(category, "lucivo.", 7) == 0 || std::strcmp(category, "default") == 0
        || std::strcmp(category, "qml") == 0 || std::strcmp(category, "js") == 0;
}

// Qt's own filter applies every rule set, QT_LOGGING_RULES last: what it leaves enabled is what
// the terminal shows.
void filterCategory(QLoggingCategory* category)
{
    const QLoggingCategory::CategoryFilter qtFilter = s_qtFilter.load();
    if (!qtFilter)
        return;
    qtFilter(category);
    const char* name = category->categoryName();
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        s_shown.insert(QByteArray(name),
                       ShownTypes{category->isDebugEnabled(), category->isInfoEnabled()});
    }
    if (keptInFile(name)) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
        category->setEnabled(QtWarningMsg, true);
        category->setEnabled(QtCriticalMsg, true);
    }
}

} // namespace

void installTerminalFilter()
{
    if (s_qtFilter.load())
        return;
    s_qtFilter.store(QLoggingCategory::installFilter(filterCategory));
    // Set through the API, which ranks below QT_LOGGING_RULES and the configuration files; it
    // also runs the filter again over every category.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

void removeTerminalFilter()
{
    const QLoggingCategory::CategoryFilter qtFilter = s_qtFilter.exchange(nullptr);
    if (!qtFilter)
        return;
    QLoggingCategory::installFilter(qtFilter);
    QLoggingCategory::setFilterRules(QString());
    const std::lock_guard<std::mutex> lock(s_mutex);
    s_shown.clear();
}

bool terminalShows(const char* category, QtMsgType type)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        return true;
    if (!category)
        return false;
    const std::lock_guard<std::mutex> lock(s_mutex);
    // Raw data: no copy of the name for each message.
    const auto found =
        s_shown.constFind(QByteArray::fromRawData(category, int(std::strlen(category))));
    if (found == s_shown.constEnd())
        return false;
    return type == QtDebugMsg ? found->debug : found->info;
}
