#include "render/Renderer.h"
#include "shapes/Cube.h"
#include "shapes/Cylinder.h"
#include "shapes/Plane.h"
#include "shapes/Sphere.h"
#include "support/Compare.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

constexpr float never = std::numeric_limits<float>::infinity();
constexpr int width = 640;
constexpr int height = 480;

QString lookName(HookGuide::Look look)
{
    switch (look) {
    case HookGuide::Plain:
        return QStringLiteral("plain");
    case HookGuide::OnTarget:
        return QStringLiteral("on target");
    case HookGuide::BelowGround:
        return QStringLiteral("below ground");
    }
    return QStringLiteral("?");
}

// The yard in a context, with the guide shown, driven through the
// program's own frame.
struct GuidedYard
{
    GLFixture gl{QSize(width, height)};
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneDriver> driver;

    GuidedYard()
    {
        if (!gl.isValid())
            return;
        gl.makeCurrent();
        renderer = std::make_unique<Renderer>();
        renderer->setQuality({false, false});
        renderer->load();
        scene = std::make_unique<Scene>();
        scene->resize(width, height);
        scene->setGuideShown(true);
        driver = std::make_unique<SceneDriver>(*scene);
        driver->frame(YardDriver::routeFrameMs);
    }
    ~GuidedYard()
    {
        if (scene) {
            gl.makeCurrent();
            driver.reset();
            scene.reset();
            renderer.reset();
        }
    }

    const HookGuide::Aim &aim() const { return scene->guide().lastAim(); }

    // The yard from the camera, and the pixels where the marker's top
    // lands at its middle and 0.15 from it along x and z, counted from the
    // top left; empty when one is outside the view.
    QImage picture(int camera, QVector<QPoint> &marker)
    {
        const int key[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
        driver->hold({key[camera]}, 1, 0);
        gl.beginFrame();
        renderer->render(driver->view(), gl.target());
        const Camera &seen = *scene->activeCamera();
        const QMatrix4x4 toClip = seen.projectionMatrix() * seen.worldMatrix().inverted();
        marker.clear();
        const QVector3D top = aim().to + QVector3D(0, 0.07f, 0);
        for (const QVector3D &offset : {QVector3D(0, 0, 0), QVector3D(0.15f, 0, 0), QVector3D(-0.15f, 0, 0),
                                        QVector3D(0, 0, 0.15f), QVector3D(0, 0, -0.15f)}) {
            const QVector4D clip = toClip * QVector4D(top + offset, 1.0f);
            const float x = (clip.x() / clip.w() + 1.0f) / 2.0f * width;
            const float y = (1.0f - clip.y() / clip.w()) / 2.0f * height;
            if (clip.w() <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
                marker.clear();
                break;
            }
            marker << QPoint(int(x), int(y));
        }
        return gl.grab().convertToFormat(QImage::Format_RGB32);
    }
};

// Of the pixels, how many look like the marker.
int markerPixels(const QImage &picture, const QVector<QPoint> &points, HookGuide::Look look)
{
    int found = 0;
    for (const QPoint &at : points) {
        {
            const QRgb c = picture.pixel(at);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            switch (look) {
            case HookGuide::Plain:
                found += r > 120 && g > 120 && b > 120 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
                break;
            case HookGuide::OnTarget:
                found += g > 120 && g > 2 * r && g > 2 * b;
                break;
            case HookGuide::BelowGround:
                found += r > 120 && r > 2 * g && r > 2 * b;
                break;
            }
        }
    }
    return found;
}

} // namespace

Q_DECLARE_METATYPE(HookGuide::Look)

// The line and the marker under the hook: where they end, how the marker
// looks, and that the picture shows it.
class HookGuideTest : public QObject
{
    Q_OBJECT

private slots:
    void shapesAreMetWhereTheirSurfaceIs_data();
    void shapesAreMetWhereTheirSurfaceIs();
    void markerLiesOnWhatIsBelowTheHook_data();
    void markerLiesOnWhatIsBelowTheHook();
    void picturesShowTheMarker_data();
    void picturesShowTheMarker();
    void hiddenGuideLeavesTheYardAsBuilt();
};

