#include "render/Renderer.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "shapes/Cube.h"
#include "shapes/Plane.h"
#include "shapes/Sphere.h"
#include "support/GLFixture.h"
#include "support/WorldPicture.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int width = 480;
constexpr int height = 480;

const QColor white(255, 255, 255, 255);

// The yard's directional light: turned 45 degrees about x, it shines down
// and towards +z, so that a point h above the ground throws its shadow h
// further along +z.
const QVector3D sunDirection = QVector3D(0.0f, -1.0f, 1.0f).normalized();

// Whether the ray from p towards the light passes within the radius of the
// centre.
bool rayPassesWithin(const QVector3D &p, const QVector3D &centre, float radius)
{
    const QVector3D toLight = -sunDirection;
    const QVector3D d = centre - p;
    const float along = QVector3D::dotProduct(d, toLight);
    if (along < 0)
        return d.length() < radius;
    return (d - along * toLight).length() < radius;
}

// Whether the ray from p towards the light meets the box.
bool rayMeetsBox(const QVector3D &p, const QVector3D &low, const QVector3D &high)
{
    const QVector3D toLight = -sunDirection;
    float enter = 0.0f;
    float leave = 1e9f;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(toLight[axis]) < 1e-6f) {
            if (p[axis] < low[axis] || p[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - p[axis]) / toLight[axis];
        float t1 = (high[axis] - p[axis]) / toLight[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave;
}

// A ball floating over the ground, a box standing on it and the yard's
// directional light, seen straight from above; a point light where a row
// asks for one.
struct Stage
{
    static constexpr float ballRadius = 1.0f;
    static constexpr float ballX = 2.0f;
    // The box: x from -4 to -2, y from 0 to 2, z from -1 to 1.
    const QVector3D boxLow{-4.0f, 0.0f, -1.0f};
    const QVector3D boxHigh{-2.0f, 2.0f, 1.0f};

    explicit Stage(float ballHeight)
        : ground(&root)
        , box(&root)
        , ball(&root)
        , sun(&root, white)
        , camera(&root, width, height, 45.0f, 0.1f, 100.0f)
    {
        ground.localMatrix().scale(20.0f);
        ground.setColor(QColor(60, 200, 60));
        ground.setCastsShadow(false);
        box.localMatrix().translate(-3.0f, 1.0f, 0.0f);
        box.setColor(QColor(200, 200, 200));
        setBallHeight(ballHeight);
        ball.setColor(QColor(200, 200, 200));
        setSunAngle(45.0f);
        camera.lookAt({0.0f, 14.0f, 2.5f}, {0.0f, 0.0f, 2.5f}, {0.0f, 0.0f, -1.0f});
    }

    // The light turned about x from straight ahead: by 45 degrees it is
    // the yard's, and a point h above the ground throws its shadow
    // h / tan(degrees) along +z.
    void setSunAngle(float degrees)
    {
        sun.localMatrix().setToIdentity();
        sun.localMatrix().rotate(degrees, 1.0f, 0.0f, 0.0f);
    }

    void setBallPlace(const QVector3D &centre)
    {
        ballCentre = centre;
        ball.localMatrix().setToIdentity();
        ball.localMatrix().translate(ballCentre);
        ball.localMatrix().scale(ballRadius);
    }

    void setBallHeight(float ballHeight)
    {
        setBallPlace(QVector3D(ballX, ballHeight, 0.0f));
    }

    void addLamp()
    {
        lamp = std::make_unique<Light>(&root, white, 60.0f);
        lamp->localMatrix().translate(2.0f, 3.0f, 6.0f);
    }

    // The directional light comes and goes from the tree.
    void setSunShining(bool shining) { sun.setParent(shining ? &root : nullptr); }

    // Drawn through the program's passes, by a renderer with shadows or one
    // without.
    WorldPicture draw(GLFixture &gl, Renderer &renderer)
    {
        root.updateWorldMatrix();
        QVector<Light *> lights;
        root.collectLights(lights);
        renderer.render(root, camera, lights, gl.target());
        gl.functions().glFinish();
        return readWorldPicture(gl, camera);
    }

    bool onGround(const QVector3D &p) const { return std::abs(p.y()) < 0.01f; }
    bool onBall(const QVector3D &p) const { return std::abs((p - ballCentre).length() - ballRadius) < 0.05f; }
    bool onBox(const QVector3D &p) const
    {
        for (int axis = 0; axis < 3; ++axis)
            if (p[axis] < boxLow[axis] - 0.01f || p[axis] > boxHigh[axis] + 0.01f)
                return false;
        return true;
    }

    // How much of the light falls straight on a surface with this normal.
    static float facing(const QVector3D &normal) { return -QVector3D::dotProduct(normal, sunDirection); }

    // The box's face that a point on it lies on.
    QVector3D boxNormal(const QVector3D &p) const
    {
        QVector3D normal;
        float nearest = 1e9f;
        for (int axis = 0; axis < 3; ++axis) {
            for (int side = 0; side < 2; ++side) {
                const float distance = std::abs(p[axis] - (side ? boxHigh[axis] : boxLow[axis]));
                if (distance < nearest) {
                    nearest = distance;
                    normal = QVector3D();
                    normal[axis] = side ? 1.0f : -1.0f;
                }
            }
        }
        return normal;
    }

    // Lit through and through, with a margin around every shadow for its
    // soft edge and the fit of the shapes' facets; false for the faces
    // turned away from the light.
    bool clearlyLit(const QVector3D &p) const
    {
        constexpr float margin = 0.12f;
        constexpr float grazing = 0.05f;
        const QVector3D grown = QVector3D(margin, margin, margin);
        // A convex shape's face turned to the light is never shadowed by
        // the shape itself.
        bool ballCasts = true;
        bool boxCasts = true;
        QVector3D normal;
        if (onGround(p)) {
            normal = QVector3D(0, 1, 0);
        } else if (onBall(p)) {
            normal = (p - ballCentre).normalized();
            ballCasts = false;
        } else if (onBox(p)) {
            normal = boxNormal(p);
            boxCasts = false;
        } else {
            return false;
        }
        if (facing(normal) < grazing)
            return false;
        return !(ballCasts && rayPassesWithin(p, ballCentre, ballRadius + margin))
               && !(boxCasts && rayMeetsBox(p, boxLow - grown, boxHigh + grown));
    }

    // Ground that the ball's shadow covers wholly.
    bool inBallShadow(const QVector3D &p) const
    {
        return onGround(p) && rayPassesWithin(p, ballCentre, ballRadius - 0.12f);
    }

    AbstractObject root{nullptr};
    Plane ground;
    Cube box;
    Sphere ball;
    Light sun;
    Camera camera;
    std::unique_ptr<Light> lamp;
    QVector3D ballCentre;
};

// Of the pictures, every mesh that a subtree holds, casting or not.
void setCasting(AbstractObject &node, bool casts)
{
    if (auto *mesh = dynamic_cast<Mesh *>(&node))
        mesh->setCastsShadow(casts);
    for (AbstractObject *child : node.children())
        setCasting(*child, casts);
}

AbstractObject *findNode(AbstractObject &node, const AbstractObject *wanted)
{
    if (&node == wanted)
        return &node;
    for (AbstractObject *child : node.children())
        if (AbstractObject *found = findNode(*child, wanted))
            return found;
    return nullptr;
}

} // namespace

// The directional light's shadows: where they fall, that they hold to what
// casts them, that lit surfaces keep their colour, that only the directional
// light's term is shadowed, and that everything in the yard that should
// cast one does.
class ShadowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void litSurfacesKeepTheirColour();
    void shadowStartsAtTheFootOfWhatStands();
    void shadowFallsWhereTheLightPutsIt_data();
    void shadowFallsWhereTheLightPutsIt();
    void pointLightIsNotShadowed();
    void theYardCastsItsShadows_data();
    void theYardCastsItsShadows();
    void shadowsHoldStillWhileAnotherCasterMoves();
    void mapIsDrawnAgainOnlyWhenACasterOrTheLightMoves();
    void cascadesKeepTheirTexelsAsTheCameraMoves();
    void farCascadesHoldWhileACasterNearTheCameraMoves();
    void casterCastsIntoSlicesThatItDoesNotReach();

private:
    std::unique_ptr<GLFixture> m_gl;
    // The same picture without shadows, and with them.
    std::unique_ptr<Renderer> m_plain;
    std::unique_ptr<Renderer> m_shadowed;
};

