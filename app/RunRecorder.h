#pragma once

#include "app/RecordWriter.h"

#include <QCoreApplication>
#include <QString>

// The records the run keeps of itself: the whole run's, when asked for
// (--record), and the round's under way, so that each round that sets a
// new best time for its yard's size is kept in the data folder as the
// record of its frames (runrecord::bestRoundPath()). It is told of each
// yard built and each frame's value as the yard read it, and when a round
// beats the best.
class RunRecorder
{
    Q_DECLARE_TR_FUNCTIONS(RunRecorder)

public:
    RunRecorder() = default;
    // The run's record is finished; the round's, never kept, is removed.
    ~RunRecorder();

    RunRecorder(const RunRecorder &) = delete;
    RunRecorder &operator=(const RunRecorder &) = delete;

    // Records the run into the file from its next frame on, over anything
    // there, starting with a yard of so many cars; false, with the reason,
    // if the file cannot be written.
    bool recordTo(const QString &path, int cars, QString &error);
    // Finishes the run's record now, as at the end of the run.
    void finishRecord();
    // The best rounds are kept in the folder, and the round under way is
    // recorded in a hidden file of its own there meanwhile. The hidden
    // files that runs which ended without removing theirs (a crash) left
    // there go.
    void keepBestRounds(const QString &folder);
    // The hidden file of this run's round under way in the folder.
    static QString roundRecordPath(const QString &folder);

    // A yard of so many cars was built: the next frame begins it. A
    // replayed yard's round is not kept.
    void yardBuilt(int cars, bool replayed);
    // The frame's value, as the yard read it.
    void frameRan(const Input &input);
    // The round under way, of a yard of so many cars, set a new best time:
    // its record takes the kept one's place.
    void keepBestRound(int cars);
    // What the records keep so far goes to their files.
    void flush();

private:
    // The round under way is recorded in a file of its own.
    void recordRound(int cars);

    RecordWriter m_record;
    RecordWriter m_roundRecord;
    QString m_bestFolder;
    // The frame about to run begins a new yard of so many cars, or 0.
    int m_newYardFrame = 0;
};
