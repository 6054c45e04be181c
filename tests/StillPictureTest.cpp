#include "render/Renderer.h"
#include "scene/Camera.h"
#include "support/GLFixture.h"
#include "support/MovingLevel.h"
#include "support/YardDriver.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QOpenGLFramebufferObject>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The view's picture size for the edge measure; the reference is drawn at
// twice each side.
const QSize pictureSize(640, 400);
// A pixel differs noticeably from the reference where one of its channels is
// more than this many steps of 255 away.
constexpr int noticeable = 16;
constexpr double budget = movingFrameBudget;

QString passesThatRan(const Renderer &renderer)
{
    QStringList ran;
    for (std::size_t i = 0; i < Renderer::passCount; ++i) {
        if (renderer.lastRun()[i])
            ran << QString::fromLatin1(renderer.passes()[i]->name());
    }
    return ran.join(QLatin1Char(' '));
}

// What is in the bound framebuffer, its alpha left out: the yard is opaque.
QImage readPicture(const QSize &size)
{
    QImage picture(size, QImage::Format_RGBX8888);
    QOpenGLFunctions &gl = *QOpenGLContext::currentContext()->functions();
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    return picture.mirrored();
}

// Each pixel the mean of the 2x2 pixels it covers: a supersampled picture
// brought down to the view's size.
QImage boxFilteredHalf(const QImage &large)
{
    QImage half(large.size() / 2, QImage::Format_RGBX8888);
    for (int y = 0; y < half.height(); ++y) {
        const uchar *top = large.constScanLine(2 * y);
        const uchar *bottom = large.constScanLine(2 * y + 1);
        uchar *out = half.scanLine(y);
        for (int x = 0; x < half.width(); ++x) {
            for (int channel = 0; channel < 4; ++channel) {
                const int sum = top[8 * x + channel] + top[8 * x + 4 + channel] + bottom[8 * x + channel]
                                + bottom[8 * x + 4 + channel];
                out[4 * x + channel] = uchar((sum + 2) / 4);
            }
        }
    }
    return half;
}

// The share of pixels with a channel more than the threshold away.
double differingShare(const QImage &picture, const QImage &reference, int threshold)
{
    long differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *a = picture.constScanLine(y);
        const uchar *b = reference.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            bool differs = false;
            for (int channel = 0; channel < 3; ++channel)
                differs = differs || std::abs(a[4 * x + channel] - b[4 * x + channel]) > threshold;
            differing += differs;
        }
    }
    return double(differing) / double(picture.width() * picture.height());
}

// How much the shadowed picture is darker than the unshadowed one, summed
// over its pixels and three channels, and over how many pixels by more than
// 12 steps. Smoothing a shadow's edge spreads its darkening over more
// pixels, by less each, but takes none away.
struct Shadows
{
    long pixels = 0;
    double darkening = 0.0;
};

Shadows shadowsBetween(const QImage &lit, const QImage &shadowed)
{
    Shadows shadows;
    for (int y = 0; y < lit.height(); ++y) {
        const uchar *a = lit.constScanLine(y);
        const uchar *b = shadowed.constScanLine(y);
        for (int x = 0; x < lit.width(); ++x) {
            int sum = 0;
            for (int channel = 0; channel < 3; ++channel)
                sum += a[4 * x + channel] - b[4 * x + channel];
            shadows.pixels += sum > 12;
            shadows.darkening += std::max(sum, 0);
        }
    }
    return shadows;
}

} // namespace

// The two kinds of picture: moving ones at the level their cost allows, and
// the still one refined from jittered samples.
class StillPictureTest : public QObject
{
    Q_OBJECT

private slots:
    void stillPictureRefinesThenDrawsNothingNew();
    void movingLevelFollowsAFakedCost();
    void refinedPictureComesCloserToTheSupersampledOne_data();
    void refinedPictureComesCloserToTheSupersampledOne();
    void shadowsLookTheSameMovingAndStill();
    void theCameraKeepsItsProjection();
};

