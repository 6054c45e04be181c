#include "app/GLWidget.h"
#include "app/RunController.h"
#include "app/MainWindow.h"
#include "render/StillPicture.h"
#include "scene/KeyboardState.h"
#include "support/Compare.h"
#include "support/PressedCodes.h"
#include "support/Skip.h"
#include "support/ViewDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QString describeCamera(Camera &camera)
{
    return QStringLiteral("%1 x %2").arg(camera.width()).arg(camera.height());
}

// Every picture the view has drawn: for a change, and refining a still one.
int picturesDrawn(const GLWidget &view)
{
    return view.framesDrawn() + view.stillStepsDrawn();
}

// Waits until the view has drawn its first picture and then nothing for half
// a second: the window manager's showing, maximizing and uncovering are over,
// and the still picture is refined.
bool waitUntilStill(GLWidget &view)
{
    QElapsedTimer wall;
    wall.start();
    int drawn = picturesDrawn(view);
    QElapsedTimer still;
    still.start();
    while (wall.elapsed() < 20000) {
        QTest::qWait(20);
        if (picturesDrawn(view) != drawn || drawn == 0) {
            drawn = picturesDrawn(view);
            still.restart();
        } else if (still.elapsed() >= 500 && view.isRefined()) {
            // Refined and shown, not only slow to draw its next sample on
            // a loaded machine.
            return true;
        }
    }
    return false;
}

// What the window shows of the view's picture, read back from the display.
QImage picture(GLWidget &view)
{
    GLSurface *surface = view.surface();
    return surface->screen()->grabWindow(surface->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window's picture once it shows what the check asks of it, or the last
// one read after 10 s: a loaded X server can show a picture the view has
// swapped a moment late.
template<typename Check>
QImage pictureWhen(GLWidget &view, Check shows)
{
    QImage shown = picture(view);
    QElapsedTimer wall;
    wall.start();
    while (!shows(shown) && wall.elapsed() < 10000) {
        QTest::qWait(100);
        shown = picture(view);
    }
    return shown;
}

int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += lineA[x] != lineB[x];
    }
    return differing;
}

// The world matrix of every node, in pre-order.
void collectWorldMatrices(const AbstractObject &node, QVector<QMatrix4x4> &matrices)
{
    matrices << node.worldMatrix();
    for (const AbstractObject *child : node.children())
        collectWorldMatrices(*child, matrices);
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
    void helpPanelKeepsItsPlaceAndSizeForTheEye();
    void keyEventsReachTheKeyboardState_data();
    void keyEventsReachTheKeyboardState();
    void quickTapsReachOneFrame();
    void focusLossReleasesEveryKey_data();
    void focusLossReleasesEveryKey();
    void drawsOnlyWhenThePictureChanges();
    void yardRunsOnWhileTheWindowIsMinimized_data();
    void yardRunsOnWhileTheWindowIsMinimized();
    void choiceGoesAndComesBackExactly_data();
    void choiceGoesAndComesBackExactly();
    void heldKeysMoveNothingWhilePaused();
    void resumingLeavesThePausedTimeOut();
    void newYardIsTheStartYard_data();
    void newYardIsTheStartYard();
    void f11TogglesFullScreenAndEscLeavesIt_data();
    void f11TogglesFullScreenAndEscLeavesIt();
    void ctrlQQuitsWithExitCodeZero();
    void commandsRunOnceWhileTheirKeyRepeats_data();
    void commandsRunOnceWhileTheirKeyRepeats();
    void mouseAndCameraKeysMoveTheActiveCamera();
    void savedPictureIsTheViewWithoutTheHelp();
    void antialiasingSmoothsTheYardButNotTheHelp();
    void aPictureThatCannotBeSavedSaysWhy();
    void stillViewRefinesThenDrawsNothing();
    void aChangeDuringRefinementIsDrawnAtOnce();
    void savedPictureIsTheRefinedOne();
    void framesFollowTheScreensRefreshRate_data();
    void framesFollowTheScreensRefreshRate();
    void movingLevelFollowsWhatTheViewMeasures();
    void everyCameraGestureMovesTheOverviewItsWay_data();
    void everyCameraGestureMovesTheOverviewItsWay();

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
    RunController *run = m_window->run();
    // The first frame's time covers everything since the view was made.
    QTRY_VERIFY(run->clock().totalTime() > 0.0f);
    Scene *world = view->scene();
    QVERIFY(world);
    QVERIFY(world->activeCamera() == &world->overviewCamera());
}

void GLWidgetTest::viewKeepsRunningFrames()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    // From a tick of a yard that is drawn and still, so that the wall time
    // and the clock both start at a frame's end and no picture is drawn
    // while they run.
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const float drawn = run->clock().totalTime();
    QTRY_VERIFY_WITH_TIMEOUT(run->clock().totalTime() != drawn, 20000);
    const float start = run->clock().totalTime();
    QElapsedTimer wall;
    wall.start();

    // No input at all: the timer alone keeps the frames coming, each one
    // ticking the clock. How many come in a second depends on the machine.
    int frames = 0;
    float last = start;
    while (frames < 20 && wall.elapsed() < 20000) {
        QTest::qWait(1);
        if (run->clock().totalTime() != last) {
            last = run->clock().totalTime();
            ++frames;
        }
    }
    QVERIFY2(frames >= 20, qPrintable(QStringLiteral("expected 20 frames, saw %1 in %2 s")
                                          .arg(frames)
                                          .arg(double(wall.elapsed()) / 1000.0)));
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double clockSeconds = double(run->clock().totalTime() - start);
    QVERIFY2(std::abs(clockSeconds - seconds) <= 0.1 + 0.2 * seconds,
             qPrintable(QStringLiteral("over %1 s of wall time and %2 frames the clock advanced by %3 s")
                            .arg(seconds)
                            .arg(frames)
                            .arg(clockSeconds)));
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
            .arg(view->width())
            .arg(view->height())
            .arg(describeCamera(*cameras[0]), describeCamera(*cameras[1]), describeCamera(*cameras[2]));
    };
    QTRY_VERIFY2(camerasMatchView(), qPrintable(report()));

    // A window of another shape: every camera follows, not only the one in use.
    m_window->showNormal();
    m_window->resize(700, 250);
    QTRY_COMPARE(view->width(), 700 - 2 * 11);
    QTRY_VERIFY2(camerasMatchView(), qPrintable(report()));
    // The yard's lens: 45 degrees high, so the vertical scale is cot 22.5
    // degrees = 1 + sqrt 2; depth from 0.01 to 100, so -100.01 / 99.99 and
    // -2 / 99.99; the horizontal scale takes the view's shape.
    const double vertical = 2.41421356;
    const QMatrix4x4 expected(float(vertical * view->height() / view->width()), 0, 0, 0,
                              0, float(vertical), 0, 0,
                              0, 0, -1.00020002f, -0.0200020002f,
                              0, 0, -1, 0);
    for (Camera *camera : cameras)
        COMPARE_MATRIX(camera->projectionMatrix(), expected, 1e-5);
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
                            .arg(expected.width())
                            .arg(view->width())
                            .arg(ratio)));
}

