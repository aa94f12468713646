// Collects the Qt messages of every thread so that tests can count the lines
// the application layer writes. Installed for the lifetime of the object.
#pragma once

#include <QString>
#include <QStringList>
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
    QStringList texts() const;
    int count(const QString& text) const;
    int countStartingWith(const QString& prefix) const;
    bool containsPart(const QString& part) const;
    void clear();
};