// Each refining step draws one jittered sample and averages it in, until
// the picture has all of them; then a step only shows it again, with the
// overlay. A moving picture throws the samples away.
void StillPictureTest::stillPictureRefinesThenDrawsNothingNew()
{
    GLFixture gl(pictureSize);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, true});
    QVERIFY(renderer.load());
    if (!renderer.refines())
        MAVLE_SKIP(QStringLiteral("this GL cannot refine a still picture"));
    {
        Scene scene;
        scene.resize(pictureSize.width(), pictureSize.height());
        SceneDriver driver(scene);
        driver.frame(YardDriver::routeFrameMs);
        renderer.render(driver.view(), gl.target());
        QCOMPARE(renderer.stillSamples(), 0);
        QVERIFY(!renderer.isRefined(pictureSize));
        for (int step = 1; step <= StillPicture::samplesPerPixel; ++step) {
            renderer.refine(driver.view(), gl.target());
            QCOMPARE(renderer.stillSamples(), step);
            QCOMPARE(passesThatRan(renderer), QStringLiteral("colour accumulate"));
        }
        QVERIFY(renderer.isRefined(pictureSize));
        // Another size holds nothing yet.
        QVERIFY(!renderer.isRefined(pictureSize / 2));
        renderer.refine(driver.view(), gl.target());
        QCOMPARE(passesThatRan(renderer), QStringLiteral("accumulate"));
        QCOMPARE(renderer.stillSamples(), StillPicture::samplesPerPixel);

        renderer.render(driver.view(), gl.target());
        QCOMPARE(renderer.stillSamples(), 0);
        QVERIFY(!renderer.isRefined(pictureSize));
    }
    renderer.releaseGL();
}

// Moving pictures begin with one sample a pixel, and take multisampling
// between motions once reduced frames leave room for it; frames that cost
// far more than their budget leave it again, and the resolve then has
// nothing more to do. Between motions, reduced frames that cost little
// bring it back.
void StillPictureTest::movingLevelFollowsAFakedCost()
{
    GLFixture gl(pictureSize);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({false, true});
    QVERIFY(renderer.load());
    if (!renderer.antialiasing().isOn())
        MAVLE_SKIP(QStringLiteral("this GL has no multisampling"));
    {
        Scene scene;
        scene.resize(pictureSize.width(), pictureSize.height());
        SceneDriver driver(scene);
        driver.frame(YardDriver::routeFrameMs);
        const auto moving = [&] {
            renderer.render(driver.view(), gl.target());
            return passesThatRan(renderer);
        };
        const auto motion = [&](double costMs) {
            for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
                renderer.movingFrameDrawn(costMs, budget);
            renderer.motionEnded(budget);
        };
        QCOMPARE(moving(), QStringLiteral("colour"));
        // Reduced frames at a quarter of the budget: four times that, what
        // a multisampled one may cost, would not fit.
        motion(budget / 4);
        QCOMPARE(moving(), QStringLiteral("colour"));
        // At a fortieth, it would.
        motion(budget / 40);
        QCOMPARE(moving(), QStringLiteral("colour resolve"));
        // Within the budget: multisampled still.
        for (int frame = 0; frame < 3 * MovingQuality::framesJudged; ++frame)
            renderer.movingFrameDrawn(budget / 2, budget);
        QCOMPARE(moving(), QStringLiteral("colour resolve"));
        QCOMPARE(renderer.movingAntialiasing().samples, renderer.antialiasing().samples);

        reduceMovingLevel(renderer);
        QCOMPARE(moving(), QStringLiteral("colour"));
        QVERIFY(!renderer.movingAntialiasing().isOn());
        // The still picture is refined whatever the moving level.
        QVERIFY(renderer.refines());

        // Reduced frames at a twentieth of the full ones' cost: full ones
        // would not fit in the next motion either.
        motion(budget / 2);
        QCOMPARE(moving(), QStringLiteral("colour"));
        // A motion later, reduced frames at a fortieth of the budget: full
        // ones would take half of it.
        for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
            renderer.movingFrameDrawn(budget / 40, budget);
        QCOMPARE(moving(), QStringLiteral("colour"));
        renderer.motionEnded(budget);
        QCOMPARE(moving(), QStringLiteral("colour resolve"));
    }
    renderer.releaseGL();
}