// The help as the view shows it, measured in the picture: the panel is
// found by what it does to the yard, which it darkens and tints blue under
// its whole rectangle. Its place and size are figures for the eye, worked
// out from its layout, times the screen's ratio (the test also runs with
// QT_SCALE_FACTOR=2): a panel rasterised or placed for a screen that does
// not scale would show there at half its size, against the left edge.
void GLWidgetTest::helpPanelKeepsItsPlaceAndSizeForTheEye()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    // Without the guide, so that hiding the help leaves the yard alone, not
    // the hook's distance on a panel of its own.
    QTest::keyClick(view, Qt::Key_H);
    QVERIFY(!run->choices().now().guide);
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(view->help().isShown());
    const QImage withHelp = picture(*view);
    QTest::keyClick(view, Qt::Key_F1);
    QVERIFY(!view->help().isVisible());
    const QImage yard = picture(*view);
    const qreal ratio = view->surface()->devicePixelRatio();
    const QSize viewport = view->surface()->size() * ratio;
    QCOMPARE(withHelp.size(), viewport);
    QCOMPARE(yard.size(), viewport);

    QRect panel;
    for (int y = 0; y < viewport.height(); ++y) {
        const QRgb *shown = reinterpret_cast<const QRgb *>(withHelp.constScanLine(y));
        const QRgb *under = reinterpret_cast<const QRgb *>(yard.constScanLine(y));
        for (int x = 0; x < viewport.width(); ++x) {
            if (shown[x] != under[x])
                panel |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(!panel.isEmpty(), "the help changed nothing in the picture");
    // Its edges, clear of the rounded corners and of the text, are the
    // panel's dark blue at an opacity of 200 laid over the yard: (12, 20, 40)
    // premultiplied is (9, 16, 31), and 55 / 255 of the yard shows through.
    const int corner = qRound(8 * ratio);
    PixelMismatches notPanel(3);
    const auto checkPanel = [&](int x, int y) {
        const QRgb under = yard.pixel(x, y);
        notPanel.check(x, y,
                       {9 + qRound(qRed(under) * 55 / 255.0), 16 + qRound(qGreen(under) * 55 / 255.0),
                        31 + qRound(qBlue(under) * 55 / 255.0)},
                       withHelp.pixel(x, y));
    };
    for (int x = panel.left() + corner; x <= panel.right() - corner; ++x) {
        checkPanel(x, panel.top());
        checkPanel(x, panel.bottom());
    }
    for (int y = panel.top() + corner; y <= panel.bottom() - corner; ++y) {
        checkPanel(panel.left(), y);
        checkPanel(panel.right(), y);
    }
    QVERIFY2(notPanel.count() == 0,
             qPrintable(QStringLiteral("%1 pixels on the edges of the change at %2, %3, %4 x %5 are not the panel; first %6")
                            .arg(notPanel.count())
                            .arg(panel.x())
                            .arg(panel.y())
                            .arg(panel.width())
                            .arg(panel.height())
                            .arg(notPanel.first())));

    // For the eye: 12 from the left; 8 of padding above and below, the rows
    // of the key table (no game controller is plugged in, so none of its
    // rows) and the 2 lines of the status without the guide
    // (camera, car), each a line of the 13 px text, and between them a rule
    // of 1 with 6 on either side. Its width is the panel's own at a ratio
    // of 1.
    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    QFont bold = font;
    bold.setBold(true);
    const int line = std::max(QFontMetrics(font).height(), QFontMetrics(bold).height());
    const int high = 8 + int(std::size(controlRows)) * line + 6 + 1 + 6 + 2 * line + 8;
    HelpOverlay unscaled;
    unscaled.setStatus(view->help().status());
    QVERIFY(!unscaled.status().guideShown);
    const int wide = unscaled.render(1.0).width();
    const QString measured = QStringLiteral("the panel is at %1, %2, %3 x %4 device pixels in a view of %5 x %6 at ratio %7, "
                                            "with lines of %8 and %9 wide for the eye")
                                 .arg(panel.x())
                                 .arg(panel.y())
                                 .arg(panel.width())
                                 .arg(panel.height())
                                 .arg(viewport.width())
                                 .arg(viewport.height())
                                 .arg(ratio)
                                 .arg(line)
                                 .arg(wide);
    // A view too low for the panel at the screen's ratio (the key table at
    // twice the size) shrinks it to the room between the margins, in whole
    // pixels.
    const qreal room = viewport.height() - 2 * 12 * ratio;
    const qreal fitted = high * ratio <= room ? ratio : room / high;
    QVERIFY2(panel.left() == qRound(12 * ratio), qPrintable(measured));
    QVERIFY2(panel.width() == int(std::ceil(wide * fitted - 1e-6)), qPrintable(measured));
    QVERIFY2(panel.height() == int(std::ceil(high * fitted - 1e-6)), qPrintable(measured));
    // Half-way down: as much of the view above it as below, to a pixel.
    QVERIFY2(std::abs(panel.top() - (viewport.height() - panel.bottom() - 1)) <= 1, qPrintable(measured));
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
    RunController *run = m_window->run();
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    QTest::keyPress(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(run->input().keyboard()), pressed);

    // Released before any frame saw it, the key still reaches one frame.
    QTest::keyRelease(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(run->input().keyboard()), pressed);
    const float total = run->clock().totalTime();
    QTRY_VERIFY(run->clock().totalTime() > total);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    // Held across a frame, it is released at once.
    QTest::keyPress(view, Qt::Key(key), modifiers);
    const float pressedAt = run->clock().totalTime();
    QTRY_VERIFY(run->clock().totalTime() > pressedAt);
    QCOMPARE(pressedCodes(run->input().keyboard()), pressed);
    QTest::keyRelease(view, Qt::Key(key), modifiers);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
}

// A tap shorter than a frame, as of a camera key, still switches the camera;
// auto-repeat's release and press within one frame keep the key held.
void GLWidgetTest::quickTapsReachOneFrame()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QTRY_VERIFY(view->scene() != nullptr);
    QCOMPARE(view->scene()->activeCameraIndex(), 0);

    QTest::keyClick(view, Qt::Key_3);
    QTRY_COMPARE(view->scene()->activeCameraIndex(), 2);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    QTest::keyPress(view, Qt::Key_W);
    QTest::keyRelease(view, Qt::Key_W, Qt::NoModifier);
    QTest::keyPress(view, Qt::Key_W);
    const float total = run->clock().totalTime();
    QTRY_VERIFY(run->clock().totalTime() > total);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>({87}));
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
    RunController *run = m_window->run();
    m_window->activateWindow();
    if (!QTest::qWaitForWindowActive(m_window.get()))
        MAVLE_SKIP(QStringLiteral("the window never became active: the display hands out no keyboard focus"));
    QTRY_VERIFY(view->hasFocus());

    QTest::keyPress(view, Qt::Key_W);
    QTest::keyPress(view, Qt::Key_Q);
    QTest::keyPress(view, Qt::Key_1);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>({49, 81, 87}));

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
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    // Back in the view, keys register again.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QTest::keyPress(view, Qt::Key_E);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>({69}));
    QTest::keyRelease(view, Qt::Key_E);
}

