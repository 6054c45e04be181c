#include "render/Renderer.h"
#include "render/ShadowMap.h"
#include "scene/Camera.h"
#include "support/GLFixture.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The view maximized on a 1280x800 screen.
constexpr int width = 1280;
constexpr int height = 800;

// A pixel is in the shadow where the shadow takes this much of its green.
constexpr int shadowDarkens = 6;

std::vector<unsigned char> readFramebuffer(GLFixture &gl)
{
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    gl.functions().glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.functions().glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

std::vector<float> readDepth(GLFixture &gl)
{
    std::vector<float> depth(std::size_t(width) * height);
    gl.functions().glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

// Where the ray through a point of the picture (in pixels from its lower
// left corner) meets the ground, y = 0; false where it does not, ahead.
bool groundAt(const QMatrix4x4 &fromClip, double x, double y, QVector3D &at)
{
    const float nx = float(x / width * 2.0 - 1.0);
    const float ny = float(y / height * 2.0 - 1.0);
    const QVector3D near = fromClip.map(QVector3D(nx, ny, -1.0f));
    const QVector3D far = fromClip.map(QVector3D(nx, ny, 1.0f));
    const QVector3D along = far - near;
    if (std::abs(along.y()) < 1e-9f)
        return false;
    const float t = -near.y() / along.y();
    if (t <= 0.0f)
        return false;
    at = near + t * along;
    return true;
}

// How many pixels of the picture the larger side of a shadow texel covers
// where the pixel's centre sees the ground: the map's texel coordinates
// change across the pixel by a two by two matrix, whose inverse takes a
// texel's sides back to the screen.
double texelOnScreen(const QMatrix4x4 &fromClip, const QMatrix4x4 &toTexels, int x, int y)
{
    QVector3D p;
    QVector3D right;
    QVector3D up;
    if (!groundAt(fromClip, x + 0.5, y + 0.5, p) || !groundAt(fromClip, x + 1.5, y + 0.5, right)
        || !groundAt(fromClip, x + 0.5, y + 1.5, up))
        return 0.0;
    const QVector3D t = toTexels.map(p);
    const QVector3D dx = toTexels.map(right) - t;
    const QVector3D dy = toTexels.map(up) - t;
    // J = [[dx.x, dy.x], [dx.y, dy.y]]: texels per pixel.
    const double a = dx.x();
    const double b = dy.x();
    const double c = dx.y();
    const double d = dy.y();
    const double determinant = a * d - b * c;
    if (std::abs(determinant) < 1e-12)
        return 0.0;
    // The columns of J's inverse: a texel's two sides in pixels.
    const double u = std::hypot(d, -c) / std::abs(determinant);
    const double v = std::hypot(-b, a) / std::abs(determinant);
    return std::max(u, v);
}

} // namespace

// Seen from each of the yard's three cameras as it starts, on a screen of
// 1280x800, a texel of the shadow map covers at most two pixels where a
// shadow falls on the ground, also in a yard of a hundred cars: each pixel
// is measured in the cascade that the shader picks by its depth in the
// view. The table keeps, beside each view, the size that a texel had with
// one map fitted to every caster, for the log.
class ShadowTexelTest : public QObject
{
    Q_OBJECT

private slots:
    void shadowTexelCoversAtMostTwoPixels_data();
    void shadowTexelCoversAtMostTwoPixels();
};

void ShadowTexelTest::shadowTexelCoversAtMostTwoPixels_data()
{
    QTest::addColumn<int>("cars");
    QTest::addColumn<int>("cameraKey");
    // Pixels a texel covered with one map fitted to every caster.
    QTest::addColumn<double>("fittedToCasters");

    QTest::newRow("one car, overview") << 1 << int(Qt::Key_1) << 1.23;
    QTest::newRow("one car, front camera") << 1 << int(Qt::Key_2) << 12.49;
    QTest::newRow("one car, chase camera") << 1 << int(Qt::Key_3) << 2.71;
    QTest::newRow("100 cars, overview") << 100 << int(Qt::Key_1) << 4.93;
    QTest::newRow("100 cars, front camera") << 100 << int(Qt::Key_2) << 49.95;
    QTest::newRow("100 cars, chase camera") << 100 << int(Qt::Key_3) << 11.10;
}

void ShadowTexelTest::shadowTexelCoversAtMostTwoPixels()
{
    QFETCH(int, cars);
    QFETCH(int, cameraKey);
    QFETCH(double, fittedToCasters);

    GLFixture gl(QSize(width, height));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer shadowed;
    shadowed.setQuality({true, false});
    QVERIFY(shadowed.load());
    QVERIFY(shadowed.drawsShadows());
    Renderer plain;
    plain.setQuality({false, false});
    QVERIFY(plain.load());

    Scene scene(cars);
    scene.resize(width, height);
    SceneDriver driver(scene);
    driver.press(cameraKey);
    driver.frame(16);
    driver.release(cameraKey);
    driver.frame(16);

    gl.beginFrame();
    plain.render(driver.view(), gl.target());
    const std::vector<unsigned char> lit = readFramebuffer(gl);
    gl.beginFrame();
    shadowed.render(driver.view(), gl.target());
    const std::vector<unsigned char> picture = readFramebuffer(gl);
    const std::vector<float> depth = readDepth(gl);

    const Camera &camera = *scene.activeCamera();
    const QMatrix4x4 fromClip = (camera.projectionMatrix() * camera.worldMatrix().inverted()).inverted();
    const ShadowMap &map = *shadowed.shadowMap();
    QVERIFY(map.cascades() == ShadowMap::cascadeCount);
    // Each cascade's texture coordinates in texels of the whole texture.
    std::vector<QMatrix4x4> toTexels(std::size_t(map.cascades()));
    for (int i = 0; i < map.cascades(); ++i) {
        toTexels[std::size_t(i)].scale(float(map.textureSize()), float(map.textureSize()), 1.0f);
        toTexels[std::size_t(i)] *= map.toMap(i);
    }
    const QMatrix4x4 toView = camera.worldMatrix().inverted();

    double largest = 0.0;
    int largestX = -1;
    int largestY = -1;
    int largestCascade = -1;
    float largestDepth = 0.0f;
    int shadowedGround = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4 + 1;
            if (picture[i] + shadowDarkens > lit[i])
                continue;
            QVector3D at;
            if (!groundAt(fromClip, x + 0.5, y + 0.5, at))
                continue;
            // Only where the picture shows the ground itself, not what
            // stands on it.
            const QVector3D seen = fromClip.map(QVector3D(float((x + 0.5) / width * 2.0 - 1.0),
                                                          float((y + 0.5) / height * 2.0 - 1.0),
                                                          depth[i / 4] * 2.0f - 1.0f));
            if (std::abs(seen.y()) > 0.02f)
                continue;
            // The cascade that the shader picks by the depth in the view.
            const float viewDepth = -toView.map(at).z();
            const int cascade = map.cascadeAt(viewDepth);
            QVERIFY2(cascade < map.cascades(), "a shadow beyond the last cascade");
            ++shadowedGround;
            const double size = texelOnScreen(fromClip, toTexels[std::size_t(cascade)], x, y);
            if (size > largest) {
                largest = size;
                largestX = x;
                largestY = y;
                largestCascade = cascade;
                largestDepth = viewDepth;
            }
        }
    }
    qInfo("%s: a texel covers up to %.2f pixels, at (%d, %d), %.2f ahead, in cascade %d of %.4f, over %d shadowed "
          "pixels",
          QTest::currentDataTag(), largest, largestX, largestY, double(largestDepth), largestCascade,
          largestCascade >= 0 ? double(map.texelSize(largestCascade)) : 0.0, shadowedGround);
    QVERIFY2(shadowedGround > 1000, qPrintable(QStringLiteral("only %1 shadowed pixels").arg(shadowedGround)));
    qInfo("%s: %.2f pixels with one map fitted to every caster", QTest::currentDataTag(), fittedToCasters);
    QVERIFY2(largest <= 2.0, qPrintable(QStringLiteral("a texel covers %1 pixels at (%2, %3)")
                                            .arg(largest)
                                            .arg(largestX)
                                            .arg(largestY)));
    shadowed.releaseGL();
    plain.releaseGL();
}

QTEST_MAIN(ShadowTexelTest)
#include "ShadowTexelTest.moc"
