/*
 * Tests the run record, the file that keeps the inputs of a run, from both its ends. Small helpers
 * build records in memory through RecordWriter, and the tests then read them back with
 * RecordReader, or put them in a temporary folder and give the path to examineRecord. Damaged
 * records are made by overwriting single bytes at offsets worked out below, so those offsets, the
 * version text in the helper header and the writer's layout must change together. The later tests
 * write through an open RecordWriter to a real file, replay a recorded route on fresh scenes and
 * run the fuzzer's inputs.
 */
#include "app/RecordReader.h"
#include "app/RecordWriter.h"
#include "support/Compare.h"
#include "support/KeepingDriver.h"
#include "support/Skip.h"
#include "support/SmallDisk.h"
#include "support/YardDriver.h"
#include "world/CarLayout.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The version text must stay five bytes long: headerBytes below counts it, and every offset after
// it would move with a longer or shorter one.
runrecord::Header header(int cars = 1)
{
    runrecord::Header kept;
    kept.programVersion = QStringLiteral("1.2.3");
    kept.yardSize = cars;
    return kept;
}

// Copies the bytes, so the array stays valid after the vector is gone. The cast only changes the
// pointer's type, as QByteArray takes char.
QByteArray toArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Builds a record in memory with the writer's own append functions, in the order a file has them:
// header, frames, end. An empty list of frames gives a header followed directly by the end.
Bytes recordOf(const std::vector<Input> &frames, bool withEnd = true, const runrecord::Header &kept = header())
{
    Bytes bytes;
    RecordWriter::appendHeader(bytes, kept);
    for (const Input &frame : frames)
        RecordWriter::appendFrame(bytes, frame);
    if (withEnd)
        RecordWriter::appendEnd(bytes);
    return bytes;
}

// A frame in which only time passes: no control held, no command, no camera motion. It takes 14
// bytes in a record, which the file sizes further down count on.
Input frameOf(int ms)
{
    Input input;
    input.frameMs = ms;
    return input;
}

// Overwrites four bytes in place, lowest byte first, whatever the machine's own order. 3600001 is
// 0x36EE81 and so goes in as 81 EE 36 00. The vector must already reach to at + 4, since nothing
// here makes it longer.
void put32(Bytes &bytes, std::size_t at, std::uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes[at + i] = std::uint8_t(value >> (8U * i));
}

// Copying the bytes keeps the exact pattern, also for NaN and the infinities, and avoids reading a
// float through a pointer to another type, which the language leaves undefined.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Returns the full path, or an empty string when the file does not open or takes fewer bytes than
// given. The file closes as the function returns, so the caller can open it again by its path.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Where a one-frame record's first frame starts, and its first control's
// value (a frame with Drive held alone).
constexpr std::size_t headerBytes = 8 + 2 + 1 + 1 + 2 + 5;
// With the 19 bytes of header, the frame's kind is at 19, its time at 20 to 23, the flags at 24,
// the mask of held controls at 25 to 32 and the first value at 33. This holds for the first frame
// alone, and for the value only if a control is held.
constexpr std::size_t frameMsAt = headerBytes + 1;
constexpr std::size_t flagsAt = frameMsAt + 4;
constexpr std::size_t heldAt = flagsAt + 1;
constexpr std::size_t firstValueAt = heldAt + 8;

// Appends the node's world matrix and then those of its children, depth first. Two scenes of the
// same build give the same order, so equal indexes mean the same node. The vector is not emptied
// here; the caller does that between frames.
void collect(const AbstractObject &node, std::vector<QMatrix4x4> &matrices)
{
    matrices.push_back(node.worldMatrix());
    for (const AbstractObject *child : node.children())
        collect(*child, matrices);
}

} // namespace

// QTest keeps a table's columns as QVariant, so a type of our own must be known to the meta-type
// system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(Input)
Q_DECLARE_METATYPE(Bytes)

class RunRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a function with the one of the same name ending in _data, and runs it once for
    // each row added there. Renaming one of a pair without the other leaves the test without its
    // rows.
    void aFrameReadsBackFieldForField_data();
    void aFrameReadsBackFieldForField();
    void theHeaderReadsBack_data();
    void theHeaderReadsBack();
    void aBadRecordIsRefusedInOneLine_data();
    void aBadRecordIsRefusedInOneLine();
    void aCutOffRecordPlaysAsFarAsItGoes_data();
    void aCutOffRecordPlaysAsFarAsItGoes();
    void aRecordedRoutePlaysTheSameYardAgain();
    void theWriterKeepsASecondThenWritesItOut();
    void aFullDiskEndsTheRecordOnAWholeFrame();
    void aFuzzedInputReadsSafely_data();
    void aFuzzedInputReadsSafely();
};