// A still yard is not drawn again; every frame that moves something is.
void GLWidgetTest::drawsOnlyWhenThePictureChanges()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const float clockAtRest = run->clock().totalTime();
    QTest::qWait(300);
    QVERIFY2(run->clock().totalTime() > clockAtRest, "the yard's frames stopped with the drawing");
    // From here on no event is processed: only the frames run here can draw,
    // not a late uncovering by the window manager.
    const int still = view->framesDrawn();
    for (int i = 0; i < 10; ++i)
        run->runFrame(16);
    QCOMPARE(view->framesDrawn(), still);

    // A held key that moves the crane draws every frame, and nothing more
    // once it is released.
    QTest::keyPress(view, Qt::Key_Q);
    for (int i = 0; i < 5; ++i)
        run->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 5);
    QTest::keyRelease(view, Qt::Key_Q);
    run->runFrame(16);
    run->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 5);

    // The compactor moves with no key held.
    Scene *world = view->scene();
    world->compactor().crush(&world->car());
    run->runFrame(16);
    run->runFrame(16);
    QCOMPARE(view->framesDrawn(), still + 7);
}

void GLWidgetTest::yardRunsOnWhileTheWindowIsMinimized_data()
{
    QTest::addColumn<bool>("minimize");
    QTest::newRow("minimized") << true;
    QTest::newRow("hidden") << false;
}

// Minimized or hidden, the view draws nothing, but the yard keeps its own
// time: the compactor goes on crushing as if it were watched, and every one
// of its frames would change the picture. (Some window managers soon
// restore a minimized window on their own: a picture drawn once the window
// shows again is no fault.)
void GLWidgetTest::yardRunsOnWhileTheWindowIsMinimized()
{
    QFETCH(bool, minimize);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    MainWindow *window = m_window.get();
    const auto outOfSight = [window, minimize] {
        return minimize ? window->isMinimized() : !window->isVisible();
    };
    int drawnOutOfSight = 0;
    const QMetaObject::Connection counting = connect(view, &GLWidget::frameSwapped, view, [&] {
        if (outOfSight())
            ++drawnOutOfSight;
    });
    if (minimize)
        m_window->showMinimized();
    else
        m_window->hide();
    QVERIFY(outOfSight());
    QTRY_VERIFY(!view->surface()->isShown());
    const float clockAtMinimize = run->clock().totalTime();

    Scene *world = view->scene();
    world->compactor().crush(&world->car());
    QTRY_VERIFY_WITH_TIMEOUT(world->compactor().progress() > 1.3f, 20000);
    const float elapsed = run->clock().totalTime() - clockAtMinimize;
    QVERIFY2(elapsed > 0.3f, qPrintable(QStringLiteral("the clock advanced by only %1 s").arg(double(elapsed))));
    disconnect(counting);
    QVERIFY2(drawnOutOfSight == 0,
             qPrintable(QStringLiteral("%1 pictures were drawn out of sight, in %2 s of the yard's time")
                            .arg(drawnOutOfSight)
                            .arg(double(elapsed))));

    const int drawn = view->framesDrawn();
    m_window->showMaximized();
    QTRY_VERIFY(view->framesDrawn() > drawn);
}

// Each of the player's choices of what shows (the key help with F1, the hook
// guide with H, the shadows, the smoothing) goes at once, also while paused,
// with one drawing and a word to whoever keeps the choices; nothing more is
// drawn while nothing moves; and it comes back with one drawing to the very
// same picture.
void GLWidgetTest::choiceGoesAndComesBackExactly_data()
{
    QTest::addColumn<QString>("choice");
    // Pixels that the choice changes at the least, in a maximized view.
    QTest::addColumn<int>("fewestChanged");

    QTest::newRow("key help, F1") << QStringLiteral("help") << 1000;
    QTest::newRow("hook guide, H") << QStringLiteral("guide") << 50;
    QTest::newRow("shadows") << QStringLiteral("shadows") << 10000;
    QTest::newRow("antialiasing") << QStringLiteral("antialiasing") << 500;
}

void GLWidgetTest::choiceGoesAndComesBackExactly()
{
    QFETCH(QString, choice);
    QFETCH(int, fewestChanged);

    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    if (choice == QLatin1String("antialiasing") && !view->antialiasing().isOn())
        MAVLE_SKIP(QStringLiteral("this GL has no antialiasing"));
    const auto isOn = [&] {
        if (choice == QLatin1String("help"))
            return view->help().isShown();
        if (choice == QLatin1String("guide"))
            return run->choices().now().guide && view->scene()->isGuideShown()
                   && view->help().statusLines().join(QLatin1Char(' ')).contains(QLatin1String("Hook:"));
        if (choice == QLatin1String("shadows"))
            return run->choices().now().shadows;
        return run->choices().now().antialiasing && view->antialiasing().isOn();
    };
    const auto toggle = [&] {
        if (choice == QLatin1String("help"))
            QTest::keyClick(view, Qt::Key_F1);
        else if (choice == QLatin1String("guide"))
            QTest::keyClick(view, Qt::Key_H);
        else if (choice == QLatin1String("shadows"))
            run->choices().setShadows(!run->choices().now().shadows);
        else
            run->choices().setAntialiasing(!run->choices().now().antialiasing);
    };

    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(isOn());
    const QImage before = picture(*view);
    QSignalSpy changed(&run->choices(), &Choices::changed);
    QTest::keyClick(view, Qt::Key_P);
    const int drawn = view->framesDrawn();

    toggle();
    QVERIFY(!isOn());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(view->framesDrawn(), drawn + 1);
    const QImage without = pictureWhen(*view, [&](const QImage &shown) { return differingPixels(before, shown) >= fewestChanged; });
    const int changedPixels = differingPixels(before, without);
    QVERIFY2(changedPixels >= fewestChanged, qPrintable(QStringLiteral("turning the %1 off changed only %2 pixels")
                                                            .arg(choice)
                                                            .arg(changedPixels)));
    // Nothing moves, so nothing more is drawn.
    for (int i = 0; i < 5; ++i)
        run->runFrame(16);
    QCOMPARE(view->framesDrawn(), drawn + 1);

    toggle();
    QVERIFY(isOn());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(view->framesDrawn(), drawn + 2);
    QTest::keyClick(view, Qt::Key_P);
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const QImage again = pictureWhen(*view, [&](const QImage &shown) { return shown == before; });
    QVERIFY2(again == before, qPrintable(QStringLiteral("%1 pixels differ from the picture before")
                                             .arg(differingPixels(before, again))));
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
}

