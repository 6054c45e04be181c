#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "support/PressedCodes.h"
#include "support/Skip.h"
#include "world/Scene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

namespace {

QString describeCamera(Camera &camera)
{
    return QStringLiteral("%1 x %2").arg(camera.width()).arg(camera.height());
}

// Waits until the view has drawn its first picture and then nothing for half
// a second: the window manager's showing, maximizing and uncovering are over.
bool waitUntilStill(GLWidget &view)
{
    QElapsedTimer wall;
    wall.start();
    int drawn = view.framesDrawn();
    QElapsedTimer still;
    still.start();
    while (wall.elapsed() < 20000) {
        QTest::qWait(20);
        if (view.framesDrawn() != drawn || drawn == 0) {
            drawn = view.framesDrawn();
            still.restart();
        } else if (still.elapsed() >= 500) {
            return true;
        }
    }
    return false;
}

} // namespace

// The view as the program runs it: inside the main window.
class GLWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void worldExistsAfterTheFirstFrameWithItsOverviewCamera();
    void viewKeepsRunningFrames();
    void resizeReachesAllThreeCameras();
    void pictureFillsTheViewInDevicePixels();
    void keyEventsReachTheKeyboardState_data();
    void keyEventsReachTheKeyboardState();
    void quickTapsReachOneFrame();
    void focusLossReleasesEveryKey_data();
    void focusLossReleasesEveryKey();
    void drawsOnlyWhenThePictureChanges();
    void yardRunsOnWhileTheWindowIsMinimized();

private:
    std::unique_ptr<MainWindow> m_window;
};

void GLWidgetTest::init()
{
    m_window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Settle activation first, so that no late focus change releases the
    // keys a test holds. Some displays never activate a window; the tests
    // that need it say so.
    m_window->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(m_window.get());
}

void GLWidgetTest::cleanup()
{
    m_window.reset();
}

void GLWidgetTest::worldExistsAfterTheFirstFrameWithItsOverviewCamera()
{
    GLWidget *view = m_window->view();
    // The first frame's time covers everything since the view was made.
    QTRY_VERIFY(view->clock().totalTime() > 0.0f);
    Scene *world = view->scene();
    QVERIFY(world);
    QVERIFY(world->activeCamera() == &world->overviewCamera());
    QVERIFY(world->parent() == nullptr);
}

void GLWidgetTest::viewKeepsRunningFrames()
{
    GLWidget *view = m_window->view();
    // From a tick of a yard that is drawn and still, so that the wall time
    // and the clock both start at a frame's end and no picture is drawn
    // while they run.
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const float drawn = view->clock().totalTime();
    QTRY_VERIFY_WITH_TIMEOUT(view->clock().totalTime() != drawn, 20000);
    const float start = view->clock().totalTime();
    QElapsedTimer wall;
    wall.start();

    // No input at all: the timer alone keeps the frames coming, each one
    // ticking the clock. How many come in a second depends on the machine.
    int frames = 0;
    float last = start;
    while (frames < 20 && wall.elapsed() < 20000) {
        QTest::qWait(1);
        if (view->clock().totalTime() != last) {
            last = view->clock().totalTime();
            ++frames;
        }
    }
    QVERIFY2(frames >= 20, qPrintable(QStringLiteral("expected 20 frames, saw %1 in %2 s")
                                          .arg(frames).arg(double(wall.elapsed()) / 1000.0)));
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double clockSeconds = double(view->clock().totalTime() - start);
    QVERIFY2(std::abs(clockSeconds - seconds) <= 0.1 + 0.2 * seconds,
             qPrintable(QStringLiteral("over %1 s of wall time and %2 frames the clock advanced by %3 s")
                            .arg(seconds).arg(frames).arg(clockSeconds)));
}