void ShadowTest::init()
{
    m_gl = std::make_unique<GLFixture>(QSize(width, height));
    if (!m_gl->isValid())
        return;
    m_gl->makeCurrent();
    m_plain = std::make_unique<Renderer>();
    m_plain->setQuality({false, false});
    QVERIFY(m_plain->load());
    m_shadowed = std::make_unique<Renderer>();
    m_shadowed->setQuality({true, false});
    QVERIFY(m_shadowed->load());
    QVERIFY(m_shadowed->drawsShadows());
}

void ShadowTest::cleanup()
{
    if (m_gl && m_gl->isValid())
        m_gl->makeCurrent();
    m_shadowed.reset();
    m_plain.reset();
    m_gl.reset();
}

// No speckled self-shadowing: every pixel of a face turned to the light, of
// the ball or the box, and of the open ground is what it is without the
// shadows, pixel for pixel.
void ShadowTest::litSurfacesKeepTheirColour()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    const WorldPicture plain = stage.draw(*m_gl, *m_plain);
    const WorldPicture shadowed = stage.draw(*m_gl, *m_shadowed);

    int checked[3] = {0, 0, 0};
    int wrong = 0;
    QString first;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = plain.world[std::size_t(i)];
        if (!plain.covered[std::size_t(i)] || !stage.clearlyLit(p))
            continue;
        ++checked[stage.onGround(p) ? 0 : (stage.onBall(p) ? 1 : 2)];
        for (int c = 0; c < 3; ++c) {
            if (std::abs(plain.channel(i, c) - shadowed.channel(i, c)) > 1) {
                if (wrong++ == 0)
                    first = QStringLiteral("at (%1, %2, %3): %4 without shadows, %5 with them")
                                .arg(double(p.x()))
                                .arg(double(p.y()))
                                .arg(double(p.z()))
                                .arg(plain.channel(i, c))
                                .arg(shadowed.channel(i, c));
                break;
            }
        }
    }
    QVERIFY2(checked[0] > 10000 && checked[1] > 1000 && checked[2] > 1000,
             qPrintable(QStringLiteral("lit pixels checked: %1 of ground, %2 of the ball, %3 of the box")
                            .arg(checked[0])
                            .arg(checked[1])
                            .arg(checked[2])));
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 of %2 lit pixels darkened, first %3")
                                        .arg(wrong)
                                        .arg(checked[0] + checked[1] + checked[2])
                                        .arg(first)));
}

