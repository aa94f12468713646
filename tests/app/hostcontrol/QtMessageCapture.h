// Collects the application layer's Qt messages so that tests can count the
// lines it writes. Installed for the lifetime of the object.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <vector>

class QtMessageCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;
        qint64 atMs; // since the capture began
    };

    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    std::vector<Line> lines() const;
    int count(const QString& text) const;
    bool containsPart(const QString& part) const;
    void clear();
};
