// The window's language box: which language shows and which one the
// operator chose for the next start.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class LanguageChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QString current READ current CONSTANT)
public:
    using QObject::QObject;

    QStringList languages() const;
    QStringList names() const;
    QString current() const;

    // Remembers language for the next start and gives the note that says
    // so, in that language; empty when language is the one showing.
    Q_INVOKABLE QString choose(const QString& language);
};