void GLWidgetTest::resizeReachesAllThreeCameras()
{
    GLWidget *view = m_window->view();
    QTRY_VERIFY(view->scene() != nullptr);
    Scene *world = view->scene();
    Camera *cameras[] = {&world->overviewCamera(), &world->frontCamera(), &world->chaseCamera()};

    // Cameras count device pixels.
    const qreal ratio = view->devicePixelRatio();
    const auto camerasMatchView = [&] {
        for (Camera *camera : cameras)
            if (camera->width() != std::uint32_t(qRound(view->width() * ratio))
                || camera->height() != std::uint32_t(qRound(view->height() * ratio)))
                return false;
        return true;
    };
    const auto report = [&] {
        return QStringLiteral("view %1 x %2; cameras %3, %4, %5")
            .arg(view->width()).arg(view->height())
            .arg(describeCamera(*cameras[0]), describeCamera(*cameras[1]), describeCamera(*cameras[2]));
    };
    QTRY_VERIFY2(camerasMatchView(), qPrintable(report()));

    // A window of another shape: every camera follows, not only the one in use.
    m_window->showNormal();
    m_window->resize(700, 250);
    QTRY_COMPARE(view->width(), 700 - 2 * 11);
    QTRY_VERIFY2(camerasMatchView(), qPrintable(report()));
    QMatrix4x4 expected;
    expected.perspective(45.0f, float(view->width()) / float(view->height()), 0.01f, 100.0f);
    for (Camera *camera : cameras)
        for (int i = 0; i < 16; ++i)
            QVERIFY2(qAbs(camera->projectionMatrix().constData()[i] - expected.constData()[i]) < 1e-5f,
                     qPrintable(QStringLiteral("projection element %1: expected %2, saw %3")
                                    .arg(i).arg(double(expected.constData()[i]))
                                    .arg(double(camera->projectionMatrix().constData()[i]))));
}

// On a screen that scales (the test also runs with QT_SCALE_FACTOR=2), the
// viewport and the cameras take the view's size in device pixels, so the
// picture fills the whole view rather than a corner of it.
void GLWidgetTest::pictureFillsTheViewInDevicePixels()
{
    GLWidget *view = m_window->view();
    QTRY_VERIFY(view->scene() != nullptr);
    const qreal ratio = view->surface()->devicePixelRatio();
    const QSize expected = view->surface()->size() * ratio;
    const Camera &camera = view->scene()->overviewCamera();
    QTRY_COMPARE(QSize(int(camera.width()), int(camera.height())), expected);

    QVERIFY(view->surface()->makeCurrent());
    GLint viewport[4] = {};
    QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_VIEWPORT, viewport);
    view->surface()->doneCurrent();
    QCOMPARE(QRect(viewport[0], viewport[1], viewport[2], viewport[3]), QRect(QPoint(0, 0), expected));
    QVERIFY2(expected.width() >= view->width() * ratio - 1,
             qPrintable(QStringLiteral("surface %1 px wide in a view of %2 at ratio %3")
                            .arg(expected.width()).arg(view->width()).arg(ratio)));
}

void GLWidgetTest::keyEventsReachTheKeyboardState_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QList<int>>("pressed");

    QTest::newRow("A") << int(Qt::Key_A) << Qt::KeyboardModifiers() << QList<int>{65};
    QTest::newRow("Shift+A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QList<int>{65};
    QTest::newRow("W") << int(Qt::Key_W) << Qt::KeyboardModifiers() << QList<int>{87};
    QTest::newRow("2") << int(Qt::Key_2) << Qt::KeyboardModifiers() << QList<int>{50};
    QTest::newRow("Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << QList<int>();
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << QList<int>();
    QTest::newRow("Shift") << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier) << QList<int>();
    QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << QList<int>();
}

void GLWidgetTest::keyEventsReachTheKeyboardState()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QList<int>, pressed);
    GLWidget *view = m_window->view();
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>());

    QTest::keyPress(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(view->keyboard()), pressed);

    // Released before any frame saw it, the key still reaches one frame.
    QTest::keyRelease(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(view->keyboard()), pressed);
    const float total = view->clock().totalTime();
    QTRY_VERIFY(view->clock().totalTime() > total);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>());

    // Held across a frame, it is released at once.
    QTest::keyPress(view, Qt::Key(key), modifiers);
    const float pressedAt = view->clock().totalTime();
    QTRY_VERIFY(view->clock().totalTime() > pressedAt);
    QCOMPARE(pressedCodes(view->keyboard()), pressed);
    QTest::keyRelease(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>());
}

