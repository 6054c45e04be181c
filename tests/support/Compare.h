#pragma once

#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// The comparisons the tests share, and the descriptions of what they compare
// for the failure messages: what was expected and what was seen, in numbers.

// Nine significant digits tell any two floats apart.
inline QString describe(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)")
        .arg(double(v.x()), 0, 'g', 9)
        .arg(double(v.y()), 0, 'g', 9)
        .arg(double(v.z()), 0, 'g', 9);
}

inline QString describe(const QVector4D &v)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(double(v.x()), 0, 'g', 9)
        .arg(double(v.y()), 0, 'g', 9)
        .arg(double(v.z()), 0, 'g', 9)
        .arg(double(v.w()), 0, 'g', 9);
}

// Row by row, the translation after each row's first three elements:
// "(m00, m01, m02) m03; (m10, m11, m12) m13; ...".
inline QString describe(const QMatrix4x4 &m)
{
    QStringList rows;
    for (int row = 0; row < 4; ++row)
        rows << describe(m.row(row).toVector3D()) + QStringLiteral(" %1").arg(double(m(row, 3)), 0, 'g', 9);
    return rows.join(QStringLiteral("; "));
}

// The four bytes of a pixel: red, green, blue, alpha.
inline QString describe(const std::array<int, 4> &pixel)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(pixel[0]).arg(pixel[1]).arg(pixel[2]).arg(pixel[3]);
}

// Pixels held to the colours expected of them, each channel within a
// tolerance: how many are off, and the first of them in words.
class PixelMismatches
{
public:
    explicit PixelMismatches(int tolerance)
        : m_tolerance(tolerance)
    {
    }

    // Red, green and blue expected at (x, y), and the pixel seen there.
    void check(int x, int y, const std::array<int, 3> &expected, QRgb seen)
    {
        const std::array<int, 3> channels = {qRed(seen), qGreen(seen), qBlue(seen)};
        for (int c = 0; c < 3; ++c) {
            if (std::abs(channels[c] - expected[c]) > m_tolerance) {
                if (m_count++ == 0)
                    m_first = QStringLiteral("pixel (%1, %2): expected %3, %4, %5, saw %6, %7, %8")
                                  .arg(x)
                                  .arg(y)
                                  .arg(expected[0])
                                  .arg(expected[1])
                                  .arg(expected[2])
                                  .arg(channels[0])
                                  .arg(channels[1])
                                  .arg(channels[2]);
                return;
            }
        }
    }

    int count() const { return m_count; }
    const QString &first() const { return m_first; }

private:
    int m_tolerance;
    int m_count = 0;
    QString m_first;
};

// Exact, bit for bit: where the arithmetic is fixed, a result that is merely
// close is a different computation.
inline bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

inline bool sameBits(const QVector3D &a, const QVector3D &b)
{
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.z(), b.z());
}

inline bool sameBits(const QMatrix4x4 &a, const QMatrix4x4 &b)
{
    for (int i = 0; i < 16; ++i)
        if (!sameBits(a.constData()[i], b.constData()[i]))
            return false;
    return true;
}

inline bool isFinite(const QMatrix4x4 &m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.constData()[i]))
            return false;
    return true;
}

// Single precision for the sizes of the yard and its machines: within 1e-4
// of the expected vector's length, of a scale the caller names (how far the
// value was carried), or of 1, whichever is largest.
inline bool agreeInSinglePrecision(const QVector3D &actual, const QVector3D &expected, float scale = 1.0f)
{
    return (actual - expected).length() <= 1e-4f * std::max({1.0f, expected.length(), scale});
}

// Every element within the tolerance of the expected one, in single precision.
inline bool elementsWithin(const QMatrix4x4 &actual, const QMatrix4x4 &expected, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::abs(actual.constData()[i] - expected.constData()[i]) > tolerance)
            return false;
    return true;
}

namespace compare {

inline int rowsOf(const QMatrix4x4 &)
{
    return 4;
}

template<int Columns, int Rows, typename T>
int rowsOf(const QGenericMatrix<Columns, Rows, T> &)
{
    static_assert(Columns == Rows, "square matrices only");
    return Rows;
}

} // namespace compare

