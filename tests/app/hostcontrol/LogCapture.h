// Collects the application layer's Qt messages so that tests can count the
// lines it writes. Installed for the lifetime of the object.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;
        qint64 atMs; // since the capture began
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    int count(const QString& text) const;
    bool containsPart(const QString& part) const;
    void clear();
};
