#include "app/RecordReader.h"
#include "app/RecordWriter.h"
#include "app/ReplayPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A record plays at its own pace by the loop's clock: the frames whose times
// fit into what the loop owes come due in order, at most a stall's worth in
// one frame of the loop, and the debt beyond is dropped; then the replay
// ends with its whole time played.
class ReplayPlayerTest : public QObject
{
    Q_OBJECT

private slots:
    void framesComeDueByTheLoopsClock();
};

void ReplayPlayerTest::framesComeDueByTheLoopsClock()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("run.mavlerun"));
    std::vector<std::uint8_t> bytes;
    runrecord::Header header;
    header.programVersion = QStringLiteral("1");
    header.yardSize = 2;
    RecordWriter::appendHeader(bytes, header);
    constexpr int frames = 20;
    for (int i = 0; i < frames; ++i) {
        Input frame;
        frame.frameMs = 16;
        RecordWriter::appendFrame(bytes, frame, i == 14 ? 3 : 0);
    }
    RecordWriter::appendEnd(bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    file.close();
    QString refusal;
    const std::optional<RecordSummary> summary = examineRecord(path, refusal);
    QVERIFY2(summary, qPrintable(refusal));

    ReplayPlayer player;
    QVERIFY(player.open(path, *summary));
    QCOMPARE(player.firstYardSize(), 2);
    QCOMPARE(player.state(), ReplayPlayer::Replaying);
    Input frame;
    int newYard = 0;
    QVERIFY(player.takeFirst(frame));
    QCOMPARE(player.playedMs(), 16);

    // A stall of a second plays 8 frames, and owes nothing after.
    const auto due = [&player](int elapsedMs, std::vector<int> *newYards = nullptr) {
        player.loopFrameBegins(elapsedMs);
        Input taken;
        int yard = 0;
        int count = 0;
        while (player.takeDue(taken, yard)) {
            ++count;
            if (newYards)
                newYards->push_back(yard);
        }
        return count;
    };
    QCOMPARE(due(1000), ReplayPlayer::mostFramesAtOnce);
    QCOMPARE(due(10), 0);
    QCOMPARE(due(6), 1);
    QCOMPARE(due(40), 2);
    // 8 ms owed: a frame of 16 comes due after 8 more.
    QCOMPARE(due(7), 0);
    std::vector<int> newYards;
    QCOMPARE(due(1), 1);
    QCOMPARE(due(32, &newYards), 2);
    QCOMPARE(newYards, (std::vector<int>{0, 3}));
    QCOMPARE(player.state(), ReplayPlayer::Replaying);
    while (due(16) == 1) {
    }
    QCOMPARE(player.state(), ReplayPlayer::ReplayEnded);
    QCOMPARE(player.playedMs(), summary->totalMs);
    QCOMPARE(player.takeDue(frame, newYard), false);
}

QTEST_GUILESS_MAIN(ReplayPlayerTest)
#include "ReplayPlayerTest.moc"
