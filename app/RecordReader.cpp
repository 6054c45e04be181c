/*
 * Decodes a run record from a device, front to back without seeking, and checks the values against
 * this program's limits as it goes. readHeader has to succeed first; then each call of next gives
 * one frame, until it answers End, CutOff or Bad. A failure leaves its words for error() and sets
 * m_done, which stops further reading. examineRecord runs this whole sequence over a file to add
 * up its frames and time.
 */
#include "app/RecordReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>

namespace {

// The context must be the one that the QT_TRANSLATE_NOOP marks name, or the translations would not
// be found.
QString text(const char *source)
{
    return QCoreApplication::translate("RunRecord", source);
}

// Low byte first, whatever the machine's own order: the bytes 2C 01 give 300.
std::uint16_t get16(const std::uint8_t *at)
{
    return std::uint16_t(at[0] | (unsigned(at[1]) << 8U));
}

std::uint32_t get32(const std::uint8_t *at)
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= std::uint32_t(at[i]) << (8U * i);
    return value;
}

std::uint64_t get64(const std::uint8_t *at)
{
    std::uint64_t value = 0;
    // Widened before the shift, since an int could not take the shifts of 32 to 56.
    for (unsigned i = 0; i < 8; ++i)
        value |= std::uint64_t(at[i]) << (8U * i);
    return value;
}

float getFloat(const std::uint8_t *at)
{
    const std::uint32_t bits = get32(at);
    float value = 0.0f;
    // Copies the bits instead of reading them through a float pointer, which would be undefined.
    // The bytes 00 00 80 3F become 0x3F800000, which is 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One bit for each control: five controls would give 0x1F. Shifting a 64-bit value by 64 is
// undefined, so a full set has its own case.
constexpr std::uint64_t allControls = controlCount == 64 ? ~std::uint64_t(0)
                                                         : (std::uint64_t(1) << controlCount) - 1;

} // namespace

RecordReader::RecordReader(QIODevice &device)
    : m_device(device)
{
}

bool RecordReader::readBytes(void *to, std::int64_t count)
{
    // A short read counts as a failure, just as an error does.
    return m_device.read(static_cast<char *>(to), count) == count;
}

bool RecordReader::readHeader()
{
    // Taken back only at the very end, so that after any refusal below next() reads nothing.
    m_done = true;
    // The magic, the format, the yard's size, the controls, the version's
    // length.
    std::uint8_t fixed[sizeof runrecord::magic + 6];
    // Read in one go and then judged by how much arrived, so that a short file still gets the most
    // fitting message.
    const qint64 got = m_device.read(reinterpret_cast<char *>(fixed), qint64(sizeof fixed));
    if (got <= 0) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "the file is empty"));
        return false;
    }
    // The length is tested first, so that memcmp looks only at bytes that were read.
    if (got < qint64(sizeof runrecord::magic) || std::memcmp(fixed, runrecord::magic, sizeof runrecord::magic) != 0) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "not a Mavle run record"));
        return false;
    }
    // Only the two bytes of the format are needed so far: an unknown format is named as such
    // before a missing rest is complained of.
    if (got < qint64(sizeof runrecord::magic) + 2) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "the record is cut off in its header"));
        return false;
    }
    const std::uint8_t *at = fixed + sizeof runrecord::magic;
    m_header.format = get16(at);
    if (m_header.format == 0) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "format version 0 is no record format"));
        return false;
    }
    if (m_header.format > runrecord::formatVersion) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "written in record format %1, newer than this program's %2"))
                      .arg(m_header.format)
                      .arg(runrecord::formatVersion);
        return false;
    }
    if (got < qint64(sizeof fixed)) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "the record is cut off in its header"));
        return false;
    }
    m_header.yardSize = at[2];
    m_header.controls = at[3];
    const std::uint16_t versionBytes = get16(at + 4);
    if (m_header.yardSize < 1 || m_header.yardSize > runrecord::mostCars) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "a yard of %1 cars, where a yard has 1 to %2")).arg(m_header.yardSize).arg(runrecord::mostCars);
        return false;
    }
    // A control's number is its bit in the masks of each frame, so a record with another count of
    // controls could not be read reliably.
    if (m_header.controls != int(controlCount)) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "%1 controls a frame, where this program has %2")).arg(m_header.controls).arg(controlCount);
        return false;
    }
    // Must come before the read, as the buffer holds only longestVersion bytes.
    if (versionBytes > runrecord::longestVersion) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "a program version of %1 bytes, longer than %2")).arg(versionBytes).arg(runrecord::longestVersion);
        return false;
    }
    char version[runrecord::longestVersion];
    if (!readBytes(version, versionBytes)) {
        m_error = text(QT_TRANSLATE_NOOP("RunRecord", "the record is cut off in its header"));
        return false;
    }
    m_header.programVersion = QString::fromUtf8(version, versionBytes);
    m_done = false;
    return true;
}

