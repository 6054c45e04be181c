#include "render/DiffuseShader.h"
#include "render/GroundCut.h"
#include "render/MeshDrawer.h"
#include "render/Renderer.h"
#include "render/ShadowMap.h"
#include "scene/Camera.h"
#include "scene/DrawList.h"
#include "scene/Light.h"
#include "shapes/Cube.h"
#include "shapes/Plane.h"
#include "shapes/Sphere.h"
#include "support/GLFixture.h"
#include "support/WorldPicture.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int width = 400;
constexpr int height = 300;
constexpr float groundHalfWidth = 20.0f;

// The shading program as it is, but drawing every mesh in one draw with the
// shadow looked up: the picture before the ground was cut.
class WholeDraws : public MeshProgram
{
public:
    explicit WholeDraws(DiffuseShader &shader)
        : m_shader(shader)
    {
    }

    Attributes bindObject(const QMatrix4x4 &modelMatrix, const QColor &color) override
    {
        return m_shader.bindObject(modelMatrix, color);
    }
    void release() override { m_shader.release(); }

private:
    DiffuseShader &m_shader;
};

// A box and a ball on a ground much larger than their shadows, a directional
// light and a point light.
struct Stage
{
    Stage(float sunTilt, float sunTurn)
        : ground(&root)
        , box(&root)
        , ball(&root)
        , sun(&root, QColor(255, 255, 255))
        , lamp(&root, QColor(255, 220, 180), 60.0f)
        , camera(&root, width, height, 45.0f, 0.1f, 100.0f)
    {
        ground.localMatrix().scale(groundHalfWidth);
        ground.setColor(QColor(60, 200, 60));
        ground.setCastsShadow(false);
        // A hair above the ground: a bottom face in the ground's plane would
        // fight it for the pixels along the box's foot, won by one or the
        // other as the ground's triangles round their depth.
        box.localMatrix().translate(-3.0f, 1.001f, 0.0f);
        box.setColor(QColor(200, 200, 200));
        ball.localMatrix().translate(2.0f, 2.5f, 1.0f);
        ball.setColor(QColor(200, 200, 200));
        // Turned about y, then tilted down about x from straight ahead.
        sun.localMatrix().rotate(sunTurn, 0.0f, 1.0f, 0.0f);
        sun.localMatrix().rotate(sunTilt, 1.0f, 0.0f, 0.0f);
        lamp.localMatrix().translate(6.0f, 5.0f, -6.0f);
    }

    void look(const QVector3D &eye, const QVector3D &centre)
    {
        camera.lookAt(eye, centre, QVector3D(0, 1, 0));
        root.updateWorldMatrix();
    }

    const DrawList &meshes()
    {
        m_meshes.clear();
        root.draw(m_meshes);
        return m_meshes;
    }

    // Where the ground's shadow can fall, as the ground is cut for it.
    GroundCut::Bounds footprintBounds(const ShadowMap &map) const
    {
        return GroundCut::footprintBounds({map.toMap(), map.reach()}, ground.worldMatrix());
    }

    QVector<Light *> lights()
    {
        QVector<Light *> collected;
        root.collectLights(collected);
        return collected;
    }

    AbstractObject root{nullptr};
    Plane ground;
    Cube box;
    Sphere ball;
    Light sun;
    Light lamp;
    Camera camera;

private:
    DrawList m_meshes;
};

bool onGround(const QVector3D &p)
{
    return std::abs(p.y()) < 0.01f;
}

// Whether a point of the ground lies in the cut's middle cell, with a margin
// of a hundredth of the ground's unit on either side of its edges.
enum class Where {
    Inside,
    Outside,
    OnTheEdge
};
Where where(const QVector3D &p, const GroundCut::Bounds &bounds)
{
    constexpr float margin = 0.01f;
    const float x = p.x() / groundHalfWidth;
    const float z = p.z() / groundHalfWidth;
    const float m = margin / groundHalfWidth;
    if (x > bounds[0] + m && x < bounds[1] - m && z > bounds[2] + m && z < bounds[3] - m)
        return Where::Inside;
    if (x < bounds[0] - m || x > bounds[1] + m || z < bounds[2] - m || z > bounds[3] + m)
        return Where::Outside;
    return Where::OnTheEdge;
}

} // namespace

// The ground looks the shadow up only inside the shadow's footprint and is
// drawn without it around: the picture is the one drawn with the lookup
// everywhere, seam and all, and outside the footprint it is the picture
// without shadows.
class ShadowFootprintTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cutGroundDrawsWhatTheWholeGroundDraws_data();
    void cutGroundDrawsWhatTheWholeGroundDraws();
    void outsideTheFootprintTheGroundIsUnshadowed_data();
    void outsideTheFootprintTheGroundIsUnshadowed();
    void mapWithoutACameraClearsWhatItDrewBefore();

