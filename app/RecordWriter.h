#pragma once

#include "app/RunRecord.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <vector>

// Writes a run record as the run goes (docs/RECORD.md): the header when
// opened, then each frame's value into a buffer that goes to the file once
// the frames in it add up to a second of play, so that a run that ends
// abruptly leaves a record that plays up to shortly before. Writing a frame
// allocates nothing.
//
// A file that cannot be written any more (a full disk) ends the record
// where it stood: the frames that did not fit whole are cut away, the end
// goes on if it fits, one warning tells why, and the run goes on without
// the record.
class RecordWriter
{
public:
    // The frames kept before they go to the file, in milliseconds of play.
    static constexpr int flushEveryMs = 1000;

    RecordWriter();
    ~RecordWriter();

    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // Starts a record at the path, over any file there, with the header.
    // False, with the reason in error(), if it cannot be written.
    bool open(const QString &path, const runrecord::Header &header);
    bool isOpen() const { return m_file.isOpen(); }
    const QString &path() const { return m_path; }
    // Why the file could not be opened, or why the record stopped early.
    const QString &error() const { return m_error; }
    // Whether the record stopped before its end because the file could not
    // take more.
    bool failed() const { return m_failed; }

    // A frame's value; newYard is the number of cars of the yard that
    // begins with this frame, 0 for a frame of the yard as it stands.
    void write(const Input &input, int newYard = 0);
    // What is kept goes to the file now.
    void flush();
    // The frames kept, then the end: the record is whole, and closed.
    void finish();

    std::int64_t framesWritten() const { return m_frames; }
    // The bytes that reached the file.
    std::int64_t bytesWritten() const { return m_written; }

    // The encoded forms, for whoever writes a record elsewhere (a test, the
    // fuzzer's seeds).
    static void appendHeader(std::vector<std::uint8_t> &out, const runrecord::Header &header);
    static void appendFrame(std::vector<std::uint8_t> &out, const Input &input, int newYard = 0);
    static void appendEnd(std::vector<std::uint8_t> &out);

private:
    // The buffer to the file; false, and the record ended, if it did not
    // all fit.
    bool writeOut();
    void stop(const QString &reason);

    QFile m_file;
    QString m_path;
    QString m_error;
    std::vector<std::uint8_t> m_buffer;
    int m_keptMs = 0;
    std::int64_t m_frames = 0;
    std::int64_t m_written = 0;
    bool m_failed = false;
};