// From the box's foot on the side away from the light, along the light's
// way over the ground, the shadow starts at once: not one lit pixel between
// the box and its shadow, nor in it.
void ShadowTest::shadowStartsAtTheFootOfWhatStands()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    const WorldPicture plain = stage.draw(*m_gl, *m_plain);
    const WorldPicture shadowed = stage.draw(*m_gl, *m_shadowed);

    // Columns of the picture over the middle of the box's foot, from the
    // foot along +z to well inside the shadow, which ends 2 beyond it.
    int scanned = 0;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = plain.world[std::size_t(i)];
        if (!plain.covered[std::size_t(i)] || !stage.onGround(p))
            continue;
        if (p.x() < -3.5f || p.x() > -2.5f || p.z() <= stage.boxHigh.z() || p.z() > stage.boxHigh.z() + 1.5f)
            continue;
        ++scanned;
        QVERIFY2(shadowed.green(i) * 10 < plain.green(i),
                 qPrintable(QStringLiteral("ground at (%1, %2), %3 beyond the box's foot, is lit: green %4, "
                                           "%5 without shadows")
                                .arg(double(p.x()))
                                .arg(double(p.z()))
                                .arg(double(p.z() - stage.boxHigh.z()))
                                .arg(shadowed.green(i))
                                .arg(plain.green(i))));
    }
    QVERIFY2(scanned > 500, qPrintable(QStringLiteral("only %1 ground pixels scanned").arg(scanned)));
}