// Paused, held keys move nothing, the clock stands still, and the picture
// changes only to say so; it is still drawn when the window needs it.
void GLWidgetTest::heldKeysMoveNothingWhilePaused()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    Scene *world = view->scene();
    const QImage running = picture(*view);
    const int drawn = view->framesDrawn();

    QTest::keyClick(view, Qt::Key_P);
    QVERIFY(run->isPaused());
    QVERIFY(view->help().status().yard.paused);
    QCOMPARE(view->framesDrawn(), drawn + 1);
    const QImage paused = picture(*view);
    QVERIFY2(paused != running, "the picture does not say that the yard is paused");
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    const QMatrix4x4 crane = world->crane().worldMatrix();
    const QVector3D hook = world->crane().hookPosition();
    const float total = run->clock().totalTime();
    QTest::keyPress(view, Qt::Key_W);
    QTest::keyPress(view, Qt::Key_Q);
    QTest::keyPress(view, Qt::Key_R);
    QTest::keyClick(view, Qt::Key_3);
    for (int i = 0; i < 10; ++i)
        run->runFrame(16);
    // The timer's frames too.
    QTest::qWait(300);
    QVERIFY2(world->crane().worldMatrix() == crane,
             qPrintable(QStringLiteral("the crane moved from %1 to %2")
                            .arg(describe(crane), describe(world->crane().worldMatrix()))));
    QVERIFY2(sameBits(world->crane().hookPosition(), hook),
             qPrintable(QStringLiteral("the hook moved from %1 to %2").arg(describe(hook), describe(world->crane().hookPosition()))));
    QCOMPARE(world->activeCameraIndex(), 0);
    QCOMPARE(run->clock().totalTime(), total);
    QCOMPARE(view->framesDrawn(), drawn + 1);
    QVERIFY(picture(*view) == paused);

    // Uncovered or resized, the paused yard is drawn as it stands.
    m_window->showNormal();
    QTRY_VERIFY(view->framesDrawn() > drawn + 1);
    QCOMPARE(run->clock().totalTime(), total);
    QVERIFY(world->crane().worldMatrix() == crane);

    // Released while paused, the keys never reach a frame; held through
    // the pause, a key acts once the yard runs again.
    QTest::keyRelease(view, Qt::Key_Q);
    QTest::keyRelease(view, Qt::Key_R);
    QTest::keyClick(view, Qt::Key_P);
    QVERIFY(!run->isPaused());
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>({87}));
    QTest::keyRelease(view, Qt::Key_W);
    run->runFrame(16);
    QVERIFY(world->crane().worldMatrix() == crane);
    QCOMPARE(world->activeCameraIndex(), 0);
    QTest::keyPress(view, Qt::Key_W);
    run->runFrame(16);
    QTest::keyRelease(view, Qt::Key_W);
    QVERIFY2(world->crane().worldMatrix() != crane, "W held after the pause did not drive the crane");
}

// The first frame after a pause covers the time since the yard runs again,
// not the time it stood still.
void GLWidgetTest::resumingLeavesThePausedTimeOut()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QTRY_VERIFY(view->framesDrawn() > 0);
    QTest::keyClick(view, Qt::Key_P);
    const float total = run->clock().totalTime();
    constexpr int pausedMs = 1500;
    QTest::qWait(pausedMs);
    QCOMPARE(run->clock().totalTime(), total);
    QElapsedTimer sinceResume;
    sinceResume.start();
    QTest::keyClick(view, Qt::Key_P);
    QTRY_VERIFY(run->clock().totalTime() != total);
    const float advanced = run->clock().totalTime() - total;
    QVERIFY2(advanced <= float(sinceResume.elapsed() + 1) / 1000.0f,
             qPrintable(QStringLiteral("after a pause of %1 s the clock advanced by %2 s in %3 s")
                            .arg(pausedMs / 1000.0)
                            .arg(double(advanced))
                            .arg(sinceResume.elapsed() / 1000.0)));
}

void GLWidgetTest::newYardIsTheStartYard_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("helpShown");
    QTest::newRow("driven, chase camera") << QStringLiteral("driven") << true;
    QTest::newRow("paused with the car on the hook") << QStringLiteral("paused on the hook") << true;
    QTest::newRow("mid-crush") << QStringLiteral("mid-crush") << true;
    QTest::newRow("after the crush, help hidden") << QStringLiteral("crushed") << false;
}

// Ctrl+N, at any moment: the yard as at start, running, its first picture,
// and the help as it was.
void GLWidgetTest::newYardIsTheStartYard()
{
    QFETCH(QString, stage);
    QFETCH(bool, helpShown);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    // Small frames for a long drive.
    m_window->showNormal();
    QTRY_VERIFY(m_window->size() == QSize(400, 300));
    if (!helpShown)
        QTest::keyClick(view, Qt::Key_F1);
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const QImage start = picture(*view);
    Scene *world = view->scene();

    ViewDriver driver(*view);
    if (stage == QLatin1String("driven")) {
        driver.hold({Qt::Key_W, Qt::Key_A, Qt::Key_Q}, 30);
        driver.hold({Qt::Key_3}, 1);
        QCOMPARE(world->activeCameraIndex(), 2);
    } else {
        driver.driveToTheCar();
        QCOMPARE(world->transferState(), Scene::OnHook);
        if (stage == QLatin1String("paused on the hook")) {
            QTest::keyClick(view, Qt::Key_P);
            QVERIFY(run->isPaused());
        } else {
            driver.carryToTheCompactor();
            QCOMPARE(world->transferState(), Scene::InCompactor);
            driver.frame(YardDriver::routeFrameMs);
            QCOMPARE(world->compactor().phase(), Compactor::Crushing);
            for (int i = 0; i < 10000 && stage == QLatin1String("crushed")
                            && world->compactor().phase() != Compactor::Idle;
                 ++i)
                driver.frame(YardDriver::routeFrameMs);
            if (stage == QLatin1String("crushed"))
                QCOMPARE(view->help().status().yard.car, YardReport::CarCrushed);
        }
    }
    QVERIFY(picture(*view) != start);

    // A yard cleared (its only car in the compactor) is followed by one of
    // two cars; one not cleared by the same yard again.
    const bool cleared = run->round().state() == RoundClock::Finished;
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    world = view->scene();
    QVERIFY(world);
    QCOMPARE(world->carCount(), cleared ? 2 : 1);
    QCOMPARE(world->transferState(), Scene::OnGround);
    QCOMPARE(world->activeCameraIndex(), 0);
    QCOMPARE(world->compactor().phase(), Compactor::Idle);
    QVERIFY(world->car().parent() == world);
    QVERIFY(!run->isPaused());
    QCOMPARE(view->help().isShown(), helpShown);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    // Node for node where a yard built now stands after its first frame.
    QVERIFY(view->surface()->makeCurrent());
    QVector<QMatrix4x4> expected;
    QVector<QMatrix4x4> seen;
    {
        Scene fresh(run->yardSize());
        const QSize viewport = view->surface()->size() * view->surface()->devicePixelRatio();
        fresh.resize(viewport.width(), viewport.height());
        fresh.setGuideShown(run->choices().now().guide);
        FramePasses frame;
        const Input noInput;
        frame.run(fresh, noInput);
        collectWorldMatrices(fresh, expected);
        expected << fresh.overviewCamera().projectionMatrix() << fresh.frontCamera().projectionMatrix()
                 << fresh.chaseCamera().projectionMatrix();
    }
    view->surface()->doneCurrent();
    collectWorldMatrices(*world, seen);
    seen << world->overviewCamera().projectionMatrix() << world->frontCamera().projectionMatrix()
         << world->chaseCamera().projectionMatrix();
    QCOMPARE(seen.size(), expected.size());
    for (int i = 0; i < seen.size(); ++i)
        QVERIFY2(seen[i] == expected[i], qPrintable(QStringLiteral("matrix %1: expected %2, saw %3")
                                                        .arg(i)
                                                        .arg(describe(expected[i]), describe(seen[i]))));

    // Refined, as the start picture was; the same picture where the yard
    // is the start's.
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const QImage again = picture(*view);
    if (!cleared) {
        QVERIFY2(again == start, qPrintable(QStringLiteral("%1 pixels differ from the start picture")
                                                .arg(differingPixels(start, again))));
    }
    // And it runs: W drives the new crane.
    const QMatrix4x4 crane = world->crane().worldMatrix();
    driver.hold({Qt::Key_W}, 3);
    QVERIFY(world->crane().worldMatrix() != crane);
}