void RunRecordTest::aFrameReadsBackFieldForField_data()
{
    QTest::addColumn<Input>("frame");
    // The new yard is not part of Input: it goes to appendFrame as an argument of its own and
    // comes back from the reader. 0 stands for a frame that starts none.
    QTest::addColumn<int>("newYard");
    QTest::newRow("frame time, 1 ms") << frameOf(1) << 0;
    QTest::newRow("frame time, 16 ms") << frameOf(16) << 0;
    QTest::newRow("frame time, a stall of a minute") << frameOf(60000) << 0;
    QTest::newRow("frame time, the longest") << frameOf(int(runrecord::longestFrameMs)) << 0;
    // One row for each control, so that a bit or value put in the wrong place shows up under that
    // control's number.
    for (std::size_t c = 0; c < controlCount; ++c) {
        Input held = frameOf(16);
        held.controls.set(Control(c), 1.0f);
        QTest::addRow("control %d held", int(c)) << held << 0;
    }
    Input half = frameOf(17);
    half.controls.set(Control::SlewLeft, 0.3f);
    half.controls.set(Control::BoomDown, 0.0001f);
    half.controls.set(Control::WheelZoom, 0.5f);
    QTest::newRow("controls half way, first and last") << half << 0;
    Input all = frameOf(16);
    // Each control gets a different value, from 1 / controlCount up to exactly 1, so two values
    // exchanged in the file cannot pass unnoticed. None is 0, which would count as not held.
    for (std::size_t c = 0; c < controlCount; ++c)
        all.controls.set(Control(c), float(c + 1) / float(controlCount));
    QTest::newRow("every control") << all << 0;
    Input drag = frameOf(16);
    drag.camera.drag(0.125f, -0.0625f);
    QTest::newRow("camera drag") << drag << 0;
    Input pan = frameOf(16);
    pan.camera.pan(-0.3f, 0.7f);
    QTest::newRow("camera pan") << pan << 0;
    Input wheel = frameOf(16);
    wheel.camera.wheel(-2.5f);
    QTest::newRow("camera wheel") << wheel << 0;
    Input home = frameOf(16);
    home.camera.home();
    QTest::newRow("camera home") << home << 0;
    Input motion = frameOf(16);
    // Values such as 1e-7 have no exact decimal form, and they would come back changed if the
    // record kept them as rounded text or in a coarser unit.
    motion.camera.drag(1e-7f, 3.0f);
    motion.camera.pan(2.0f, -1e-3f);
    motion.camera.wheel(1.0f);
    motion.camera.home();
    QTest::newRow("all camera motion at once") << motion << 0;
    for (std::size_t c = 0; c < controlCount; ++c) {
        // Held controls are left out: only those of kind Command may stand in the set of commands,
        // and the reader refuses a record that has others there.
        if (kindOf(Control(c)) != ControlKind::Command)
            continue;
        Input command = frameOf(16);
        command.commands.add(Control(c));
        QTest::addRow("command %d", int(c)) << command << 0;
    }
    Input commands = frameOf(16);
    commands.commands.add(Control::NewYard);
    commands.commands.add(Control::Pause);
    commands.commands.add(Control::Help);
    QTest::newRow("new yard, pause and help at once") << commands << 0;
    QTest::newRow("a new yard of one car") << commands << 1;
    QTest::newRow("a new yard of the most cars") << frameOf(16) << CarLayout::maxCars;
}