void ShadowTest::shadowFallsWhereTheLightPutsIt_data()
{
    QTest::addColumn<float>("ballHeight");
    QTest::addColumn<float>("sunAngle");
    // Whether the light turns there only after a first picture with the
    // yard's light, the casters standing still.
    QTest::addColumn<bool>("turned");
    QTest::addColumn<float>("shadowZ");
    QTest::newRow("ball 2.5 above the ground") << 2.5f << 45.0f << false << 2.5f;
    QTest::newRow("ball 4 above the ground") << 4.0f << 45.0f << false << 4.0f;
    // 4 / tan 60 and 2.5 / tan 30: shadows clear of the ball's own place
    // in the picture.
    QTest::newRow("light turned steeper") << 4.0f << 60.0f << true << 2.3094f;
    QTest::newRow("light turned flatter") << 2.5f << 30.0f << true << 4.3301f;
}

// The ball's shadow on the ground is centred under the ball moved along +z
// by its height over the tangent of the light's angle: the middle of the
// darkened ground, measured in the picture. A light that turns while
// nothing else moves takes the shadow with it.
void ShadowTest::shadowFallsWhereTheLightPutsIt()
{
    QFETCH(float, ballHeight);
    QFETCH(float, sunAngle);
    QFETCH(bool, turned);
    QFETCH(float, shadowZ);
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(ballHeight);
    if (turned)
        stage.draw(*m_gl, *m_shadowed);
    stage.setSunAngle(sunAngle);
    const WorldPicture plain = stage.draw(*m_gl, *m_plain);
    const WorldPicture shadowed = stage.draw(*m_gl, *m_shadowed);

    // The darkened ground on the ball's side of the picture, away from the
    // box's shadow, weighed by how dark it is.
    double weight = 0;
    QVector3D sum;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = plain.world[std::size_t(i)];
        if (!plain.covered[std::size_t(i)] || !stage.onGround(p) || p.x() < 0.0f || plain.green(i) == 0)
            continue;
        const double darkened = 1.0 - double(shadowed.green(i)) / plain.green(i);
        weight += darkened;
        sum += float(darkened) * p;
    }
    QVERIFY2(weight > 1000, qPrintable(QStringLiteral("hardly any shadow: %1 pixels' worth").arg(weight)));
    const QVector3D centre = sum / float(weight);
    const QVector3D expected(Stage::ballX, 0.0f, shadowZ);
    QVERIFY2((centre - expected).length() < 0.05f,
             qPrintable(QStringLiteral("shadow centred at (%1, %2), expected (%3, %4)")
                            .arg(double(centre.x()))
                            .arg(double(centre.z()))
                            .arg(double(expected.x()))
                            .arg(double(expected.z()))));
}

