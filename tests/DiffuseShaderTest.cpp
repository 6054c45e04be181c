/*
 * Renders small scenes with the diffuse shading program and checks the pixels read back against
 * the same lighting worked out on the CPU. A test builds a Stage, hangs lights in its tree and
 * renders through the shared fixture; compareImage then finds the ground point behind a pixel and
 * asks expectedColour what it should show. Other tests read uniforms back from the program, so
 * that a wrong picture can be told from wrong input. The rendering tests share one GL context,
 * which is made in initTestCase and must be current before a test touches it. The last test writes
 * broken fragment shaders to disk and expects load to refuse them.
 */
#include "render/DiffuseShader.h"
#include "scene/Mesh.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "shapes/Plane.h"
#include "support/Compare.h"
#include "support/ShaderFixture.h"
#include "support/WorldPlacement.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVector4D>

#include <cmath>
#include <limits>

namespace {

// An odd size puts the centre of pixel (32, 32) on the camera's axis, right
// under a light hung above the origin.
constexpr int imageSize = 65;
// Integer division gives 32, and (32 + 0.5) / 65 * 2 - 1 is 0, the middle of the view.
constexpr int centre = imageSize / 2;
// With the 90 degree view used here, a height of 2 shows 2 units of ground to each side of the
// origin.
constexpr float cameraHeight = 2.0f;
constexpr double pi = 3.14159265358979323846;
// One step of an 8-bit channel.
constexpr double tolerance = 1.0;

// Opaque as well as white: alpha is lit like the other channels, so a white surface shows the sum
// of the lights unchanged in all four.
const QColor white(255, 255, 255, 255);

// A light reduced to what the formula in expectedColour needs, taken once from the scene's light
// so that the arithmetic can run in double precision and radians.
struct LightModel
{
    // Decides which fields count: a directional light uses only direction and colour, a point
    // light position, colour and intensity, a spot light all of them.
    LightKind kind;
    QVector3D position; // world space
    // The light's +z axis in world space, not normalised: a light scaled by 2 has a direction of
    // length 2.
    QVector3D direction;
    QVector4D color;
    double intensity;
    double aperture; // radians
};

// The scene every rendering test starts from: a white plane facing up,
// covering more than the view, seen from straight above by a square camera.
struct Stage
{
    // Must stay the first member: camera and ground are given its address as they are built, and
    // being declared later they are destroyed before it.
    AbstractObject root{nullptr};
    Camera camera{&root, imageSize, imageSize, 90.0f, 0.1f, 10.0f};
    Plane ground{&root};

