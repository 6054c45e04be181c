/*
 * Tests lights at three stages: what the constructors store, how a tree of objects is walked to
 * collect its lights, and what the shading program receives. The shader tests build a small tree,
 * send it through setLights and read the uniforms back from GL. They share one fixture, which
 * initTestCase creates and cleanupTestCase destroys. The other tests need no GL.
 */
#include "render/DiffuseShader.h"
#include "scene/Light.h"
#include "support/ShaderFixture.h"

#include <QColor>
#include <QTest>

#include <limits>

namespace {

const QColor white(255, 255, 255, 255);

// Turns collected pointers into names in the same order, so a failed comparison is readable. A
// light missing from the map becomes "?" and so cannot match an expected name.
QStringList names(const QVector<Light *> &lights, const QHash<const Light *, QString> &nameOf)
{
    QStringList result;
    for (const Light *light : lights)
        result << nameOf.value(light, QStringLiteral("?"));
    return result;
}

} // namespace

class LightTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void constructorsStoreTheirArgumentsUnchanged_data();
    void constructorsStoreTheirArgumentsUnchanged();
    void shaderSeesKindFromIntensityThenAperture_data();
    void shaderSeesKindFromIntensityThenAperture();
    void shaderSeesColourWithAlpha();
    void lightsAreCollectedInPreOrder();
    void collectingAppendsToTheList();
    void treeWithoutLightsCollectsNothing();

private:
    GLuint setLights(AbstractObject &root);

    std::unique_ptr<ShaderFixture> m_gl;
};

void LightTest::initTestCase()
{
    m_gl = std::make_unique<ShaderFixture>();
    // An invalid fixture does not fail here, because a failure in initTestCase would keep the
    // tests that need no GL from running as well. With a valid one, a shader that does not link
    // stops the run and prints its log.
    if (m_gl->isValid())
        QVERIFY2(m_gl->shader().isLinked(), qPrintable(m_gl->shader().log()));
}

void LightTest::cleanupTestCase()
{
    m_gl.reset();
}

// Hands the lights under the root to the shading program, after an update
// pass, and returns the GL name of the program that got them, bound.
GLuint LightTest::setLights(AbstractObject &root)
{
    root.updateWorldMatrix();
    QVector<Light *> lights;
    root.collectLights(lights);

    // The lights' kinds pick the shader variant that gets them.
    m_gl->functions().glUseProgram(m_gl->shader().programId());
    m_gl->shader().setLights(lights);
    // Asked for again after setLights, since the variant picked there may be another program than
    // the one bound before it. The uniforms must be read from this one.
    return m_gl->shader().programId();
}

void LightTest::constructorsStoreTheirArgumentsUnchanged_data()
{
    // Tells how many numbers follow the colour in the constructor call. Those left out must read
    // back as 0, as the first two rows expect.
    QTest::addColumn<int>("arguments");
    QTest::addColumn<float>("intensity");
    QTest::addColumn<float>("aperture");

    QTest::newRow("directional") << 0 << 0.0f << 0.0f;
    QTest::newRow("point") << 1 << 5000.0f << 0.0f;
    QTest::newRow("spot") << 2 << 50.0f << 45.0f;
    // Values outside a sensible range must come back as given, neither clamped nor wrapped: -3
    // stays -3 and 720 stays 720.
    QTest::newRow("negative intensity") << 1 << -3.0f << 0.0f;
    QTest::newRow("aperture above 360") << 2 << 1.0f << 720.0f;
}

void LightTest::constructorsStoreTheirArgumentsUnchanged()
{
    QFETCH(int, arguments);
    QFETCH(float, intensity);
    QFETCH(float, aperture);

    AbstractObject root(nullptr);
    const QColor color(10, 20, 30, 40);
    std::unique_ptr<Light> light;
    if (arguments == 0)
        light = std::make_unique<Light>(&root, color);
    else if (arguments == 1)
        light = std::make_unique<Light>(&root, color, intensity);
    else
        light = std::make_unique<Light>(&root, color, intensity, aperture);

    QVERIFY(light->parent() == &root);
    QCOMPARE(light->color(), color);
    // 40 differs from the opaque default of 255, so a constructor that dropped the alpha would be
    // noticed.
    QCOMPARE(light->color().alpha(), 40);
    QCOMPARE(light->intensity(), intensity);
    QCOMPARE(light->aperture(), aperture);
}

void LightTest::shaderSeesKindFromIntensityThenAperture_data()
{
    QTest::addColumn<float>("intensity");
    QTest::addColumn<float>("aperture");
    // The number in the shader's type uniform: 0 for directional, 1 for point, 2 for spot.
    QTest::addColumn<int>("kind");

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    QTest::newRow("0, 0: directional") << 0.0f << 0.0f << 0;
    QTest::newRow("0, 30: intensity 0 wins, directional") << 0.0f << 30.0f << 0;
    // Negative zero compares equal to zero, so it must count as 0 for the intensity here and for
    // the aperture further down.
    QTest::newRow("-0, 30: directional") << -0.0f << 30.0f << 0;
    QTest::newRow("0, NaN: directional") << 0.0f << nan << 0;
    QTest::newRow("5000, 0: point") << 5000.0f << 0.0f << 1;
    QTest::newRow("1, -0: point") << 1.0f << -0.0f << 1;
    QTest::newRow("-2, 0: point") << -2.0f << 0.0f << 1;
    // NaN is unequal to 0 and so counts as a value that is set: as intensity it rules out
    // directional, as aperture it makes a spot. A test for greater than 0 would sort NaN, and the
    // -2 above, differently.
    QTest::newRow("NaN, 0: point") << nan << 0.0f << 1;
    QTest::newRow("infinity, 0: point") << infinity << 0.0f << 1;
    QTest::newRow("50, 45: spot") << 50.0f << 45.0f << 2;
    // Tiny but not 0, so a comparison with a tolerance would wrongly take this light for
    // directional.
    QTest::newRow("1e-30, 1e-30: spot") << 1e-30f << 1e-30f << 2;
    QTest::newRow("1, 720: spot") << 1.0f << 720.0f << 2;
    QTest::newRow("NaN, 30: spot") << nan << 30.0f << 2;
    QTest::newRow("5, NaN: spot") << 5.0f << nan << 2;
    QTest::newRow("NaN, NaN: spot") << nan << nan << 2;
}