// In the ball's shadow a point light lights the ground as it does with the
// directional light gone: only the directional light's term is shadowed.
void ShadowTest::pointLightIsNotShadowed()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    stage.addLamp();
    const WorldPicture shadowed = stage.draw(*m_gl, *m_shadowed);
    stage.setSunShining(false);
    const WorldPicture lampOnly = stage.draw(*m_gl, *m_plain);

    int inShadow = 0;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = shadowed.world[std::size_t(i)];
        if (!shadowed.covered[std::size_t(i)] || !stage.inBallShadow(p))
            continue;
        ++inShadow;
        QVERIFY2(lampOnly.green(i) > 20, qPrintable(QStringLiteral("the lamp leaves (%1, %2) dark: green %3")
                                                        .arg(double(p.x()))
                                                        .arg(double(p.z()))
                                                        .arg(lampOnly.green(i))));
        for (int c = 0; c < 3; ++c)
            QVERIFY2(std::abs(shadowed.channel(i, c) - lampOnly.channel(i, c)) <= 1,
                     qPrintable(QStringLiteral("in the shadow at (%1, %2), channel %3: %4 with both lights, "
                                               "%5 with the lamp alone")
                                    .arg(double(p.x()))
                                    .arg(double(p.z()))
                                    .arg(c)
                                    .arg(shadowed.channel(i, c))
                                    .arg(lampOnly.channel(i, c))));
    }
    QVERIFY2(inShadow > 1000, qPrintable(QStringLiteral("only %1 pixels in the shadow").arg(inShadow)));
}

void ShadowTest::theYardCastsItsShadows_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("caster");

    QTest::newRow("car on the ground") << int(Scene::OnGround) << QStringLiteral("car");
    QTest::newRow("car on the hook") << int(Scene::OnHook) << QStringLiteral("car");
    QTest::newRow("car in the compactor") << int(Scene::InCompactor) << QStringLiteral("car");
    QTest::newRow("hook") << int(Scene::OnGround) << QStringLiteral("hook");
    // With the arm turned aside: along the light, the jib's shadow covers
    // the cable's.
    QTest::newRow("cable") << int(Scene::OnGround) << QStringLiteral("cable");
    QTest::newRow("crane") << int(Scene::OnGround) << QStringLiteral("crane");
    QTest::newRow("compactor") << int(Scene::OnGround) << QStringLiteral("compactor");
}

// Each part of the yard darkens the picture where its shadow falls, on the
// ground or on the other machines: the yard drawn with every caster, against
// the yard where that part alone casts nothing.
void ShadowTest::theYardCastsItsShadows()
{
    QFETCH(int, stage);
    QFETCH(QString, caster);
    GLFIXTURE_REQUIRE(*m_gl);

    Scene scene;
    scene.resize(width, height);
    SceneDriver driver(scene);
    driver.frame(YardDriver::routeFrameMs);
    if (stage >= Scene::OnHook)
        driver.driveToTheCar();
    if (stage >= Scene::InCompactor) {
        driver.carryToTheCompactor();
        // Half-way through the stroke.
        for (int frame = 0; frame < 50; ++frame)
            driver.frame(YardDriver::routeFrameMs);
    }
    QCOMPARE(int(scene.transferState()), stage);
    if (caster == QLatin1String("cable"))
        driver.hold({Qt::Key_Q}, 60);

    AbstractObject *subject = nullptr;
    if (caster == QLatin1String("car"))
        subject = &scene.car();
    else if (caster == QLatin1String("hook"))
        subject = findNode(scene, &scene.crane().hookDisc());
    else if (caster == QLatin1String("cable"))
        subject = findNode(scene, &scene.crane().cableRod());
    else if (caster == QLatin1String("crane"))
        subject = &scene.crane();
    else
        subject = &scene.compactor();
    QVERIFY(subject);

    const auto picture = [&]() {
        m_shadowed->render(driver.view(), m_gl->target());
        m_gl->functions().glFinish();
        return readWorldPicture(*m_gl, *scene.activeCamera());
    };
    const WorldPicture all = picture();
    setCasting(*subject, false);
    const WorldPicture without = picture();
    setCasting(*subject, true);

    int darker = 0;
    for (int i = 0; i < width * height; ++i) {
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += without.channel(i, c) - all.channel(i, c);
        if (sum > 12)
            ++darker;
    }
    QVERIFY2(darker > 30, qPrintable(QStringLiteral("the %1 darkens only %2 pixels").arg(caster).arg(darker)));
}

