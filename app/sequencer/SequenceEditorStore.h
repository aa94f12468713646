// The sequences that the editor builds and the run engine runs: the
// invokables that build, query, save and load them.
#pragma once

#include "BackgroundImport.h"
#include "SeqChannelItem.h"
#include "SequenceStore.h"

#include <QObject>
#include <QString>

class SequenceRunModel;

class SequenceEditorStore : public QObject {
    Q_OBJECT
public:
    explicit SequenceEditorStore(QObject* parent = nullptr);

    // Without a run-line model the step is kept and its name is not listed.
    Q_INVOKABLE void addChannelSeq(const QString& seqName, int channel, bool bUse, float value,
                                   int runTime, int waitTime);
    Q_INVOKABLE void clearChannelSeq();
    Q_INVOKABLE void addSeq();
    Q_INVOKABLE void clearSeq();
    Q_INVOKABLE bool writeSequenceFile(const QString& fileName);
    // Appends the file's sequences to the store.
    Q_INVOKABLE void readSequenceFile(const QString& filePath);
    // Replaces the store with the file's sequences; a file that can't be
    // read leaves the store as it was and gives false.
    Q_INVOKABLE bool importSequenceFile(const QString& filePath);
    // Why the last file operation that failed did, for the operator.
    Q_INVOKABLE QString lastFileError() const;
    // What the operator should know of the last file read that succeeded,
    // such as values that took their defaults; empty when nothing.
    Q_INVOKABLE QString lastFileNotice() const;
    Q_INVOKABLE int getSequenceCount();
    Q_INVOKABLE int getChannelCount();
    // Steps of sequence index, so that each sequence of a file can be shown
    // whole; 0 for an invalid index.
    Q_INVOKABLE int getSeqChannelCount(int index);
    // The per-step getters look the step up by channel number, not position.
    Q_INVOKABLE bool getSeqChannelIsUse(int index, int channel);
    Q_INVOKABLE QString getSeqName(int index, int channel);
    Q_INVOKABLE float getChannelValue(int index, int channel);
    Q_INVOKABLE int getChannelWaitTime(int index, int channel);
    Q_INVOKABLE int getChannelRunTime(int index, int channel);

    // Steps with sub-second times: addChannelSeq with the times in
    // milliseconds, and the step's times in milliseconds (getChannelWaitTime
    // and getChannelRunTime give them in whole seconds, rounded down).
    Q_INVOKABLE void addChannelSeqMs(const QString& seqName, int channel, bool bUse, float value,
                                     qint64 runTimeMs, qint64 waitTimeMs);
    Q_INVOKABLE qint64 getChannelWaitTimeMs(int index, int channel);
    Q_INVOKABLE qint64 getChannelRunTimeMs(int index, int channel);

    // Every sequence of the store at once, as JSON text in the shape the
    // editor lists them (EditorSequences.h): an import shows thousands of
    // sequences in one pass.
    Q_INVOKABLE QString getSequencesForEditor() const;

    // importSequenceFile without blocking the window: the file is read off
    // the GUI thread, then sigImportDone(imported) tells whether the store
    // now holds its sequences; false while an import is under way.
    Q_INVOKABLE bool startImport(const QString& filePath);
    // Until endImport(): the imported sequences merged by name as the editor
    // lists them, in the shape of getSequencesForEditor: how many, a slice,
    // and all in one text.
    Q_INVOKABLE int importedCount() const;
    Q_INVOKABLE QString importedSlice(int first, int count) const;
    Q_INVOKABLE QString importedJson() const;
    // Lets go of what the import held, and of the memory it took.
    Q_INVOKABLE void endImport();
    // The store's sequence names in order, as the run list names them.
    Q_INVOKABLE QStringList storedSequenceNames() const;

    // Lists the names of the sequences built; not owned.
    void setSequenceRunModel(SequenceRunModel* runModel);
    const SequenceList& sequences() const { return m_store.sequences(); }

signals:
    void sigImportDone(bool imported);

private:
    enum class FileLoad { Append, Replace };
    bool loadSequenceFile(const QString& filePath, FileLoad load);
    // Takes what was read into the store, or the reason it was refused.
    bool takeLoaded(std::optional<SequenceJson::Content> content, FileLoad load);
    void finishImport();

    SequenceStore m_store;
    QString m_lastFileError;
    QString m_lastFileNotice;
    SequenceRunModel* m_pSeqRunModel = nullptr;
    BackgroundImport m_import;
};