private:
    void addViews();
    // The stage drawn through the shadow map with the program, cut where
    // the program tells the ground its footprint or whole; through a fresh
    // map, or one kept from picture to picture.
    WorldPicture drawShadowed(Stage &stage, bool cut, ShadowMap *kept = nullptr);

    std::unique_ptr<GLFixture> m_gl;
};

void ShadowFootprintTest::init()
{
    m_gl = std::make_unique<GLFixture>(QSize(width, height));
    if (m_gl->isValid())
        m_gl->makeCurrent();
}

void ShadowFootprintTest::cleanup()
{
    if (m_gl && m_gl->isValid())
        m_gl->makeCurrent();
    m_gl.reset();
}

void ShadowFootprintTest::addViews()
{
    QTest::addColumn<float>("sunTilt");
    QTest::addColumn<float>("sunTurn");
    QTest::addColumn<QVector3D>("eye");
    QTest::addColumn<QVector3D>("centre");

    QTest::newRow("yard's light, from high above") << 45.0f << 0.0f << QVector3D(0, 40, 1) << QVector3D(0, 0, 0);
    QTest::newRow("yard's light, slanting view") << 45.0f << 0.0f << QVector3D(-12, 9, 16) << QVector3D(0, 0, 2);
    QTest::newRow("light turned aside, from above") << 50.0f << 35.0f << QVector3D(2, 30, 12) << QVector3D(0, 0, 0);
    QTest::newRow("low light turned, low view") << 25.0f << -60.0f << QVector3D(14, 4, 10) << QVector3D(-2, 0, 0);
    QTest::newRow("steep light, view across the ground") << 75.0f << 120.0f << QVector3D(-18, 6, -4)
                                                         << QVector3D(0, 0, 0);
}

WorldPicture ShadowFootprintTest::drawShadowed(Stage &stage, bool cut, ShadowMap *kept)
{
    DiffuseShader shader;
    ShadowMap fresh;
    ShadowMap &map = kept ? *kept : fresh;
    MeshDrawer meshes;
    if (!shader.load() || (!map.isLoaded() && !map.load()))
        return {};
    const QVector<Light *> lights = stage.lights();
    const int sun = int(lights.indexOf(&stage.sun));
    if (!map.render(stage.meshes(), stage.sun, meshes))
        return {};
    const DiffuseShader::Shadow shadow = map.shadow(sun);

    // The colour pass's state, after the map's own.
    m_gl->beginFrame();
    QOpenGLFunctions &f = m_gl->functions();
    f.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    f.glDisable(GL_POLYGON_OFFSET_FILL);
    f.glDepthFunc(GL_LESS);
    m_gl->clear();
    map.bind(DiffuseShader::shadowMapUnit);
    shader.setFrameUniforms(stage.camera, lights, shadow);
    WholeDraws whole(shader);
    if (cut)
        meshes.draw(stage.meshes(), shader);
    else
        meshes.draw(stage.meshes(), whole);
    map.unbind(DiffuseShader::shadowMapUnit);
    WorldPicture picture = readWorldPicture(*m_gl, stage.camera);
    meshes.releaseGL();
    shader.releaseGL();
    return picture;
}

void ShadowFootprintTest::cutGroundDrawsWhatTheWholeGroundDraws_data()
{
    addViews();
}

// Every pixel, the cut's edges included, to 1/255 of the ground drawn in
// one piece; and the cut is in the picture, with ground on both sides of it.
void ShadowFootprintTest::cutGroundDrawsWhatTheWholeGroundDraws()
{
    QFETCH(float, sunTilt);
    QFETCH(float, sunTurn);
    QFETCH(QVector3D, eye);
    QFETCH(QVector3D, centre);
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(sunTilt, sunTurn);
    stage.look(eye, centre);

    const WorldPicture whole = drawShadowed(stage, false);
    const WorldPicture cut = drawShadowed(stage, true);
    QVERIFY(!whole.rgba.empty() && !cut.rgba.empty());

    ShadowMap map;
    MeshDrawer meshes;
    QVERIFY(map.load());
    QVERIFY(map.render(stage.meshes(), stage.sun, meshes));
    meshes.releaseGL();
    const GroundCut::Bounds bounds = stage.footprintBounds(map);

    int counted[3] = {0, 0, 0};
    int worst = 0;
    int worstPixel = -1;
    for (int i = 0; i < width * height; ++i) {
        if (whole.covered[std::size_t(i)] && onGround(whole.world[std::size_t(i)]))
            ++counted[int(where(whole.world[std::size_t(i)], bounds))];
        const int difference = whole.difference(cut, i);
        if (difference > worst) {
            worst = difference;
            worstPixel = i;
        }
    }
    QVERIFY2(counted[int(Where::Inside)] > 1000 && counted[int(Where::Outside)] > 1000
                 && counted[int(Where::OnTheEdge)] > 10,
             qPrintable(QStringLiteral("ground pixels inside the cut %1, outside it %2, on its edges %3")
                            .arg(counted[0])
                            .arg(counted[1])
                            .arg(counted[2])));
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("the cut ground differs by %1/255 at pixel (%2, %3)")
                                        .arg(worst)
                                        .arg(worstPixel % width)
                                        .arg(worstPixel / width)));
}

