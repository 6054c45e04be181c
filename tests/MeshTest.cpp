/*
 * Checks Mesh from two sides: what its uploads leave in the GL buffers, read back from the GPU,
 * and which pixels it gives when a small scene is rendered. The slots share one fixture, made
 * before the first of them and dropped after the last, but build their own meshes, so none relies
 * on another having run. Those that upload require the fixture and make its context current before
 * creating a mesh. The rendering ones hang their meshes under a Stage's root, turn ground points
 * into pixels with pixelOf and compare the bytes read there.
 */
#include "render/DiffuseShader.h"
#include "render/Mesh.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "support/MeshReadback.h"
#include "support/ShaderFixture.h"

#include <QColor>
#include <QTest>

#include <cstring>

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

// An upward-facing rectangle at y = 0 from (x0, z0) to (x1, z1).
void setRectangle(Mesh &mesh, float x0, float z0, float x1, float z1)
{
    const QVector3D up(0, 1, 0);
    // With x0 < x1 and z0 < z1 both triangles run counter-clockwise seen from above, matching the
    // normals; swapping two corners would turn them over. They share the diagonal from (x0, z0) to
    // (x1, z1).
    mesh.setVertices({{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}});
    mesh.setNormals({up, up, up, up});
    mesh.setIndices({0, 1, 2, 0, 2, 3});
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

    void newMeshIsGreyAndUploadsNothing();
    void uploadsReachTheBuffersUnchanged();
    void emptyUploadLeavesEmptyBuffers();
    void secondUploadReplacesTheContents();
    void drawUsesTheLastIndexUpload();
    void meshDrawsItselfThenItsChildrenInOrder();
    void setColorChangesOnlyThisMeshFromTheNextFrame();

private:
    // A failed comparison returns from this helper alone, so a caller with more steps must ask
    // QTest::currentTestFailed() afterwards.
    void uploadAndCompare(Mesh &mesh, const QVector<QVector3D> &positions, const QVector<QVector3D> &normals,
                          const QVector<unsigned int> &indices);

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

// Uploads the three lists, in the order a shape does, and compares what the
// GPU then holds with them, and the mesh's index count with theirs.
void MeshTest::uploadAndCompare(Mesh &mesh, const QVector<QVector3D> &positions,
                                const QVector<QVector3D> &normals, const QVector<unsigned int> &indices)
{
    mesh.setVertices(positions);
    mesh.setNormals(normals);
    mesh.setIndices(indices);
    const MeshGeometry seen = readGeometry(*m_gl, mesh);
    QCOMPARE(seen.positions, positions);
    QCOMPARE(seen.normals, normals);
    QCOMPARE(seen.indices, indices);
    QCOMPARE(mesh.indexCount(), int(indices.size()));
}

// Needs no GL context, as it uploads nothing.
void MeshTest::newMeshIsGreyAndUploadsNothing()
{
    AbstractObject root(nullptr);
    Mesh mesh(&root);
    QVERIFY(mesh.parent() == &root);
    QCOMPARE(mesh.color(), QColor(127, 127, 127, 255));
    QCOMPARE(mesh.indexCount(), 0);
    // No GL object exists before the first upload.
    QVERIFY(!mesh.vertexBuffer().isCreated());
    QVERIFY(!mesh.normalBuffer().isCreated());
    QVERIFY(!mesh.indexBuffer().isCreated());
    QCOMPARE(mesh.vertexBuffer().type(), QOpenGLBuffer::VertexBuffer);
    QCOMPARE(mesh.normalBuffer().type(), QOpenGLBuffer::VertexBuffer);
    QCOMPARE(mesh.indexBuffer().type(), QOpenGLBuffer::IndexBuffer);
}

void MeshTest::uploadsReachTheBuffersUnchanged()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Mesh mesh(nullptr);
    const QVector<QVector3D> positions = {{1.5f, -2, 3}, {0.1f, 0.2f, 0.3f}, {-7, 8, -9}};
    const QVector<QVector3D> normals = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}};
    // The last index is beyond the signed 32-bit range, so a narrower or signed conversion on the
    // way would show. It names no vertex, which is harmless as this mesh is never drawn.
    const QVector<unsigned int> indices = {2, 1, 0, 0, 1, 2, 4000000000u};
    uploadAndCompare(mesh, positions, normals, indices);
}

