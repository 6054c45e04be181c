/*
 * Reads the mesh of a Plane back through a GL fixture once, before the tests, and checks the copy
 * against written-out tables and for the turn of its triangles. Both tests share that copy, so
 * each first requires a valid fixture.
 */
#include "shapes/Plane.h"
#include "support/GLFixture.h"
#include "support/MeshReadback.h"

#include <QTest>

class PlaneTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void geometryMatchesTheTable();
    void bothTrianglesRunCounterClockwiseSeenFromAbove();

private:
    std::unique_ptr<GLFixture> m_gl;
    ShapeReadback m_shape;
};

void PlaneTest::initTestCase()
{
    m_gl = std::make_unique<GLFixture>();
    // Without GL, m_shape stays unfilled; the tests' own GLFIXTURE_REQUIRE deals with that.
    if (!m_gl->isValid())
        return;
    m_shape = readShape<Plane>(*m_gl);
    QVERIFY(m_shape.hangsFromTheRoot);
    QCOMPARE(m_shape.color, QColor(127, 127, 127, 255));
}

void PlaneTest::cleanupTestCase()
{
    m_gl.reset();
}

void PlaneTest::geometryMatchesTheTable()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // Three 4-byte floats make 12 bytes a vertex.
    QCOMPARE(m_shape.geometry.positionBytes, qsizetype(4 * 12));
    QCOMPARE(m_shape.geometry.normalBytes, qsizetype(4 * 12));
    QCOMPARE(m_shape.geometry.indexBytes, qsizetype(6 * 4));
    QCOMPARE(m_shape.geometry.positions, QVector<QVector3D>({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}));
    QCOMPARE(m_shape.geometry.normals, QVector<QVector3D>(4, QVector3D(0, 1, 0)));
    QCOMPARE(m_shape.geometry.indices, QVector<unsigned int>({0, 1, 2, 0, 2, 3}));
    QCOMPARE(m_shape.indexCount, 6);
}

void PlaneTest::bothTrianglesRunCounterClockwiseSeenFromAbove()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // The loop below indexes both arrays, so a wrong size must stop the test here.
    QCOMPARE(m_shape.geometry.indices.size(), 6);
    QCOMPARE(m_shape.geometry.positions.size(), 4);
    float area = 0.0f;
    for (int t = 0; t < 2; ++t) {
        // For triangle 0 the edges (0, 0, 2) and (2, 0, 2) give (0, 4, 0): upwards, with an area
        // of 2.
        const QVector3D cross = triangle(m_shape.geometry, t).cross();
        QVERIFY2(cross == QVector3D(0, 4, 0),
                 qPrintable(QStringLiteral("triangle %1: expected a turn of (0, 4, 0), saw %2").arg(t).arg(describe(cross))));
        area += cross.length() / 2.0f;
    }
    // Together they cover the 2 x 2 square once.
    QCOMPARE(area, 4.0f);
}

QTEST_MAIN(PlaneTest)
#include "PlaneTest.moc"