// While the ball moves sideways by bits of a texel, the box's shadow does
// not move by one pixel: the map's texels stay where they were in the
// world, so no edge swims. Each step moves the edge of the casters that
// the light's box is fitted to.
void ShadowTest::shadowsHoldStillWhileAnotherCasterMoves()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    const WorldPicture first = stage.draw(*m_gl, *m_shadowed);
    QVector3D ball = stage.ballCentre;
    int checked = 0;
    for (const float step : {0.0013f, 0.0029f, 0.0041f, 0.0017f, 0.0033f}) {
        ball += QVector3D(step, 0.0f, 0.0f);
        stage.setBallPlace(ball);
        const int drawn = m_shadowed->shadowMap()->drawCount();
        const WorldPicture moved = stage.draw(*m_gl, *m_shadowed);
        QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn + 1);
        // The box, its shadow and the ground around them, well away from
        // the ball and its shadow.
        int changed = 0;
        QString firstChange;
        for (int i = 0; i < width * height; ++i) {
            const QVector3D &p = first.world[std::size_t(i)];
            if (!first.covered[std::size_t(i)] || p.x() > 0.0f)
                continue;
            ++checked;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(first.channel(i, c) - moved.channel(i, c)) > 1) {
                    if (changed++ == 0)
                        firstChange = QStringLiteral("at (%1, %2, %3), channel %4: %5, then %6")
                                          .arg(double(p.x()))
                                          .arg(double(p.y()))
                                          .arg(double(p.z()))
                                          .arg(c)
                                          .arg(first.channel(i, c))
                                          .arg(moved.channel(i, c));
                    break;
                }
            }
        }
        QVERIFY2(changed == 0,
                 qPrintable(QStringLiteral("with the ball %1 aside, %2 pixels of the box's side changed; first %3")
                                .arg(double(ball.x() - Stage::ballX))
                                .arg(changed)
                                .arg(firstChange)));
    }
    QVERIFY2(checked > 5 * 10000, qPrintable(QStringLiteral("only %1 pixels checked").arg(checked)));
}

// The map is drawn from the casters, the light and the camera's place to a
// texel: the camera moving by less than a texel of the finest cascade draws
// nothing into it, moving by more draws it again, as does a caster moving or
// the light turning.
void ShadowTest::mapIsDrawnAgainOnlyWhenACasterOrTheLightMoves()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    stage.draw(*m_gl, *m_shadowed);
    const int drawn = m_shadowed->shadowMap()->drawCount();
    const float finest = m_shadowed->shadowMap()->texelSize(0);
    stage.camera.lookAt({0.0f, 14.0f, 2.5f + 0.01f * finest}, {0.0f, 0.0f, 2.5f + 0.01f * finest},
                        {0.0f, 0.0f, -1.0f});
    stage.draw(*m_gl, *m_shadowed);
    QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn);
    stage.camera.lookAt({0.0f, 14.0f, 4.0f}, {0.0f, 0.0f, 4.0f}, {0.0f, 0.0f, -1.0f});
    stage.draw(*m_gl, *m_shadowed);
    QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn + 1);
    stage.setBallHeight(3.0f);
    stage.draw(*m_gl, *m_shadowed);
    QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn + 2);
    stage.setSunAngle(50.0f);
    stage.draw(*m_gl, *m_shadowed);
    QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn + 3);
    stage.draw(*m_gl, *m_shadowed);
    QCOMPARE(m_shadowed->shadowMap()->drawCount(), drawn + 3);
}

