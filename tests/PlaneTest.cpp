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
    MeshGeometry m_geometry;
    int m_indexCount = -1;
};

void PlaneTest::initTestCase()
{
    m_gl = std::make_unique<GLFixture>();
    if (!m_gl->isValid())
        return;
    AbstractObject root(nullptr);
    Plane plane(&root);
    QVERIFY(plane.parent() == &root);
    QCOMPARE(plane.color(), QColor(127, 127, 127, 255));
    m_geometry = readGeometry(*m_gl, plane);
    m_indexCount = plane.indexCount();
}

void PlaneTest::cleanupTestCase()
{
    m_gl.reset();
}

void PlaneTest::geometryMatchesTheTable()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_geometry.positionBytes, qsizetype(4 * 12));
    QCOMPARE(m_geometry.normalBytes, qsizetype(4 * 12));
    QCOMPARE(m_geometry.indexBytes, qsizetype(6 * 4));
    QCOMPARE(m_geometry.positions, QVector<QVector3D>({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}));
    QCOMPARE(m_geometry.normals, QVector<QVector3D>(4, QVector3D(0, 1, 0)));
    QCOMPARE(m_geometry.indices, QVector<unsigned int>({0, 1, 2, 0, 2, 3}));
    QCOMPARE(m_indexCount, 6);
}

void PlaneTest::bothTrianglesRunCounterClockwiseSeenFromAbove()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QCOMPARE(m_geometry.indices.size(), 6);
    QCOMPARE(m_geometry.positions.size(), 4);
    float area = 0.0f;
    for (int t = 0; t < 2; ++t) {
        const QVector3D a = m_geometry.positions.at(int(m_geometry.indices.at(3 * t)));
        const QVector3D b = m_geometry.positions.at(int(m_geometry.indices.at(3 * t + 1)));
        const QVector3D c = m_geometry.positions.at(int(m_geometry.indices.at(3 * t + 2)));
        const QVector3D cross = QVector3D::crossProduct(b - a, c - a);
        QVERIFY2(cross == QVector3D(0, 4, 0),
                 qPrintable(QStringLiteral("triangle %1: expected a turn of (0, 4, 0), saw %2").arg(t).arg(describe(cross))));
        area += cross.length() / 2.0f;
    }
    // Together they cover the 2 x 2 square once.
    QCOMPARE(area, 4.0f);
}

QTEST_MAIN(PlaneTest)
#include "PlaneTest.moc"