// The first element of a square matrix (QMatrix4x4, QMatrix3x3) that is not
// finite or differs from the expected one by more than the tolerance times
// the expected element's size (at least 1), in double precision, as
// "element (row, column): expected e, saw a"; empty when all agree.
template<typename Matrix>
QString matrixDifference(const Matrix &actual, const Matrix &expected, double tolerance)
{
    const int size = compare::rowsOf(expected);
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            const double a = actual(row, column);
            const double e = expected(row, column);
            if (!std::isfinite(a) || std::abs(a - e) > tolerance * std::max(1.0, std::abs(e)))
                return QStringLiteral("element (%1, %2): expected %3, saw %4")
                    .arg(row)
                    .arg(column)
                    .arg(e, 0, 'g', 9)
                    .arg(a, 0, 'g', 9);
        }
    }
    return QString();
}

// Fails the test with the description of a difference, unless it is empty.
#define VERIFY_NO_DIFFERENCE(difference)          \
    do {                                          \
        const QString difference_ = (difference); \
        if (!difference_.isEmpty())               \
            QFAIL(qPrintable(difference_));       \
    } while (false)

// Matrices that agree element by element within a relative tolerance: see
// matrixDifference().
#define COMPARE_MATRIX(actual, expected, tolerance) \
    VERIFY_NO_DIFFERENCE(matrixDifference((actual), (expected), (tolerance)))

// Matrices whose elements lie within an absolute tolerance: see elementsWithin().
#define COMPARE_MATRIX_WITHIN(actual, expected, tolerance)                      \
    do {                                                                        \
        const QMatrix4x4 actual_ = (actual);                                    \
        const QMatrix4x4 expected_ = (expected);                                \
        QVERIFY2(elementsWithin(actual_, expected_, (tolerance)),               \
                 qPrintable(QStringLiteral("expected %1, saw %2")               \
                                .arg(describe(expected_), describe(actual_)))); \
    } while (false)

// Vectors that agree in single precision (agreeInSinglePrecision()); the
// note, if any, follows the numbers in the failure message.
#define COMPARE_VECTOR_SCALED(actual, expected, scale, note)                            \
    do {                                                                                \
        const QVector3D actual_ = (actual);                                             \
        const QVector3D expected_ = (expected);                                         \
        QVERIFY2(agreeInSinglePrecision(actual_, expected_, (scale)),                   \
                 qPrintable(QStringLiteral("expected %1, saw %2%3")                     \
                                .arg(describe(expected_), describe(actual_), (note)))); \
    } while (false)

#define COMPARE_VECTOR(actual, expected) COMPARE_VECTOR_SCALED(actual, expected, 1.0f, QString())

// Vectors (QVector3D, QVector4D) whose distance passes the check, such as
// "<= 1e-4f".
#define COMPARE_VECTOR_DISTANCE(actual, expected, check)                        \
    do {                                                                        \
        const auto actual_ = (actual);                                          \
        const decltype(actual_) expected_ = (expected);                         \
        QVERIFY2((actual_ - expected_).length() check,                          \
                 qPrintable(QStringLiteral("expected %1, saw %2")               \
                                .arg(describe(expected_), describe(actual_)))); \
    } while (false)

// At most the tolerance apart.
#define COMPARE_VECTOR_WITHIN(actual, expected, tolerance) \
    COMPARE_VECTOR_DISTANCE(actual, expected, <= (tolerance))

// Less than the bound apart.
#define COMPARE_VECTOR_CLOSER_THAN(actual, expected, bound) \
    COMPARE_VECTOR_DISTANCE(actual, expected, < (bound))

// Numbers within the tolerance times the expected value's size (at least 1),
// in double precision.
#define COMPARE_FLOAT(actual, expected, tolerance)                                                  \
    do {                                                                                            \
        const double actual_ = (actual);                                                            \
        const double expected_ = (expected);                                                        \
        QVERIFY2(std::abs(actual_ - expected_) <= std::max(1.0, std::abs(expected_)) * (tolerance), \
                 qPrintable(QStringLiteral("expected %1, saw %2")                                   \
                                .arg(expected_, 0, 'g', 9)                                          \
                                .arg(actual_, 0, 'g', 9)));                                         \
    } while (false)
