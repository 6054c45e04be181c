/*
 * Checks the vertices, normals and indices that a Cube yields when read back through a GL fixture.
 * The shape is read once, before the first test, and the tests then look at that one copy without
 * changing it. One pair of functions holds the vertices against a written-out table and another
 * test fixes the index order. The remaining tests derive winding, corner normals and extent from
 * the numbers themselves, so an error shared by table and shape would still show.
 */
#include "shapes/Cube.h"
#include "support/GLFixture.h"
#include "support/MeshReadback.h"

#include <QTest>

// Qt Test runs the private slots as tests in the order of declaration, with initTestCase before
// them and cleanupTestCase after.
class CubeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void vertexMatchesTheTable_data();
    void vertexMatchesTheTable();
    void indicesAreTwoTrianglesPerFace();
    void trianglesRunCounterClockwiseSeenFromOutside();
    void everyCornerMeetsThreeFaceNormals();
    void cubeFillsTheBoxFromMinusOneToOne();

private:
    std::unique_ptr<GLFixture> m_gl;
    // Filled once in initTestCase. It stays default-constructed when the fixture is invalid, so a
    // test has to require the fixture before it looks in here.
    ShapeReadback m_shape;
};

void CubeTest::initTestCase()
{
    m_gl = std::make_unique<GLFixture>();
    // Returns without a failure, because a failed initTestCase would keep Qt Test from running the
    // tests at all. Each test meets the invalid fixture in its own GLFIXTURE_REQUIRE.
    if (!m_gl->isValid())
        return;
    m_shape = readShape<Cube>(*m_gl);
}

void CubeTest::cleanupTestCase()
{
    m_gl.reset();
}

void CubeTest::vertexMatchesTheTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QVector3D>("normal");

    // One face (four vertices) to a row.
    // clang-format off
    const struct
    {
        // The order of the entries is the order in the vertex buffer: entry 5, the second of the
        // +x face, is (1, 1, -1).
        QVector3D position;
        QVector3D normal;
    } table[] = {
        {{-1, -1, -1}, {-1, 0, 0}}, {{-1, -1, 1}, {-1, 0, 0}}, {{-1, 1, 1}, {-1, 0, 0}}, {{-1, 1, -1}, {-1, 0, 0}},
        {{1, -1, -1}, {1, 0, 0}},   {{1, 1, -1}, {1, 0, 0}},   {{1, 1, 1}, {1, 0, 0}},   {{1, -1, 1}, {1, 0, 0}},
        {{-1, -1, -1}, {0, -1, 0}}, {{1, -1, -1}, {0, -1, 0}}, {{1, -1, 1}, {0, -1, 0}}, {{-1, -1, 1}, {0, -1, 0}},
        {{-1, 1, -1}, {0, 1, 0}},   {{-1, 1, 1}, {0, 1, 0}},   {{1, 1, 1}, {0, 1, 0}},   {{1, 1, -1}, {0, 1, 0}},
        {{-1, -1, -1}, {0, 0, -1}}, {{-1, 1, -1}, {0, 0, -1}}, {{1, 1, -1}, {0, 0, -1}}, {{1, -1, -1}, {0, 0, -1}},
        {{-1, -1, 1}, {0, 0, 1}},   {{1, -1, 1}, {0, 0, 1}},   {{1, 1, 1}, {0, 0, 1}},   {{-1, 1, 1}, {0, 0, 1}},
    };
    // clang-format on
    int index = 0;
    for (const auto &row : table) {
        QTest::addRow("vertex %d", index) << index << row.position << row.normal;
        ++index;
    }
}

void CubeTest::vertexMatchesTheTable()
{
    QFETCH(int, index);
    QFETCH(QVector3D, position);
    QFETCH(QVector3D, normal);
    GLFIXTURE_REQUIRE(*m_gl);

    // 24 vertices of three 4-byte floats make 288 bytes. A failed QCOMPARE leaves the test, so the
    // lookups by index below run only on buffers of this size.
    QCOMPARE(m_shape.geometry.positionBytes, qsizetype(24 * 12));
    QCOMPARE(m_shape.geometry.normalBytes, qsizetype(24 * 12));
    QVERIFY2(sameBits(m_shape.geometry.positions.at(index), position),
             qPrintable(QStringLiteral("position: expected %1, saw %2")
                            .arg(describe(position), describe(m_shape.geometry.positions.at(index)))));
    QVERIFY2(sameBits(m_shape.geometry.normals.at(index), normal),
             qPrintable(QStringLiteral("normal: expected %1, saw %2")
                            .arg(describe(normal), describe(m_shape.geometry.normals.at(index)))));
    // A new cube hangs from its parent, in the default grey.
    QVERIFY(m_shape.hangsFromTheRoot && m_shape.rootChildren == 1);
    QCOMPARE(m_shape.color, QColor(127, 127, 127, 255));
}