// While the camera moves and turns by small steps, every cascade keeps its
// texel's size and its texels stay where they were in the world: a point of
// the ground lies at the same place within its texel, its texel's
// coordinates changing by whole numbers only. So a shadow's edge moves on
// the screen only as the view does, and does not swim.
void ShadowTest::cascadesKeepTheirTexelsAsTheCameraMoves()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(2.5f);
    const QVector3D up(0.0f, 1.0f, 0.0f);
    QVector3D eye(9.0f, 5.0f, 11.0f);
    QVector3D centre(0.0f, 0.0f, 1.0f);
    stage.camera.lookAt(eye, centre, up);
    stage.draw(*m_gl, *m_shadowed);
    const ShadowMap &map = *m_shadowed->shadowMap();
    QCOMPARE(map.cascades(), ShadowMap::cascadeCount);
    const QVector3D ground(0.7f, 0.0f, -1.3f);
    const auto inTexels = [&map, &ground](int cascade) {
        return map.toMap(cascade).map(ground) * float(map.textureSize());
    };
    std::vector<float> texels;
    std::vector<QVector3D> first;
    for (int i = 0; i < map.cascades(); ++i) {
        texels.push_back(map.texelSize(i));
        first.push_back(inTexels(i));
    }
    int moved = 0;
    for (const float step : {0.013f, 0.029f, 0.041f, 0.017f, 0.33f, 0.71f}) {
        eye += QVector3D(step, -0.5f * step, 0.3f * step);
        centre += QVector3D(-0.2f * step, 0.0f, step);
        stage.camera.lookAt(eye, centre, up);
        stage.draw(*m_gl, *m_shadowed);
        QCOMPARE(map.cascades(), ShadowMap::cascadeCount);
        for (int i = 0; i < map.cascades(); ++i) {
            QCOMPARE(map.texelSize(i), texels[std::size_t(i)]);
            const QVector3D shift = inTexels(i) - first[std::size_t(i)];
            for (const float along : {shift.x(), shift.y()}) {
                QVERIFY2(std::abs(along - std::round(along)) < 0.01f,
                         qPrintable(QStringLiteral("cascade %1 moved by %2 texels").arg(i).arg(double(along))));
                if (std::abs(along) > 0.5f)
                    ++moved;
            }
        }
    }
    // The boxes did follow the camera.
    QVERIFY(moved > 0);
}

namespace {

// How far ahead of the camera a point lies.
float depthIn(const Camera &camera, const QVector3D &p)
{
    return -camera.worldMatrix().inverted().map(p).z();
}

} // namespace

// A cascade holds only the casters whose shadows may fall into its slice:
// while the ball moves near the camera, the far cascade, which holds the
// box far down the yard, is not drawn again, and the picture is the one a
// fresh map draws.
void ShadowTest::farCascadesHoldWhileACasterNearTheCameraMoves()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(1.5f);
    stage.box.localMatrix().setToIdentity();
    stage.box.localMatrix().translate(-3.0f, 1.0f, -16.0f);
    stage.setBallPlace({2.0f, 1.5f, 4.0f});
    stage.camera.lookAt({0.0f, 4.0f, 12.0f}, {0.0f, 0.0f, -16.0f}, {0.0f, 1.0f, 0.0f});
    stage.draw(*m_gl, *m_shadowed);
    const ShadowMap &map = *m_shadowed->shadowMap();
    QCOMPARE(map.cascades(), ShadowMap::cascadeCount);
    const int near = map.cascadeAt(depthIn(stage.camera, stage.ballCentre));
    const int far = map.cascadeAt(depthIn(stage.camera, {-3.0f, 1.0f, -16.0f}));
    QVERIFY2(far < map.cascades() && near + 1 < far,
             qPrintable(QStringLiteral("the ball in cascade %1, the box in %2").arg(near).arg(far)));

    for (const float step : {0.05f, 0.11f, 0.07f, 1.5f, -2.0f}) {
        const int farDraws = map.drawCount(far);
        const int nearDraws = map.drawCount(near);
        stage.setBallPlace(stage.ballCentre + QVector3D(step, 0.0f, 0.0f));
        const WorldPicture moved = stage.draw(*m_gl, *m_shadowed);
        QCOMPARE(map.drawCount(near), nearDraws + 1);
        QCOMPARE(map.drawCount(far), farDraws);

        Renderer fresh;
        fresh.setQuality({true, false});
        QVERIFY(fresh.load());
        const WorldPicture anew = stage.draw(*m_gl, fresh);
        int differ = 0;
        for (int i = 0; i < width * height; ++i)
            differ += moved.difference(anew, i) > 1 ? 1 : 0;
        QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 pixels differ from a fresh map's").arg(differ)));
    }
}