// Each field goes into the file and comes out as it went in, to the bit,
// between two other frames that must stay as they were.
void RunRecordTest::aFrameReadsBackFieldForField()
{
    QFETCH(Input, frame);
    QFETCH(int, newYard);
    Input before = frameOf(5);
    // Drive is held here and the frame after has nothing held. Since the same Input receives all
    // three, a reader that left old fields standing would be caught by the comparison with the
    // last frame.
    before.controls.set(Control::Drive, 1.0f);
    const Input after = frameOf(7);
    Bytes written;
    RecordWriter::appendHeader(written, header());
    RecordWriter::appendFrame(written, before);
    RecordWriter::appendFrame(written, frame, newYard);
    RecordWriter::appendFrame(written, after);
    RecordWriter::appendEnd(written);
    QByteArray bytes = toArray(written);
    // The buffer works on the array itself and does not own it, so the array must outlive both the
    // buffer and the reader.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    RecordReader reader(buffer);
    QVERIFY2(reader.readHeader(), qPrintable(reader.error()));
    Input read;
    QCOMPARE(reader.next(read), RecordReader::Frame);
    QVERIFY(runrecord::sameFrame(read, before));
    QCOMPARE(reader.next(read), RecordReader::Frame);
    QVERIFY(runrecord::sameFrame(read, frame));
    QCOMPARE(reader.newYard(), newYard);
    QCOMPARE(read.frameMs, frame.frameMs);
    QCOMPARE(read.commands.bits(), frame.commands.bits());
    QCOMPARE(read.camera.homeAsked(), frame.camera.homeAsked());
    // Compared by bits because QCOMPARE on floats allows a small difference, which would hide a
    // value that was rounded on its way.
    for (std::size_t c = 0; c < controlCount; ++c)
        QVERIFY(sameBits(read.controls.value(Control(c)), frame.controls.value(Control(c))));
    QVERIFY(sameBits(read.camera.dragAcross(), frame.camera.dragAcross()));
    QVERIFY(sameBits(read.camera.dragUp(), frame.camera.dragUp()));
    QVERIFY(sameBits(read.camera.panAcross(), frame.camera.panAcross()));
    QVERIFY(sameBits(read.camera.panUp(), frame.camera.panUp()));
    QVERIFY(sameBits(read.camera.wheelNotches(), frame.camera.wheelNotches()));
    QCOMPARE(reader.next(read), RecordReader::Frame);
    QVERIFY(runrecord::sameFrame(read, after));
    // The new yard belongs to one frame: after a frame that had one, the next must report 0 again.
    QCOMPARE(reader.newYard(), 0);
    QCOMPARE(reader.next(read), RecordReader::End);
    // The end is not counted as a frame.
    QCOMPARE(reader.framesRead(), 3);
}

void RunRecordTest::theHeaderReadsBack_data()
{
    // The version has a varying length, so these rows test that the reader finds the first frame
    // behind it. The offsets above do not hold for these records. 64 bytes is the longest version
    // accepted; the table of bad records has one of 200.
    QTest::addColumn<int>("cars");
    QTest::addColumn<QString>("version");
    QTest::newRow("one car") << 1 << QStringLiteral("0.1.0");
    QTest::newRow("six cars") << 6 << QStringLiteral("2.0.0");
    QTest::newRow("no version") << 3 << QString();
    QTest::newRow("a version of 64 bytes") << 2 << QString(64, QLatin1Char('9'));
}

void RunRecordTest::theHeaderReadsBack()
{
    QFETCH(int, cars);
    QFETCH(QString, version);
    runrecord::Header kept = header(cars);
    kept.programVersion = version;
    // The frame is there so that the record is a complete one, though this test reads no further
    // than the header.
    QByteArray bytes = toArray(recordOf({frameOf(16)}, true, kept));
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    RecordReader reader(buffer);
    QVERIFY2(reader.readHeader(), qPrintable(reader.error()));
    QCOMPARE(reader.header().format, runrecord::formatVersion);
    QCOMPARE(reader.header().yardSize, cars);
    QCOMPARE(reader.header().programVersion, version);
    QCOMPARE(reader.header().controls, int(controlCount));
}