void HookGuideTest::shapesAreMetWhereTheirSurfaceIs_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QVector3D>("origin");
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<float>("expected");

    const QVector3D down(0, -1, 0);
    QTest::newRow("cube, top") << "cube" << QVector3D(0.5f, 3, -0.5f) << down << 2.0f;
    QTest::newRow("cube, beside") << "cube" << QVector3D(1.2f, 3, 0) << down << never;
    QTest::newRow("cube, side on") << "cube" << QVector3D(-4, 0.5f, 0) << QVector3D(1, 0, 0) << 3.0f;
    QTest::newRow("cube, slow ray") << "cube" << QVector3D(0, 3, 0) << QVector3D(0, -0.5f, 0) << 4.0f;
    QTest::newRow("cube, from inside") << "cube" << QVector3D(0, 0.5f, 0) << down << never;
    QTest::newRow("cube, below") << "cube" << QVector3D(0, -3, 0) << down << never;
    QTest::newRow("cylinder, cap") << "cylinder" << QVector3D(0.7f, 3, 0.7f) << down << 2.0f;
    QTest::newRow("cylinder, past the rim") << "cylinder" << QVector3D(0.75f, 3, 0.75f) << down << never;
    QTest::newRow("cylinder, side") << "cylinder" << QVector3D(-5, 0, 0) << QVector3D(1, 0, 0) << 4.0f;
    QTest::newRow("cylinder, from inside") << "cylinder" << QVector3D(0, 0, 0) << down << never;
    QTest::newRow("plane, above") << "plane" << QVector3D(0.9f, 2, -0.9f) << down << 2.0f;
    QTest::newRow("plane, beyond") << "plane" << QVector3D(1.1f, 2, 0) << down << never;
    QTest::newRow("plane, from below going down") << "plane" << QVector3D(0, -2, 0) << down << never;
    QTest::newRow("sphere, top") << "sphere" << QVector3D(0, 3, 0) << down << 2.0f;
    QTest::newRow("sphere, off the pole") << "sphere" << QVector3D(0.6f, 3, 0) << down << 2.2f;
    QTest::newRow("sphere, from inside") << "sphere" << QVector3D(0, 0.5f, 0) << down << never;
}

void HookGuideTest::shapesAreMetWhereTheirSurfaceIs()
{
    QFETCH(QString, shape);
    QFETCH(QVector3D, origin);
    QFETCH(QVector3D, direction);
    QFETCH(float, expected);
    GLFixture gl;
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    std::unique_ptr<Mesh> mesh;
    if (shape == QLatin1String("cube"))
        mesh = std::make_unique<Cube>(nullptr);
    else if (shape == QLatin1String("cylinder"))
        mesh = std::make_unique<Cylinder>(nullptr);
    else if (shape == QLatin1String("plane"))
        mesh = std::make_unique<Plane>(nullptr);
    else
        mesh = std::make_unique<Sphere>(nullptr);
    const float seen = mesh->hitDistance(origin, direction);
    const bool right = std::isinf(expected) ? std::isinf(seen) : std::abs(seen - expected) < 1e-5f;
    QVERIFY2(right, qPrintable(QStringLiteral("met at %1, expected %2").arg(seen).arg(expected)));
}

void HookGuideTest::markerLiesOnWhatIsBelowTheHook_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<float>("height");
    QTest::addColumn<HookGuide::Look>("look");

    // The route's way to the car, stopped short of lowering the hook onto
    // the roof (1.5 high): right above it, within the pick-up distance of
    // 0.4 along the ground, the marker lies on it and is green; further
    // off, still over the roof, it is plain.
    QTest::newRow("at the start: the ground") << "start" << 0.0f << HookGuide::Plain;
    QTest::newRow("above the roof") << "above the roof" << 1.5f << HookGuide::OnTarget;
    QTest::newRow("near the roof") << "near the roof" << 1.5f << HookGuide::Plain;
    QTest::newRow("beside the car") << "beside the car" << 0.0f << HookGuide::Plain;
    QTest::newRow("through the ground") << "through the ground" << 0.0f << HookGuide::BelowGround;
    QTest::newRow("carrying the car") << "carrying" << 0.0f << HookGuide::Plain;
    // With the car on the hook, the target is the compactor's middle, and
    // the drop distance of 1.0 along the ground makes the marker green.
    // Carried high, the car is not dropped; the marker lies on the ground
    // between the plates.
    QTest::newRow("carrying over the compactor") << "carrying over the compactor" << 0.0f << HookGuide::OnTarget;
    QTest::newRow("carrying beside the compactor") << "carrying beside the compactor" << 0.0f << HookGuide::Plain;
}

