#include "render/DiffuseShader.h"
#include "scene/Camera.h"
#include "scene/Geometry.h"
#include "scene/Light.h"
#include "scene/Mesh.h"
#include "shapes/Cube.h"
#include "support/MeshReadback.h"
#include "support/ShaderFixture.h"

#include <QColor>
#include <QTest>

#include <cstring>
#include <optional>

namespace {

// Odd, so that one pixel lies exactly in the middle: the origin projects to 32.5, which falls in
// pixel 32 = imageSize / 2.
constexpr int imageSize = 65;

const QColor white(255, 255, 255, 255);
const QColor red(255, 0, 0, 255);
const QColor green(0, 255, 0, 255);
const QColor blue(0, 0, 255, 255);
// Alpha 0 tells an untouched pixel from a black surface, since the colours drawn here are opaque.
const std::array<int, 4> clear = {0, 0, 0, 0};

// An upward-facing rectangle at y = 0 from (x0, z0) to (x1, z1); with
// firstOnly, only its first triangle, (x0, z0), (x0, z1), (x1, z1).
Geometry rectangle(float x0, float z0, float x1, float z1, bool firstOnly = false)
{
    const QVector3D up(0, 1, 0);
    Geometry g{{{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}}, {up, up, up, up}, {0, 1, 2, 0, 2, 3}};
    if (firstOnly)
        g.indices.resize(3);
    return g;
}

// Gives a colour the form readPixel returns, so that the two compare directly.
std::array<int, 4> bytesOf(const QColor &c)
{
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

// A camera straight above the origin seeing the square from -2 to 2, and a
// white light straight down, so that every upward surface shows its own
// colour exactly.
struct Stage
{
    // Declared first because members are built in this order and the camera and the light take it
    // as their parent.
    AbstractObject root{nullptr};
    Camera camera{&root, imageSize, imageSize, 90.0f, 0.1f, 10.0f};
    Light light{&root, white};

    Stage()
    {
        // The view runs along -y, so y cannot serve as the up vector; with -z up, larger z lies
        // lower in the image.
        camera.lookAt({0, 2, 0}, {0, 0, 0}, {0, 0, -1});
        // A quarter turn about x takes the local +z axis to -y, straight down.
        light.localMatrix().rotate(90, 1, 0, 0);
        // Must follow the two placements: pixelOf reads the camera's world matrix, in one test
        // before anything is rendered.
        root.updateWorldMatrix();
    }

    // The pixel that shows the ground point (x, 0, z).
    QPoint pixelOf(float x, float z) const
    {
        const QVector3D ndc = (camera.projectionMatrix() * camera.worldMatrix().inverted()).map(QVector3D(x, 0, z));
        // Scales -1..1 to 0..65 and cuts off the fraction; y grows upwards, without a flip. For
        // (-0.5, 0.5) both coordinates are -0.25, so 0.75 * 0.5 * 65 = 24.4 gives pixel (24, 24).
        // Meant for points inside the view.
        return QPoint(int((ndc.x() + 1.0f) * 0.5f * imageSize), int((ndc.y() + 1.0f) * 0.5f * imageSize));
    }
};

} // namespace

class MeshTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void newMeshIsGreyCastsAShadowAndKeepsItsGeometry();
    void geometryReachesTheBuffersUnchanged();
    void meshesOfOneShapeShareOneBufferSet();
    void aGeometryMadeWhereAnotherWasIsUploadedAfresh();
    void emptyGeometryDrawsNothing();
    void drawUsesTheGeometrysIndices();
    void meshDrawsItselfThenItsChildrenInOrder();
    void setColorChangesOnlyThisMeshFromTheNextFrame();

private:
    std::unique_ptr<ShaderFixture> m_gl;
};

void MeshTest::initTestCase()
{
    m_gl = std::make_unique<ShaderFixture>(QSize(imageSize, imageSize));
    // An invalid fixture does not fail here: the tests that need GL check it themselves, and the
    // one that doesn't can still run. A shader that fails to link stops the whole run.
    if (m_gl->isValid())
        QVERIFY2(m_gl->shader().isLinked(), qPrintable(m_gl->shader().log()));
}