    Stage()
    {
        // The up vector is -z because the camera looks along -y, where the usual +y would lie on
        // the line of sight and leave the picture's turn undefined.
        camera.lookAt({0, cameraHeight, 0}, {0, 0, 0}, {0, 0, -1});
        ground.localMatrix().scale(3.0f);
        // White multiplies by 1, so a pixel shows the light alone unless a test recolours the
        // ground.
        ground.setColor(white);
    }
};

// Where the ray through the centre of pixel (x, y) meets the ground.
QVector3D groundPointAt(const Camera &camera, int x, int y)
{
    // Takes clip space back to world space. The camera's world matrix has to be up to date, so the
    // callers ask only after the scene was rendered.
    const QMatrix4x4 unproject = (camera.projectionMatrix() * camera.worldMatrix().inverted()).inverted();
    // The half moves from the pixel's corner to its centre: x = 0 gives -0.985, not -1.
    const double ndcX = (x + 0.5) / imageSize * 2.0 - 1.0;
    const double ndcY = (y + 0.5) / imageSize * 2.0 - 1.0;
    // Two points on the pixel's ray, one on the near plane (z = -1) and one on the far plane (z =
    // 1).
    const QVector3D nearPoint = unproject.map(QVector3D(float(ndcX), float(ndcY), -1.0f));
    const QVector3D farPoint = unproject.map(QVector3D(float(ndcX), float(ndcY), 1.0f));
    // The share of the way at which y reaches 0. Seen from height 2 with planes at 0.1 and 10, the
    // ends lie at y = 1.9 and y = -8, so t is 1.9 / 9.9, about 0.19. A ray level with the ground
    // would divide by zero; looking straight down, none is.
    const float t = nearPoint.y() / (nearPoint.y() - farPoint.y());
    return nearPoint + t * (farPoint - nearPoint);
}

// Reads the light as it stands now, so a light moved later needs a new model and an updated tree.
LightModel modelOf(const Light &light)
{
    LightModel model;
    model.kind = lightKind(light);
    model.position = origin(light);
    model.direction = axis(light, 2);
    model.color = QVector4D(light.color().redF(), light.color().greenF(), light.color().blueF(),
                            light.color().alphaF());
    model.intensity = light.intensity();
    // The scene keeps the whole opening angle in degrees; 45 becomes a quarter of pi.
    model.aperture = light.aperture() * pi / 180.0;
    return model;
}

// The lighting of an upward-facing surface point, worked out on the CPU from
// the rules of the shading program. Sets nearEdge when the point lies so
// close to a spot light's cone that rounding may put it on either side.
QVector4D expectedColour(const QVector<Light *> &lights, const QVector3D &point,
                         const QVector4D &surface, bool *nearEdge)
{
    // Fixed to straight up, so the result holds for the level ground of these tests and not for a
    // tilted mesh.
    const QVector3D normal(0, 1, 0);
    // Alpha is summed like red, green and blue: a pixel without light has alpha 0 as well.
    double sum[4] = {0, 0, 0, 0};
    // Lights past the eighth add nothing, so the order of the list matters: of ten lights, the
    // last two are left out.
    const int count = std::min<int>(int(lights.size()), 8);
    for (int i = 0; i < count; ++i) {
        const LightModel light = modelOf(*lights.at(i));
        double factor = 0.0;
        if (light.kind == LightKind::Directional) {
            // The direction points away from the light, hence the minus sign. Straight down, (0,
            // -1, 0), gives 1; a light shining upwards gives a negative product, held at 0.
            // Neither distance nor intensity enters.
            factor = std::max(0.0, -double(QVector3D::dotProduct(normal, light.direction)));
        } else {
            // Kept at full length beside its normalised copy, because the falloff below needs the
            // distance.
            const QVector3D toLight = light.position - point;
            const QVector3D l = toLight.normalized();
            bool inside = true;
            if (light.kind == LightKind::Spot) {
                // l runs towards the light and the direction away from it, so the sign is turned
                // to make the cosine 1 on the cone's axis.
                const double cosine = -double(QVector3D::dotProduct(l, light.direction));
                // The aperture spans the whole cone, so its half is the angle from the axis: 60
                // degrees give cos 30, about 0.866. At 360 degrees the edge is -1, which every
                // direction passes.
                const double edge = std::cos(light.aperture * 0.5);
                // The GL works in single precision and may fall on the other side this close to
                // the edge. The flag is only raised, not cleared, so the caller sets it to false
                // first.
                if (nearEdge && std::abs(cosine - edge) < 2e-3)
                    *nearEdge = true;
                // The edge itself belongs to the cone, as fragmentOnTheConeEdgeCountsAsInside
                // demands.
                inside = cosine >= edge;
            }
            const double nDotL = QVector3D::dotProduct(normal, l);
            // A light level with the surface or below it adds nothing, rather than a negative
            // amount.
            if (inside && nDotL > 0.0) {
                const double distanceSquared = double(toLight.lengthSquared());
                // Falls with the square of the distance and is divided by pi: straight under a
                // light of intensity 4 at distance 2 this is 1 / 4 / pi * 4, about 0.32.
                factor = nDotL / distanceSquared / pi * light.intensity;
            }
        }
        for (int c = 0; c < 4; ++c)
            sum[c] += light.color[c] * factor;
    }
    // Clamped once, after all lights are added and the surface colour is multiplied in; clamping
    // any earlier would darken surfaces under strong light.
    QVector4D result;
    for (int c = 0; c < 4; ++c)
        result[c] = float(std::clamp(sum[c] * surface[c], 0.0, 1.0));
    return result;
}

// A colour in 8-bit steps, to read against a pixel's bytes.
QString describeColour(const QVector4D &colour)
{
    // Two decimals, so that a failure shows how far the value lay from the one step that is
    // allowed.
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(colour.x() * 255.0, 0, 'f', 2)
        .arg(colour.y() * 255.0, 0, 'f', 2)
        .arg(colour.z() * 255.0, 0, 'f', 2)
        .arg(colour.w() * 255.0, 0, 'f', 2);
}

// Compares in 8-bit steps without rounding the expected value first: 81.17 accepts 81 and 82 but
// not 80. Alpha counts like the other channels.
bool pixelMatches(const std::array<int, 4> &pixel, const QVector4D &expected)
{
    for (int c = 0; c < 4; ++c)
        if (std::abs(pixel[c] - expected[c] * 255.0) > tolerance)
            return false;
    return true;
}

// A pixel's bytes within one step of the expected colour, with where the
// pixel lies in the failure message.
#define COMPARE_PIXEL(pixel, expected, where)                     \
    QVERIFY2(pixelMatches((pixel), (expected)),                   \
             qPrintable(QStringLiteral("%1: expected %2, saw %3") \
                            .arg((where), describeColour(expected), describe(pixel))))

// Read from the mesh rather than assumed white, so that the expectation follows a test that
// recolours the ground.
QVector4D surfaceOf(const Mesh &mesh)
{
    const QColor &c = mesh.color();
    return QVector4D(c.redF(), c.greenF(), c.blueF(), c.alphaF());
}

} // namespace

// Tests of the diffuse shading program that share one fixture. Those that use the GL start with
// GLFIXTURE_REQUIRE and makeCurrent, in that order, before any other call on the fixture.
class DiffuseShaderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test runs a slot named with _data first and then the slot of the same name once for each
    // row it added.
    void shaderSourcesAreCompiledIn_data();
    void shaderSourcesAreCompiledIn();
    void programOffersTheNamedAttributesAndUniforms();
    void viewProjectionIsProjectionTimesInverseCameraWorld();
    void bindObjectSetsModelMatrixNormalMatrixAndColour();
    void lightUniformsComeFromTheWorldMatrix();
    void pointLightAtDistanceOneGivesOneOverPi();
    void directionalLightGivesColourTimesCosine_data();
    void directionalLightGivesColourTimesCosine();
    void spotLightLightsOnlyInsideItsCone_data();
    void spotLightLightsOnlyInsideItsCone();
    void fragmentOnTheConeEdgeCountsAsInside();
    void spotOf360DegreesEqualsPointLight_data();
    void spotOf360DegreesEqualsPointLight();
    void onlyTheFirstEightLightsCount();
    void noLightGivesBlackWithAlphaZero();
    void clampingComesAfterSurfaceColour();
    void uncolouredMeshDrawsInDefaultGrey();
    void loadTellsWhetherTheShadersWork_data();
    void loadTellsWhetherTheShadersWork();