void RunRecordTest::aBadRecordIsRefusedInOneLine_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<QString>("reason");

    Input drive = frameOf(16);
    drive.controls.set(Control::Drive, 1.0f);
    // The record most rows start from: 19 bytes of header, one frame of 18 with Drive held, and
    // the end, 38 bytes in all. Each row changes its own copy in one place, so the reason expected
    // can come from that change alone.
    const Bytes good = recordOf({drive});

    QTest::newRow("empty") << Bytes{} << QStringLiteral("the file is empty");
    // The text holds zero bytes, so its length must come from sizeof and not from a search for the
    // terminator. The 1 taken off is the terminator the compiler adds.
    const char picture[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    QTest::newRow("a picture") << Bytes(picture, picture + sizeof picture - 1)
                               << QStringLiteral("not a Mavle run record");
    QTest::newRow("a few bytes") << Bytes{'M', 'A'} << QStringLiteral("not a Mavle run record");
    Bytes newer = good;
    // Byte 8 is the low half of the two-byte format version that follows the eight bytes at the
    // start. The high half stays 0, so the reader sees 7.
    newer[8] = 7;
    QTest::newRow("a newer format") << newer << QStringLiteral("written in record format 7, newer than this program's 1");
    Bytes zeroFormat = good;
    zeroFormat[8] = 0;
    QTest::newRow("format 0") << zeroFormat << QStringLiteral("format version 0 is no record format");
    Bytes noCars = good;
    noCars[10] = 0;
    QTest::newRow("a yard of no car") << noCars << QStringLiteral("a yard of 0 cars, where a yard has 1 to %1").arg(CarLayout::maxCars);
    Bytes manyCars = good;
    manyCars[10] = std::uint8_t(CarLayout::maxCars + 1);
    QTest::newRow("a yard of one car too many")
        << manyCars << QStringLiteral("a yard of %1 cars, where a yard has 1 to %2").arg(CarLayout::maxCars + 1).arg(CarLayout::maxCars);
    Bytes controls = good;
    controls[11] = 99;
    QTest::newRow("99 controls a frame") << controls
                                         << QStringLiteral("99 controls a frame, where this program has %1").arg(controlCount);
    Bytes longVersion = good;
    // Only the length is changed, and the file has nowhere near 200 bytes left. The reason must
    // still be the length itself, not a record cut short.
    longVersion[12] = 200;
    QTest::newRow("a version of 200 bytes") << longVersion
                                            << QStringLiteral("a program version of 200 bytes, longer than 64");
    Bytes zeroMs = good;
    put32(zeroMs, frameMsAt, 0);
    QTest::newRow("frame time 0") << zeroMs << QStringLiteral("frame 1: a frame time of 0 ms");
    Bytes negativeMs = good;
    // Stored as 0xFFFFFFF0. The reason has to show -16 again, so the reader must take the field as
    // signed.
    put32(negativeMs, frameMsAt, std::uint32_t(-16));
    QTest::newRow("frame time -16") << negativeMs << QStringLiteral("frame 1: a frame time of -16 ms");
    Bytes hourMs = good;
    // The longest frame time is 3600000 ms, an hour, and is itself accepted: the table of good
    // frames has it. One more is refused.
    put32(hourMs, frameMsAt, runrecord::longestFrameMs + 1);
    QTest::newRow("frame time over an hour") << hourMs << QStringLiteral("frame 1: a frame time of 3600001 ms");
    Bytes tag = good;
    tag[headerBytes] = 9;
    QTest::newRow("an unknown kind of frame") << tag << QStringLiteral("frame 1: an unknown kind of frame (9)");
    Bytes flags = good;
    flags[flagsAt] = 0x80;
    QTest::newRow("unknown flags") << flags << QStringLiteral("frame 1: unknown flags 128");
    Bytes beyond = good;
    // The mask is stored lowest byte first, so the top bit of its eighth byte is bit 63, far past
    // the last control.
    beyond[heldAt + 7] = 0x80;
    QTest::newRow("a control beyond the last")
        << beyond << QStringLiteral("frame 1: a control beyond the %1 this program has").arg(controlCount);
    // Replaces Drive's value and leaves its bit in the mask set, so the frame still promises a
    // value and the reader has to judge it.
    const auto withValue = [&good](float value) {
        Bytes bytes = good;
        put32(bytes, firstValueAt, bitsOf(value));
        return bytes;
    };
    QTest::newRow("a control at 1.5") << withValue(1.5f) << QStringLiteral("frame 1: a control at 1.5, outside 0 to 1");
    QTest::newRow("a control at -1") << withValue(-1.0f) << QStringLiteral("frame 1: a control at -1, outside 0 to 1");
    // A control at 0 has no bit in the mask and no value in the frame. A written 0 therefore
    // contradicts its own bit, and is refused although 1 is allowed.
    QTest::newRow("a control at 0") << withValue(0.0f) << QStringLiteral("frame 1: a control at 0, outside 0 to 1");
    // NaN compares false with everything, so a test for being below 0 or above 1 would let it
    // through. This row holds the reader to a test that fails for NaN too.
    QTest::newRow("a control at NaN") << withValue(std::numeric_limits<float>::quiet_NaN())
                                      << QStringLiteral("frame 1: a control at nan, outside 0 to 1");
    QTest::newRow("a control at infinity") << withValue(std::numeric_limits<float>::infinity())
                                           << QStringLiteral("frame 1: a control at inf, outside 0 to 1");
    Input drag = frameOf(16);
    drag.camera.drag(0.5f, 0.5f);
    Bytes infiniteDrag = recordOf({drag});
    // No control is held in this frame, so no values follow the mask and the camera's motion
    // starts right behind it: the drag across at heldAt + 8, the drag up four bytes later.
    put32(infiniteDrag, heldAt + 8, bitsOf(-std::numeric_limits<float>::infinity()));
    QTest::newRow("an infinite drag") << infiniteDrag << QStringLiteral("frame 1: a camera motion of -inf");
    Bytes nanDrag = recordOf({drag});
    put32(nanDrag, heldAt + 12, bitsOf(std::numeric_limits<float>::quiet_NaN()));
    QTest::newRow("a drag of NaN") << nanDrag << QStringLiteral("frame 1: a camera motion of nan");
    Input pause = frameOf(16);
    pause.commands.add(Control::Pause);
    // Nothing is held here either, so the commands follow the mask directly. Pause has bit 22,
    // which is 400000 in hexadecimal; setting bit 0 as well gives the 400001 of the reason.
    Bytes heldCommand = recordOf({pause});
    heldCommand[heldAt + 8] |= 1; // Drive, which is held, not pressed
    QTest::newRow("a held control as a command") << heldCommand
                                                 << QStringLiteral("frame 1: commands 400001 that this program does not have");
    // Built by hand without an end, so that the last byte is the new yard's number of cars and can
    // be set through back().
    Bytes noYard;
    RecordWriter::appendHeader(noYard, header());
    RecordWriter::appendFrame(noYard, frameOf(16), 1);
    noYard.back() = 0;
    QTest::newRow("a new yard of no car") << noYard
                                          << QStringLiteral("frame 1: a new yard of 0 cars, where a yard has 1 to %1")
                                                 .arg(CarLayout::maxCars);
    QTest::newRow("no frame") << recordOf({}) << QStringLiteral("the record holds no frame");
    Bytes badLater = recordOf({drive, drive, drive});
    // The length of one frame is what remains of the good record without header and end: 38 - 1 -
    // 19 = 18. The third frame's time is then at 20 + 2 * 18 = 56. The first two frames are whole,
    // so the reason must count up to 3.
    const std::size_t frameBytes = (good.size() - 1 - headerBytes);
    put32(badLater, frameMsAt + 2 * frameBytes, 0);
    QTest::newRow("frame time 0 in the third frame") << badLater << QStringLiteral("frame 3: a frame time of 0 ms");
}