void GLWidgetTest::f11TogglesFullScreenAndEscLeavesIt_data()
{
    QTest::addColumn<int>("leaveKey");
    QTest::newRow("F11 again") << int(Qt::Key_F11);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void GLWidgetTest::f11TogglesFullScreenAndEscLeavesIt()
{
    QFETCH(int, leaveKey);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QTRY_VERIFY(m_window->isMaximized());
    const QSize screen = m_window->screen()->size();

    // Esc in a window that is not full screen does nothing.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!m_window->isFullScreen());

    QTest::keyClick(view, Qt::Key_F11);
    QVERIFY(m_window->isFullScreen());
    // The picture reaches the screen's edges.
    QTRY_COMPARE(view->surface()->size(), screen);
    QTRY_COMPARE(view->scene()->overviewCamera().width(),
                 std::uint32_t(qRound(screen.width() * view->surface()->devicePixelRatio())));
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());

    QTest::keyClick(view, Qt::Key(leaveKey));
    QVERIFY(!m_window->isFullScreen());
    // Back to the maximized window it was, margins and all.
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_VERIFY(view->surface()->size().height() < screen.height());
    QCOMPARE(view->geometry().topLeft(), QPoint(11, 11));
}

// Ctrl+Q ends the event loop with exit code 0; Q does not slew the crane on
// the way.
void GLWidgetTest::ctrlQQuitsWithExitCodeZero()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QTRY_VERIFY(view->framesDrawn() > 0);
    QSignalSpy aboutToQuit(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, view, [view] { QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier); });
    // Should it not quit, the test must still end.
    constexpr int notQuit = 3;
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, qApp, [] { QCoreApplication::exit(notQuit); });
    timeout.start(20000);
    const int exitCode = QCoreApplication::exec();
    QVERIFY2(exitCode != notQuit, "Ctrl+Q did not end the event loop within 20 s");
    QCOMPARE(exitCode, 0);
    QCOMPARE(aboutToQuit.count(), 1);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
}

void GLWidgetTest::commandsRunOnceWhileTheirKeyRepeats_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F1, the help") << int(Qt::Key_F1) << int(Qt::NoModifier);
    QTest::newRow("P, pause") << int(Qt::Key_P) << int(Qt::NoModifier);
    QTest::newRow("F11, full screen") << int(Qt::Key_F11) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+N, new yard") << int(Qt::Key_N) << int(Qt::ControlModifier);
    QTest::newRow("H, the hook guide") << int(Qt::Key_H) << int(Qt::NoModifier);
}

// A command key held down runs its command once: the press does, the
// auto-repeated presses that follow (each after an auto-repeated release,
// as X11 sends them) do nothing, neither as a command nor as a held key.
// Each command changes what the view shows at once: the help, the pause,
// the window's state, or a new yard drawn.
void GLWidgetTest::commandsRunOnceWhileTheirKeyRepeats()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    const auto shows = [&] {
        return QStringLiteral("help %1, paused %2, guide %3, window state %4, %5 pictures")
            .arg(view->help().isShown())
            .arg(run->isPaused())
            .arg(run->choices().now().guide)
            .arg(int(m_window->windowState()))
            .arg(view->framesDrawn());
    };
    const auto send = [&](QEvent::Type type, bool autoRepeat) {
        QKeyEvent event(type, key, Qt::KeyboardModifiers(modifiers), QString(), autoRepeat);
        QCoreApplication::sendEvent(view, &event);
    };

    // No event loop runs in between: what changes, the key events changed.
    QStringList changes;
    QString before = shows();
    send(QEvent::KeyPress, false);
    for (int repeat = 0; repeat <= 5; ++repeat) {
        const QString now = shows();
        if (now != before)
            changes << now;
        before = now;
        if (repeat < 5) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
    }
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
    send(QEvent::KeyRelease, false);
    QVERIFY2(changes.size() == 1,
             qPrintable(QStringLiteral("a press and 5 auto-repeated ones changed the view %1 times: %2")
                            .arg(changes.size())
                            .arg(changes.join(QStringLiteral("; ")))));
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
}

// The mouse and the camera keys reach the active camera through the frame:
// a button held still draws nothing, a drag, the wheel and an arrow key
// move the overview by their rates, Home gives its start back to the last
// bit, and the front camera stays where it is. The camera keys never reach
// the held keys.
void GLWidgetTest::mouseAndCameraKeysMoveTheActiveCamera()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    Scene *world = view->scene();
    OrbitCamera &overview = world->overviewCamera();
    const QMatrix4x4 start = overview.localMatrix();
    const float azimuth = overview.azimuth();
    const QPoint middle(view->width() / 2, view->height() / 2);
    const int drawn = view->framesDrawn();

    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    for (int i = 0; i < 5; ++i)
        run->runFrame(16);
    QCOMPARE(view->framesDrawn(), drawn);
    QCOMPARE(overview.localMatrix(), start);

    // A drag over a fifth of the view's height to the right: the camera goes
    // 36 degrees the other way round.
    const int across = view->height() / 5;
    QTest::mouseMove(view, middle + QPoint(across, 0));
    run->runFrame(16);
    QVERIFY(view->framesDrawn() > drawn);
    const float dragged = azimuth - 180.0f * float(across) / float(view->height());
    QVERIFY2(std::abs(overview.azimuth() - dragged) < 1e-3f,
             qPrintable(QStringLiteral("azimuth %1, expected %2").arg(overview.azimuth()).arg(dragged)));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle + QPoint(across, 0));

    // Two notches of the wheel: 0.85 squared of the distance.
    const float distance = overview.distance();
    QWheelEvent wheel(QPointF(middle), QPointF(view->mapToGlobal(middle)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    run->runFrame(16);
    QVERIFY2(std::abs(overview.distance() - distance * 0.7225f) < 1e-3f, qPrintable(QString::number(overview.distance())));

    // Left held for a tenth of a second: 6 degrees round to the left.
    const float beforeKey = overview.azimuth();
    QTest::keyPress(view, Qt::Key_Left);
    QCOMPARE(pressedCodes(run->input().keyboard()), QList<int>());
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_Left);
    run->runFrame(100);
    QVERIFY2(std::abs(overview.azimuth() - (beforeKey - 6.0f)) < 1e-3f, qPrintable(QString::number(overview.azimuth())));

    QTest::keyClick(view, Qt::Key_Home);
    run->runFrame(16);
    QVERIFY(overview.isAtStart());
    // Home rebuilds the start bit for bit.
    QVERIFY(sameBits(overview.localMatrix(), start));

    // The driver's view does not move.
    QTest::keyPress(view, Qt::Key_2);
    run->runFrame(16);
    QTest::keyRelease(view, Qt::Key_2);
    const QMatrix4x4 front = world->frontCamera().localMatrix();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseMove(view, middle + QPoint(across, across));
    QTest::keyPress(view, Qt::Key_Up);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_Up);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, middle + QPoint(across, across));
    QCOMPARE(world->frontCamera().localMatrix(), front);
    QVERIFY(overview.isAtStart());
}

