#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "support/Compare.h"
#include "support/Skip.h"
#include "support/ViewDriver.h"
#include "support/YardFixture.h"
#include "world/Scene.h"

#include <QTest>

#include <memory>

namespace {

constexpr int frameMs = YardDriver::routeFrameMs;

// How far the hook may come to the roof before it takes the car, and to
// the compactor's middle before it lets the car go.
constexpr float pickUpDistance = 0.4f;
constexpr float dropDistance = 1.0f;

// The car's length after the crush: the plates end their stroke 3 of their
// 3.5 apart, so 1 - 3 / 3.5 = 1/7 of it (0.1428572 in single precision).
// The stroke's last frame may carry it past that end by up to one frame's
// move, 0.75 a second, so 0.015 in a frame of 20 ms: down to
// 1 - 3.015 / 3.5 = 0.485 / 3.5.
constexpr double shortestCrushedLength = 0.138571428;
constexpr double longestCrushedLength = 0.1428572;

bool fuzzyEqual(const QMatrix4x4 &a, const QMatrix4x4 &b)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(a.constData()[i] - b.constData()[i]) > 1e-4f)
            return false;
    return true;
}

// Runs another driver's frames, and after each one checks what the frame
// must leave behind: the car where its parent's world and its own placement
// put it, and the car handed on in the very frame the hook comes within
// reach.
class CheckedDriver : public YardDriver
{
public:
    CheckedDriver(YardDriver &driver, Scene &scene)
        : m_driver(driver)
        , m_scene(scene)
    {
    }

    void press(int key) override { m_driver.press(key); }
    void release(int key) override { m_driver.release(key); }

    void frame(int milliseconds) override
    {
        m_driver.frame(milliseconds);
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

    YardDriver &m_driver;
    Scene &m_scene;
    QString m_failure;
    int m_frames = 0;
};

} // namespace

// The program's whole run, from a fresh yard: the crane drives up, brings its
// hook to the car's roof, lifts the car, carries it over the compactor and
// drops it in, and the compactor crushes it once. Driven twice: through the
// yard's own frame, and through the main window's view as the program runs
// it (its clock, its key taps, the one frame function, its draw) with the
// keys sent to it as key events.
class RouteTest : public QObject
{
    Q_OBJECT

private slots:
    void craneCarriesTheCarIntoTheCompactor_data();
    void craneCarriesTheCarIntoTheCompactor();
};

void RouteTest::craneCarriesTheCarIntoTheCompactor_data()
{
    QTest::addColumn<bool>("throughTheView");
    QTest::newRow("the yard's frame") << false;
    QTest::newRow("the view's own frames") << true;
}

void RouteTest::craneCarriesTheCarIntoTheCompactor()
{
    QFETCH(bool, throughTheView);
    std::unique_ptr<YardFixture> yard;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<ViewDriver> viewDriver;
    GLWidget *view = nullptr;
    Scene *scene = nullptr;
    YardDriver *driven = nullptr;
    if (throughTheView) {
        window = std::make_unique<MainWindow>();
        // At its restored size every picture of the way is drawn in a few
        // milliseconds.
        window->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // A focus change in the middle of the route would release the keys
        // held.
        if (!QTest::qWaitForWindowActive(window.get()))
            MAVLE_SKIP(QStringLiteral("the window never became active: the display hands out no keyboard focus"));
        view = window->view();
        QTRY_VERIFY(view->scene() != nullptr);
        QTRY_VERIFY(view->framesDrawn() > 0);
        scene = view->scene();
        viewDriver = std::make_unique<ViewDriver>(*view);
        driven = viewDriver.get();
        // From here on nothing returns to the event loop, so the view's
        // timer runs no frame of its own in between.
    } else {
        yard = std::make_unique<YardFixture>();
        scene = &yard->scene();
        driven = &yard->driver();
        driven->frame(frameMs);
    }
    QCOMPARE(scene->transferState(), Scene::OnGround);
    CheckedDriver driver(*driven, *scene);
    Crane &crane = scene->crane();

    const int drawnBefore = view ? view->framesDrawn() : 0;
    driver.driveToTheCar();
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QVERIFY2(scene->transferState() == Scene::OnHook,
             qPrintable(QStringLiteral("the hook missed the car: %1 from its roof, hook at %2, crane at %3")
                            .arg((crane.hookPosition() - scene->car().position()).length())
                            .arg(describe(crane.hookPosition()), describe(crane.location()))));
    QVERIFY(scene->car().parent() == crane.hook());
    // The crane moved in every frame, and the window shows: each was drawn.
    if (view)
        QVERIFY2(view->framesDrawn() - drawnBefore == driver.frames(),
                 qPrintable(QStringLiteral("%1 frames ran, %2 were drawn")
                                .arg(driver.frames())
                                .arg(view->framesDrawn() - drawnBefore)));

    driver.carryToTheCompactor();
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QVERIFY2(scene->transferState() == Scene::InCompactor,
             qPrintable(QStringLiteral("the hook missed the compactor: %1 from its middle, hook at %2")
                            .arg((crane.hookPosition() - scene->compactor().position()).length())
                            .arg(describe(crane.hookPosition()))));
    QVERIFY(scene->car().parent() == &scene->compactor());
    QVERIFY(scene->compactor().crushed() == &scene->car());

    // One stroke in and back takes about 5.4 s.
    for (int frame = 0; frame < 400 && scene->compactor().phase() != Compactor::Idle; ++frame)
        driver.frame(frameMs);
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QCOMPARE(scene->compactor().phase(), Compactor::Idle);
    QCOMPARE(scene->transferState(), Scene::InCompactor);

    // Squeezed along its length to what the end of the stroke leaves, and
    // nowhere else; left so from then on, also as the compactor pushes the
    // block onto the pile.
    const QMatrix4x4 crushed = scene->car().localMatrix();
    const double length = double(crushed.column(2).toVector3D().length());
    QVERIFY2(length >= shortestCrushedLength && length <= longestCrushedLength,
             qPrintable(QStringLiteral("the car's length is %1 of itself, %2 to %3 expected")
                            .arg(length, 0, 'g', 9)
                            .arg(shortestCrushedLength, 0, 'g', 9)
                            .arg(longestCrushedLength, 0, 'g', 9)));
    QCOMPARE(crushed.column(0).toVector3D().length(), 1.0f);
    QCOMPARE(crushed.column(1).toVector3D().length(), 1.0f);
    for (int frame = 0; frame < 100; ++frame)
        driver.frame(frameMs);
    QVERIFY2(driver.failure().isEmpty(), qPrintable(driver.failure()));
    QVERIFY(scene->car().localMatrix() == crushed);
    QCOMPARE(scene->compactor().phase(), Compactor::Idle);
}

QTEST_MAIN(RouteTest)
#include "RouteTest.moc"
