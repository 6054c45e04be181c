/*
 * Checks the mesh that Sphere uploads: vertex positions, normals, index order and triangle
 * winding, against values computed here independently. The shape is read back through a GL fixture
 * once, before the first test, and the tests then only read that copy, so they do not depend on
 * each other's order. The vertex numbering of ringVertex, a pole first, then the rings, then the
 * other pole, ties the expected positions to the expected indices.
 */
#include "shapes/Sphere.h"
#include "support/GLFixture.h"
#include "support/MeshReadback.h"

#include <QTest>

#include <cmath>

namespace {

// Two poles and 29 rings of 30 vertices: 2 + 870 = 872.
constexpr int vertexCount = 872;
// Two caps of 30 triangles and 28 bands of 60: 180 + 5040 = 5220 indices.
constexpr int indexCount = 5220;
constexpr unsigned int northPole = 871;

// Index of vertex j of ring i (rings 1 to 29).
unsigned int ringVertex(unsigned int i, unsigned int j)
{
    // The 1 skips the south pole at index 0. Ring 29 thus runs from 1 + 30 * 28 = 841 to 870,
    // right before the north pole.
    return 1 + 30 * (i - 1) + j;
}

// Vertex j of ring i by the program's numeric rule: each angle rounded to
// single precision, its cosine and sine taken in double precision from that
// float, the products formed in double precision and rounded when stored.
QVector3D ringPoint(int i, int j)
{
    // Meant for rings 1 to 29. At i = 30 the rounded angle is not exactly pi and its sine not
    // exactly 0, so the tests give the poles as exact points instead.
    const float phi = float(i * 3.141592653589793 / 30);
    // The cast picks the double overload of std::cos; a float argument would pick the single
    // precision one, and the last bits of the result could differ.
    const double cosPhi = std::cos(double(phi));
    const double sinPhi = std::sin(double(phi));
    const float theta = float(j * 6.283185307179586 / 30);
    const double cosTheta = std::cos(double(theta));
    const double sinTheta = std::sin(double(theta));
    return QVector3D(float(cosTheta * sinPhi), float(-cosPhi), float(sinTheta * sinPhi));
}

} // namespace

class SphereTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void verticesFollowTheNumericRule();
    void normalsAreThePositionsOnTheUnitSphere();
    void indicesFormSouthCapBandsAndNorthCap();
    void everyTriangleHasAreaAndRunsClockwiseSeenFromOutside();

private:
    std::unique_ptr<GLFixture> m_gl;
    ShapeReadback m_shape;
};

// Without a valid context this returns early and m_shape stays empty, so each test has to start
// with GLFIXTURE_REQUIRE before it reads the shape.
void SphereTest::initTestCase()
{
    m_gl = std::make_unique<GLFixture>();
    if (!m_gl->isValid())
        return;
    m_shape = readShape<Sphere>(*m_gl);
    QVERIFY(m_shape.hangsFromTheRoot);
    QCOMPARE(m_shape.color, QColor(127, 127, 127, 255));
    // Three 4-byte floats per vertex, tightly packed: 872 * 12 = 10464 bytes.
    QCOMPARE(m_shape.geometry.positionBytes, qsizetype(vertexCount * 12));
    QCOMPARE(m_shape.geometry.normalBytes, qsizetype(vertexCount * 12));
    QCOMPARE(m_shape.geometry.indexBytes, qsizetype(indexCount * 4));
}

void SphereTest::cleanupTestCase()
{
    m_gl.reset();
}

void SphereTest::verticesFollowTheNumericRule()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QVector<QVector3D> expected;
    expected << QVector3D(0, -1, 0);
    for (int i = 1; i <= 29; ++i)
        for (int j = 0; j < 30; ++j)
            expected << ringPoint(i, j);
    expected << QVector3D(0, 1, 0);

    QCOMPARE(m_shape.geometry.positions.size(), vertexCount);
    VERIFY_NO_DIFFERENCE(firstDifference(m_shape.geometry.positions, expected, QStringLiteral("position")));

    // Ring 1 lies just above the south pole, vertex 0 of a ring on +x.
    QVERIFY(qAbs(m_shape.geometry.positions.at(1).y() + 0.9945219f) < 1e-6f);
    QCOMPARE(m_shape.geometry.positions.at(1).z(), 0.0f);
    QVERIFY(m_shape.geometry.positions.at(1).x() > 0.0f);
    QVERIFY(qAbs(m_shape.geometry.positions.at(870).y() - 0.9945219f) < 1e-6f);
}