// Print and Ctrl+S save what the view draws without the key help, into the
// Pictures folder that the desktop's folder settings name; the status tells
// where it went for a few seconds, also with the help hidden, and then the
// picture is the view's alone again.
void GLWidgetTest::savedPictureIsTheViewWithoutTheHelp()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString pictures = home.filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(pictures));
    QFile folders(home.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(folders.open(QIODevice::WriteOnly));
    folders.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    folders.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] {
        if (configHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", configHome);
    });
    QCOMPARE(PictureFile::folder(), pictures);

    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    // Only the help would show over the yard.
    run->choices().setGuide(false);
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(view->help().isShown());
    const QImage withHelp = picture(*view);

    QStringList saved;
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_S, Qt::ControlModifier}, {Qt::Key_Print, Qt::NoModifier}};
    for (const auto &key : keys) {
        QTest::keyClick(view, key.key, key.modifiers);
        const QStringList files = QDir(pictures).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), saved.size() + 1);
        for (const QString &file : files) {
            if (!saved.contains(file))
                saved << file;
        }
        const QString path = QDir(pictures).filePath(saved.constLast());
        QVERIFY2(QRegularExpression(QStringLiteral("^Mavle \\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d( \\(2\\))?\\.png$"))
                     .match(saved.constLast())
                     .hasMatch(),
                 qPrintable(saved.constLast()));
        QVERIFY2(view->help().statusLines().contains(QStringLiteral("Picture saved: ") + path),
                 qPrintable(view->help().statusLines().join(QLatin1Char('\n'))));
    }
    // The note shows, with the help and without it.
    QVERIFY(picture(*view) != withHelp);
    QTest::keyClick(view, Qt::Key_F1);
    QVERIFY(view->help().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!view->help().isVisible(), PictureSaver::noteMs * 3);
    QCOMPARE(view->help().statusLines().filter(QStringLiteral("Picture")), QStringList());
    const QImage yard = picture(*view);
    QVERIFY(yard != withHelp);
    for (const QString &file : std::as_const(saved)) {
        const QImage written(QDir(pictures).filePath(file), "PNG");
        QCOMPARE(written.size(), yard.size());
        const int differing = differingPixels(written.convertToFormat(QImage::Format_RGB32), yard);
        QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels differ from the view's picture without the help")
                                                .arg(file)
                                                .arg(differing)));
    }
}

// Antialiasing is on by default, in the way chosen for the GL. Turned off,
// the picture changes along the yard's edges and nowhere else, at the view's
// first size and after a resize (the picture follows the view); the help's
// text is the same either way, since it goes over the finished picture.
void GLWidgetTest::antialiasingSmoothsTheYardButNotTheHelp()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY(run->choices().now().antialiasing);
    QTRY_VERIFY(view->antialiasing().isOn());
    QVERIFY(view->help().isShown());
    // Where the panel lets the yard through, it keeps a 55/255 of the
    // yard's difference; its text, light on dark, would change by more.
    constexpr int throughThePanel = 60;
    // Rounding in the resolve.
    constexpr int rounding = 2;
    for (const QSize &windowSize : {QSize(), QSize(720, 520)}) {
        if (!windowSize.isEmpty())
            m_window->resize(windowSize);
        QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
        const QImage smooth = picture(*view);
        run->choices().setAntialiasing(false);
        QVERIFY(!view->antialiasing().isOn());
        const QImage plain = picture(*view);
        run->choices().setAntialiasing(true);
        QVERIFY(view->antialiasing().isOn());
        QCOMPARE(smooth.size(), plain.size());

        // Where the view is too low for the whole panel with its margins
        // (three lines of status at a ratio of 2 on this screen), the panel
        // is drawn smaller, to fit.
        const qreal ratio = view->surface()->devicePixelRatio();
        const qreal room = smooth.height() - 2.0 * HelpOverlay::margin * ratio;
        const qreal needed = view->help().render(ratio).height();
        const qreal fitted = needed > room ? ratio * room / needed : ratio;
        const QSize panel = view->help().render(fitted).size();
        const QRect panelRect(HelpOverlay::placement(panel, smooth.size(), ratio), panel);
        // A panel drawn smaller covers its last row or column of pixels only
        // in part: those are neither the panel's nor the yard's alone.
        const QRect inside = fitted != ratio ? panelRect.adjusted(1, 1, -1, -1) : panelRect;
        int edges = 0;
        int panelChanged = 0;
        for (int y = 0; y < smooth.height(); ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(smooth.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(plain.constScanLine(y));
            for (int x = 0; x < smooth.width(); ++x) {
                const int differs = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                              std::abs(qBlue(a[x]) - qBlue(b[x]))});
                if (inside.contains(x, y))
                    panelChanged += differs > throughThePanel;
                else if (!panelRect.contains(x, y))
                    edges += differs > rounding;
            }
        }
        const double edgeShare = double(edges) / double(smooth.width() * smooth.height());
        QVERIFY2(edgeShare > 0.002 && edgeShare < 0.1,
                 qPrintable(QStringLiteral("at %1x%2, antialiasing changed %3 % of the yard's pixels; "
                                           "wanted its edges, more than 0.2 % and less than 10 %")
                                .arg(smooth.width())
                                .arg(smooth.height())
                                .arg(edgeShare * 100.0)));
        QVERIFY2(panelChanged == 0, qPrintable(QStringLiteral("at %2x%3, antialiasing changed %1 pixels of the help's panel "
                                                              "at %4, %5, %6 x %7 by more than the yard through it")
                                                   .arg(panelChanged)
                                                   .arg(smooth.width())
                                                   .arg(smooth.height())
                                                   .arg(panelRect.x())
                                                   .arg(panelRect.y())
                                                   .arg(panelRect.width())
                                                   .arg(panelRect.height())));
    }
}

// Into a folder that is not there: the status says so, and no file is made.
void GLWidgetTest::aPictureThatCannotBeSavedSaysWhy()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QTRY_VERIFY(view->framesDrawn() > 0);
    QTest::keyClick(view, Qt::Key_F1);
    QVERIFY(!view->help().isShown());
    const QString missing = home.filePath(QStringLiteral("gone"));
    run->savePicture(missing);
    QVERIFY2(view->help().statusLines().contains(QStringLiteral("Picture not saved: cannot write into ") + missing),
             qPrintable(view->help().statusLines().join(QLatin1Char('\n'))));
    QVERIFY(view->help().isVisible());
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Once a motion ends, the view refines the still picture over the next
// frames, one sample a frame, and then draws nothing more.
void GLWidgetTest::stillViewRefinesThenDrawsNothing()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QTRY_VERIFY(view->isRefined());
    // From here on no event is processed: only the frames run here draw.
    QTest::keyPress(view, Qt::Key_Q);
    run->runFrame(16);
    QTest::keyRelease(view, Qt::Key_Q);
    const int moving = view->framesDrawn();
    const int steps = view->stillStepsDrawn();
    QVERIFY(!view->isRefined());
    for (int frame = 0; frame < StillPicture::samplesPerPixel + 10; ++frame)
        run->runFrame(16);
    QCOMPARE(view->framesDrawn(), moving);
    QCOMPARE(view->stillStepsDrawn(), steps + StillPicture::samplesPerPixel);
    QVERIFY(view->isRefined());
    QCOMPARE(view->renderer().stillSamples(), StillPicture::samplesPerPixel);
}