static void driveTheWay(SceneDriver &driver, const QString &way)
{
    if (way == QLatin1String("start"))
        return;
    // The boom forward by 20 degrees takes the hook 1 into the ground, 3.8
    // ahead of the crane.
    if (way == QLatin1String("through the ground")) {
        driver.hold({Qt::Key_F}, 20);
        return;
    }
    // The boom (4 long, 58 degrees from the vertical on the roof) carries
    // the jib (4 long, 66 degrees): each degree it turns moves the hook
    // along the ground and up by both.
    if (way == QLatin1String("carrying over the compactor")) {
        // Up by 6: 4 (sin 58 - sin 52) + 4 (sin 66 - sin 60) = 0.43 nearer
        // the turntable and 0.72 higher. Slewed to the compactor, whose
        // middle lies 7.21 from the turntable against the car's 7.07, the
        // hook is 0.6 from the middle along the ground and 1.4 in all.
        driver.driveToTheCar();
        driver.hold({Qt::Key_R}, 6);
        driver.hold({Qt::Key_E}, 154);
        return;
    }
    if (way == QLatin1String("carrying beside the compactor")) {
        // Up by 14: 1.12 nearer the turntable, 1.3 from the middle along
        // the ground.
        driver.driveToTheCar();
        driver.hold({Qt::Key_R}, 14);
        driver.hold({Qt::Key_E}, 154);
        return;
    }
    driver.hold({Qt::Key_W}, 40);
    driver.hold({Qt::Key_T}, 52);
    driver.hold({Qt::Key_E}, way == QLatin1String("beside the car") ? 60 : 82);
    if (way == QLatin1String("carrying")) {
        driver.hold({Qt::Key_F}, 28);
        // Lifted well clear of the ground.
        driver.hold({Qt::Key_R}, 20);
        return;
    }
    // The boom forward by 24 of the route's 28 degrees: the hook is 0.3
    // beside the roof's centre and 0.5 above it, 0.6 away. By 20: 4 (sin 58
    // - sin 50) + 4 (sin 66 - sin 58) = 0.59 short of the roof's centre
    // along the ground.
    driver.hold({Qt::Key_F}, way == QLatin1String("near the roof") ? 20 : 24);
}

void HookGuideTest::markerLiesOnWhatIsBelowTheHook()
{
    QFETCH(QString, way);
    QFETCH(float, height);
    QFETCH(HookGuide::Look, look);
    GuidedYard yard;
    GLFIXTURE_REQUIRE(yard.gl);
    driveTheWay(*yard.driver, way);
    Scene &scene = *yard.scene;
    const HookGuide::Aim &aim = yard.aim();
    const QVector3D hook = scene.crane().hookPosition();

    const bool carrying = way.startsWith(QLatin1String("carrying"));
    QCOMPARE(scene.transferState(), carrying ? Scene::OnHook : Scene::OnGround);
    QVERIFY2(aim.look == look, qPrintable(QStringLiteral("the marker looks %1, expected %2; hook at %3")
                                              .arg(lookName(aim.look), lookName(look), describe(hook))));
    // Straight down from the hook, or from under the car it carries.
    QCOMPARE(aim.from.x(), hook.x());
    QCOMPARE(aim.from.z(), hook.z());
    QCOMPARE(aim.to.x(), hook.x());
    QCOMPARE(aim.to.z(), hook.z());
    if (carrying)
        QVERIFY2(std::abs(aim.from.y() - (hook.y() - 1.5f)) < 1e-4f, qPrintable(describe(aim.from)));
    else
        QCOMPARE(aim.from.y(), hook.y());
    QVERIFY2(std::abs(aim.to.y() - height) < 1e-4f,
             qPrintable(QStringLiteral("the marker lies at %1, expected %2").arg(aim.to.y()).arg(height)));
    if (look == HookGuide::BelowGround)
        QVERIFY2(hook.y() < 0, qPrintable(describe(hook)));
    else
        QVERIFY(aim.from.y() >= aim.to.y());

    // The marker lies 0.05 above the surface under the hook, 0.4 wide
    // where the hook is right above its target and 0.25 elsewhere; the
    // line reaches down to the surface.
    const QMatrix4x4 &marker = scene.guide().marker().worldMatrix();
    const QVector3D markerBase = marker.map(QVector3D(0, -1, 0));
    const QVector3D surface(hook.x(), height, hook.z());
    QVERIFY2((markerBase - (surface + QVector3D(0, 0.05f, 0))).length() < 1e-4f, qPrintable(describe(markerBase)));
    const float radius = look == HookGuide::OnTarget ? 0.4f : 0.25f;
    for (int column : {0, 2})
        QVERIFY2(std::abs(marker.column(column).toVector3D().length() - radius) < 1e-5f,
                 qPrintable(QStringLiteral("the marker is %1 wide, expected %2")
                                .arg(marker.column(column).toVector3D().length())
                                .arg(radius)));
    const QVector3D lineTop = scene.guide().line().worldMatrix().map(QVector3D(0, 1, 0));
    const QVector3D lineBottom = scene.guide().line().worldMatrix().map(QVector3D(0, -1, 0));
    QVERIFY(std::abs(std::max(lineTop.y(), lineBottom.y()) - std::max(aim.from.y(), aim.to.y())) < 1e-3f);
    QVERIFY(std::abs(std::min(lineTop.y(), lineBottom.y()) - std::min(aim.from.y(), height)) < 1e-3f);
    if (way == QLatin1String("start")) {
        // The hook hangs at (0, 1.264, 3) of the yard as built.
        QVERIFY2((markerBase - QVector3D(0, 0.05f, 3)).length() < 1e-4f, qPrintable(describe(markerBase)));
    }
}