void SphereTest::normalsAreThePositionsOnTheUnitSphere()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.normals.size(), vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        const QVector3D p = m_shape.geometry.positions.at(v);
        QVERIFY2(sameBits(m_shape.geometry.normals.at(v), p),
                 qPrintable(QStringLiteral("normal %1: expected the position %2, saw %3")
                                .arg(v)
                                .arg(describe(p), describe(m_shape.geometry.normals.at(v)))));
        // Summed in double precision, so the tolerance only has to cover the rounding of the
        // stored coordinates.
        const double length = std::sqrt(double(p.x()) * p.x() + double(p.y()) * p.y() + double(p.z()) * p.z());
        QVERIFY2(std::abs(length - 1.0) < 2e-7,
                 qPrintable(QStringLiteral("position %1 has length %2").arg(v).arg(length, 0, 'g', 12)));
    }
}

void SphereTest::indicesFormSouthCapBandsAndNorthCap()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QVector<unsigned int> expected;
    // The modulo closes the fan: j = 0 gives 0, 2, 1 and j = 29 gives 0, 1, 30.
    for (unsigned int j = 0; j < 30; ++j)
        expected << 0 << (j + 1) % 30 + 1 << j + 1;
    for (unsigned int i = 1; i <= 28; ++i) {
        for (unsigned int j = 0; j < 30; ++j) {
            const unsigned int a = ringVertex(i, j);
            const unsigned int b = ringVertex(i, (j + 1) % 30);
            const unsigned int c = ringVertex(i + 1, (j + 1) % 30);
            const unsigned int d = ringVertex(i + 1, j);
            // The quad between two rings is split along a-c. For i = 1, j = 0 that is 1, 2, 32 and
            // 1, 32, 31.
            expected << a << b << c << a << c << d;
        }
    }
    for (unsigned int j = 0; j < 30; ++j)
        expected << northPole << 841 + j << 841 + (j + 1) % 30;
    QCOMPARE(expected.size(), indexCount);

    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    QCOMPARE(m_shape.indexCount, indexCount);
    VERIFY_NO_DIFFERENCE(firstDifference(m_shape.geometry.indices, expected));
    for (unsigned int index : m_shape.geometry.indices)
        QVERIFY(index <= northPole);
    // 30 triangles per cap, 60 per band.
    QCOMPARE(m_shape.geometry.indices.mid(0, 90).count(0u), 30);
    // The north cap starts after the south cap's 90 indices and 28 bands of 180, at 5130, leaving
    // the last 90.
    QCOMPARE(m_shape.geometry.indices.mid(90 + 28 * 180).count(northPole), 30);
}

void SphereTest::everyTriangleHasAreaAndRunsClockwiseSeenFromOutside()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // A failed comparison leaves the test here, before the loop reads triangles by position from a
    // list that is too short.
    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    QCOMPARE(m_shape.geometry.positions.size(), vertexCount);
    for (int t = 0; t < indexCount / 3; ++t) {
        const Triangle corners = triangle(m_shape.geometry, t);
        const QVector3D cross = corners.cross();
        // The smallest triangles, at the poles, have an area of about 0.0011, well above the
        // bound; one with two equal corners would have none.
        QVERIFY2(cross.length() / 2.0f > 1e-4f,
                 qPrintable(QStringLiteral("triangle %1: area %2").arg(t).arg(double(cross.length() / 2.0f))));
        // Outward is away from the centre: the triangle's centroid.
        const float turn = QVector3D::dotProduct(cross, corners.a + corners.b + corners.c);
        // The sum of the corners is three times the centroid. Only the sign of the product
        // matters, so it is not divided.
        QVERIFY2(turn < 0.0f, qPrintable(QStringLiteral("triangle %1: expected a clockwise turn (< 0), saw %2")
                                             .arg(t)
                                             .arg(double(turn))));
    }
}

QTEST_MAIN(SphereTest)
#include "SphereTest.moc"
