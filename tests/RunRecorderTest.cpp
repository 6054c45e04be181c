#include "app/RunRecorder.h"
#include "app/RunRecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// A run that crashes leaves the hidden record of its round under way in the
// data folder; the next run removes it as it starts to keep its own
// rounds. The record of a run that still goes on, however long paused,
// stays, and so does every other file there, the best rounds first.
class RunRecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void leftRoundsRemoved_data();
    void leftRoundsRemoved();

private:
    // The id of a process that has ended.
    static qint64 endedPid();
};

qint64 RunRecorderTest::endedPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), QStringList());
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

void RunRecorderTest::leftRoundsRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stays");

    const qint64 ended = endedPid();
    QVERIFY(ended > 0);
    const QString suffix = QLatin1String(runrecord::suffix);
    QTest::newRow("an ended run's round") << QStringLiteral(".round-%1%2").arg(ended).arg(suffix) << false;
    QTest::newRow("a running one's round") << QStringLiteral(".round-%1%2").arg(::getppid()).arg(suffix) << true;
    QTest::newRow("this run's round") << QStringLiteral(".round-%1%2").arg(QCoreApplication::applicationPid()).arg(suffix)
                                      << true;
    QTest::newRow("a best round") << QStringLiteral("best-1%1").arg(suffix) << true;
    QTest::newRow("another name") << QStringLiteral(".round-%1.txt").arg(ended) << true;
    QTest::newRow("no process's") << QStringLiteral(".round-x%1").arg(suffix) << true;
}

void RunRecorderTest::leftRoundsRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, stays);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("left");
    file.close();

    RunRecorder recorder;
    recorder.keepBestRounds(folder.path());
    QCOMPARE(QFile::exists(path), stays);
}

QTEST_GUILESS_MAIN(RunRecorderTest)
#include "RunRecorderTest.moc"