void MeshTest::cleanupTestCase()
{
    m_gl.reset();
}

// A mesh is plain data: no GL context is needed to make or read one.
void MeshTest::newMeshIsGreyCastsAShadowAndKeepsItsGeometry()
{
    AbstractObject root(nullptr);
    const Geometry square = rectangle(-1, -1, 1, 1);
    Mesh mesh(&root, square);
    QVERIFY(mesh.parent() == &root);
    QCOMPARE(mesh.color(), QColor(127, 127, 127, 255));
    QVERIFY(mesh.castsShadow());
    QVERIFY(&mesh.geometry() == &square);
    QCOMPARE(mesh.indexCount(), 6);
}

void MeshTest::geometryReachesTheBuffersUnchanged()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    const Geometry geometry{{{1.5f, -2, 3}, {0.1f, 0.2f, 0.3f}, {-7, 8, -9}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                            {2, 1, 0, 0, 1, 2, 4000000000u}};
    MeshBuffers buffers;
    BufferSet &set = buffers.of(geometry);
    const MeshGeometry seen = readGeometry(*m_gl, set);
    QCOMPARE(seen.positions, geometry.positions);
    QCOMPARE(seen.normals, geometry.normals);
    QCOMPARE(seen.indices, geometry.indices);
    QCOMPARE(set.indexCount(), 7);
    buffers.releaseGL();
}

// Every cube of a yard draws from the one buffer set of the cube's geometry,
// uploaded when the first of them is drawn.
void MeshTest::meshesOfOneShapeShareOneBufferSet()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    Cube left(&stage.root);
    left.localMatrix().translate(-1, 0, 0);
    left.localMatrix().scale(0.5f);
    Cube right(&stage.root);
    right.localMatrix().translate(1, 0, 0);
    right.localMatrix().scale(0.5f);
    m_gl->meshes().releaseGL();

    m_gl->render(stage.root, stage.camera);
    MeshBuffers &buffers = m_gl->meshes().buffers();
    QCOMPARE(buffers.setCount(), 1);
    QVERIFY(&buffers.of(left.geometry()) == &buffers.of(right.geometry()));
    QCOMPARE(buffers.setCount(), 1);
    // Both are drawn from it.
    for (const float x : {-1.0f, 1.0f}) {
        const std::array<int, 4> seen = m_gl->readPixel(stage.pixelOf(x, 0.0f));
        QVERIFY2(seen != clear, qPrintable(QStringLiteral("nothing drawn at x = %1").arg(x)));
    }
}

// A geometry is known by its own mark, not by where it lives: one made where
// another was freed is not drawn from the other's buffers.
void MeshTest::aGeometryMadeWhereAnotherWasIsUploadedAfresh()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    std::optional<Geometry> geometry;
    geometry.emplace(rectangle(-2, -2, 0, 2));
    {
        Mesh left(&stage.root, *geometry);
        left.setColor(white);
        m_gl->render(stage.root, stage.camera);
        stage.root.removeChild(&left);
    }
    geometry.reset();
    geometry.emplace(rectangle(0, -2, 2, 2));
    Mesh right(&stage.root, *geometry);
    right.setColor(white);
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(describe(m_gl->readPixel(stage.pixelOf(-1, 0))), describe(clear));
    QCOMPARE(describe(m_gl->readPixel(stage.pixelOf(1, 0))), describe(bytesOf(white)));
}

void MeshTest::emptyGeometryDrawsNothing()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    const Geometry empty;
    Mesh mesh(&stage.root, empty);
    QCOMPARE(mesh.indexCount(), 0);

    // Drawing it makes a draw call of no elements: no error, no pixel.
    QOpenGLFunctions &gl = m_gl->functions();
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(gl.glGetError(), GLenum(GL_NO_ERROR));
    QCOMPARE(describe(m_gl->readPixel(imageSize / 2, imageSize / 2)), describe(clear));
    BufferSet &set = m_gl->meshes().buffers().of(empty);
    for (QOpenGLBuffer *buffer : {&set.vertices(), &set.normals(), &set.indices()}) {
        QVERIFY(buffer->isCreated());
        QVERIFY(buffer->bind());
        QCOMPARE(buffer->size(), 0);
        buffer->release();
    }
}

