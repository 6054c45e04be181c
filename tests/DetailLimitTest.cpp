#include "render/DetailLimit.h"
#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "shapes/Cylinder.h"
#include "support/GLFixture.h"

#include <QOpenGLExtraFunctions>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#ifndef GL_PRIMITIVES_GENERATED
#define GL_PRIMITIVES_GENERATED 0x8C87
#endif

namespace {

constexpr double pi = 3.141592653589793;
constexpr int coarseSegments = 15;

// The view of the benchmarks' largest screen.
const QSize screen(1898, 1039);

QMatrix4x4 perspectiveView()
{
    QMatrix4x4 projection;
    projection.perspective(45.0f, float(screen.width()) / float(screen.height()), 0.1f, 300.0f);
    return projection;
}

// A wheel of the given radius and half width at a place, its axis turned
// from the view's x by so many degrees about y.
QMatrix4x4 wheelAt(const QVector3D &place, float radius, float halfWidth, float turned)
{
    QMatrix4x4 world;
    world.translate(place);
    world.rotate(turned, 0.0f, 1.0f, 0.0f);
    world.rotate(90.0f, 0.0f, 0.0f, 1.0f);
    world.scale(radius, halfWidth, radius);
    return world;
}

// Where a point lands on a target of the screen's size, in pixels.
QPointF onTarget(const QMatrix4x4 &viewProjection, const QSize &pixels, const QVector3D &world)
{
    const QVector4D clip = viewProjection * QVector4D(world, 1.0f);
    return {(double(clip.x() / clip.w()) + 1.0) * 0.5 * pixels.width(),
            (double(clip.y() / clip.w()) + 1.0) * 0.5 * pixels.height()};
}

// The farthest that the coarse cylinder's rims lie from the true circles on
// the target, in pixels: along each direction from the axis, the point of
// the circle against that of the coarse polygon.
double coarseErrorOnTarget(const QMatrix4x4 &viewProjection, const QSize &pixels, const QMatrix4x4 &world)
{
    const double half = pi / coarseSegments;
    double most = 0.0;
    for (int i = 0; i < 600; ++i) {
        const double angle = 2.0 * pi * i / 600.0;
        // The angle from the middle of its coarse segment.
        const double fromMiddle = std::remainder(angle - half, 2.0 * half);
        const double polygon = std::cos(half) / std::cos(fromMiddle);
        for (const float y : {-1.0f, 1.0f}) {
            const QVector3D circle(float(std::cos(angle)), y, float(std::sin(angle)));
            const QVector3D coarse(float(polygon * std::cos(angle)), y, float(polygon * std::sin(angle)));
            const QPointF d = onTarget(viewProjection, pixels, world.map(circle))
                              - onTarget(viewProjection, pixels, world.map(coarse));
            most = std::max(most, std::hypot(d.x(), d.y()));
        }
    }
    return most;
}

// Counts the triangles that the GL is handed while draw runs.
template<typename Draw>
int trianglesDrawn(Draw draw)
{
    QOpenGLExtraFunctions &f = *QOpenGLContext::currentContext()->extraFunctions();
    GLuint query = 0;
    f.glGenQueries(1, &query);
    f.glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    draw();
    f.glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    f.glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    f.glDeleteQueries(1, &query);
    return int(count);
}

} // namespace

// Where a shape is small in the picture, the renderer may draw its coarse
// triangles: the wheels of a yard's far cars. These tests hold the promise
// that lets it: no edge moves by more than half a pixel, and only moving
// pictures and the shadow map take it; a still picture and the plain one
// are exact.
class DetailLimitTest : public QObject
{
    Q_OBJECT

private slots:
    void coarseCylinderIsClosedAndWithinItsError();
    void coarseShapesMoveNoEdgeByMoreThanHalfAPixel_data();
    void coarseShapesMoveNoEdgeByMoreThanHalfAPixel();
    void smallCylindersAreCoarseInMovingPicturesOnly_data();
    void smallCylindersAreCoarseInMovingPicturesOnly();
};