void StillPictureTest::refinedPictureComesCloserToTheSupersampledOne_data()
{
    QTest::addColumn<int>("cameraKey");

    QTest::newRow("overview") << int(Qt::Key_1);
    QTest::newRow("chase") << int(Qt::Key_3);
}

// The same frame of the yard at start as a moving picture without
// multisampling (llvmpipe's), with multisampling as chosen for this GL, and
// refined, against the same view at twice the size filtered down 2x2, drawn
// as a moving picture at the full level: with multisampling where the GL has
// it, sixteen samples a pixel. The refined picture has at most half as many
// pixels noticeably off the reference as the moving one, and at most half as
// many as the multisampled one. (A reference drawn at twice the size without
// multisampling has four samples a pixel itself: sixteen come closer to the
// exact picture than it does, so they cannot come arbitrarily close to it.)
void StillPictureTest::refinedPictureComesCloserToTheSupersampledOne()
{
    QFETCH(int, cameraKey);

    GLFixture gl(pictureSize * 2);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    gl.bind();
    Renderer renderer;
    renderer.setQuality({true, true});
    QVERIFY(renderer.load());
    if (!renderer.refines())
        MAVLE_SKIP(QStringLiteral("this GL cannot refine a still picture"));
    Renderer referenceRenderer;
    referenceRenderer.setQuality({true, true});
    QVERIFY(referenceRenderer.load());
    raiseMovingLevel(referenceRenderer);
    auto scene = std::make_unique<Scene>();
    SceneDriver driver(*scene);
    driver.hold({cameraKey}, 1);

    QOpenGLFramebufferObject small(pictureSize, QOpenGLFramebufferObject::CombinedDepthStencil);
    QVERIFY(small.isValid());
    const RenderTarget smallTarget{small.handle(), pictureSize};
    scene->resize(pictureSize.width(), pictureSize.height());
    raiseMovingLevel(renderer);
    renderer.render(driver.view(), smallTarget);
    const QImage multisampled = readPicture(pictureSize);
    const bool wasMultisampled = renderer.movingAntialiasing().isOn();
    reduceMovingLevel(renderer);
    renderer.render(driver.view(), smallTarget);
    const QImage moving = readPicture(pictureSize);
    while (!renderer.isRefined(pictureSize))
        renderer.refine(driver.view(), smallTarget);
    const QImage refined = readPicture(pictureSize);

    scene->resize(gl.size().width(), gl.size().height());
    referenceRenderer.render(driver.view(), gl.target());
    const QImage reference = boxFilteredHalf(readPicture(gl.size()));
    referenceRenderer.releaseGL();
    scene.reset();

    const double movingShare = differingShare(moving, reference, noticeable);
    const double multisampledShare = differingShare(multisampled, reference, noticeable);
    const double refinedShare = differingShare(refined, reference, noticeable);
    qInfo("pixels off the supersampled picture by more than %d/255: %.3f %% moving, %.3f %% multisampled, "
          "%.3f %% refined",
          noticeable, movingShare * 100.0, multisampledShare * 100.0, refinedShare * 100.0);
    // Enough edges to measure.
    QVERIFY2(movingShare > 0.002,
             qPrintable(QStringLiteral("only %1 % of the moving picture's pixels differ").arg(movingShare * 100.0)));
    QVERIFY2(refinedShare <= movingShare / 2.0,
             qPrintable(QStringLiteral("%1 % of the refined picture's pixels are off, against %2 % of the moving one's")
                            .arg(refinedShare * 100.0)
                            .arg(movingShare * 100.0)));
    if (wasMultisampled) {
        QVERIFY2(refinedShare <= multisampledShare / 2.0,
                 qPrintable(QStringLiteral("%1 % of the refined picture's pixels are off, against %2 % with "
                                           "multisampling")
                                .arg(refinedShare * 100.0)
                                .arg(multisampledShare * 100.0)));
    }
}