// Refining never delays a response: a key that moves the crane in the
// middle of it is drawn in the very frame, as a moving picture, and the
// samples so far go; the help shown or hidden is drawn at once over the
// samples, which stay.
void GLWidgetTest::aChangeDuringRefinementIsDrawnAtOnce()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QTest::keyPress(view, Qt::Key_Q);
    run->runFrame(16);
    QTest::keyRelease(view, Qt::Key_Q);
    run->runFrame(16);
    run->runFrame(16);
    QCOMPARE(view->renderer().stillSamples(), 2);

    const int steps = view->stillStepsDrawn();
    const int drawn = view->framesDrawn();
    QTest::keyClick(view, Qt::Key_F1);
    QCOMPARE(view->stillStepsDrawn(), steps + 1);
    QCOMPARE(view->framesDrawn(), drawn + 1);
    QCOMPARE(view->renderer().stillSamples(), 3);

    const int moving = view->framesDrawn();
    QTest::keyPress(view, Qt::Key_Q);
    run->runFrame(16);
    QCOMPARE(view->framesDrawn(), moving + 1);
    QCOMPARE(view->renderer().stillSamples(), 0);
    QTest::keyRelease(view, Qt::Key_Q);
}

// The picture saved while the crane moves is the refined one, not the
// moving picture on the screen: the same, pixel for pixel, as the view
// shows once the yard stands still and the picture is refined.
void GLWidgetTest::savedPictureIsTheRefinedOne()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    run->choices().setGuide(false);
    QTest::keyClick(view, Qt::Key_F1);
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(!view->help().isVisible());
    if (!view->renderer().refines())
        MAVLE_SKIP(QStringLiteral("this GL cannot refine a still picture"));

    QTest::keyPress(view, Qt::Key_Q);
    run->runFrame(16);
    const QImage moving = picture(*view);
    const QImage saved = view->yardPicture().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(view->renderer().stillSamples(), StillPicture::samplesPerPixel);
    QTest::keyRelease(view, Qt::Key_Q);
    const int drawn = view->framesDrawn();
    const int steps = view->stillStepsDrawn();
    for (int frame = 0; frame < StillPicture::samplesPerPixel + 2; ++frame)
        run->runFrame(16);
    // The yard stood still since it was saved: the window shows the refined
    // picture that the file got, in one step, and nothing more.
    QCOMPARE(view->framesDrawn(), drawn + 1);
    QCOMPARE(view->stillStepsDrawn(), steps + 1);
    QVERIFY(view->isRefined());
    const QImage refined = picture(*view);
    QCOMPARE(saved.size(), refined.size());
    QCOMPARE(differingPixels(saved, refined), 0);
    // Enough edges to tell the two kinds apart.
    QVERIFY2(differingPixels(moving, refined) > 100,
             qPrintable(QStringLiteral("only %1 pixels differ between the moving and the refined picture")
                            .arg(differingPixels(moving, refined))));
}

void GLWidgetTest::framesFollowTheScreensRefreshRate_data()
{
    QTest::addColumn<double>("refreshRate");

    QTest::newRow("30 Hz") << 30.0;
    QTest::newRow("144 Hz") << 144.0;
}

// With the screen's rate faked, the loop runs no more frames a second than
// the screen refreshes, and more than the 60 of a 16 ms timer where the
// screen refreshes faster: a still yard's frame fits in any refresh.
void GLWidgetTest::framesFollowTheScreensRefreshRate()
{
    QFETCH(double, refreshRate);

    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(run->refreshRate() > 0.0);
    run->setRefreshRate(refreshRate);
    QTest::qWait(100);
    QCOMPARE(view->frameBudget(), 1000.0 / refreshRate);
    QElapsedTimer wall;
    const int before = run->framesRun();
    wall.start();
    QTest::qWait(1000);
    const double seconds = double(wall.nsecsElapsed()) / 1.0e9;
    const double rate = double(run->framesRun() - before) / seconds;
    qInfo("%.1f frames a second at %.0f Hz", rate, refreshRate);
    QVERIFY2(rate <= refreshRate + 1.0,
             qPrintable(QStringLiteral("%1 frames a second on a %2 Hz screen").arg(rate).arg(refreshRate)));
    if (refreshRate > 60.0)
        QVERIFY2(rate > 75.0,
                 qPrintable(QStringLiteral("only %1 frames a second on a %2 Hz screen").arg(rate).arg(refreshRate)));
}

// The view times each moving picture itself and tells the renderer its cost
// against the frame's budget; here its clock says what each frame cost. A
// motion of cheap frames brings the full level at its end; dear ones take it
// away within the motion; reduced frames as dear as when it was given up
// keep it away, and cheaper ones bring it back at the motion's end.
void GLWidgetTest::movingLevelFollowsWhatTheViewMeasures()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(waitUntilStill(*view), "the view kept drawing a yard where nothing moves");
    QVERIFY(view->renderer().refines());
    // Frames are run by hand from here on, with the budget of a 60 Hz
    // screen.
    run->setRefreshRate(60.0);
    view->setFrameBudget(1000.0 / 60.0);
    std::int64_t now = 0;
    std::int64_t frameCost = 0;
    view->setClock([&now, &frameCost] { return now += frameCost; });
    const auto restore = qScopeGuard([view] { view->setClock({}); });

    // Q held for six frames that each cost the given time, then a frame in
    // which nothing moves: the motion's end. Gives the level within the
    // motion, and counts the moving pictures drawn.
    int movingDrawn = 0;
    const auto slew = [&](double costMs) {
        frameCost = std::int64_t(costMs * 1.0e6);
        const int drawn = view->framesDrawn();
        QTest::keyPress(view, Qt::Key_Q);
        for (int i = 0; i < MovingQuality::framesJudged + 1; ++i)
            run->runFrame(16);
        QTest::keyRelease(view, Qt::Key_Q);
        movingDrawn += view->framesDrawn() - drawn;
        const MovingQuality::Level moving = view->renderer().movingLevel();
        run->runFrame(16);
        run->runFrame(16);
        return moving;
    };
    using Level = MovingQuality::Level;
    const auto level = [view] { return view->renderer().movingLevel(); };

    QCOMPARE(slew(1.0), Level::Reduced);
    QVERIFY2(level() == Level::Full, "frames of 1 ms in a budget of 16.7 did not bring the full level");
    QVERIFY2(slew(40.0) == Level::Reduced, "frames of 40 ms kept the full level within the motion");
    QCOMPARE(slew(10.0), Level::Reduced);
    QVERIFY2(level() == Level::Reduced, "reduced frames as dear as at the drop brought the full level back");
    QCOMPARE(slew(2.0), Level::Reduced);
    QVERIFY2(level() == Level::Full, "reduced frames of a fifth of the cost at the drop did not bring it back");
    QCOMPARE(movingDrawn, 4 * (MovingQuality::framesJudged + 1));
}

namespace {

// Which way a gesture or a key moves the overview camera: each of its
// coordinates up (+1), down (-1) or not at all (0); its target along the
// ground to the camera's right and ahead of it, as the camera stood.
struct CameraWay
{
    int azimuth = 0;
    int elevation = 0;
    int distance = 0;
    int right = 0;
    int ahead = 0;