void CubeTest::indicesAreTwoTrianglesPerFace()
{
    GLFIXTURE_REQUIRE(*m_gl);
    QVector<unsigned int> expected;
    // o is the first vertex of a face, and the quad is cut along the diagonal from o to o + 2. For
    // o = 4 this gives 4, 5, 6 and 4, 6, 7.
    for (unsigned int o = 0; o < 24; o += 4)
        expected << o << o + 1 << o + 2 << o << o + 2 << o + 3;
    QCOMPARE(m_shape.geometry.indexBytes, qsizetype(36 * 4));
    QCOMPARE(m_shape.geometry.indices, expected);
    QCOMPARE(m_shape.indexCount, 36);
}

void CubeTest::trianglesRunCounterClockwiseSeenFromOutside()
{
    GLFIXTURE_REQUIRE(*m_gl);
    const MeshGeometry &g = m_shape.geometry;
    // The sizes are settled first so that the lookups in the loop stay in range.
    QCOMPARE(g.indices.size(), 36);
    QCOMPARE(g.positions.size(), 24);
    QCOMPARE(g.normals.size(), 24);
    for (int t = 0; t < 12; ++t) {
        const unsigned int ia = g.indices.at(3 * t);
        const unsigned int ib = g.indices.at(3 * t + 1);
        const unsigned int ic = g.indices.at(3 * t + 2);
        QVERIFY(ia < 24 && ib < 24 && ic < 24);
        const QVector3D a = g.positions.at(int(ia));
        const QVector3D b = g.positions.at(int(ib));
        const QVector3D c = g.positions.at(int(ic));
        const QVector3D normal = g.normals.at(int(ia));
        // Counter-clockwise about the normal: the right-hand cross product
        // points along it, with the area of half a face (2 x 2 / 2).
        const QVector3D cross = QVector3D::crossProduct(b - a, c - a);
        // Triangle 0 has the edges (0, 0, 2) and (0, 2, 2) from its first corner. Their cross
        // product is (-4, 0, 0), which divided by 4 is the normal of the -x face.
        QVERIFY2(sameBits(cross / 4.0f, normal),
                 qPrintable(QStringLiteral("triangle %1 (%2, %3, %4): expected a turn of 4 x %5, saw %6")
                                .arg(t)
                                .arg(ia)
                                .arg(ib)
                                .arg(ic)
                                .arg(describe(normal), describe(cross))));
        // All three corners lie on the face the normal names.
        for (const QVector3D &p : {a, b, c})
            QCOMPARE(QVector3D::dotProduct(p, normal), 1.0f);
        QVERIFY(g.normals.at(int(ib)) == normal && g.normals.at(int(ic)) == normal);
    }
}

void CubeTest::everyCornerMeetsThreeFaceNormals()
{
    GLFIXTURE_REQUIRE(*m_gl);
    for (int x = -1; x <= 1; x += 2) {
        for (int y = -1; y <= 1; y += 2) {
            for (int z = -1; z <= 1; z += 2) {
                const QVector3D corner{float(x), float(y), float(z)};
                QList<QVector3D> normals;
                for (int i = 0; i < m_shape.geometry.positions.size(); ++i)
                    if (m_shape.geometry.positions.at(i) == corner)
                        normals << m_shape.geometry.normals.at(i);
                // Three normals found and three different ones expected: together the checks prove
                // that each occurs exactly once at the corner.
                QCOMPARE(normals.size(), 3);
                for (const QVector3D &expected : {QVector3D(float(x), 0, 0), QVector3D(0, float(y), 0),
                                                  QVector3D(0, 0, float(z))})
                    QVERIFY2(normals.contains(expected),
                             qPrintable(QStringLiteral("corner %1 lacks normal %2")
                                            .arg(describe(corner), describe(expected))));
            }
        }
    }
}

void CubeTest::cubeFillsTheBoxFromMinusOneToOne()
{
    GLFIXTURE_REQUIRE(*m_gl);
    // The starting values lie far outside the cube, so the first vertex replaces them on all axes.
    QVector3D low(1e9f, 1e9f, 1e9f);
    QVector3D high(-1e9f, -1e9f, -1e9f);
    for (const QVector3D &p : m_shape.geometry.positions) {
        for (int axis = 0; axis < 3; ++axis) {
            QVERIFY2(qAbs(p[axis]) == 1.0f, qPrintable(describe(p)));
            low[axis] = std::min(low[axis], p[axis]);
            high[axis] = std::max(high[axis], p[axis]);
        }
    }
    // The loop alone would accept vertices that all sit at (1, 1, 1). The two extremes show that
    // both signs occur on each axis.
    QCOMPARE(low, QVector3D(-1, -1, -1));
    QCOMPARE(high, QVector3D(1, 1, 1));
}

QTEST_MAIN(CubeTest)
#include "CubeTest.moc"