void HookGuideTest::picturesShowTheMarker_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("camera");
    QTest::addColumn<HookGuide::Look>("look");

    // The front camera looks ahead from 1 above the ground: at the car's
    // roof it could only look from below, and the route turns the arm away
    // from it. Ahead of the crane it sees the ground where the hook goes in.
    // From the chase camera, the crane hides the ground under the hook at
    // the start.
    const char *names[] = {"overview", "front", "chase"};
    for (int camera : {0, 2}) {
        QTest::addRow("%s: on the roof", names[camera]) << "above the roof" << camera << HookGuide::OnTarget;
        QTest::addRow("%s: on the ground beside the car", names[camera]) << "beside the car" << camera << HookGuide::Plain;
        QTest::addRow("%s: under the carried car", names[camera]) << "carrying" << camera << HookGuide::Plain;
    }
    QTest::addRow("overview: on the ground at the start") << "start" << 0 << HookGuide::Plain;
    for (int camera : {0, 1})
        QTest::addRow("%s: where the hook went in", names[camera]) << "through the ground" << camera << HookGuide::BelowGround;
}

// The marker shows in the picture where it lies, in its look; hiding the
// guide takes it away.
void HookGuideTest::picturesShowTheMarker()
{
    QFETCH(QString, way);
    QFETCH(int, camera);
    QFETCH(HookGuide::Look, look);
    GuidedYard yard;
    GLFIXTURE_REQUIRE(yard.gl);
    driveTheWay(*yard.driver, way);
    QVERIFY(yard.aim().look == look);

    QVector<QPoint> at;
    const QImage shown = yard.picture(camera, at);
    QVERIFY2(!at.isEmpty(), qPrintable(QStringLiteral("the marker at %1 is outside the view").arg(describe(yard.aim().to))));
    // The cable may hide the middle, and a point behind it, where the hook
    // went in.
    const int seen = markerPixels(shown, at, look);
    QString colours;
    for (const QPoint &point : at)
        colours += QStringLiteral(" (%1, %2) %3").arg(point.x()).arg(point.y()).arg(QColor(shown.pixel(point)).name());
    QVERIFY2(seen >= 3, qPrintable(QStringLiteral("%1 of 5 pixels of the marker look %2:%3").arg(seen).arg(lookName(look), colours)));

    yard.scene->setGuideShown(false);
    QVector<QPoint> unused;
    const QImage hidden = yard.picture(camera, unused);
    QVERIFY2(markerPixels(hidden, at, look) == 0, "the marker shows with the guide hidden");
}

// Hidden, the guide is no part of the tree: the yard is exactly as built.
void HookGuideTest::hiddenGuideLeavesTheYardAsBuilt()
{
    GuidedYard yard;
    GLFIXTURE_REQUIRE(yard.gl);
    Scene &scene = *yard.scene;
    QCOMPARE(scene.children().constLast(), static_cast<const AbstractObject *>(&scene.guide()));
    scene.setGuideShown(false);
    QVERIFY(!scene.isGuideShown());
    QCOMPARE(scene.children().size(), 8);
    QCOMPARE(scene.children().constLast(), static_cast<AbstractObject *>(&scene.directionalLight()));
    QVERIFY(!scene.guide().parent());

    Scene fresh;
    QVERIFY(!fresh.isGuideShown());
    QCOMPARE(fresh.children().size(), 8);
}

QTEST_MAIN(HookGuideTest)
#include "HookGuideTest.moc"
