/*
 * Compares the mesh of a Cylinder with one worked out here: a bottom cap, a side and a top cap
 * around 60 segments. The shape is read back once in initTestCase, and the tests share that copy.
 * Some tests rebuild the expected vertices and indices in buffer order, others measure areas,
 * turning directions and extent from the data read. The index ranges that the tests use all follow
 * from the layout of 242 vertices and 240 triangles.
 */
#include "shapes/Cylinder.h"
#include "support/GLFixture.h"
#include "support/MeshReadback.h"

#include <QTest>
#include <QVector2D>

#include <cmath>

namespace {

constexpr int segments = 60;
// One bottom centre, 60 bottom rim points, 120 side points, 60 top rim points and one top centre.
constexpr int vertexCount = 242;
// 60 bottom, 120 side and 60 top triangles of three indices each.
constexpr int indexCount = 720;

// The rim point of segment i, by the program's numeric rule: the angle
// rounded to single precision, its cosine and sine taken in double
// precision from that float and rounded when stored.
QVector3D rim(int i, float y)
{
    // Rounding the angle first matters for exact comparison. At segment 15 the float angle is not
    // quite a quarter turn, so its cosine is about -4.4e-8 and not 0.
    const float theta = float(i * 6.283185307179586 / 60);
    return QVector3D(float(std::cos(double(theta))), y, float(std::sin(double(theta))));
}

} // namespace

class CylinderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void verticesFollowTheNumericRule();
    void normalsAreHorizontalOnTheSideAndVerticalOnTheCaps();
    void indicesFormBottomSideAndTopInOrder();
    void topFanIsAnchoredAtVertex240();
    void trianglesRunClockwiseSeenFromOutside();
    void capsCoverTheSame60Gon();
    void cylinderTouchesTheBoxAtFourSegments();

private:
    std::unique_ptr<GLFixture> m_gl;
    ShapeReadback m_shape;
};

void CylinderTest::initTestCase()
{
    m_gl = std::make_unique<GLFixture>();
    if (!m_gl->isValid())
        return;
    m_shape = readShape<Cylinder>(*m_gl);
    // A failure in initTestCase stops the whole run, so these checks stand guard for all tests:
    // 242 * 12 = 2904 bytes of positions, as many of normals, and 720 * 4 = 2880 bytes of indices.
    QVERIFY(m_shape.hangsFromTheRoot);
    QCOMPARE(m_shape.color, QColor(127, 127, 127, 255));
    QCOMPARE(m_shape.geometry.positionBytes, qsizetype(vertexCount * 12));
    QCOMPARE(m_shape.geometry.normalBytes, qsizetype(vertexCount * 12));
    QCOMPARE(m_shape.geometry.indexBytes, qsizetype(indexCount * 4));
}

void CylinderTest::cleanupTestCase()
{
    m_gl.reset();
}

void CylinderTest::verticesFollowTheNumericRule()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // Built in buffer order: 0 is the bottom centre, 1 to 60 the bottom rim, 61 to 180 the side,
    // 181 to 240 the top rim and 241 the top centre. Rim points occur twice because cap and side
    // need different normals.
    QVector<QVector3D> positions;
    QVector<QVector3D> normals;
    positions << QVector3D(0, -1, 0);
    normals << QVector3D(0, -1, 0);
    for (int i = 0; i < segments; ++i) {
        positions << rim(i, -1);
        normals << QVector3D(0, -1, 0);
    }
    for (int i = 0; i < segments; ++i) {
        // At height 0 the rim point is itself the outward unit normal. Its x and z come from the
        // same rounding as the positions, so they agree exactly.
        const QVector3D side = rim(i, 0);
        positions << rim(i, -1) << rim(i, 1);
        normals << side << side;
    }
    for (int i = 0; i < segments; ++i) {
        positions << rim(i, 1);
        normals << QVector3D(0, 1, 0);
    }
    positions << QVector3D(0, 1, 0);
    normals << QVector3D(0, 1, 0);

    QCOMPARE(m_shape.geometry.positions.size(), vertexCount);
    QCOMPARE(m_shape.geometry.normals.size(), vertexCount);
    VERIFY_NO_DIFFERENCE(firstDifference(m_shape.geometry.positions, positions, QStringLiteral("position")));
    VERIFY_NO_DIFFERENCE(firstDifference(m_shape.geometry.normals, normals, QStringLiteral("normal")));
    // Segment 0 lies on +x exactly, segment 15 (90 degrees) on +z.
    QCOMPARE(m_shape.geometry.positions.at(1), QVector3D(1, -1, 0));
    QCOMPARE(m_shape.geometry.positions.at(16).z(), 1.0f);
    QVERIFY(qAbs(m_shape.geometry.positions.at(16).x()) < 1e-7f);
}