private:
    // Compares every pixel that shows the ground with the expected lighting.
    void compareImage(Stage &stage, const QVector<Light *> &lights, int *litPixels = nullptr,
                      int *darkPixels = nullptr);

    // Lives from initTestCase to cleanupTestCase. What one test leaves in the context is still
    // there for the next, so each sets the uniforms it reads.
    std::unique_ptr<ShaderFixture> m_gl;
};

// An invalid fixture is passed over here and left to GLFIXTURE_REQUIRE in the tests that draw, so
// the test of the compiled-in sources can still run without a GL. Where the fixture is valid, a
// program that did not link ends the run with its log.
void DiffuseShaderTest::initTestCase()
{
    m_gl = std::make_unique<ShaderFixture>(QSize(imageSize, imageSize));
    if (m_gl->isValid())
        QVERIFY2(m_gl->shader().isLinked(), qPrintable(m_gl->shader().log()));
}

void DiffuseShaderTest::cleanupTestCase()
{
    m_gl.reset();
}

// Reads the picture last rendered, so it has to follow render with the same stage and lights. A
// failed check returns from this method only and leaves both counts unwritten; callers that go on
// to use them must ask QTest::currentTestFailed first.
void DiffuseShaderTest::compareImage(Stage &stage, const QVector<Light *> &lights, int *litPixels,
                                     int *darkPixels)
{
    // Counted by the expected red, green and blue, not by the bytes seen. Pixels skipped near a
    // cone's edge are in neither count, so the two may add up to fewer than 65 * 65.
    int lit = 0;
    int dark = 0;
    for (int y = 0; y < imageSize; ++y) {
        for (int x = 0; x < imageSize; ++x) {
            const QVector3D point = groundPointAt(stage.camera, x, y);
            bool nearEdge = false;
            const QVector4D expected = expectedColour(lights, point, surfaceOf(stage.ground), &nearEdge);
            if (nearEdge)
                continue;
            const std::array<int, 4> pixel = m_gl->readPixel(x, y);
            COMPARE_PIXEL(pixel, expected,
                          QStringLiteral("pixel (%1, %2), ground point (%3, %4)")
                              .arg(x)
                              .arg(y)
                              .arg(point.x())
                              .arg(point.z()));
            (expected.x() > 0.0f || expected.y() > 0.0f || expected.z() > 0.0f ? lit : dark) += 1;
        }
    }
    if (litPixels)
        *litPixels = lit;
    if (darkPixels)
        *darkPixels = dark;
}

void DiffuseShaderTest::shaderSourcesAreCompiledIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("vertex") << QStringLiteral(":/Shaders/Diffuse.vs");
    QTest::newRow("fragment") << QStringLiteral(":/Shaders/Diffuse.fs");
}

void DiffuseShaderTest::shaderSourcesAreCompiledIn()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(" does not open")));
    const QByteArray firstLine = file.readLine().trimmed();
    // The rows of loadTellsWhetherTheShadersWork replace this very text; with another version line
    // their replacement would find nothing and the shader would still compile.
    QCOMPARE(firstLine, QByteArray("#version 120"));
}

void DiffuseShaderTest::programOffersTheNamedAttributesAndUniforms()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    // Eight spot lights use every field of every light.
    AbstractObject root(nullptr);
    Camera camera(&root, 800, 600, 45.0f, 0.01f, 100.0f);
    // Owns the lights, which hang under root only by pointer; declared after root, so that they go
    // before it.
    std::vector<std::unique_ptr<Light>> spots;
    spots.reserve(DiffuseShader::maxLights);
    for (int i = 0; i < DiffuseShader::maxLights; ++i)
        spots.push_back(std::make_unique<Light>(&root, white, 10.0f, 30.0f));
    root.updateWorldMatrix();
    QVector<Light *> lights;
    root.collectLights(lights);
    // Has to come before the lookups: a uniform the linked program does not use has location -1,
    // and what it uses depends on the lights of the frame.
    m_gl->shader().setFrameUniforms(camera, lights);

    QVERIFY(m_gl->attributeLocation("vertex") >= 0);
    QVERIFY(m_gl->attributeLocation("normal") >= 0);
    // A mesh's draw gets the attribute locations from the bind.
    const DiffuseShader::Attributes bound = m_gl->shader().bindObject(QMatrix4x4(), white);
    QCOMPARE(bound.vertex, m_gl->attributeLocation("vertex"));
    QCOMPARE(bound.normal, m_gl->attributeLocation("normal"));
    // Pairs with bindObject above, which leaves the program bound.
    m_gl->shader().release();
    for (const char *name : {"modelMatrix", "normalMatrix", "viewProjectionMatrix", "nbLights",
                             "surfaceColor"})
        QVERIFY2(m_gl->uniformLocation(name) >= 0, name);
    for (int i = 0; i < DiffuseShader::maxLights; ++i) {
        for (const char *field : {"type", "position", "color", "intensity", "aperture", "direction"}) {
            // Gives names such as "lights[3].color", as GL addresses one field of one element in
            // an array of structures.
            const QByteArray name = "lights[" + QByteArray::number(i) + "]." + field;
            QVERIFY2(m_gl->uniformLocation(name) >= 0, name.constData());
        }
    }
    // expectedColour has the 8 written out, so a change of the limit has to reach it too.
    QCOMPARE(DiffuseShader::maxLights, 8);
}

