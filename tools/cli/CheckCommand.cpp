/*
 * Checks one sequence file and reports the outcome as a single JSON line or as lines of text. The
 * file is opened and read here, checkSequenceText judges its text, and the resulting fault list
 * decides both the report and the exit status. A fault added here must therefore come before the
 * output starts.
 */
#include "CheckCommand.h"

#include "CliOutput.h"
#include "SequenceCheck.h"
#include "SequenceFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

int checkSequenceFile(const QString& path, bool json, QTextStream& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
        out << (json ? jsonLine(
                    {{"error", QJsonObject{{"reason", "file_refused"}, {"message", message}}}})
                     : message)
            << '\n';
        return 1;
    }
    // One byte past the limit keeps the read bounded, yet leaves an oversized file longer than the
    // limit, so its length still tells.
    SequenceCheck check = checkSequenceText(file.read(SequenceFile::maxFileBytes + 1));
    // A run of it would be refused before it started.
    if (check.faults.isEmpty() && check.switches == 0)
        check.faults.append(QStringLiteral("no step is used: a run of it switches nothing"));
    if (json) {
        out << jsonLine({{"file", path},
                         {"ok", check.faults.isEmpty()},
                         {"switches", check.switches},
                         {"faults", QJsonArray::fromStringList(check.faults)},
                         {"notices", QJsonArray::fromStringList(check.notices)}})
            << '\n';
    } else {
        for (const QString& fault : check.faults)
            out << path << ": " << fault << '\n';
        for (const QString& notice : check.notices)
            out << path << ": note: " << notice << '\n';
        if (check.faults.isEmpty() && check.sequences)
            out << path << ": "
                << QStringLiteral("%1 sequences, %2 switches")
                       .arg(check.sequences->size())
                       .arg(check.switches)
                << '\n';
    }
    out.flush();
    return check.faults.isEmpty() ? 0 : 1;
}