    bool operator==(const CameraWay &other) const
    {
        return azimuth == other.azimuth && elevation == other.elevation && distance == other.distance
               && right == other.right && ahead == other.ahead;
    }
};

QString describeWay(const CameraWay &way)
{
    return QStringLiteral("azimuth %1, elevation %2, distance %3, target right %4, ahead %5")
        .arg(way.azimuth)
        .arg(way.elevation)
        .arg(way.distance)
        .arg(way.right)
        .arg(way.ahead);
}

int signOf(double change)
{
    constexpr double unmoved = 1e-4;
    return change > unmoved ? 1 : change < -unmoved ? -1
                                                    : 0;
}

// A gesture of the mouse or a held key.
enum class Gesture {
    Drag,
    // A click of another button first, which moves nothing.
    DragAfterAClick,
    Wheel,
    Key
};

} // namespace

Q_DECLARE_METATYPE(CameraWay)

void GLWidgetTest::everyCameraGestureMovesTheOverviewItsWay_data()
{
    QTest::addColumn<int>("gesture");
    QTest::addColumn<int>("button");
    // The mouse's way in twentieths of the view's height, or the wheel's in
    // eighths of a degree; or the key held for a tenth of a second.
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<int>("key");
    QTest::addColumn<CameraWay>("way");

    const int drag = int(Gesture::Drag);
    const int left = int(Qt::LeftButton);
    const int right = int(Qt::RightButton);
    const int middle = int(Qt::MiddleButton);
    // A drag moves the yard under the mouse: the camera goes the other way.
    QTest::newRow("left drag right") << drag << left << QPoint(1, 0) << 0 << CameraWay{-1, 0, 0, 0, 0};
    QTest::newRow("left drag left") << drag << left << QPoint(-1, 0) << 0 << CameraWay{1, 0, 0, 0, 0};
    QTest::newRow("left drag up") << drag << left << QPoint(0, -1) << 0 << CameraWay{0, -1, 0, 0, 0};
    QTest::newRow("left drag down") << drag << left << QPoint(0, 1) << 0 << CameraWay{0, 1, 0, 0, 0};
    QTest::newRow("right drag right") << drag << right << QPoint(1, 0) << 0 << CameraWay{0, 0, 0, -1, 0};
    QTest::newRow("right drag left") << drag << right << QPoint(-1, 0) << 0 << CameraWay{0, 0, 0, 1, 0};
    QTest::newRow("right drag up") << drag << right << QPoint(0, -1) << 0 << CameraWay{0, 0, 0, 0, -1};
    QTest::newRow("right drag down") << drag << right << QPoint(0, 1) << 0 << CameraWay{0, 0, 0, 0, 1};
    QTest::newRow("middle drag right") << drag << middle << QPoint(1, 0) << 0 << CameraWay{0, 0, 0, -1, 0};
    QTest::newRow("middle drag up") << drag << middle << QPoint(0, -1) << 0 << CameraWay{0, 0, 0, 0, -1};
    // A button let go ends its drag: the next button's drag is its own.
    QTest::newRow("right drag after a left click") << int(Gesture::DragAfterAClick) << right << QPoint(1, 0) << 0
                                                   << CameraWay{0, 0, 0, -1, 0};
    QTest::newRow("left drag after a right click") << int(Gesture::DragAfterAClick) << left << QPoint(1, 0) << 0
                                                   << CameraWay{-1, 0, 0, 0, 0};
    QTest::newRow("wheel forward") << int(Gesture::Wheel) << 0 << QPoint(0, 120) << 0 << CameraWay{0, 0, -1, 0, 0};
    QTest::newRow("wheel back") << int(Gesture::Wheel) << 0 << QPoint(0, -120) << 0 << CameraWay{0, 0, 1, 0, 0};
    QTest::newRow("wheel sideways") << int(Gesture::Wheel) << 0 << QPoint(120, 0) << 0 << CameraWay{};
    const int key = int(Gesture::Key);
    QTest::newRow("Left") << key << 0 << QPoint() << int(Qt::Key_Left) << CameraWay{-1, 0, 0, 0, 0};
    QTest::newRow("Right") << key << 0 << QPoint() << int(Qt::Key_Right) << CameraWay{1, 0, 0, 0, 0};
    QTest::newRow("Up") << key << 0 << QPoint() << int(Qt::Key_Up) << CameraWay{0, 1, 0, 0, 0};
    QTest::newRow("Down") << key << 0 << QPoint() << int(Qt::Key_Down) << CameraWay{0, -1, 0, 0, 0};
    QTest::newRow("+") << key << 0 << QPoint() << int(Qt::Key_Plus) << CameraWay{0, 0, -1, 0, 0};
    QTest::newRow("-") << key << 0 << QPoint() << int(Qt::Key_Minus) << CameraWay{0, 0, 1, 0, 0};
}

// Each from the overview's start, moved first a little away from it (up, and
// a step further) so that no limit stops a way it may go; the coordinates
// that the gesture does not reach stay as they are.
void GLWidgetTest::everyCameraGestureMovesTheOverviewItsWay()
{
    QFETCH(int, gesture);
    QFETCH(int, button);
    QFETCH(QPoint, moved);
    QFETCH(int, key);
    QFETCH(CameraWay, way);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY(view->scene());
    OrbitCamera &overview = view->scene()->overviewCamera();
    QTest::keyPress(view, Qt::Key_Up);
    QTest::keyPress(view, Qt::Key_Minus);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_Up);
    QTest::keyRelease(view, Qt::Key_Minus);
    run->runFrame(16);

    const float azimuth = overview.azimuth();
    const float elevation = overview.elevation();
    const float distance = overview.distance();
    const QVector3D target = overview.target();
    const double radians = qDegreesToRadians(double(azimuth));
    const QVector3D toTheRight(float(std::cos(radians)), 0.0f, float(-std::sin(radians)));
    const QVector3D ahead(float(-std::sin(radians)), 0.0f, float(-std::cos(radians)));

    const QPoint middle(view->width() / 2, view->height() / 2);
    const QPoint away = middle + moved * (view->height() / 20);
    switch (Gesture(gesture)) {
    case Gesture::DragAfterAClick:
        QTest::mouseClick(view, Qt::MouseButton(button) == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton,
                          Qt::NoModifier, middle);
        [[fallthrough]];
    case Gesture::Drag:
        QTest::mousePress(view, Qt::MouseButton(button), Qt::NoModifier, middle);
        QTest::mouseMove(view, away);
        QTest::mouseRelease(view, Qt::MouseButton(button), Qt::NoModifier, away);
        break;
    case Gesture::Wheel: {
        QWheelEvent wheel(QPointF(middle), QPointF(view->mapToGlobal(middle)), QPoint(), moved, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
        break;
    }
    case Gesture::Key:
        QTest::keyPress(view, Qt::Key(key));
        break;
    }
    run->runFrame(100);
    if (Gesture(gesture) == Gesture::Key)
        QTest::keyRelease(view, Qt::Key(key));
    run->runFrame(16);

    const QVector3D shifted = overview.target() - target;
    const CameraWay found{signOf(double(overview.azimuth() - azimuth)), signOf(double(overview.elevation() - elevation)),
                          signOf(double(overview.distance() - distance)),
                          signOf(double(QVector3D::dotProduct(shifted, toTheRight))),
                          signOf(double(QVector3D::dotProduct(shifted, ahead)))};
    QVERIFY2(found == way, qPrintable(QStringLiteral("moved %1, expected %2").arg(describeWay(found), describeWay(way))));
}

QTEST_MAIN(GLWidgetTest)
#include "GLWidgetTest.moc"