// A record is outside input: each kind of bad file is refused with the one
// line that names the file and the reason, before anything plays.
void RunRecordTest::aBadRecordIsRefusedInOneLine()
{
    QFETCH(Bytes, bytes);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = writeFile(folder, QStringLiteral("bad.mavlerun"), toArray(bytes));
    QVERIFY(!path.isEmpty());
    QString refusal;
    QVERIFY(!examineRecord(path, refusal));
    // Compared as a whole, not searched for a part, so a change to the wording of a reason has to
    // be made in the table too.
    QCOMPARE(refusal, QStringLiteral("%1: %2").arg(path, reason));
    QVERIFY(!refusal.contains(QLatin1Char('\n')));
}

void RunRecordTest::aCutOffRecordPlaysAsFarAsItGoes_data()
{
    // The cut is counted in bytes from the end of the file, so the end's one byte is always the
    // first to go.
    QTest::addColumn<int>("cut");
    QTest::addColumn<int>("frames");
    // Each frame of the record below is 1 + 4 + 1 + 8 + 4 bytes; the end is
    // one more.
    QTest::newRow("no end") << 1 << 3;
    // Takes the end and two of the four bytes of the last value. A frame that is only partly there
    // does not count, which leaves 2.
    QTest::newRow("in the last frame's value") << 3 << 2;
    QTest::newRow("in the last frame's time") << 1 + 4 + 14 << 2;
    // Takes the end and two whole frames of 18 bytes. The cut falls exactly between frames, and
    // the record still counts as cut off because no end follows.
    QTest::newRow("after the first frame") << 1 + 2 * 18 << 1;
}