namespace {

// The QMatrix4x4 constructor reads its 16 values row by row while GL delivers them by columns,
// hence the transposition. The program is named in the query and need not be bound.
QMatrix4x4 readMatrix4(ShaderFixture &gl, const char *name)
{
    GLfloat values[16] = {};
    gl.functions().glGetUniformfv(gl.shader().programId(), gl.uniformLocation(name), values);
    // OpenGL hands the matrix back column-major, as QMatrix4x4 stores it.
    return QMatrix4x4(values).transposed();
}

QMatrix3x3 readMatrix3(ShaderFixture &gl, const char *name)
{
    GLfloat values[9] = {};
    gl.functions().glGetUniformfv(gl.shader().programId(), gl.uniformLocation(name), values);
    // Filled element by element, since the values come by columns: values[5] is column 1, row 2.
    QMatrix3x3 m;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m(row, column) = values[column * 3 + row];
    return m;
}

// Components from size on are 0, so a vec3 can be compared with a QVector4D whose w is 0.
QVector4D readVector(ShaderFixture &gl, const QByteArray &name, int size)
{
    GLfloat values[4] = {0, 0, 0, 0};
    gl.functions().glGetUniformfv(gl.shader().programId(), gl.uniformLocation(name), values);
    return QVector4D(values[0], values[1], size > 2 ? values[2] : 0.0f, size > 3 ? values[3] : 0.0f);
}

// A uniform as the program holds it: the expected value to single precision.
#define COMPARE_UNIFORM(actual, expected)                                                        \
    do {                                                                                         \
        const QVector4D uniform_ = (expected);                                                   \
        COMPARE_VECTOR_CLOSER_THAN(actual, uniform_, 1e-5f * std::max(1.0f, uniform_.length())); \
    } while (false)

GLint currentProgram(GLFixture &gl)
{
    // Starts at -1, so that a query that wrote nothing is not taken for 0, which means that no
    // program is bound.
    GLint program = -1;
    gl.functions().glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
}

} // namespace

void DiffuseShaderTest::viewProjectionIsProjectionTimesInverseCameraWorld()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    // A first frame with a different camera, so that the second has to replace its matrix and can
    // be checked to use the same program.
    m_gl->shader().setFrameUniforms(Camera(nullptr, 800, 600, 45.0f, 0.01f, 100.0f), {});
    const GLuint program = m_gl->shader().programId();

    AbstractObject root(nullptr);
    // A moved and turned parent makes the camera's world matrix differ from its local one; using
    // the local one would fail below.
    AbstractObject carrier(&root);
    carrier.localMatrix().translate(3, 0, -2);
    carrier.localMatrix().rotate(30, 0, 1, 0);
    Camera camera(&carrier, 800, 600, 45.0f, 0.01f, 100.0f);
    camera.lookAt({0, 8, -16}, {0, 0, 0}, {0, 1, 0});
    root.updateWorldMatrix();

    m_gl->shader().setFrameUniforms(camera, {});
    // Setting the frame's uniforms leaves no program bound; only bindObject does.
    QCOMPARE(currentProgram(*m_gl), 0);
    QCOMPARE(m_gl->shader().programId(), program);
    COMPARE_MATRIX(readMatrix4(*m_gl, "viewProjectionMatrix"),
                   camera.projectionMatrix() * camera.worldMatrix().inverted(), 1e-5);

    // A camera whose world matrix cannot be inverted is seen through the
    // identity: the projection alone.
    camera.localMatrix().scale(0.0f);
    // The scale changes the local matrix alone; without this update the shader would still see the
    // old world matrix.
    root.updateWorldMatrix();
    m_gl->shader().setFrameUniforms(camera, {});
    COMPARE_MATRIX(readMatrix4(*m_gl, "viewProjectionMatrix"), camera.projectionMatrix(), 1e-5);
}

