// The sequence file layer on a file of 10,000 sequences of eight steps: the
// checked save and the strict read, beside Qt's JSON text and parse of the
// same document alone in the same run.
#include "SequenceFileBench.h"

#include "SequenceFile.h"
#include "SequenceJson.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int sequenceCount = 10000;
constexpr int stepsPerSequence = 8;
constexpr int rounds = 5;

// Builds 10000 * 8 = 80000 steps that differ in channel, value and wait, with every odd channel in
// use. The names hold non-ASCII text, so the encoding of such characters is part of the work.
SequenceList sequences()
{
    SequenceList list;
    for (int index = 0; index < sequenceCount; ++index) {
        SeqChannelList steps;
        for (int channel = 1; channel <= stepsPerSequence; ++channel) {
            SeqChannelItem step;
            step.bUse = channel % 2 == 1;
            step.channel = channel;
            step.value = 0.1f * float(channel);
            step.runTimeMs = 10000;
            step.waitTimeMs = 1500 * channel;
            step.seqName = QStringLiteral("序列%1").arg(index + 1);
            steps.append(step);
        }
        list.append(steps);
    }
    return list;
}

// Runs work five times and returns the third fastest time, so a single slow round doesn't count.
// Results and failures of work are not seen here, so anything that can fail is tried beforehand.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

bool printSequenceFileFigures()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sequences.json"));
    const SequenceList list = sequences();
    QString reason;
    // An untimed first save: it reports a folder that can't be written and leaves a file behind,
    // so each timed save replaces an existing one.
    if (!SequenceFile::write(path, list, reason)) {
        std::fprintf(stderr, "sequencer_bench: %s\n", qPrintable(reason));
        return false;
    }
    // The same list as text in memory, so the parse below is timed without any file access.
    const QByteArray json = SequenceJson::toJson(list);

    const double saveMs = medianMs([&] { SequenceFile::write(path, list, reason); });
    // Reads what the last timed save left, so it has to come after the saves.
    const double readMs = medianMs([&] { SequenceFile::read(path, reason); });
    // Parsed outside the timer: the next figure is for producing the text alone.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const double qtTextMs = medianMs([&] { document.toJson(); });
    const double qtParseMs = medianMs([&] { QJsonDocument::fromJson(json); });

    std::printf("Sequence file, %d sequences of %d steps, %.1f MiB, medians of %d\n", sequenceCount,
                stepsPerSequence, double(QFileInfo(path).size()) / (1024 * 1024), rounds);
    std::printf("  save (text, write, sync, rename)  %8.1f ms\n", saveMs);
    std::printf("  Qt JSON text alone                %8.1f ms\n", qtTextMs);
    // What the checked save costs on top of making the text: 300 ms against 100 ms would print
    // 3.00.
    std::printf("  ratio save / text                 %8.2f\n", saveMs / qtTextMs);
    std::printf("  strict read                       %8.1f ms\n", readMs);
    std::printf("  Qt JSON parse alone               %8.1f ms\n", qtParseMs);
    std::printf("  ratio read / parse                %8.2f   (goal: the read well within the "
                "1 s of an import)\n",
                readMs / qtParseMs);
    // The medians again as key=value pairs on one line, for a reader that is a program.
    std::printf("file_save_ms=%.1f file_text_ms=%.1f file_read_ms=%.1f file_parse_ms=%.1f\n",
                saveMs, qtTextMs, readMs, qtParseMs);
    return true;
}