// The shadows are drawn the same way in both kinds of picture: they darken
// the picture by as much, over about as many pixels, whether it moves or
// stands.
void StillPictureTest::shadowsLookTheSameMovingAndStill()
{
    GLFixture gl(pictureSize);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer shadowed;
    shadowed.setQuality({true, true});
    QVERIFY(shadowed.load());
    QVERIFY(shadowed.drawsShadows());
    if (!shadowed.refines())
        MAVLE_SKIP(QStringLiteral("this GL cannot refine a still picture"));
    Renderer lit;
    lit.setQuality({false, true});
    QVERIFY(lit.load());
    reduceMovingLevel(shadowed);
    reduceMovingLevel(lit);
    {
        Scene scene;
        scene.resize(pictureSize.width(), pictureSize.height());
        SceneDriver driver(scene);
        driver.frame(YardDriver::routeFrameMs);
        // The chase camera looks down on the crane and its shadow.
        driver.hold({Qt::Key_3}, 1);
        const auto pictures = [&](Renderer &renderer) {
            renderer.render(driver.view(), gl.target());
            const QImage moving = readPicture(pictureSize);
            while (!renderer.isRefined(pictureSize))
                renderer.refine(driver.view(), gl.target());
            return std::make_pair(moving, readPicture(pictureSize));
        };
        const auto [litMoving, litStill] = pictures(lit);
        const auto [shadowedMoving, shadowedStill] = pictures(shadowed);
        const Shadows moving = shadowsBetween(litMoving, shadowedMoving);
        const Shadows still = shadowsBetween(litStill, shadowedStill);
        qInfo("shadows: %ld pixels, darker by %.0f in all moving; %ld pixels, darker by %.0f in all still",
              moving.pixels, moving.darkening, still.pixels, still.darkening);
        QVERIFY2(moving.pixels > 1000, qPrintable(QStringLiteral("only %1 pixels in shadow").arg(moving.pixels)));
        QVERIFY2(std::abs(still.darkening - moving.darkening) <= 0.03 * moving.darkening,
                 qPrintable(QStringLiteral("the shadows darken the picture by %1 in all moving, by %2 still")
                                .arg(moving.darkening)
                                .arg(still.darkening)));
        // The edges are smoothed, the shadows neither grow nor shrink.
        QVERIFY2(std::abs(double(still.pixels - moving.pixels)) <= 0.1 * double(moving.pixels),
                 qPrintable(QStringLiteral("%1 pixels in shadow moving, %2 still")
                                .arg(moving.pixels)
                                .arg(still.pixels)));
    }
    shadowed.releaseGL();
    lit.releaseGL();
}

// The jitter moves what the colour pass draws, not the camera: the
// projection that the yard's numbers come from is the same, bit for bit,
// while the still picture refines and after.
void StillPictureTest::theCameraKeepsItsProjection()
{
    GLFixture gl(pictureSize);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    Renderer renderer;
    renderer.setQuality({true, true});
    QVERIFY(renderer.load());
    {
        Scene scene;
        scene.resize(pictureSize.width(), pictureSize.height());
        SceneDriver driver(scene);
        driver.frame(YardDriver::routeFrameMs);
        const QMatrix4x4 projection = scene.activeCamera()->projectionMatrix();
        renderer.render(driver.view(), gl.target());
        for (int step = 0; step < StillPicture::samplesPerPixel; ++step) {
            renderer.refine(driver.view(), gl.target());
            const float *now = scene.activeCamera()->projectionMatrix().constData();
            for (int i = 0; i < 16; ++i)
                QVERIFY2(now[i] == projection.constData()[i],
                         qPrintable(QStringLiteral("element %1 of the projection: %2, was %3")
                                        .arg(i)
                                        .arg(double(now[i]))
                                        .arg(double(projection.constData()[i]))));
        }
    }
    renderer.releaseGL();
}

QTEST_MAIN(StillPictureTest)
#include "StillPictureTest.moc"