RecordReader::Result RecordReader::bad(const QString &reason)
{
    m_done = true;
    // m_frames counts the whole frames read, so the faulty one is the next: after 41 good frames
    // it is frame 42.
    m_error = text(QT_TRANSLATE_NOOP("RunRecord", "frame %1: %2")).arg(m_frames + 1).arg(reason);
    return Bad;
}

RecordReader::Result RecordReader::cutOff()
{
    m_done = true;
    m_error = text(QT_TRANSLATE_NOOP("RunRecord", "the record is cut off in frame %1")).arg(m_frames + 1);
    return CutOff;
}

RecordReader::Result RecordReader::next(Input &input)
{
    // Also the answer to a call after End or CutOff.
    if (m_done)
        return Bad;
    std::uint8_t tag = 0;
    // The end has a tag of its own, so a file that just stops between two frames counts as cut
    // off, not as ended.
    if (!readBytes(&tag, 1))
        return cutOff();
    if (tag == std::uint8_t(runrecord::Tag::End)) {
        m_done = true;
        return End;
    }
    if (tag != std::uint8_t(runrecord::Tag::Frame))
        return bad(text(QT_TRANSLATE_NOOP("RunRecord", "an unknown kind of frame (%1)")).arg(tag));

    // The time, the flags, the held controls.
    std::uint8_t fixed[4 + 1 + 8];
    if (!readBytes(fixed, sizeof fixed))
        return cutOff();
    const std::uint32_t frameMs = get32(fixed);
    const std::uint8_t flags = fixed[4];
    const std::uint64_t held = get64(fixed + 5);
    if (frameMs == 0 || frameMs > runrecord::longestFrameMs)
        return bad(text(QT_TRANSLATE_NOOP("RunRecord", "a frame time of %1 ms")).arg(qint32(frameMs)));
    // Flags announce parts that follow, so with an unknown one the start of the next frame could
    // not be relied on.
    if ((flags & ~runrecord::knownFlags) != 0)
        return bad(text(QT_TRANSLATE_NOOP("RunRecord", "unknown flags %1")).arg(flags));
    if ((held & ~allControls) != 0)
        return bad(text(QT_TRANSLATE_NOOP("RunRecord", "a control beyond the %1 this program has")).arg(controlCount));

    // From here on a failure can leave the caller's input half filled; it is complete only when
    // Frame is returned.
    input = Input{};
    input.frameMs = int(frameMs);
    // One float follows for each set bit, lowest first: a mask of binary 101 brings two floats,
    // for controls 0 and 2.
    for (std::size_t i = 0; i < controlCount; ++i) {
        if ((held & (std::uint64_t(1) << i)) == 0)
            continue;
        std::uint8_t bytes[4];
        if (!readBytes(bytes, sizeof bytes))
            return cutOff();
        // Zero is refused too: a control at rest has no bit set and no value.
        const float value = getFloat(bytes);
        // NaN fails both comparisons.
        if (!(value > 0.0f && value <= 1.0f))
            return bad(text(QT_TRANSLATE_NOOP("RunRecord", "a control at %1, outside 0 to 1")).arg(double(value)));
        input.controls.set(Control(i), value);
    }
    if ((flags & runrecord::HasCamera) != 0) {
        std::uint8_t bytes[5 * 4];
        if (!readBytes(bytes, sizeof bytes))
            return cutOff();
        float motion[5];
        for (std::size_t i = 0; i < 5; ++i) {
            motion[i] = getFloat(bytes + 4 * i);
            // Negated so that NaN, for which the comparison is false, is refused as well.
            if (!(std::fabs(motion[i]) <= runrecord::mostCameraMotion))
                return bad(text(QT_TRANSLATE_NOOP("RunRecord", "a camera motion of %1")).arg(double(motion[i])));
        }
        // Passed on only once all five values have been checked.
        input.camera.drag(motion[0], motion[1]);
        input.camera.pan(motion[2], motion[3]);
        input.camera.wheel(motion[4]);
    }
    if ((flags & runrecord::CameraHome) != 0)
        input.camera.home();
    if ((flags & runrecord::HasCommands) != 0) {
        std::uint8_t bytes[8];
        if (!readBytes(bytes, sizeof bytes))
            return cutOff();
        const std::uint64_t commands = get64(bytes);
        // An empty set is refused: a frame without commands leaves the flag clear.
        if (commands == 0 || (commands & ~allControls) != 0)
            return bad(text(QT_TRANSLATE_NOOP("RunRecord", "commands %1 that this program does not have")).arg(commands, 0, 16));
        for (std::size_t i = 0; i < controlCount; ++i) {
            if ((commands & (std::uint64_t(1) << i)) != 0 && kindOf(Control(i)) != ControlKind::Command)
                return bad(text(QT_TRANSLATE_NOOP("RunRecord", "commands %1 that this program does not have")).arg(commands, 0, 16));
        }
        input.commands = Commands::fromBits(commands);
    }
    // Cleared for each frame, so that a new yard is told only with the frame that carries it.
    m_newYard = 0;
    if ((flags & runrecord::NewYard) != 0) {
        std::uint8_t cars = 0;
        if (!readBytes(&cars, 1))
            return cutOff();
        if (cars < 1 || cars > runrecord::mostCars)
            return bad(text(QT_TRANSLATE_NOOP("RunRecord", "a new yard of %1 cars, where a yard has 1 to %2"))
                           .arg(cars)
                           .arg(runrecord::mostCars));
        m_newYard = cars;
    }
    // Counted only when whole, which the frame numbers in bad() and cutOff() rely on.
    ++m_frames;
    return Frame;
}