// The coarse cylinder closes as the fine one does (every edge between two
// of its triangles, by position), keeps to the fine one's corners and lies
// within the error it gives of the true circle.
void DetailLimitTest::coarseCylinderIsClosedAndWithinItsError()
{
    const Geometry &cylinder = Cylinder::geometry();
    const QVector<unsigned int> &coarse = cylinder.coarseIndices;
    QCOMPARE(coarse.size(), 12 * coarseSegments);
    QVERIFY(std::all_of(coarse.begin(), coarse.end(),
                        [&cylinder](unsigned int i) { return int(i) < cylinder.positions.size(); }));

    // Each corner named by its position, so that the caps' and the side's
    // copies of a rim corner are one.
    std::map<std::tuple<float, float, float>, int> places;
    const auto place = [&](unsigned int index) {
        const QVector3D &p = cylinder.positions.at(int(index));
        return places.emplace(std::make_tuple(p.x(), p.y(), p.z()), int(places.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < coarse.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const int a = place(coarse.at(t + e));
            const int b = place(coarse.at(t + (e + 1) % 3));
            QVERIFY2(a != b, qPrintable(QStringLiteral("triangle %1 is degenerate").arg(t / 3)));
            ++edges[std::minmax(a, b)];
        }
    }
    for (const auto &[edge, triangles] : edges)
        QVERIFY2(triangles == 2, qPrintable(QStringLiteral("an edge of %1 triangles").arg(triangles)));

    // The rim's corners lie on the circle; the middles of its edges are
    // the farthest from it.
    double nearestMiddle = 2.0;
    for (int t = 0; t < coarse.size(); t += 3) {
        for (int e = 0; e < 3; ++e) {
            const QVector3D &a = cylinder.positions.at(int(coarse.at(t + e)));
            const QVector3D &b = cylinder.positions.at(int(coarse.at(t + (e + 1) % 3)));
            const QVector3D middle = (a + b) / 2.0f;
            const bool rimEdge = a.y() == b.y() && std::hypot(a.x(), a.z()) > 0.5f && std::hypot(b.x(), b.z()) > 0.5f;
            if (rimEdge)
                nearestMiddle = std::min(nearestMiddle, double(std::hypot(middle.x(), middle.z())));
        }
    }
    QVERIFY2(std::abs(1.0 - nearestMiddle - double(cylinder.coarseError)) < 1e-5,
             qPrintable(QStringLiteral("rim %1 from the circle, error given %2")
                            .arg(1.0 - nearestMiddle)
                            .arg(double(cylinder.coarseError))));
}

void DetailLimitTest::coarseShapesMoveNoEdgeByMoreThanHalfAPixel_data()
{
    QTest::addColumn<QMatrix4x4>("viewProjection");
    QTest::addColumn<QSize>("pixels");
    // Where the wheel moves, from 1 to 300 times this far out, and how it
    // is turned; under an orthographic projection it stays where it is
    // and grows instead, from 0.01 to 3 times its size.
    QTest::addColumn<QVector3D>("place");
    QTest::addColumn<float>("turned");
    QTest::addColumn<bool>("grows");

    // The view's corner lies along (0.76, 0.41, -1).
    const QMatrix4x4 view = perspectiveView();
    QTest::newRow("middle") << view << screen << QVector3D(0, 0, -1) << 0.0f << false;
    QTest::newRow("middle, face on") << view << screen << QVector3D(0, 0, -1) << 90.0f << false;
    QTest::newRow("edge") << view << screen << QVector3D(-0.74f, 0, -1) << 30.0f << false;
    QTest::newRow("corner") << view << screen << QVector3D(0.74f, -0.4f, -1) << 60.0f << false;
    QTest::newRow("past the corner") << view << screen << QVector3D(0.9f, 0.5f, -1) << 60.0f << false;
    QTest::newRow("small picture, corner") << view << QSize(378, 278) << QVector3D(-0.7f, 0.38f, -1) << 20.0f
                                           << false;

    // A cascade of the shadow map: 2048 texels over 40.
    QMatrix4x4 light;
    light.lookAt({0, 0, 0}, QVector3D(0.3f, -1.0f, 0.5f).normalized(), {0, 1, 0});
    QMatrix4x4 cascade;
    cascade.ortho(-20, 20, -20, 20, -50, 50);
    QTest::newRow("shadow map") << cascade * light << QSize(2048, 2048) << QVector3D(5, 0.35f, 3) << 30.0f << true;
}

// Wherever the limit lets the coarse cylinder stand for the fine one, the
// two lie within half a pixel of each other on the target; and it does let
// it where they lie within a quarter of a pixel, so that it spares what it
// may. A car's wheel, 0.35 in radius and 0.12 in half width, moving out
// from the eye, or growing in a shadow map's cascade.
void DetailLimitTest::coarseShapesMoveNoEdgeByMoreThanHalfAPixel()
{
    QFETCH(QMatrix4x4, viewProjection);
    QFETCH(QSize, pixels);
    QFETCH(QVector3D, place);
    QFETCH(float, turned);
    QFETCH(bool, grows);

    const DetailLimit limit(viewProjection, pixels);
    const float error = Cylinder::geometry().coarseError;
    int allowed = 0;
    int refused = 0;
    // From 1 to 300 by steps of 2 %.
    const int steps = int(std::ceil(std::log(300.0) / std::log(1.02)));
    for (int i = 0; i <= steps; ++i) {
        const float step = float(std::pow(1.02, i));
        const QMatrix4x4 world = grows ? wheelAt(place, 0.35f * step / 100.0f, 0.12f * step / 100.0f, turned)
                                       : wheelAt(place * step, 0.35f, 0.12f, turned);
        QVERIFY(!DetailLimit().allowsCoarse(world, error));
        const double onTarget = coarseErrorOnTarget(viewProjection, pixels, world);
        const QString where = QStringLiteral("at step %1").arg(double(step));
        if (limit.allowsCoarse(world, error)) {
            ++allowed;
            QVERIFY2(onTarget <= double(DetailLimit::largestError),
                     qPrintable(QStringLiteral("%1: coarse, yet %2 pixels off").arg(where).arg(onTarget)));
        } else {
            ++refused;
            QVERIFY2(onTarget > 0.5 * double(DetailLimit::largestError),
                     qPrintable(QStringLiteral("%1: exact, though only %2 pixels off").arg(where).arg(onTarget)));
        }
    }
    QVERIFY(allowed > 0);
    QVERIFY(refused > 0);
}

void DetailLimitTest::smallCylindersAreCoarseInMovingPicturesOnly_data()
{
    QTest::addColumn<float>("distance");
    QTest::addColumn<bool>("still");
    QTest::addColumn<bool>("smoothing");
    QTest::addColumn<int>("triangles");

    QTest::newRow("far, moving") << 60.0f << false << true << 60;
    QTest::newRow("near, moving") << 4.0f << false << true << 240;
    QTest::newRow("far, still") << 60.0f << true << true << 240;
    // Without shadows and smoothing, the plain picture.
    QTest::newRow("far, plain") << 60.0f << false << false << 240;
}

// Through the renderer: what a small cylinder costs the GL in a moving
// picture, in a still one, near the eye and in the plain picture (without
// shadows and smoothing), with nothing else drawn that would count.
// Without shadows, the colour pass alone draws meshes.
void DetailLimitTest::smallCylindersAreCoarseInMovingPicturesOnly()
{
    QFETCH(float, distance);
    QFETCH(bool, still);
    QFETCH(bool, smoothing);
    QFETCH(int, triangles);

    GLFixture gl(QSize(480, 300));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({false, smoothing});
    QVERIFY(renderer.load());

    AbstractObject root(nullptr);
    Light sun(&root, QColor(255, 255, 255));
    sun.localMatrix().rotate(45.0f, 1.0f, 0.0f, 0.0f);
    Camera camera(&root, 480, 300, 45.0f, 0.1f, 300.0f);
    Cylinder wheel(&root);
    wheel.setColor(QColor(40, 40, 40));
    wheel.localMatrix().translate(0.0f, 0.0f, -distance);
    wheel.localMatrix().rotate(90.0f, 0.0f, 0.0f, 1.0f);
    wheel.localMatrix().scale(0.35f, 0.12f, 0.35f);
    root.updateWorldMatrix();
    QVector<Light *> lights;
    root.collectLights(lights);

    const auto draw = [&] {
        return trianglesDrawn([&] {
            if (still)
                renderer.refine(root, camera, lights, gl.target());
            else
                renderer.render(root, camera, lights, gl.target());
            gl.functions().glFinish();
        });
    };
    const int with = draw();
    wheel.setParent(nullptr);
    root.updateWorldMatrix();
    const int without = draw();
    QCOMPARE(with - without, triangles);
}

QTEST_MAIN(DetailLimitTest)
#include "DetailLimitTest.moc"