void DiffuseShaderTest::bindObjectSetsModelMatrixNormalMatrixAndColour()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    QMatrix4x4 model;
    model.translate(1, 2, 3);
    model.rotate(40, 1, 1, 0);
    // Uneven on purpose: the normal matrix then scales by 0.5, 2 and 0.25 where the model scales
    // by 2, 0.5 and 4, so passing the model's own axes would show.
    model.scale(2, 0.5f, 4);
    // Multiples of 51 are exact fifths of 255, giving 0.2, 0.4, 0.6 and 0.8, and four different
    // values reveal swapped channels.
    const QColor colour(51, 102, 153, 204);
    // Under a light, so that the program uses the normals.
    AbstractObject root(nullptr);
    Camera camera(&root, 800, 600, 45.0f, 0.01f, 100.0f);
    Light light(&root, white, 1.0f);
    root.updateWorldMatrix();
    m_gl->shader().setFrameUniforms(camera, {&light});

    const DiffuseShader::Attributes bound = m_gl->shader().bindObject(model, colour);
    QCOMPARE(bound.program.programId(), m_gl->shader().programId());
    // The program stays bound after bindObject, ready for the mesh's draw, until release below.
    QCOMPARE(currentProgram(*m_gl), GLint(bound.program.programId()));
    QCOMPARE(bound.vertex, m_gl->attributeLocation("vertex"));
    QCOMPARE(bound.normal, m_gl->attributeLocation("normal"));
    COMPARE_MATRIX(readMatrix4(*m_gl, "modelMatrix"), model, 1e-5);
    COMPARE_MATRIX(readMatrix3(*m_gl, "normalMatrix"), model.normalMatrix(), 1e-5);
    COMPARE_UNIFORM(readVector(*m_gl, "surfaceColor", 4), QVector4D(0.2f, 0.4f, 0.6f, 0.8f));
    m_gl->shader().release();
    QCOMPARE(currentProgram(*m_gl), 0);

    // A flattened model has no inverse: its normals go through unchanged.
    QMatrix4x4 flat;
    flat.scale(1, 0, 1);
    m_gl->shader().bindObject(flat, colour);
    QMatrix3x3 identity;
    COMPARE_MATRIX(readMatrix3(*m_gl, "normalMatrix"), identity, 1e-5);
    m_gl->shader().release();
}

void DiffuseShaderTest::lightUniformsComeFromTheWorldMatrix()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    AbstractObject root(nullptr);
    AbstractObject carrier(&root);
    // An intensity and an aperture above 0 make this a spot light, the kind that uses both
    // position and direction.
    Light spot(&carrier, white, 50.0f, 45.0f);
    spot.localMatrix().translate(0, 3, 1);
    spot.localMatrix().rotate(90, 1, 0, 0);
    spot.localMatrix().scale(2.0f);

    Camera camera(&root, 800, 600, 45.0f, 0.01f, 100.0f);
    // The carrier's matrix is not reset, so its moves add up: after three frames it has turned by
    // 90 degrees. The light's own matrix stays the same, so values kept from an earlier frame or
    // taken from it would fail.
    for (int frame = 0; frame < 3; ++frame) {
        carrier.localMatrix().translate(1, 0, 0);
        carrier.localMatrix().rotate(30, 0, 1, 0);
        root.updateWorldMatrix();
        QVector<Light *> lights;
        root.collectLights(lights);
        m_gl->shader().setFrameUniforms(camera, lights);

        COMPARE_UNIFORM(readVector(*m_gl, "lights[0].position", 3), QVector4D(origin(spot), 0.0f));
        // Not normalised: the light's scale shows in the direction.
        COMPARE_UNIFORM(readVector(*m_gl, "lights[0].direction", 3), QVector4D(axis(spot, 2), 0.0f));
        // Turning the carrier does not change the length, so it stays at the light's scale of 2 in
        // each frame.
        QCOMPARE(readVector(*m_gl, "lights[0].direction", 3).toVector3D().length(), 2.0f);
    }

    const GLuint program = m_gl->shader().programId();
    GLfloat intensity = 0;
    GLfloat aperture = 0;
    m_gl->functions().glGetUniformfv(program, m_gl->uniformLocation("lights[0].intensity"), &intensity);
    m_gl->functions().glGetUniformfv(program, m_gl->uniformLocation("lights[0].aperture"), &aperture);
    QCOMPARE(intensity, 50.0f);
    // 45 degrees reach the shader as a quarter of pi, to single precision.
    QCOMPARE(aperture, float(pi / 4.0));
}

void DiffuseShaderTest::pointLightAtDistanceOneGivesOneOverPi()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    Light light(&stage.root, white, 1.0f);
    light.localMatrix().translate(0, 1, 0);
    const QVector<Light *> lights = m_gl->render(stage.root, stage.camera);

    // Checks the ground for the expectation below first: only if this pixel shows the origin is
    // the light exactly 1 away.
    const QVector3D underLight = groundPointAt(stage.camera, centre, centre);
    QVERIFY2(underLight.length() < 1e-4f,
             qPrintable(QStringLiteral("the centre pixel shows (%1, %2, %3), not the origin")
                            .arg(underLight.x())
                            .arg(underLight.y())
                            .arg(underLight.z())));
    const std::array<int, 4> pixel = m_gl->readPixel(centre, centre);
    const double expected = 255.0 / pi; // 81.17
    // Alpha is checked as well, since it is lit like the colours: 81 here, not 255.
    for (int c = 0; c < 4; ++c) {
        QVERIFY2(std::abs(pixel[c] - expected) <= tolerance,
                 qPrintable(QStringLiteral("channel %1 under the light: expected %2, saw %3 (pixel %4)")
                                .arg(c)
                                .arg(expected, 0, 'f', 2)
                                .arg(pixel[c])
                                .arg(describe(pixel))));
    }

    int lit = 0;
    compareImage(stage, lights, &lit);
    if (QTest::currentTestFailed())
        return;
    // A point light above the ground reaches all of it, and without a spot light no pixel is
    // skipped as near an edge.
    QCOMPARE(lit, imageSize * imageSize);
}