void ShadowFootprintTest::outsideTheFootprintTheGroundIsUnshadowed_data()
{
    addViews();
}

// Through the renderer: outside the ground's middle cell every pixel is, to
// 1/255, what it is without shadows; inside it the shadows fall; and the
// middle cell holds less than a quarter of the ground.
void ShadowFootprintTest::outsideTheFootprintTheGroundIsUnshadowed()
{
    QFETCH(float, sunTilt);
    QFETCH(float, sunTurn);
    QFETCH(QVector3D, eye);
    QFETCH(QVector3D, centre);
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(sunTilt, sunTurn);
    stage.look(eye, centre);

    Renderer plain;
    plain.setQuality({false, false});
    QVERIFY(plain.load());
    Renderer shadowed;
    shadowed.setQuality({true, false});
    QVERIFY(shadowed.load());
    QVERIFY(shadowed.drawsShadows());

    const QVector<Light *> lights = stage.lights();
    plain.render(stage.root, stage.camera, lights, m_gl->target());
    const WorldPicture without = readWorldPicture(*m_gl, stage.camera);
    shadowed.render(stage.root, stage.camera, lights, m_gl->target());
    const WorldPicture with = readWorldPicture(*m_gl, stage.camera);

    const GroundCut::Bounds bounds = stage.footprintBounds(*shadowed.shadowMap());
    const float share = (bounds[1] - bounds[0]) * (bounds[3] - bounds[2]) / 4.0f;
    QVERIFY2(share > 0.0f && share < 0.25f, qPrintable(QStringLiteral("the cut holds %1 of the ground").arg(share)));

    int outside = 0;
    int darkenedInside = 0;
    int worst = 0;
    QVector3D worstAt;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = without.world[std::size_t(i)];
        if (!without.covered[std::size_t(i)] || !onGround(p))
            continue;
        const Where w = where(p, bounds);
        // A pixel of the ground's outline that one picture's triangles cover
        // and the other's miss, as the cut splits the square's sides: the
        // outline's own rounding, not the ground's shading.
        if (w == Where::Outside && !with.covered[std::size_t(i)])
            continue;
        if (w == Where::Inside && with.channel(i, 1) * 2 < without.channel(i, 1))
            ++darkenedInside;
        if (w != Where::Outside)
            continue;
        ++outside;
        const int difference = without.difference(with, i);
        if (difference > worst) {
            worst = difference;
            worstAt = p;
        }
    }
    QVERIFY2(outside > 1000, qPrintable(QStringLiteral("only %1 ground pixels outside the cut").arg(outside)));
    QVERIFY2(darkenedInside > 50,
             qPrintable(QStringLiteral("only %1 ground pixels in shadow inside the cut").arg(darkenedInside)));
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("outside the cut the ground differs from the unshadowed by "
                                                   "%1/255 at (%2, %3)")
                                        .arg(worst)
                                        .arg(double(worstAt.x()))
                                        .arg(double(worstAt.z()))));
}

// Without a camera the map's one box is as wide as the casters' extent on
// each side: with the ball far out along x its texels are twice as wide as
// they are high. A map kept while the ball moves along z clears all that
// it drew before: its picture is a fresh map's.
void ShadowFootprintTest::mapWithoutACameraClearsWhatItDrewBefore()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(45.0f, 0.0f);
    stage.look(QVector3D(4, 40, 1), QVector3D(4, 0, 0));
    ShadowMap kept;
    QVERIFY(kept.load());
    for (const float z : {1.0f, 4.0f, -2.0f}) {
        stage.ball.localMatrix().setToIdentity();
        stage.ball.localMatrix().translate(10.0f, 2.5f, z);
        stage.root.updateWorldMatrix();
        const WorldPicture kepts = drawShadowed(stage, true, &kept);
        const WorldPicture anew = drawShadowed(stage, true);
        QVERIFY(!kepts.rgba.empty() && !anew.rgba.empty());
        QCOMPARE(kept.cascades(), 1);
        int differ = 0;
        for (int i = 0; i < width * height; ++i)
            differ += kepts.difference(anew, i) > 1 ? 1 : 0;
        QVERIFY2(differ == 0, qPrintable(QStringLiteral("with the ball at z %1, %2 pixels differ from a fresh map's")
                                             .arg(double(z))
                                             .arg(differ)));
    }
}

QTEST_MAIN(ShadowFootprintTest)
#include "ShadowFootprintTest.moc"