std::optional<RecordSummary> examineRecord(const QString &path, QString &refusal)
{
    // Returns nullopt, so that each refusal below sets its reason and leaves in one statement.
    const auto refuse = [&refusal, &path](const QString &reason) {
        refusal = QStringLiteral("%1: %2").arg(path, reason);
        return std::nullopt;
    };
    QFile file(path);
    if (QFileInfo(path).isDir())
        return refuse(text(QT_TRANSLATE_NOOP("RunRecord", "a folder, not a record")));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    RecordReader reader(file);
    if (!reader.readHeader())
        return refuse(reader.error());
    RecordSummary summary;
    summary.header = reader.header();
    Input input;
    for (;;) {
        const RecordReader::Result result = reader.next(input);
        if (result == RecordReader::Bad)
            return refuse(reader.error());
        if (result != RecordReader::Frame) {
            // A cut-off record is not refused: its whole frames still count, and the summary keeps
            // the reason.
            if (result == RecordReader::CutOff)
                summary.cutOff = reader.error();
            break;
        }
        ++summary.frames;
        summary.totalMs += input.frameMs;
    }
    // A record cut off within its first frame has nothing to offer, so here the cut-off does
    // become the refusal.
    if (summary.frames == 0)
        return refuse(summary.cutOff.isEmpty() ? text(QT_TRANSLATE_NOOP("RunRecord", "the record holds no frame")) : summary.cutOff);
    return summary;
}
