#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RecordReader.h"
#include "app/Settings.h"
#include "app/RunController.h"
#include "support/ViewDriver.h"
#include "world/RoundClock.h"
#include "world/Scene.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each round that sets a new best time for its yard's size is kept as a
// record in the data folder, one per size, and replaced only by a better
// one, across runs of the program; the kept round plays again to the yard
// cleared, in the same time, and a replay keeps no best of its own.
class BestRoundTest : public QObject
{
    Q_OBJECT

private slots:
    void keptAndReplacedOnlyByABetterOne();

private:
    // A run of the program, started with the best times kept so far: the
    // car's route, with so many frames of waiting, the crane's clock
    // running, between reaching the car and carrying it. The round's time.
    double playRound(const QString &folder, const std::map<int, double> &best, int waitFrames, bool &beaten);
};

double BestRoundTest::playRound(const QString &folder, const std::map<int, double> &best, int waitFrames,
                                bool &beaten)
{
    MainWindow window;
    window.run()->recorder().keepBestRounds(folder);
    window.run()->setBestTimes(best);
    QSignalSpy beats(window.run(), &RunController::bestTimeBeaten);
    if (!QTest::qWaitForWindowExposed(&window) || !QTest::qWaitFor([&window] { return window.view()->scene(); }, 30000))
        return -1.0;
    ViewDriver driver(*window.view());
    driver.driveToTheCar();
    driver.hold({}, waitFrames);
    driver.carryToTheCompactor();
    beaten = beats.count() == 1;
    return window.run()->round().state() == RoundClock::Finished ? window.run()->round().time() : -1.0;
}

void BestRoundTest::keptAndReplacedOnlyByABetterOne()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString folder = data.filePath(QStringLiteral("Mavle"));
    const QString kept = runrecord::bestRoundPath(folder, 1);

    // The first round cleared is the best so far.
    bool beaten = false;
    const double slow = playRound(folder, {}, 100, beaten);
    QVERIFY(slow > 0.0);
    QVERIFY(beaten);
    const QByteArray first = contentsOf(kept);
    QVERIFY2(!first.isEmpty(), qPrintable(kept));
    // The round under way was recorded beside it, and is gone with the run.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});

    // A slower round after a restart keeps the kept one as it was.
    const double slower = playRound(folder, {{1, slow}}, 200, beaten);
    QVERIFY(slower > slow);
    QVERIFY(!beaten);
    QCOMPARE(contentsOf(kept), first);

    // Forgetting the settings leaves the best rounds.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data.filePath(QStringLiteral("config"))));
    {
        const Settings forgotten(true);
        QVERIFY(!forgotten.bestTime(1));
    }
    QCOMPARE(contentsOf(kept), first);

    // A faster one replaces it.
    const double fast = playRound(folder, {{1, slow}}, 0, beaten);
    QVERIFY(fast > 0.0 && fast < slow);
    QVERIFY(beaten);
    const QByteArray better = contentsOf(kept);
    QVERIFY(!better.isEmpty());
    QVERIFY(better != first);
    QString refusal;
    const std::optional<RecordSummary> summary = examineRecord(kept, refusal);
    QVERIFY2(summary, qPrintable(refusal));
    QCOMPARE(summary->header.yardSize, 1);
    QVERIFY(summary->cutOff.isEmpty());

    // The kept round plays again to the yard cleared, in its time, and the
    // status follows the replay to its end; the replay keeps no best.
    MainWindow window;
    RunController *run = window.run();
    run->recorder().keepBestRounds(folder);
    run->replay(kept, *summary);
    QSignalSpy beats(run, &RunController::bestTimeBeaten);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.view()->scene(), 30000);
    QCOMPARE(run->replayer().state(), ReplayPlayer::Replaying);
    for (int i = 0; i < 20; ++i)
        run->runFrame(ViewDriver::routeFrameMs);
    const QStringList playing = window.view()->help().statusLines();
    QVERIFY2(playing.filter(QRegularExpression(QStringLiteral("^Replay: 0:0\\d of \\d+:\\d\\d$"))).size() == 1,
             qPrintable(playing.join(QLatin1String(" | "))));

    // While it plays: P pauses the replay and resumes it, the camera keys
    // choose the camera, and Ctrl+N starts no yard of the viewer's.
    QWidget *view = window.view();
    const Scene *yard = window.view()->scene();
    QTest::keyClick(view, Qt::Key_P);
    QVERIFY(run->isPaused());
    const std::int64_t pausedAt = run->replayer().playedMs();
    for (int i = 0; i < 20; ++i)
        run->runFrame(ViewDriver::routeFrameMs);
    QCOMPARE(run->replayer().playedMs(), pausedAt);
    QTest::keyClick(view, Qt::Key_P);
    QVERIFY(!run->isPaused());
    QTest::keyPress(view, Qt::Key_2, Qt::NoModifier);
    run->runFrame(ViewDriver::routeFrameMs);
    run->runFrame(ViewDriver::routeFrameMs);
    QTest::keyRelease(view, Qt::Key_2, Qt::NoModifier);
    QCOMPARE(window.view()->scene()->activeCameraIndex(), YardReport::Front);
    QTest::keyPress(view, Qt::Key_1, Qt::NoModifier);
    run->runFrame(ViewDriver::routeFrameMs);
    run->runFrame(ViewDriver::routeFrameMs);
    QTest::keyRelease(view, Qt::Key_1, Qt::NoModifier);
    QCOMPARE(window.view()->scene()->activeCameraIndex(), YardReport::Overview);
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window.view()->scene(), yard);
    QVERIFY(run->replayer().playedMs() > pausedAt);
    for (int i = 0; i < 100000 && run->replayer().state() == ReplayPlayer::Replaying; ++i)
        run->runFrame(ViewDriver::routeFrameMs);
    QCOMPARE(run->replayer().state(), ReplayPlayer::ReplayEnded);
    QCOMPARE(run->replayer().playedMs(), summary->totalMs);
    QCOMPARE(run->round().state(), RoundClock::Finished);
    QCOMPARE(run->round().time(), fast);
    QCOMPARE(window.view()->scene()->transferState(), Scene::InCompactor);
    QCOMPARE(beats.count(), 0);
    const QStringList ended = window.view()->help().statusLines();
    QVERIFY2(ended.filter(QRegularExpression(QStringLiteral("^Replay ended \\(\\d+:\\d\\d\\)$"))).size() == 1,
             qPrintable(ended.join(QLatin1String(" | "))));
    // The yard stands as the run left it.
    const QMatrix4x4 hook = window.view()->scene()->crane().hook()->worldMatrix();
    for (int i = 0; i < 50; ++i)
        run->runFrame(ViewDriver::routeFrameMs);
    QCOMPARE(window.view()->scene()->crane().hook()->worldMatrix(), hook);
    QCOMPARE(contentsOf(kept), better);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});
}

QTEST_MAIN(BestRoundTest)
#include "BestRoundTest.moc"
