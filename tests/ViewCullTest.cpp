#include "render/Renderer.h"
#include "render/ShadowMap.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/ViewCull.h"
#include "shapes/Cube.h"
#include "shapes/Plane.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

constexpr int width = 480;
constexpr int height = 300;

const QColor white(255, 255, 255, 255);

std::vector<unsigned char> readFramebuffer(GLFixture &gl)
{
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    gl.functions().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

bool holds(const DrawList &list, const Mesh &mesh)
{
    return std::find(list.begin(), list.end(), &mesh) != list.end();
}

// The largest difference of any channel between two pictures, and where.
struct Difference
{
    int most = 0;
    int pixel = -1;
};

Difference compare(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
    Difference d;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int difference = std::abs(int(a[i]) - int(b[i]));
        if (difference > d.most) {
            d.most = difference;
            d.pixel = int(i / 4);
        }
    }
    return d;
}

// A camera at the origin looking down -z, a ground far under it, the
// yard's sun and one cube, placed where a row asks.
struct Stage
{
    explicit Stage(float groundHeight = -3.0f)
        : ground(&root)
        , cube(&root)
        , sun(&root, white)
        , camera(&root, width, height, 45.0f, 0.1f, 50.0f)
    {
        ground.localMatrix().translate(0.0f, groundHeight, 0.0f);
        ground.localMatrix().scale(60.0f);
        ground.setCastsShadow(false);
        sun.localMatrix().rotate(45.0f, 1.0f, 0.0f, 0.0f);
    }

    void draw(GLFixture &gl, Renderer &renderer)
    {
        root.updateWorldMatrix();
        QVector<Light *> lights;
        root.collectLights(lights);
        gl.beginFrame();
        renderer.render(root, camera, lights, gl.target());
        gl.functions().glFinish();
    }

    AbstractObject root{nullptr};
    Plane ground;
    Cube cube;
    Light sun;
    Camera camera;
};

} // namespace

// The renderer leaves out of the colour pass the meshes that the camera
// cannot show, by their geometry's box as the mesh places it, and the
// picture stays what it was: in every view of a yard, also one of a hundred
// cars, and where a caster out of sight throws its shadow into view.
class ViewCullTest : public QObject
{
    Q_OBJECT

private slots:
    void boxesOfTheShapes();
    void meshOutOfViewIsNotDrawn_data();
    void meshOutOfViewIsNotDrawn();
    void pictureIsTheSameCulled_data();
    void pictureIsTheSameCulled();
    void shadowOfACasterOutOfViewStillFalls();
    void casterIsDrawnIntoTheMapOnlyWhereItsShadowMayShow_data();
    void casterIsDrawnIntoTheMapOnlyWhereItsShadowMayShow();
};

// Each box is the shape's own, from its positions: the unit shapes fill
// the cube from -1 to 1, the plane has no height.
void ViewCullTest::boxesOfTheShapes()
{
    const ViewCull::Box cube = ViewCull::boxOf(Cube::geometry());
    QCOMPARE(cube.low, QVector3D(-1, -1, -1));
    QCOMPARE(cube.high, QVector3D(1, 1, 1));
    const ViewCull::Box plane = ViewCull::boxOf(Plane::geometry());
    QCOMPARE(plane.low, QVector3D(-1, 0, -1));
    QCOMPARE(plane.high, QVector3D(1, 0, 1));
}

void ViewCullTest::meshOutOfViewIsNotDrawn_data()
{
    QTest::addColumn<QVector3D>("at");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("ahead") << QVector3D(0, 0, -10) << true;
    QTest::newRow("behind the camera") << QVector3D(0, 0, 10) << false;
    QTest::newRow("behind, off to the side") << QVector3D(8, 0, 3) << false;
    QTest::newRow("past the far plane") << QVector3D(0, 0, -55) << false;
    QTest::newRow("left of the view") << QVector3D(-30, 0, -10) << false;
    QTest::newRow("above the view") << QVector3D(0, 15, -10) << false;
    // The view's edge cuts through it: most of it is out, a corner shows.
    QTest::newRow("across the right edge") << QVector3D(7.3f, 0, -10) << true;
    QTest::newRow("across the near plane") << QVector3D(0, 0, 0.5f) << true;
}

void ViewCullTest::meshOutOfViewIsNotDrawn()
{
    QFETCH(QVector3D, at);
    QFETCH(bool, drawn);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, false});
    QVERIFY(renderer.load());
    Stage stage;
    stage.cube.localMatrix().translate(at);
    stage.draw(gl, renderer);

    QCOMPARE(renderer.lastGathered().size(), std::size_t(2));
    QVERIFY(holds(renderer.lastDrawn(), stage.ground));
    QCOMPARE(holds(renderer.lastDrawn(), stage.cube), drawn);
    renderer.releaseGL();
}

void ViewCullTest::pictureIsTheSameCulled_data()
{
    QTest::addColumn<int>("cars");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("someLeftOut");

    QTest::newRow("one car, overview") << 1 << QList<int>{} << 1 << false;
    QTest::newRow("one car, front camera") << 1 << QList<int>{Qt::Key_2} << 1 << true;
    QTest::newRow("one car, chase camera, slewing") << 1 << QList<int>{Qt::Key_3, Qt::Key_Q} << 20 << true;
    QTest::newRow("100 cars, overview") << 100 << QList<int>{} << 1 << true;
    QTest::newRow("100 cars, front camera") << 100 << QList<int>{Qt::Key_2} << 1 << true;
    QTest::newRow("100 cars, chase camera, slewing") << 100 << QList<int>{Qt::Key_3, Qt::Key_Q} << 20 << true;
    QTest::newRow("100 cars, front camera, slewing") << 100 << QList<int>{Qt::Key_2, Qt::Key_Q} << 40 << true;
}