void CylinderTest::normalsAreHorizontalOnTheSideAndVerticalOnTheCaps()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.normals.size(), vertexCount);
    for (int v = 0; v < vertexCount; ++v) {
        const QVector3D n = m_shape.geometry.normals.at(v);
        const QVector3D p = m_shape.geometry.positions.at(v);
        // The side vertices. All others belong to a cap.
        if (v >= 61 && v <= 180) {
            QCOMPARE(n.y(), 0.0f);
            QVERIFY2(qAbs(n.length() - 1.0f) < 1e-6f,
                     qPrintable(QStringLiteral("side normal %1 has length %2").arg(v).arg(double(n.length()))));
            // It points straight out through its own rim point.
            QCOMPARE(n.x(), p.x());
            QCOMPARE(n.z(), p.z());
        } else {
            // The height of a cap vertex is -1 or 1, which is also the y of its normal.
            QCOMPARE(n, QVector3D(0, p.y(), 0));
        }
    }
}

void CylinderTest::indicesFormBottomSideAndTopInOrder()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // Bottom triangles go centre, next rim point, current one: 0, 2, 1 for segment 0. The modulo
    // brings segment 59 back to rim vertex 1.
    QVector<unsigned int> expected;
    for (unsigned int i = 0; i < 60; ++i)
        expected << 0 << (i + 1) % 60 + 1 << i + 1;
    for (unsigned int i = 0; i < 60; ++i) {
        // b and b + 1 are the bottom and top point of segment i, c and c + 1 those of the next.
        // Segment 0 gives 61, 63, 64 and 61, 64, 62.
        const unsigned int b = 61 + 2 * i;
        const unsigned int c = 61 + 2 * ((i + 1) % 60);
        expected << b << c << c + 1 << b << c + 1 << b + 1;
    }
    // The top is a fan from rim vertex 240, not from the centre. It starts with 240, 181, 182 and
    // ends with 240, 240, 241.
    for (unsigned int k = 182; k <= 241; ++k)
        expected << 240 << k - 1 << k;
    QCOMPARE(expected.size(), indexCount);

    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    QCOMPARE(m_shape.indexCount, indexCount);
    VERIFY_NO_DIFFERENCE(firstDifference(m_shape.geometry.indices, expected));

    // The last bottom triangle and the last side pair close onto segment 0.
    QCOMPARE(m_shape.geometry.indices.mid(59 * 3, 3), QVector<unsigned int>({0, 1, 60}));
    QCOMPARE(m_shape.geometry.indices.mid(60 * 3 + 59 * 6, 6), QVector<unsigned int>({179, 61, 62, 179, 62, 180}));
    for (unsigned int index : m_shape.geometry.indices)
        QVERIFY(index < unsigned(vertexCount));
}

void CylinderTest::topFanIsAnchoredAtVertex240()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    // The top begins after 60 * 3 bottom and 120 * 3 side indices.
    const QVector<unsigned int> top = m_shape.geometry.indices.mid(540);
    QCOMPARE(top.mid(0, 3), QVector<unsigned int>({240, 181, 182}));
    // Both of these triangles name vertex 240 twice, so two of their corners coincide and they
    // enclose nothing. The 58 before them already cover the cap.
    QCOMPARE(top.mid(174, 6), QVector<unsigned int>({240, 239, 240, 240, 240, 241}));
    for (int t = 0; t < 60; ++t)
        QCOMPARE(top.at(3 * t), 240u);
    // The top centre appears only in the very last triangle.
    QCOMPARE(m_shape.geometry.indices.indexOf(241u), indexCount - 1);
    // Vertex 240 is the top-rim point of segment 59, at 354 degrees.
    QVERIFY(sameBits(m_shape.geometry.positions.at(240), rim(59, 1)));

    // The last two triangles have no area, every other one has.
    for (int t = 0; t < 240; ++t) {
        // The thinnest real triangles span three neighbouring rim points, as 240, 181, 182 does.
        // Their area is about 5.7e-4, well above the limit of 1e-4.
        const float area = triangle(m_shape.geometry, t).cross().length() / 2.0f;
        if (t >= 238)
            QVERIFY2(area == 0.0f, qPrintable(QStringLiteral("triangle %1: area %2").arg(t).arg(double(area))));
        else
            QVERIFY2(area > 1e-4f, qPrintable(QStringLiteral("triangle %1: area %2").arg(t).arg(double(area))));
    }
}