void DiffuseShaderTest::directionalLightGivesColourTimesCosine_data()
{
    QTest::addColumn<float>("tilt");
    QTest::addColumn<float>("aperture");
    QTest::addColumn<QColor>("color");

    // The light's +z axis is its direction; turned by 90 degrees about x it
    // points straight down.
    QTest::newRow("straight down") << 90.0f << 0.0f << QColor(200, 100, 50, 255);
    QTest::newRow("45 degrees") << 45.0f << 0.0f << QColor(255, 255, 255, 255);
    QTest::newRow("30 degrees") << 30.0f << 0.0f << QColor(255, 128, 0, 128);
    // With intensity 0 the light stays directional whatever its aperture, so no cone may appear.
    QTest::newRow("aperture ignored") << 60.0f << 30.0f << QColor(90, 180, 255, 255);
    // Untilted, the light shines along the ground and its cosine is 0.
    QTest::newRow("grazing") << 0.0f << 0.0f << QColor(255, 255, 255, 255);
    QTest::newRow("from below") << -60.0f << 0.0f << QColor(255, 255, 255, 255);
}

void DiffuseShaderTest::directionalLightGivesColourTimesCosine()
{
    QFETCH(float, tilt);
    QFETCH(float, aperture);
    QFETCH(QColor, color);
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    Stage stage;
    // Below the ground and far off: a directional light's position plays no part.
    Light light(&stage.root, color, 0.0f, aperture);
    light.localMatrix().translate(50, -5, 7);
    light.localMatrix().rotate(tilt, 1, 0, 0);
    const QVector<Light *> lights = m_gl->render(stage.root, stage.camera);

    // The tilt is measured from the horizontal, so the cosine to the upward normal is the sine of
    // the tilt: 30 degrees halve the colour, and (255, 128, 0, 128) becomes about (127.5, 64, 0,
    // 64).
    const double cosine = std::max(0.0, std::sin(tilt * pi / 180.0));
    const QVector4D expected(color.redF() * cosine, color.greenF() * cosine, color.blueF() * cosine,
                             color.alphaF() * cosine);
    // The middle, a corner and the far side must agree, as distance plays no part. This
    // expectation is worked out apart from expectedColour, which compareImage uses afterwards.
    for (const QPoint &p : {QPoint(centre, centre), QPoint(0, 0), QPoint(imageSize - 1, 5)}) {
        const std::array<int, 4> pixel = m_gl->readPixel(p.x(), p.y());
        COMPARE_PIXEL(pixel, expected, QStringLiteral("pixel (%1, %2)").arg(p.x()).arg(p.y()));
    }
    compareImage(stage, lights);
}

void DiffuseShaderTest::spotLightLightsOnlyInsideItsCone_data()
{
    QTest::addColumn<float>("aperture");
    QTest::addColumn<float>("tilt");
    QTest::newRow("60 degrees, straight down") << 60.0f << 90.0f;
    QTest::newRow("90 degrees, straight down") << 90.0f << 90.0f;
    // The widest cone still leaves dark ground: at distance 1 its radius is tan 60, about 1.73,
    // and the view reaches 2.
    QTest::newRow("120 degrees, straight down") << 120.0f << 90.0f;
    QTest::newRow("40 degrees, slanted") << 40.0f << 60.0f;
}

void DiffuseShaderTest::spotLightLightsOnlyInsideItsCone()
{
    QFETCH(float, aperture);
    QFETCH(float, tilt);
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    Stage stage;
    Light light(&stage.root, white, 3.0f, aperture);
    light.localMatrix().translate(0, 1, 0);
    light.localMatrix().rotate(tilt, 1, 0, 0);
    const QVector<Light *> lights = m_gl->render(stage.root, stage.camera);

    // Straight under the light is inside every cone pointing down.
    if (tilt == 90.0f) {
        const std::array<int, 4> pixel = m_gl->readPixel(centre, centre);
        // 3 / pi is about 0.95, so the red is near 243.5 and stays below the clamp.
        const double expected = 255.0 * std::min(1.0, 3.0 / pi);
        QVERIFY2(std::abs(pixel[0] - expected) <= tolerance,
                 qPrintable(QStringLiteral("under the light: expected red %1, saw %2")
                                .arg(expected)
                                .arg(pixel[0])));
    }

    int lit = 0;
    int dark = 0;
    compareImage(stage, lights, &lit, &dark);
    if (QTest::currentTestFailed())
        return;
    // Guards against a cone that covers all or none of the view, where the comparison above would
    // pass without testing the edge.
    QVERIFY2(lit > 20 && dark > 20,
             qPrintable(QStringLiteral("expected both lit and dark ground, saw %1 lit and %2 dark pixels")
                            .arg(lit)
                            .arg(dark)));
}