// A tall, thin pole near the camera under a low sun throws its shadow far
// down the view, through slices that the pole itself does not reach: the
// shadow falls whole in each of them.
void ShadowTest::casterCastsIntoSlicesThatItDoesNotReach()
{
    GLFIXTURE_REQUIRE(*m_gl);
    Stage stage(1.5f);
    constexpr float poleHalfSide = 0.3f;
    constexpr float poleHeight = 6.0f;
    constexpr float poleZ = -8.0f;
    constexpr float sunAngle = 30.0f;
    stage.box.localMatrix().setToIdentity();
    stage.box.localMatrix().translate(0.0f, 0.5f * poleHeight, poleZ);
    stage.box.localMatrix().scale(poleHalfSide, 0.5f * poleHeight, poleHalfSide);
    stage.ball.setParent(nullptr);
    stage.setSunAngle(sunAngle);
    stage.camera.lookAt({-6.0f, 5.0f, -14.0f}, {1.0f, 0.0f, 12.0f}, {0.0f, 1.0f, 0.0f});
    const WorldPicture plain = stage.draw(*m_gl, *m_plain);
    const WorldPicture shadowed = stage.draw(*m_gl, *m_shadowed);
    const ShadowMap &map = *m_shadowed->shadowMap();
    QCOMPARE(map.cascades(), ShadowMap::cascadeCount);

    // The farthest slice that the pole itself reaches.
    float poleDepth = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D p(corner & 1 ? poleHalfSide : -poleHalfSide, corner & 2 ? poleHeight : 0.0f,
                          poleZ + (corner & 4 ? poleHalfSide : -poleHalfSide));
        poleDepth = std::max(poleDepth, depthIn(stage.camera, p));
    }
    const int poleCascade = map.cascadeAt(poleDepth);

    // The ground wholly in the pole's shadow, away from its edges, in the
    // slices beyond the pole's.
    const float shadowEnd = poleZ + poleHalfSide + (poleHeight - 0.2f) / std::tan(qDegreesToRadians(sunAngle));
    std::vector<int> seen(std::size_t(ShadowMap::cascadeCount), 0);
    int lit = 0;
    for (int i = 0; i < width * height; ++i) {
        const QVector3D &p = plain.world[std::size_t(i)];
        if (!plain.covered[std::size_t(i)] || !stage.onGround(p) || std::abs(p.x()) > poleHalfSide - 0.1f
            || p.z() < poleZ + poleHalfSide + 0.2f || p.z() > shadowEnd)
            continue;
        const int cascade = map.cascadeAt(depthIn(stage.camera, p));
        if (cascade <= poleCascade || cascade >= map.cascades())
            continue;
        ++seen[std::size_t(cascade)];
        if (shadowed.green(i) > 0.8 * plain.green(i))
            ++lit;
    }
    QVERIFY2(poleCascade + 2 < map.cascades(), qPrintable(QStringLiteral("the pole reaches cascade %1").arg(poleCascade)));
    QVERIFY(seen[std::size_t(poleCascade + 1)] > 30);
    QVERIFY(seen[std::size_t(poleCascade + 2)] > 30);
    QVERIFY2(lit == 0, qPrintable(QStringLiteral("%1 pixels of the pole's shadow are lit").arg(lit)));
}

QTEST_MAIN(ShadowTest)
#include "ShadowTest.moc"