void MeshTest::drawUsesTheGeometrysIndices()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    const QPoint aboveDiagonal = Stage().pixelOf(-0.5f, 0.5f);
    const QPoint belowDiagonal = Stage().pixelOf(0.5f, -0.5f);
    {
        Stage stage;
        const Geometry whole = rectangle(-1, -1, 1, 1);
        Mesh mesh(&stage.root, whole);
        mesh.setColor(white);
        m_gl->render(stage.root, stage.camera);
        QCOMPARE(describe(m_gl->readPixel(aboveDiagonal)), describe(bytesOf(white)));
        QCOMPARE(describe(m_gl->readPixel(belowDiagonal)), describe(bytesOf(white)));
    }
    // Only the first triangle, (-1, -1), (-1, 1), (1, 1): the half where z > x.
    Stage stage;
    const Geometry half = rectangle(-1, -1, 1, 1, true);
    Mesh mesh(&stage.root, half);
    mesh.setColor(white);
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(describe(m_gl->readPixel(aboveDiagonal)), describe(bytesOf(white)));
    QCOMPARE(describe(m_gl->readPixel(belowDiagonal)), describe(clear));
}

void MeshTest::meshDrawsItselfThenItsChildrenInOrder()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();

    // All at the same height, drawn without the depth test: the last one
    // drawn shows. The parent covers everything, its first (mesh) grandchild
    // behind a plain node covers the left half, its last child the
    // bottom-left quarter.
    Stage stage;
    const Geometry whole = rectangle(-1, -1, 1, 1);
    const Geometry leftHalf = rectangle(-1, -1, 0, 1);
    const Geometry quarter = rectangle(-1, 0, 0, 1);
    Mesh parent(&stage.root, whole);
    parent.setColor(red);
    AbstractObject plain(&parent);
    Mesh underPlain(&plain, leftHalf);
    underPlain.setColor(blue);
    Mesh last(&parent, quarter);
    last.setColor(green);

    m_gl->render(stage.root, stage.camera, false);
    const struct
    {
        float x, z;
        QColor colour;
        const char *region;
    } regions[] = {
        {0.5f, 0.5f, red, "parent only"},
        {-0.5f, -0.5f, blue, "parent and the mesh under the plain node"},
        {-0.5f, 0.5f, green, "all three"},
        {1.5f, 0.0f, QColor(0, 0, 0, 0), "nothing"},
    };
    for (const auto &region : regions) {
        const QPoint p = stage.pixelOf(region.x, region.z);
        const std::array<int, 4> seen = m_gl->readPixel(p);
        QVERIFY2(seen == bytesOf(region.colour),
                 qPrintable(QStringLiteral("%1 at (%2, 0, %3): expected %4, saw %5")
                                .arg(QLatin1String(region.region))
                                .arg(region.x)
                                .arg(region.z)
                                .arg(describe(bytesOf(region.colour)), describe(seen))));
    }
}

void MeshTest::setColorChangesOnlyThisMeshFromTheNextFrame()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    const Geometry square = rectangle(0, -1, 1, 1);
    Mesh parent(&stage.root, square);
    Mesh child(&parent, square);
    child.localMatrix().translate(-1, 0, 0);
    const QPoint onParent = stage.pixelOf(0.5f, 0.0f);
    const QPoint onChild = stage.pixelOf(-0.5f, 0.0f);

    m_gl->render(stage.root, stage.camera);
    const std::array<int, 4> grey = {127, 127, 127, 255};
    QCOMPARE(describe(m_gl->readPixel(onParent)), describe(grey));
    QCOMPARE(describe(m_gl->readPixel(onChild)), describe(grey));

    parent.setColor(QColor(10, 200, 30, 255));
    QCOMPARE(child.color(), QColor(127, 127, 127, 255));
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(describe(m_gl->readPixel(onParent)), describe(std::array<int, 4>{10, 200, 30, 255}));
    QCOMPARE(describe(m_gl->readPixel(onChild)), describe(grey));
}

// Creates the application object before the test object; Qt needs one for OpenGL contexts.
QTEST_MAIN(MeshTest)
#include "MeshTest.moc"
