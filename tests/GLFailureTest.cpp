#include "app/GLFailure.h"
#include "app/GLWidget.h"
#include "app/RunController.h"
#include "app/MainWindow.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

// The view on a display whose OpenGL cannot run the program. The test runs
// twice, in environments that take the GL away
// (QT_XCB_GL_INTEGRATION=none) or make it too old
// (MESA_GL_VERSION_OVERRIDE=1.1); MAVLE_EXPECTED_GL_FAILURE names what the
// view must then report. Without it only the message is checked.
class GLFailureTest : public QObject
{
    Q_OBJECT

private slots:
    void messageSaysWhatIsNeededAndWhatWasFound();
    void viewReportsOnceAndNeverRunsAFrame();
};

void GLFailureTest::messageSaysWhatIsNeededAndWhatWasFound()
{
    const QString message = glFailureMessage(QStringLiteral("OpenGL 1.1 with GLSL none, renderer test"));
    QVERIFY2(message.contains(QLatin1String("OpenGL 2.1 with GLSL 1.20")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("Found: OpenGL 1.1 with GLSL none, renderer test")), qPrintable(message));
}

void GLFailureTest::viewReportsOnceAndNeverRunsAFrame()
{
    const QString expected = qEnvironmentVariable("MAVLE_EXPECTED_GL_FAILURE");
    if (expected.isEmpty())
        QSKIP("runs where the environment takes the OpenGL away (MAVLE_EXPECTED_GL_FAILURE)");

    MainWindow window;
    GLWidget *view = window.view();
    RunController *run = window.run();
    QSignalSpy failures(view, &GLWidget::glFailed);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 30000);
    const QString found = failures.first().first().toString();
    QVERIFY2(found.contains(expected), qPrintable(QStringLiteral("reported '%1', expected it to say '%2'")
                                                      .arg(found, expected)));

    // Shown, resized, uncovered and asked for frames, the view tries
    // nothing again: no second report, no world, no frame, no picture.
    window.showNormal();
    window.resize(500, 400);
    window.showMaximized();
    run->runFrame(20);
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 1500)
        QTest::qWait(50);
    QCOMPARE(failures.size(), 1);
    QVERIFY(view->scene() == nullptr);
    QCOMPARE(view->framesDrawn(), 0);
    QCOMPARE(run->clock().totalTime(), 0.0f);
}

QTEST_MAIN(GLFailureTest)
#include "GLFailureTest.moc"