void MeshTest::emptyUploadLeavesEmptyBuffers()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    Mesh mesh(&stage.root);
    mesh.setVertices({});
    mesh.setNormals({});
    mesh.setIndices({});

    for (QOpenGLBuffer *buffer : {&mesh.vertexBuffer(), &mesh.normalBuffer(), &mesh.indexBuffer()}) {
        QVERIFY(buffer->isCreated());
        // size() asks GL about the bound buffer, so the bind has to come first.
        QVERIFY(buffer->bind());
        QCOMPARE(buffer->size(), 0);
        buffer->release();
    }
    QCOMPARE(mesh.indexCount(), 0);

    // Drawing it makes a draw call of no elements: no error, no pixel.
    QOpenGLFunctions &gl = m_gl->functions();
    // glGetError hands out one recorded error per call; draining them keeps older ones from being
    // blamed on the render below.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(gl.glGetError(), GLenum(GL_NO_ERROR));
    QCOMPARE(describe(m_gl->readPixel(imageSize / 2, imageSize / 2)), describe(clear));
}

void MeshTest::secondUploadReplacesTheContents()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Mesh mesh(nullptr);
    mesh.setVertices({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    mesh.setNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    mesh.setIndices({0, 1, 2, 0, 2, 3});

    // Shorter than the first upload in all three lists, so leftovers of it would show in the sizes
    // read back.
    const QVector<QVector3D> positions = {{-1, 0, 0}, {0, -1, 0}};
    const QVector<QVector3D> normals = {{1, 0, 0}, {0, 0, 1}};
    const QVector<unsigned int> indices = {1, 0, 1};
    uploadAndCompare(mesh, positions, normals, indices);
    if (QTest::currentTestFailed())
        return;

    // A longer list replaces a shorter one as well.
    const QVector<unsigned int> longer(100, 7u);
    mesh.setIndices(longer);
    QCOMPARE(readGeometry(*m_gl, mesh).indices, longer);
    QCOMPARE(mesh.indexCount(), 100);
}

void MeshTest::drawUsesTheLastIndexUpload()
{
    GLFIXTURE_REQUIRE(*m_gl);
    m_gl->makeCurrent();
    Stage stage;
    Mesh mesh(&stage.root);
    mesh.setColor(white);
    setRectangle(mesh, -1, -1, 1, 1);

    m_gl->render(stage.root, stage.camera);
    // Pixels (24, 24) and (40, 40), one in each triangle and well away from the shared edge.
    const QPoint aboveDiagonal = stage.pixelOf(-0.5f, 0.5f);
    const QPoint belowDiagonal = stage.pixelOf(0.5f, -0.5f);
    QCOMPARE(describe(m_gl->readPixel(aboveDiagonal)), describe(bytesOf(white)));
    QCOMPARE(describe(m_gl->readPixel(belowDiagonal)), describe(bytesOf(white)));

    // Only the first triangle, (-1, -1), (-1, 1), (1, 1): the half where z > x.
    mesh.setIndices({0, 1, 2});
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(describe(m_gl->readPixel(aboveDiagonal)), describe(bytesOf(white)));
    // This pixel was white in the frame before, so it also shows that a new frame starts cleared.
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
    Mesh parent(&stage.root);
    parent.setColor(red);
    setRectangle(parent, -1, -1, 1, 1);
    // Constructed before "last", and the expected colours count on siblings being drawn in that
    // order.
    AbstractObject plain(&parent);
    Mesh underPlain(&plain);
    underPlain.setColor(blue);
    setRectangle(underPlain, -1, -1, 0, 1);
    Mesh last(&parent);
    last.setColor(green);
    setRectangle(last, -1, 0, 0, 1);

    m_gl->render(stage.root, stage.camera, false);
    // One point inside each area of overlap, half a unit from the nearest edge. Were the parent
    // drawn after its children, red would show in the first three.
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
    Mesh parent(&stage.root);
    setRectangle(parent, 0, -1, 1, 1);
    Mesh child(&parent);
    // Moves the child's rectangle to x from -1 to 0, beside the parent's, so that neither hides
    // the other.
    child.localMatrix().translate(-1, 0, 0);
    setRectangle(child, 0, -1, 1, 1);
    const QPoint onParent = stage.pixelOf(0.5f, 0.0f);
    const QPoint onChild = stage.pixelOf(-0.5f, 0.0f);

    m_gl->render(stage.root, stage.camera);
    const std::array<int, 4> grey = {127, 127, 127, 255};
    QCOMPARE(describe(m_gl->readPixel(onParent)), describe(grey));
    QCOMPARE(describe(m_gl->readPixel(onChild)), describe(grey));

    parent.setColor(QColor(10, 200, 30, 255));
    // The child follows its parent's position but keeps its own colour.
    QCOMPARE(child.color(), QColor(127, 127, 127, 255));
    m_gl->render(stage.root, stage.camera);
    QCOMPARE(describe(m_gl->readPixel(onParent)), describe(std::array<int, 4>{10, 200, 30, 255}));
    QCOMPARE(describe(m_gl->readPixel(onChild)), describe(grey));
}

// Creates the application object before the test object; Qt needs one for OpenGL contexts.
QTEST_MAIN(MeshTest)
#include "MeshTest.moc"
