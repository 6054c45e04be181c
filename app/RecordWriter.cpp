/*
 * Encodes a run's header, frames and end as bytes and sends them to a file in batches. Each frame
 * is first encoded into m_buffer; writeOut() sends the whole buffer and advances m_written only if
 * all of it went. So m_written marks the end of the last whole batch, which is where stop() cuts
 * the file after a failed write. A stop also closes the file, and write(), flush() and finish()
 * then do nothing until open() starts another record.
 */
#include "app/RecordWriter.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {

// Room for a second of frames at any refresh rate the loop runs at.
constexpr std::size_t bufferBytes = 64 * 1024;

void put8(std::vector<std::uint8_t> &out, std::uint8_t value)
{
    out.push_back(value);
}

// Low byte first, whatever the machine's own order: 0x1234 goes out as 34 12.
void put16(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8U));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (unsigned shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void put64(std::vector<std::uint8_t> &out, std::uint64_t value)
{
    for (unsigned shift = 0; shift < 64; shift += 8)
        out.push_back(std::uint8_t(value >> shift));
}

void putFloat(std::vector<std::uint8_t> &out, float value)
{
    // The bits are copied as they stand, so the value is stored without rounding.
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value, "a float is 32 bits");
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}

bool hasCameraMotion(const CameraMotion &camera)
{
    return camera.dragAcross() != 0.0f || camera.dragUp() != 0.0f || camera.panAcross() != 0.0f
           || camera.panUp() != 0.0f || camera.wheelNotches() != 0.0f;
}

} // namespace

RecordWriter::RecordWriter()
{
    m_buffer.reserve(bufferBytes);
}

// A record still open gets its end here; after finish() or a stop this does nothing.
RecordWriter::~RecordWriter()
{
    finish();
}

void RecordWriter::appendHeader(std::vector<std::uint8_t> &out, const runrecord::Header &header)
{
    out.insert(out.end(), std::begin(runrecord::magic), std::end(runrecord::magic));
    put16(out, header.format);
    put8(out, std::uint8_t(header.yardSize));
    put8(out, std::uint8_t(header.controls));
    // The limit counts UTF-8 bytes, not characters, and so does the size written before them.
    const QByteArray version = header.programVersion.toUtf8().left(runrecord::longestVersion);
    put16(out, std::uint16_t(version.size()));
    out.insert(out.end(), version.begin(), version.end());
}

void RecordWriter::appendFrame(std::vector<std::uint8_t> &out, const Input &input, int newYard)
{
    const CameraMotion &camera = input.camera;
    const bool motion = hasCameraMotion(camera);
    std::uint8_t flags = 0;
    if (motion)
        flags |= runrecord::HasCamera;
    if (camera.homeAsked())
        flags |= runrecord::CameraHome;
    if (!input.commands.isEmpty())
        flags |= runrecord::HasCommands;
    if (newYard > 0)
        flags |= runrecord::NewYard;
    // One bit for each control that is not zero: with only controls 3 and 5 held the mask is 8 +
    // 32 = 40, and just two control values follow. The 64-bit mask limits controlCount to 64.
    std::uint64_t held = 0;
    for (std::size_t i = 0; i < controlCount; ++i) {
        if (input.controls.value(Control(i)) != 0.0f)
            held |= std::uint64_t(1) << i;
    }
    // The fixed part takes 1 + 4 + 1 + 8 = 14 bytes, which is the whole of an idle frame. The
    // flags and the mask come first because they tell which optional parts follow.
    put8(out, std::uint8_t(runrecord::Tag::Frame));
    put32(out, std::uint32_t(input.frameMs));
    put8(out, flags);
    put64(out, held);
    for (std::size_t i = 0; i < controlCount; ++i) {
        if ((held & (std::uint64_t(1) << i)) != 0)
            putFloat(out, input.controls.value(Control(i)));
    }
    if (motion) {
        putFloat(out, camera.dragAcross());
        putFloat(out, camera.dragUp());
        putFloat(out, camera.panAcross());
        putFloat(out, camera.panUp());
        putFloat(out, camera.wheelNotches());
    }
    if (!input.commands.isEmpty())
        put64(out, input.commands.bits());
    // The count goes out as one byte, so it must not exceed 255.
    if (newYard > 0)
        put8(out, std::uint8_t(newYard));
}

void RecordWriter::appendEnd(std::vector<std::uint8_t> &out)
{
    put8(out, std::uint8_t(runrecord::Tag::End));
}

bool RecordWriter::open(const QString &path, const runrecord::Header &header)
{
    // An earlier record must end while m_path and the counts are still its own.
    finish();
    m_path = path;
    m_error.clear();
    m_failed = false;
    m_frames = 0;
    m_written = 0;
    m_keptMs = 0;
    m_buffer.clear();
    m_file.setFileName(path);
    // Unbuffered: each write goes to the system at once, so that a full
    // disk shows in the write that did not fit.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    // The header goes out at once, not with the first batch, so a later cut at m_written keeps it.
    appendHeader(m_buffer, header);
    const auto size = qint64(m_buffer.size());
    if (m_file.write(reinterpret_cast<const char *>(m_buffer.data()), size) != size) {
        // Taken before close(), which resets the error string.
        m_error = m_file.errorString();
        m_file.close();
        m_file.remove();
        m_buffer.clear();
        return false;
    }
    m_written = size;
    m_buffer.clear();
    return true;
}

void RecordWriter::write(const Input &input, int newYard)
{
    if (!isOpen())
        return;
    appendFrame(m_buffer, input, newYard);
    ++m_frames;
    // With frames of 16 ms, the 63rd brings this to 1008 and sends the batch.
    m_keptMs += input.frameMs;
    // The largest frame is far smaller than the room left.
    if (m_keptMs >= flushEveryMs || m_buffer.size() > bufferBytes / 2)
        flush();
}

void RecordWriter::flush()
{
    if (isOpen() && !m_buffer.empty())
        writeOut();
    m_keptMs = 0;
}

void RecordWriter::finish()
{
    if (!isOpen())
        return;
    appendEnd(m_buffer);
    // On failure stop() has already closed the file.
    if (writeOut())
        m_file.close();
}

bool RecordWriter::writeOut()
{
    const auto size = qint64(m_buffer.size());
    const qint64 wrote = m_file.write(reinterpret_cast<const char *>(m_buffer.data()), size);
    if (wrote == size) {
        m_written += size;
        m_buffer.clear();
        return true;
    }
    stop(m_file.errorString());
    return false;
}

// What went out whole stays; the part of the buffer that fit is cut away,
// so that the record ends on a whole frame, and the end follows if there is
// room for its one byte.
void RecordWriter::stop(const QString &reason)
{
    m_failed = true;
    m_error = reason;
    m_buffer.clear();
    m_file.resize(m_written);
    // A partial write may have left the position past the cut; without the seek the end would land
    // there, after a gap.
    m_file.seek(m_written);
    std::vector<std::uint8_t> end;
    appendEnd(end);
    if (m_file.write(reinterpret_cast<const char *>(end.data()), qint64(end.size())) == qint64(end.size()))
        m_written += qint64(end.size());
    else
        m_file.resize(m_written);
    m_file.close();
    qWarning().noquote() << QCoreApplication::translate("RunRecord", "The record %1 stops here, the run goes on: %2")
                                .arg(m_path, reason);
}