void RunRecordTest::aCutOffRecordPlaysAsFarAsItGoes()
{
    QFETCH(int, cut);
    QFETCH(int, frames);
    Input drive = frameOf(16);
    drive.controls.set(Control::Drive, 1.0f);
    QByteArray bytes = toArray(recordOf({drive, drive, drive}));
    bytes.chop(cut);
    QTemporaryDir folder;
    const QString path = writeFile(folder, QStringLiteral("cut.mavlerun"), bytes);
    QString refusal;
    // A record cut off is no refusal: it gives a summary of the whole frames, with cutOff saying
    // where it stops.
    const std::optional<RecordSummary> summary = examineRecord(path, refusal);
    QVERIFY2(summary, qPrintable(refusal));
    QCOMPARE(summary->frames, frames);
    QCOMPARE(summary->totalMs, 16 * frames);
    // Names the first frame that is not whole. With only the end missing all three frames count,
    // so the text speaks of frame 4.
    QCOMPARE(summary->cutOff, QStringLiteral("the record is cut off in frame %1").arg(frames + 1));

    // A whole one says nothing of the kind.
    const QString whole = writeFile(folder, QStringLiteral("whole.mavlerun"), toArray(recordOf({drive, drive, drive})));
    const std::optional<RecordSummary> wholeSummary = examineRecord(whole, refusal);
    QVERIFY(wholeSummary);
    QCOMPARE(wholeSummary->frames, 3);
    QVERIFY(wholeSummary->cutOff.isEmpty());
}

// The car's whole route, written to a file as the run goes and read back a
// frame at a time, takes a fresh yard through the same states to the bit.
void RunRecordTest::aRecordedRoutePlaysTheSameYardAgain()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("route.mavlerun"));
    Scene played;
    KeepingDriver driver(played);
    RecordWriter writer;
    QVERIFY2(writer.open(path, header()), qPrintable(writer.error()));
    // One frame runs before the driving starts, as in the route test, and it is part of the record
    // like the others.
    driver.frame(YardDriver::routeFrameMs);
    driver.driveToTheCar();
    driver.carryToTheCompactor();
    for (const Input &value : driver.values())
        writer.write(value);
    // The frames still waiting in memory reach the file only here, along with the end, so this
    // must come before the file is read.
    writer.finish();
    QCOMPARE(played.transferState(), Scene::InCompactor);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    RecordReader reader(file);
    QVERIFY(reader.readHeader());
    // Two fresh scenes run side by side, one on the inputs read from the file and one on those
    // kept in memory. Each has its own FramePasses, so nothing can pass from one run to the other.
    Scene again;
    Scene kept;
    FramePasses againPasses;
    FramePasses keptPasses;
    std::vector<QMatrix4x4> a;
    std::vector<QMatrix4x4> b;
    Input read;
    std::size_t frame = 0;
    while (reader.next(read) == RecordReader::Frame) {
        // Guards the index below, should the file give more frames than were driven.
        QVERIFY(frame < driver.values().size());
        againPasses.run(again, read);
        keptPasses.run(kept, driver.values()[frame]);
        a.clear();
        b.clear();
        collect(again, a);
        collect(kept, b);
        QCOMPARE(a.size(), b.size());
        // Checked after every frame and not just at the end, so a failure names the first frame
        // and node where the two part.
        for (std::size_t node = 0; node < a.size(); ++node)
            QVERIFY2(sameBits(a[node], b[node]), qPrintable(QStringLiteral("frame %1, node %2").arg(frame).arg(node)));
        ++frame;
    }
    // The loop ends on any result but a frame, so a reader that stopped early would leave it
    // without a complaint. The count shows that every frame was played.
    QCOMPARE(frame, driver.values().size());
    QCOMPARE(again.transferState(), Scene::InCompactor);
}

// Frames wait in memory until they add up to a second of play, then reach
// the file together, whole.
void RunRecordTest::theWriterKeepsASecondThenWritesItOut()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("run.mavlerun"));
    RecordWriter writer;
    QVERIFY(writer.open(path, header()));
    // Opening writes the header out at once, so even a run that ends in its first second leaves a
    // file that names its format. A new QFileInfo is made for each check because one object may
    // keep the size it read first.
    const qint64 headerSize = QFileInfo(path).size();
    QCOMPARE(headerSize, qint64(headerBytes));
    // 62 frames of 16 ms make 992 ms, just short of the second. The next brings it to 1008, and
    // all 63 go out together, 14 bytes each.
    for (int i = 0; i < 62; ++i)
        writer.write(frameOf(16));
    QCOMPARE(QFileInfo(path).size(), headerSize);
    writer.write(frameOf(16));
    QCOMPARE(QFileInfo(path).size(), headerSize + 63 * 14);
    writer.write(frameOf(16));
    writer.finish();
    // The 64th frame was still waiting; finish writes it and the one byte of the end.
    QCOMPARE(QFileInfo(path).size(), headerSize + 64 * 14 + 1);
    QString refusal;
    const std::optional<RecordSummary> summary = examineRecord(path, refusal);
    QVERIFY(summary);
    QCOMPARE(summary->frames, 64);
    QVERIFY(summary->cutOff.isEmpty());
}