void LightTest::shaderSeesKindFromIntensityThenAperture()
{
    QFETCH(float, intensity);
    QFETCH(float, aperture);
    QFETCH(int, kind);
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    AbstractObject root(nullptr);
    Light light(&root, white, intensity, aperture);
    const GLuint program = setLights(root);
    // Starts at a value that is no kind, so a query that writes nothing cannot pass for
    // directional, which is 0.
    GLint seen = -1;
    m_gl->functions().glGetUniformiv(program, m_gl->uniformLocation("lights[0].type"), &seen);
    GLint count = -1;
    m_gl->functions().glGetUniformiv(program, m_gl->uniformLocation("nbLights"), &count);
    // Comes before the comparisons because a failing QCOMPARE returns at once and would leave the
    // program bound.
    m_gl->shader().release();

    QCOMPARE(count, 1);
    QCOMPARE(int(seen), kind);
}

void LightTest::shaderSeesColourWithAlpha()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    AbstractObject root(nullptr);
    Light first(&root, QColor(255, 128, 0, 255), 1.0f);
    // The light under test comes second, so its colour must arrive at index 1 and not in the place
    // of the first.
    Light second(&root, QColor(10, 20, 30, 40));
    const GLuint program = setLights(root);
    GLfloat seen[4] = {-1, -1, -1, -1};
    m_gl->functions().glGetUniformfv(program, m_gl->uniformLocation("lights[1].color"), seen);
    m_gl->shader().release();

    const float expected[4] = {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 40 / 255.0f};
    for (int channel = 0; channel < 4; ++channel) {
        // Channels arrive as eighth-bit values over 255, such as 40 / 255 = 0.1569. The tolerance
        // absorbs float rounding but is far below one colour step of about 0.0039.
        QVERIFY2(qAbs(seen[channel] - expected[channel]) < 1e-6f,
                 qPrintable(QStringLiteral("channel %1: expected %2, saw %3")
                                .arg(channel)
                                .arg(double(expected[channel]))
                                .arg(double(seen[channel]))));
    }
}

void LightTest::lightsAreCollectedInPreOrder()
{
    // root
    // +- a (light)
    // |  +- a1 (light)
    // |  +- group
    // |  |  +- a2 (light)
    // |  |     +- a2x (light)
    // |  +- a3 (light)
    // +- plain
    // |  +- b (light)
    // +- c (light)
    AbstractObject root(nullptr);
    // Parents are declared before their children, so the children are destroyed first and none
    // outlives its parent.
    Light a(&root, white, 1.0f);
    Light a1(&a, white);
    // Not a light itself: the walk must pass through it to reach a2 without listing it.
    AbstractObject group(&a);
    Light a2(&group, white, 1.0f, 30.0f);
    Light a2x(&a2, white);
    Light a3(&a, white, 2.0f);
    AbstractObject plain(&root);
    Light b(&plain, white);
    Light c(&root, white, 5.0f);

    const QHash<const Light *, QString> nameOf = {
        {&a, "a"},
        {&a1, "a1"},
        {&a2, "a2"},
        {&a2x, "a2x"},
        {&a3, "a3"},
        {&b, "b"},
        {&c, "c"},
    };
    QVector<Light *> lights;
    root.collectLights(lights);
    // A light comes before its descendants, and siblings keep the order of construction. A walk
    // level by level would instead start with a, c, a1.
    QCOMPARE(names(lights, nameOf), QStringList({"a", "a1", "a2", "a2x", "a3", "b", "c"}));

    // Collected from an inner node, only that subtree is seen.
    lights.clear();
    a.collectLights(lights);
    QCOMPARE(names(lights, nameOf), QStringList({"a", "a1", "a2", "a2x", "a3"}));
}

void LightTest::collectingAppendsToTheList()
{
    AbstractObject root(nullptr);
    Light a(&root, white);
    Light b(&root, white);
    // Has no parent, so the walk under root cannot find it. It can be in the result only if
    // collectLights kept what the list already held.
    Light earlier(nullptr, white);

    QVector<Light *> lights = {&earlier};
    root.collectLights(lights);
    QCOMPARE(lights, QVector<Light *>({&earlier, &a, &b}));
}

void LightTest::treeWithoutLightsCollectsNothing()
{
    AbstractObject root(nullptr);
    AbstractObject child(&root);
    AbstractObject grandchild(&child);
    QVector<Light *> lights;
    root.collectLights(lights);
    QVERIFY(lights.isEmpty());
}

QTEST_MAIN(LightTest)
#include "LightTest.moc"