void CylinderTest::trianglesRunClockwiseSeenFromOutside()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    // Stops before the last two triangles, whose turn is 0 and has no sign to test.
    for (int t = 0; t < 238; ++t) {
        const int first = int(m_shape.geometry.indices.at(3 * t));
        const int second = int(m_shape.geometry.indices.at(3 * t + 1));
        // The outward normal of the face the triangle lies in.
        QVector3D outward = m_shape.geometry.normals.at(t < 60 || t >= 180 ? first : second);
        const float turn = QVector3D::dotProduct(triangle(m_shape.geometry, t).cross(), outward);
        QVERIFY2(turn < 0.0f, qPrintable(QStringLiteral("triangle %1: expected a clockwise turn (< 0), saw %2")
                                             .arg(t)
                                             .arg(double(turn))));
    }
}

void CylinderTest::capsCoverTheSame60Gon()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.indices.size(), indexCount);
    // The length of the cross product is twice the triangle's area. Wedges from the centre and a
    // fan from the rim must sum to the same polygon, about 3.13585.
    double bottom = 0.0;
    double top = 0.0;
    for (int t = 0; t < 60; ++t)
        bottom += triangle(m_shape.geometry, t).cross().length() / 2.0;
    for (int t = 180; t < 240; ++t)
        top += triangle(m_shape.geometry, t).cross().length() / 2.0;
    // A regular 60-gon of circumradius 1.
    const double expected = 0.5 * 60 * std::sin(6.283185307179586 / 60);
    QVERIFY2(std::abs(bottom - expected) < 5e-5,
             qPrintable(QStringLiteral("bottom cap: expected area %1, saw %2").arg(expected, 0, 'g', 9).arg(bottom, 0, 'g', 9)));
    QVERIFY2(std::abs(top - expected) < 5e-5,
             qPrintable(QStringLiteral("top cap: expected area %1, saw %2").arg(expected, 0, 'g', 9).arg(top, 0, 'g', 9)));
}

void CylinderTest::cylinderTouchesTheBoxAtFourSegments()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_shape.geometry.positions.size(), vertexCount);
    float highX = -2, lowX = 2, highZ = -2, lowZ = 2;
    for (const QVector3D &p : m_shape.geometry.positions) {
        QVERIFY(qAbs(p.y()) == 1.0f);
        // Cosine and sine are rounded separately, so a rim point may lie a little outside the unit
        // circle.
        QVERIFY2(QVector2D(p.x(), p.z()).length() <= 1.0f + 1e-6f, qPrintable(describe(p)));
        highX = std::max(highX, p.x());
        lowX = std::min(lowX, p.x());
        highZ = std::max(highZ, p.z());
        lowZ = std::min(lowZ, p.z());
    }
    QCOMPARE(highX, 1.0f);
    QCOMPARE(lowX, -1.0f);
    QCOMPARE(highZ, 1.0f);
    QCOMPARE(lowZ, -1.0f);
    // Bottom rim vertices 1 + i for the segments 0, 15, 30, 45.
    QCOMPARE(m_shape.geometry.positions.at(1).x(), 1.0f);
    QCOMPARE(m_shape.geometry.positions.at(16).z(), 1.0f);
    QCOMPARE(m_shape.geometry.positions.at(31).x(), -1.0f);
    QCOMPARE(m_shape.geometry.positions.at(46).z(), -1.0f);
}

QTEST_MAIN(CylinderTest)
#include "CylinderTest.moc"