// A disk that fills: one warning, the record ends on the last whole frame
// that fit, and the frames after it are dropped without a word more.
void RunRecordTest::aFullDiskEndsTheRecordOnAWholeFrame()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Locals go in reverse order, so the writer is destroyed before the disk and the disk before
    // the folder it is mounted on. Keep the declarations in this order.
    const SmallDisk disk(folder.path(), 16, SmallDisk::Writable);
    if (!disk.isMounted())
        MAVLE_SKIP(QStringLiteral("cannot mount a small filesystem: %1").arg(disk.error()));
    const QString path = folder.filePath(QStringLiteral("run.mavlerun"));
    RecordWriter writer;
    QVERIFY(writer.open(path, header()));
    Input all = frameOf(16);
    // With every control held, each frame carries a value for each of them, so the disk fills
    // within the 1000 frames.
    for (std::size_t c = 0; c < controlCount; ++c)
        all.controls.set(Control(c), 0.5f);
    // Set before the writing, as it covers only messages that come later. It takes one message,
    // and the test fails if none arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The record .* stops here, the run goes on: ")));
    for (int i = 0; i < 1000; ++i)
        writer.write(all);
    QVERIFY(writer.failed());
    QVERIFY(!writer.isOpen());
    // Nothing more is said for the frames after.
    for (int i = 0; i < 100; ++i)
        writer.write(all);
    writer.finish();
    QString refusal;
    const std::optional<RecordSummary> summary = examineRecord(path, refusal);
    QVERIFY2(summary, qPrintable(refusal));
    QVERIFY(summary->frames > 0);
    QVERIFY(summary->frames < 1000);
    // Frames of 16 ms go to the file 63 at a time, so what remains after a failed write must be a
    // number of whole batches.
    QCOMPARE(summary->frames % 63, 0);
    // An empty cutOff means the reader met an end, so the record was closed properly although the
    // disk had no room for the next batch.
    QVERIFY2(summary->cutOff.isEmpty(), qPrintable(summary->cutOff));
}

void RunRecordTest::aFuzzedInputReadsSafely_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("real");
    const QDir fuzz(QStringLiteral(MAVLE_FUZZ_DIR));
    const QStringList seeds = QDir(fuzz.filePath(QStringLiteral("seeds"))).entryList(QDir::Files);
    // Without this a wrong folder would give an empty list, and the test would have no seed to
    // run. The folder of found inputs has no such check, as it may well be empty.
    QVERIFY(seeds.size() >= 3);
    for (const QString &seed : seeds)
        QTest::addRow("seed %s", qPrintable(seed)) << fuzz.filePath(QStringLiteral("seeds/") + seed) << true;
    for (const QString &found : QDir(fuzz.filePath(QStringLiteral("found"))).entryList(QDir::Files))
        QTest::addRow("found %s", qPrintable(found)) << fuzz.filePath(QStringLiteral("found/") + found) << false;
}

// The fuzzer's seeds are real records and play; each input it ever found
// failing reads to a refusal or an end, under the sanitizers too.
void RunRecordTest::aFuzzedInputReadsSafely()
{
    QFETCH(QString, path);
    QFETCH(bool, real);
    QString refusal;
    const std::optional<RecordSummary> summary = examineRecord(path, refusal);
    if (real) {
        QVERIFY2(summary, qPrintable(refusal));
        QVERIFY(summary->frames > 0);
    } else {
        // Either outcome will do for these, but a refusal must start with the path, as for other
        // bad records. An empty one would mean that the reading failed without a reason.
        QVERIFY(summary || refusal.startsWith(path + QStringLiteral(": ")));
    }
}

// Runs on a QCoreApplication, without a display: the scenes here are moved and compared but never
// drawn.
QTEST_GUILESS_MAIN(RunRecordTest)
#include "RunRecordTest.moc"