void DiffuseShaderTest::fragmentOnTheConeEdgeCountsAsInside()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    // A cone so narrow that the cosine of its half angle is 1 in single
    // precision: the fragment straight under the light, where the cosine of
    // the angle to the axis is 1 as well, lies exactly on the edge.
    Stage stage;
    // Half of 0.001 degrees is about 8.7e-6 radians, whose cosine lies 3.8e-11 below 1, far less
    // than a float can tell.
    Light light(&stage.root, white, 1.0f, 1e-3f);
    light.localMatrix().translate(0, 1, 0);
    light.localMatrix().rotate(90, 1, 0, 0);
    // The picture is not passed to compareImage, which would skip the very pixel in question as
    // too near the edge.
    m_gl->render(stage.root, stage.camera);

    const std::array<int, 4> pixel = m_gl->readPixel(centre, centre);
    const double expected = 255.0 / pi;
    QVERIFY2(std::abs(pixel[0] - expected) <= tolerance,
             qPrintable(QStringLiteral("on the edge: expected red %1, saw %2 (pixel %3)")
                            .arg(expected, 0, 'f', 2)
                            .arg(pixel[0])
                            .arg(describe(pixel))));
    // Everywhere else the fragment is outside.
    const std::array<int, 4> neighbour = m_gl->readPixel(centre + 1, centre);
    // One pixel aside is about 0.06 units, or 3.5 degrees from the axis, well outside the cone.
    // Comparing the descriptions puts all four bytes into a failure message.
    QCOMPARE(describe(neighbour), describe(std::array<int, 4>{0, 0, 0, 0}));
}

void DiffuseShaderTest::spotOf360DegreesEqualsPointLight_data()
{
    QTest::addColumn<float>("angle");
    QTest::addColumn<QVector3D>("axis");
    QTest::newRow("pointing along +z") << 0.0f << QVector3D(1, 0, 0);
    QTest::newRow("pointing down") << 90.0f << QVector3D(1, 0, 0);
    // Facing away from the ground, the light must still reach it: half of 360 degrees has the
    // cosine -1, which no direction falls below.
    QTest::newRow("pointing up") << -90.0f << QVector3D(1, 0, 0);
    QTest::newRow("pointing along -x") << -90.0f << QVector3D(0, 1, 0);
}

void DiffuseShaderTest::spotOf360DegreesEqualsPointLight()
{
    QFETCH(float, angle);
    QFETCH(QVector3D, axis);
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    // Keeps the first picture, since the second render draws over the fixture's target. The format
    // is not premultiplied, so colours come back unchanged where alpha is below 255.
    QImage pointImage(imageSize, imageSize, QImage::Format_RGBA8888);
    {
        Stage stage;
        Light point(&stage.root, QColor(255, 200, 100, 255), 4.0f);
        point.localMatrix().translate(0.3f, 1.5f, -0.2f);
        m_gl->render(stage.root, stage.camera);
        for (int y = 0; y < imageSize; ++y)
            for (int x = 0; x < imageSize; ++x) {
                const std::array<int, 4> p = m_gl->readPixel(x, y);
                pointImage.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
            }
    }

    Stage stage;
    // Same place, colour and intensity as the point light; only the aperture and the turn differ.
    Light spot(&stage.root, QColor(255, 200, 100, 255), 4.0f, 360.0f);
    spot.localMatrix().translate(0.3f, 1.5f, -0.2f);
    spot.localMatrix().rotate(angle, axis);
    m_gl->render(stage.root, stage.camera);
    for (int y = 0; y < imageSize; ++y) {
        for (int x = 0; x < imageSize; ++x) {
            const std::array<int, 4> seen = m_gl->readPixel(x, y);
            const QRgb point = pointImage.pixel(x, y);
            const std::array<int, 4> expected = {qRed(point), qGreen(point), qBlue(point), qAlpha(point)};
            bool same = true;
            for (int c = 0; c < 4; ++c)
                same = same && std::abs(seen[c] - expected[c]) <= 1;
            QVERIFY2(same, qPrintable(QStringLiteral("pixel (%1, %2): the point light gave %3, the spot light %4")
                                          .arg(x)
                                          .arg(y)
                                          .arg(describe(expected), describe(seen))));
        }
    }
}

void DiffuseShaderTest::onlyTheFirstEightLightsCount()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    // Eight white lights add 0.1 each under themselves; two blue ones,
    // collected after them, would turn the ground blue.
    Stage stage;
    std::vector<std::unique_ptr<Light>> owned;
    AbstractObject late(&stage.root);
    for (int i = 0; i < 2; ++i) {
        // Strong enough to show: 10 / pi is about 3.2, so one of these lights counted by mistake
        // would drive blue from 204 to 255.
        owned.push_back(std::make_unique<Light>(&late, QColor(0, 0, 255, 255), 10.0f));
        owned.back()->localMatrix().translate(0, 1, 0);
    }
    for (int i = 0; i < 8; ++i) {
        // Attached after the group of blue lights in the tree but ahead of
        // them in collection order: the group moves to the end.
        owned.push_back(std::make_unique<Light>(&stage.root, white, float(pi / 10.0)));
        owned.back()->localMatrix().translate(0, 1, 0);
    }
    // Parented to root already; setting it again is what moves the group behind the white lights.
    late.setParent(&stage.root);
    const QVector<Light *> lights = m_gl->render(stage.root, stage.camera);
    QCOMPARE(lights.size(), 10);
    // Confirms the order the test rests on: index 8 is the first light past the limit and must be
    // a blue one.
    QCOMPARE(lights.at(8)->color(), QColor(0, 0, 255, 255));

    const std::array<int, 4> pixel = m_gl->readPixel(centre, centre);
    // Eight times 0.1, in alpha too; the blue lights would add to blue and alpha only.
    const QVector4D expected(0.8f, 0.8f, 0.8f, 0.8f);
    COMPARE_PIXEL(pixel, expected, QStringLiteral("under the lights"));
    compareImage(stage, lights);
}

