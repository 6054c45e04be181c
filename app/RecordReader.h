#pragma once

#include "app/RunRecord.h"

#include <QString>

#include <cstdint>
#include <optional>

class QIODevice;

// Reads a run record (docs/RECORD.md) a frame at a time from a device, in
// constant memory however long the record. A record is outside input: every
// value is checked, and anything the program would never have written ends
// the reading with the reason (error()), never with a crash.
class RecordReader
{
public:
    enum Result {
        // A frame was read into the value.
        Frame,
        // The record's end: it ended cleanly.
        End,
        // The file ends before the record does (a crash, a full disk): what
        // came before plays.
        CutOff,
        // A value the program never writes; error() says which.
        Bad,
    };

    // The device must be open for reading and outlive the reader.
    explicit RecordReader(QIODevice &device);

    // Reads and checks the header; false, with error(), when it is not a
    // record this program plays.
    bool readHeader();
    const runrecord::Header &header() const { return m_header; }
    // The next frame; after End, CutOff or Bad there is none.
    Result next(Input &input);
    // Why the header or a frame was refused, or where the file was cut off.
    const QString &error() const { return m_error; }
    // The number of cars of the yard that begins with the frame last read,
    // or 0 where the frame goes on with the yard as it stands.
    int newYard() const { return m_newYard; }
    // The frames read so far.
    std::int64_t framesRead() const { return m_frames; }

private:
    // Exactly the given number of bytes, or false at the file's end.
    bool readBytes(void *to, std::int64_t count);
    Result bad(const QString &reason);
    Result cutOff();

    QIODevice &m_device;
    runrecord::Header m_header;
    QString m_error;
    std::int64_t m_frames = 0;
    int m_newYard = 0;
    bool m_done = false;
};

// A record file looked at whole, before it plays.
struct RecordSummary
{
    runrecord::Header header;
    std::int64_t frames = 0;
    // The sum of the frames' times.
    std::int64_t totalMs = 0;
    // Where the file ends before the record does; empty for a whole one.
    QString cutOff;
};

// Reads the whole file through once, in constant memory: the summary of a
// record that plays, or nothing and the one line that names the file and
// why it does not.
std::optional<RecordSummary> examineRecord(const QString &path, QString &refusal);
