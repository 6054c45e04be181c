#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "support/Skip.h"
#include "support/ViewDriver.h"
#include "world/Scene.h"

#include <QTest>

namespace {

// How far the hook may come to the roof before it takes the car, and to
// the compactor's middle before it lets the car go.
constexpr float pickUpDistance = 0.4f;
constexpr float dropDistance = 1.0f;

bool fuzzyEqual(const QMatrix4x4 &a, const QMatrix4x4 &b)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.constData()[i] - b.constData()[i]) > 1e-4f)
            return false;
    return true;
}

// Runs the view's own frames, and after each one checks what the frame must
// leave behind: the car where its parent's world and its own placement put
// it, and the car handed on in the very frame the hook comes within reach.
class CheckedViewDriver : public ViewDriver
{
public:
    CheckedViewDriver(GLWidget &view, Scene &scene)
        : ViewDriver(view)
        , m_scene(scene)
    {
    }

    void frame(int milliseconds) override
    {
        ViewDriver::frame(milliseconds);
        ++m_frames;
        if (!m_failure.isEmpty())
            return;
        Car &car = m_scene.car();
        const QMatrix4x4 expected = car.parent()->worldMatrix() * car.localMatrix();
        if (!fuzzyEqual(car.worldMatrix(), expected)) {
            fail(QStringLiteral("the car's world matrix is not its parent's times its own"));
            return;
        }
        const QVector3D hook = m_scene.crane().hookPosition();
        const float toRoof = (hook - car.position()).length();
        const float toCompactor = (hook - m_scene.compactor().position()).length();
        switch (m_scene.transferState()) {
        case Scene::OnGround:
            if (toRoof < pickUpDistance)
                fail(QStringLiteral("the hook is %1 from the roof, yet the car stays on the ground").arg(toRoof));
            break;
        case Scene::OnHook:
            if (toRoof > 1e-3f)
                fail(QStringLiteral("the car hangs %1 away from the hook").arg(toRoof));
            else if (toCompactor < dropDistance)
                fail(QStringLiteral("the hook is %1 from the compactor's middle, yet the car stays on it")
                         .arg(toCompactor));
            break;
        case Scene::InCompactor:
            break;
        }
    }

    const QString &failure() const { return m_failure; }
    int frames() const { return m_frames; }

private:
    void fail(const QString &what)
    {
        m_failure = QStringLiteral("frame %1: %2").arg(m_frames).arg(what);
    }

    Scene &m_scene;
    QString m_failure;
    int m_frames = 0;
};

} // namespace

// The car's whole way through the view as the program runs it: the main
// window's view runs its own frames (its clock, its key taps, the one frame
// function, its draw) with the keys sent to it as key events, from the
// fresh yard to the end of the crush.
class ViewRouteTest : public QObject
{
    Q_OBJECT

private slots:
    void carGoesFromTheGroundIntoTheCompactorThroughTheViewsOwnFrames();
};

void ViewRouteTest::carGoesFromTheGroundIntoTheCompactorThroughTheViewsOwnFrames()
{
    MainWindow window;
    // At its restored size every picture of the way is drawn in a few
    // milliseconds.
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // A focus change in the middle of the route would release the keys held.
    if (!QTest::qWaitForWindowActive(&window))
        MAVLE_SKIP(QStringLiteral("the window never became active: the display hands out no keyboard focus"));
    GLWidget *view = window.view();
    QTRY_VERIFY(view->scene() != nullptr);
    Scene &scene = *view->scene();
    QCOMPARE(scene.transferState(), Scene::OnGround);
    QTRY_VERIFY(view->framesDrawn() > 0);

    // From here on nothing returns to the event loop, so the view's timer
    // runs no frame of its own in between.
    CheckedViewDriver driver(*view, scene);
    const int drawnBefore = view->framesDrawn();
    driver.driveToTheCar();
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(scene.transferState(), Scene::OnHook);
    QVERIFY(scene.car().parent() == scene.crane().hook());
    // The crane moved in every frame, and the window shows: each was drawn.
    QVERIFY2(view->framesDrawn() - drawnBefore == driver.frames(),
             qPrintable(QStringLiteral("%1 frames ran, %2 were drawn")
                            .arg(driver.frames())
                            .arg(view->framesDrawn() - drawnBefore)));

    driver.carryToTheCompactor();
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(scene.transferState(), Scene::InCompactor);
    QVERIFY(scene.car().parent() == &scene.compactor());
    QVERIFY(scene.compactor().crushed() == &scene.car());

    // The stroke there and back takes under 6 s.
    for (int frame = 0; frame < 300 && scene.compactor().phase() != Compactor::Idle; ++frame)
        driver.frame(YardDriver::routeFrameMs);
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(scene.compactor().phase(), Compactor::Idle);
    // Squeezed along its length by the frame that ends the stroke: at 20 ms
    // a frame the stroke moves 0.015, so the 134th frame reaches 3.01 and
    // leaves the car 1 - 3.01 / 3.5 = 0.14 of its length.
    constexpr double squeezedLength = 0.14;
    const double length = double(scene.car().localMatrix().column(2).toVector3D().length());
    QVERIFY2(std::abs(length - squeezedLength) < 1e-5,
             qPrintable(QStringLiteral("the car's length is %1 of itself, %2 expected").arg(length).arg(squeezedLength)));
    QCOMPARE(scene.car().localMatrix().column(0).toVector3D().length(), 1.0f);
}

QTEST_MAIN(ViewRouteTest)
#include "ViewRouteTest.moc"