// A tap shorter than a frame, as of a camera key, still switches the camera;
// auto-repeat's release and press within one frame keep the key held.
void GLWidgetTest::quickTapsReachOneFrame()
{
    GLWidget *view = m_window->view();
    QTRY_VERIFY(view->scene() != nullptr);
    QCOMPARE(view->scene()->activeCameraIndex(), 0);

    QTest::keyClick(view, Qt::Key_3);
    QTRY_COMPARE(view->scene()->activeCameraIndex(), 2);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>());

    QTest::keyPress(view, Qt::Key_W);
    QTest::keyRelease(view, Qt::Key_W, Qt::NoModifier);
    QTest::keyPress(view, Qt::Key_W);
    const float total = view->clock().totalTime();
    QTRY_VERIFY(view->clock().totalTime() > total);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>({87}));
    QTest::keyRelease(view, Qt::Key_W);
}

void GLWidgetTest::focusLossReleasesEveryKey_data()
{
    QTest::addColumn<bool>("anotherWindow");
    QTest::newRow("focus cleared") << false;
    QTest::newRow("another window activated") << true;
}

void GLWidgetTest::focusLossReleasesEveryKey()
{
    QFETCH(bool, anotherWindow);
    GLWidget *view = m_window->view();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        MAVLE_SKIP(QStringLiteral("the window never became active: the display hands out no keyboard focus"));
    QTRY_VERIFY(view->hasFocus());

    QTest::keyPress(view, Qt::Key_W);
    QTest::keyPress(view, Qt::Key_Q);
    QTest::keyPress(view, Qt::Key_1);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>({49, 81, 87}));

    QWidget other;
    if (anotherWindow) {
        other.setWindowTitle(QStringLiteral("elsewhere"));
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        if (!QTest::qWaitForWindowActive(&other))
            MAVLE_SKIP(QStringLiteral("the other window never became active: the display hands out no keyboard focus"));
    } else {
        view->clearFocus();
    }
    QTRY_VERIFY(!view->hasFocus());
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>());

    // Back in the view, keys register again.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyPress(view, Qt::Key_E);
    QCOMPARE(pressedCodes(view->keyboard()), QList<int>({69}));
    QTest::keyRelease(view, Qt::Key_E);
}

// A still yard is not drawn again; every frame that moves something is.
void GLWidgetTest::drawsOnlyWhenThePictureChanges()
{
    GLWidget *view = m_window->view();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const int still = view->framesDrawn();
    const float clockAtRest = view->clock().totalTime();
    QTest::qWait(300);
    QVERIFY2(view->clock().totalTime() > clockAtRest, "the yard's frames stopped with the drawing");
    for (int i = 0; i < 10; ++i)
        view->runFrame(16);
    QCOMPARE(view->framesDrawn(), still);

    // A held key that moves the crane draws every frame, and nothing more
    // once it is released.
    QTest::keyPress(view, Qt::Key_Q);
    for (int i = 0; i < 5; ++i)
        view->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 5);
    QTest::keyRelease(view, Qt::Key_Q);
    view->runFrame(16);
    view->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 5);

    // The compactor moves with no key held.
    Scene *world = view->scene();
    world->compactor().crush(&world->car());
    view->runFrame(16);
    view->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 7);
}

// Minimized, the view draws nothing, but the yard keeps its own time: the
// compactor goes on crushing as if it were watched. (Some window managers
// soon restore a minimized window on their own, so what is drawn meanwhile
// is not counted here.)
void GLWidgetTest::yardRunsOnWhileTheWindowIsMinimized()
{
    GLWidget *view = m_window->view();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    m_window->showMinimized();
    QTRY_VERIFY(!view->surface()->isShown());
    const float clockAtMinimize = view->clock().totalTime();

    Scene *world = view->scene();
    world->compactor().crush(&world->car());
    QTRY_VERIFY_WITH_TIMEOUT(world->compactor().progress() > 1.3f, 20000);
    const float elapsed = view->clock().totalTime() - clockAtMinimize;
    QVERIFY2(elapsed > 0.3f, qPrintable(QStringLiteral("the clock advanced by only %1 s").arg(double(elapsed))));

    const int drawn = view->framesDrawn();
    m_window->showMaximized();
    QTRY_VERIFY(view->framesDrawn() > drawn);
}

QTEST_MAIN(GLWidgetTest)
#include "GLWidgetTest.moc"