void ViewCullTest::pictureIsTheSameCulled()
{
    QFETCH(int, cars);
    QFETCH(QList<int>, keys);
    QFETCH(int, frames);
    QFETCH(bool, someLeftOut);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    // With shadows, so that the shadow pass's casters are the whole tree's.
    Renderer culled;
    culled.setQuality({true, false});
    QVERIFY(culled.load());
    Renderer whole;
    whole.setQuality({true, false});
    whole.setViewCulling(false);
    QVERIFY(whole.load());

    Scene scene(cars);
    scene.resize(width, height);
    SceneDriver driver(scene);
    for (int key : keys)
        driver.press(key);
    for (int frame = 0; frame < frames; ++frame)
        driver.frame(40);

    std::vector<unsigned char> pictures[2];
    Renderer *renderers[2] = {&culled, &whole};
    for (int i = 0; i < 2; ++i) {
        gl.beginFrame();
        renderers[i]->render(driver.view(), gl.target());
        pictures[i] = readFramebuffer(gl);
    }
    const std::size_t all = whole.lastDrawn().size();
    const std::size_t drawn = culled.lastDrawn().size();
    QCOMPARE(all, culled.lastGathered().size());
    if (someLeftOut)
        QVERIFY2(drawn < all, qPrintable(QStringLiteral("all %1 meshes drawn").arg(all)));
    else
        QCOMPARE(drawn, all);

    const Difference d = compare(pictures[0], pictures[1]);
    QVERIFY2(d.most <= 1, qPrintable(QStringLiteral("%1 of %2 meshes drawn; channels differ by up to %3/255, first "
                                                    "at pixel (%4, %5)")
                                         .arg(drawn)
                                         .arg(all)
                                         .arg(d.most)
                                         .arg(d.pixel % width)
                                         .arg(d.pixel / width)));
    culled.releaseGL();
    whole.releaseGL();
}

// A tall box right of the view, with the sun turned to throw its shadow
// across the ground in front of the camera: the box is not drawn, its
// shadow is.
void ViewCullTest::shadowOfACasterOutOfViewStillFalls()
{
    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer culled;
    culled.setQuality({true, false});
    QVERIFY(culled.load());
    Renderer unshadowed;
    unshadowed.setQuality({false, false});
    QVERIFY(unshadowed.load());

    Stage stage;
    stage.camera.lookAt({0, 2, 0}, {0, -3, -10}, {0, 1, 0});
    stage.cube.localMatrix().translate(14.0f, 2.0f, -10.0f);
    stage.cube.localMatrix().scale(1.0f, 5.0f, 1.0f);
    // Down and towards -x: the box's shadow reaches far to its left.
    stage.sun.localMatrix().setToIdentity();
    stage.sun.localMatrix().rotate(-90.0f, 0.0f, 1.0f, 0.0f);
    stage.sun.localMatrix().rotate(25.0f, 1.0f, 0.0f, 0.0f);

    stage.draw(gl, unshadowed);
    const std::vector<unsigned char> lit = readFramebuffer(gl);
    stage.draw(gl, culled);
    const std::vector<unsigned char> shadowed = readFramebuffer(gl);
    QVERIFY(!holds(culled.lastDrawn(), stage.cube));
    QVERIFY(holds(culled.shadowMap()->lastDrawn(), stage.cube));

    int darker = 0;
    for (std::size_t pixel = 0; pixel < lit.size() / 4; ++pixel)
        darker += shadowed[pixel * 4 + 1] + 20 < lit[pixel * 4 + 1] ? 1 : 0;
    QVERIFY2(darker > 500, qPrintable(QStringLiteral("only %1 pixels in the shadow").arg(darker)));
    culled.releaseGL();
    unshadowed.releaseGL();
}

// The yard's sun shines down and towards +z. Seen from above the ground,
// looking along -z, a box ahead throws its shadow into view, one behind the
// camera or far to the side does not, and only the first is drawn into the
// shadow map; every caster still counts for the map's fit.
void ViewCullTest::casterIsDrawnIntoTheMapOnlyWhereItsShadowMayShow_data()
{
    QTest::addColumn<QVector3D>("at");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("ahead") << QVector3D(0, 1, -10) << true;
    QTest::newRow("behind the camera") << QVector3D(0, 1, 8) << false;
    QTest::newRow("far to the left") << QVector3D(-40, 1, -10) << false;
}

void ViewCullTest::casterIsDrawnIntoTheMapOnlyWhereItsShadowMayShow()
{
    QFETCH(QVector3D, at);
    QFETCH(bool, drawn);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, false});
    QVERIFY(renderer.load());
    Stage stage(0.0f);
    stage.camera.lookAt({0, 2, 0}, {0, 0, -10}, {0, 1, 0});
    stage.cube.localMatrix().translate(at);
    // A second box always in view, so that the map is drawn in every row.
    Cube other(&stage.root);
    other.localMatrix().translate(3, 1, -12);
    stage.draw(gl, renderer);

    const ShadowMap *map = renderer.shadowMap();
    QVERIFY(map);
    QVERIFY(holds(map->lastDrawn(), other));
    QCOMPARE(holds(map->lastDrawn(), stage.cube), drawn);
    renderer.releaseGL();
}

QTEST_MAIN(ViewCullTest)
#include "ViewCullTest.moc"