void DiffuseShaderTest::noLightGivesBlackWithAlphaZero()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    // Shrunk so that some of the view shows the clear colour around it.
    stage.ground.localMatrix().setToIdentity();

    // Draws step by step instead of through the fixture's render, so that the test can choose the
    // clear colour.
    m_gl->beginFrame();
    QOpenGLFunctions &gl = m_gl->functions();
    // Opaque magenta differs from the unlit ground in alpha as well as colour, so ground that was
    // not drawn cannot pass for black.
    gl.glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    stage.root.updateWorldMatrix();
    QVector<Light *> lights;
    stage.root.collectLights(lights);
    QVERIFY(lights.isEmpty());
    m_gl->shader().setFrameUniforms(stage.camera, lights);
    m_gl->drawMeshes(stage.root, m_gl->shader());
    gl.glFinish();

    // The variant for no lights has no light term at all, and so nothing
    // for nbLights to count: the picture is what tells.
    QCOMPARE(describe(m_gl->readPixel(centre, centre)), describe(std::array<int, 4>{0, 0, 0, 0}));
    // Ten pixels off is about 0.6 units from the origin, still on the unscaled plane.
    QCOMPARE(describe(m_gl->readPixel(centre + 10, centre - 10)), describe(std::array<int, 4>{0, 0, 0, 0}));
    // The corner shows the magenta clear colour: the plane did not reach it.
    QCOMPARE(describe(m_gl->readPixel(0, 0)), describe(std::array<int, 4>{255, 0, 255, 255}));
}

void DiffuseShaderTest::clampingComesAfterSurfaceColour()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    // 1.6 under the light; times a surface of 128/255 that is 0.80, where a
    // clamp before the product would give 0.50.
    Stage stage;
    stage.ground.setColor(QColor(128, 128, 128, 255));
    // At distance 1 the division by pi cancels the factor, leaving 1.6.
    Light light(&stage.root, white, float(1.6 * pi));
    light.localMatrix().translate(0, 1, 0);
    const QVector<Light *> lights = m_gl->render(stage.root, stage.camera);

    const std::array<int, 4> pixel = m_gl->readPixel(centre, centre);
    const double channel = 1.6 * 128.0 / 255.0;
    // The ground's alpha is 255, so there 1.6 times 1 is clamped to 1.
    const QVector4D expected{float(channel), float(channel), float(channel), 1.0f};
    COMPARE_PIXEL(pixel, expected, QStringLiteral("under the light"));
    compareImage(stage, lights);
}

void DiffuseShaderTest::uncolouredMeshDrawsInDefaultGrey()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    // Built by hand because Stage gives its ground a colour, and this test needs a mesh that was
    // never given one.
    AbstractObject root(nullptr);
    Camera camera(&root, imageSize, imageSize, 90.0f, 0.1f, 10.0f);
    camera.lookAt({0, cameraHeight, 0}, {0, 0, 0}, {0, 0, -1});
    Plane ground(&root);
    ground.localMatrix().scale(3.0f);
    // Left at its default intensity and turned straight down, the light multiplies the surface by
    // 1, so the pixels are the mesh's own colour.
    Light light(&root, white);
    light.localMatrix().rotate(90, 1, 0, 0);
    m_gl->render(root, camera);

    QCOMPARE(describe(m_gl->readPixel(centre, centre)), describe(std::array<int, 4>{127, 127, 127, 255}));
    QCOMPARE(describe(m_gl->readPixel(3, 60)), describe(std::array<int, 4>{127, 127, 127, 255}));
}

// The program stops with a message where its shaders cannot run, rather than
// drawing nothing: load says whether they compiled and linked.
void DiffuseShaderTest::loadTellsWhetherTheShadersWork_data()
{
    QTest::addColumn<QByteArray>("fragmentShader");
    QTest::addColumn<bool>("works");

    // The rows start from the program's own source, so that each broken shader differs from a
    // working one in a single place.
    QFile program(QStringLiteral(":/Shaders/Diffuse.fs"));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray source = program.readAll();
    QTest::newRow("the program's shaders") << source << true;
    QTest::newRow("a GLSL version no GL has")
        << QByteArray(source).replace("#version 120", "#version 999") << false;
    QTest::newRow("a fragment shader that does not compile")
        << QByteArray(source).replace("void main", "void main(") << false;
    QTest::newRow("a fragment shader without main")
        << QByteArray(source).replace("void main", "void notMain") << false;
    // An empty file that can be opened, not a missing one.
    QTest::newRow("no fragment shader") << QByteArray() << false;
}

void DiffuseShaderTest::loadTellsWhetherTheShadersWork()
{
    QFETCH(QByteArray, fragmentShader);
    QFETCH(bool, works);
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Diffuse.fs"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(fragmentShader), fragmentShader.size());
    // Closing flushes the text to disk; load opens the file by its path and could otherwise read
    // it incomplete.
    file.close();

    // A shader of its own, so that a failed load leaves the fixture's program alone for the other
    // tests.
    DiffuseShader shader;
    QCOMPARE(shader.load(path), works);
}

// Creates a GUI application before the tests run, which a GL context in Qt needs.
QTEST_MAIN(DiffuseShaderTest)
#include "DiffuseShaderTest.moc"
