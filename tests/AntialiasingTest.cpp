#include "render/Renderer.h"
#include "support/GLFixture.h"
#include "support/MovingLevel.h"
#include "support/YardDriver.h"
#include "world/Scene.h"

#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// The view's picture size for the edge measure; the reference is drawn at
// twice each side.
const QSize pictureSize(640, 400);
// A pixel differs noticeably from the reference where one of its channels is
// more than this many steps of 255 away (about 9 %): well above what
// rounding and the shading's own smoothness give, well below a staircase
// across an edge. Four samples in a rotated grid and the reference's 2x2 in
// a square one cover a pixel differently by up to a quarter of an edge's
// contrast; a lower threshold counts that disagreement between two smooth
// pictures as much as the staircase.
constexpr int noticeable = 24;

// What is in the bound framebuffer, its alpha left out: the yard is opaque,
// the shader's alpha is not the picture's.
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

// The share of pixels with a channel more than noticeable away from the
// reference's.
double differingShare(const QImage &picture, const QImage &reference)
{
    long differing = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *a = picture.constScanLine(y);
        const uchar *b = reference.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            bool differs = false;
            for (int channel = 0; channel < 3; ++channel)
                differs = differs || std::abs(a[4 * x + channel] - b[4 * x + channel]) > noticeable;
            differing += differs;
        }
    }
    return double(differing) / double(picture.width() * picture.height());
}

} // namespace

// Antialiasing is chosen for the GL in one place, and it smooths the edges
// towards what a supersampled picture of the same frame shows.
class AntialiasingTest : public QObject
{
    Q_OBJECT

private slots:
    void choiceFollowsTheRenderer_data();
    void choiceFollowsTheRenderer();
    void edgesComeCloseToTheSupersampledPicture_data();
    void edgesComeCloseToTheSupersampledPicture();
};

void AntialiasingTest::choiceFollowsTheRenderer_data()
{
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<int>("maxSamples");
    QTest::addColumn<int>("samples");

    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    const QString nvidia = QStringLiteral("NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2");
    QTest::newRow("llvmpipe") << true << llvmpipe << 4 << 4;
    QTest::newRow("softpipe, no multisampling") << true << "softpipe" << 1 << 0;
    QTest::newRow("classic swrast") << true << "Software Rasterizer" << 0 << 0;
    QTest::newRow("zink on lavapipe")
        << true << "zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))" << 8 << 4;
    QTest::newRow("AMD, LLVM in the name")
        << true << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << 8 << 8;
    QTest::newRow("Intel") << true << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << 16 << 8;
    QTest::newRow("NVIDIA") << true << nvidia << 32 << 8;
    QTest::newRow("hardware with 4 samples") << true << "Mali-G52 (Panfrost)" << 4 << 4;
    QTest::newRow("hardware with 2 samples") << true << "Mali-T860 (Panfrost)" << 2 << 0;
    QTest::newRow("off, software") << false << llvmpipe << 4 << 0;
    QTest::newRow("off, hardware") << false << nvidia << 32 << 0;
}

void AntialiasingTest::choiceFollowsTheRenderer()
{
    QFETCH(bool, wanted);
    QFETCH(QString, renderer);
    QFETCH(int, maxSamples);
    QFETCH(int, samples);

    QCOMPARE(Antialiasing::choose(wanted, renderer, maxSamples).samples, samples);
}

void AntialiasingTest::edgesComeCloseToTheSupersampledPicture_data()
{
    QTest::addColumn<int>("cameraKey");

    QTest::newRow("overview") << int(Qt::Key_1);
    QTest::newRow("chase") << int(Qt::Key_3);
}

// The same frame of the yard at start, drawn at the view's size without
// antialiasing and with it as chosen for this GL, and at twice the size,
// filtered down 2x2 as the reference: with antialiasing, at most half as many
// pixels differ noticeably from the reference as without.
void AntialiasingTest::edgesComeCloseToTheSupersampledPicture()
{
    QFETCH(int, cameraKey);

    GLFixture gl(pictureSize * 2);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    gl.bind();
    // As the view would smooth it here.
    const Antialiasing antialiasing = Antialiasing::forCurrentContext(true);
    if (!antialiasing.isOn())
        MAVLE_SKIP(QStringLiteral("this GL has no antialiasing"));
    Renderer plainRenderer;
    plainRenderer.setQuality({false, false});
    QVERIFY(plainRenderer.load());
    Renderer smoothRenderer;
    smoothRenderer.setQuality({false, true});
    QVERIFY(smoothRenderer.load());
    raiseMovingLevel(smoothRenderer);
    QCOMPARE(smoothRenderer.antialiasing().samples, antialiasing.samples);
    auto scene = std::make_unique<Scene>();
    SceneDriver driver(*scene);
    driver.hold({cameraKey}, 1);

    QOpenGLFramebufferObject small(pictureSize, QOpenGLFramebufferObject::CombinedDepthStencil);
    QVERIFY(small.isValid());
    const auto drawSmall = [&](Renderer &renderer) {
        scene->resize(pictureSize.width(), pictureSize.height());
        renderer.render(driver.view(), {small.handle(), pictureSize});
        return readPicture(pictureSize);
    };
    const QImage plain = drawSmall(plainRenderer);
    const QImage smooth = drawSmall(smoothRenderer);

    scene->resize(gl.size().width(), gl.size().height());
    plainRenderer.render(driver.view(), gl.target());
    const QImage reference = boxFilteredHalf(readPicture(gl.size()));
    scene.reset();

    const double plainShare = differingShare(plain, reference);
    const double smoothShare = differingShare(smooth, reference);
    qInfo("%.2f %% of the pixels differ noticeably from the supersampled picture without antialiasing, %.2f %% with",
          plainShare * 100.0, smoothShare * 100.0);
    // Enough edges to measure.
    QVERIFY2(plainShare > 0.002, qPrintable(QStringLiteral("only %1 % of the pixels differ without antialiasing")
                                                .arg(plainShare * 100.0)));
    QVERIFY2(smoothShare <= plainShare / 2.0,
             qPrintable(QStringLiteral("%1 % of the pixels differ noticeably from the supersampled picture with "
                                       "antialiasing, more than half of the %2 % without")
                            .arg(smoothShare * 100.0)
                            .arg(plainShare * 100.0)));
}

QTEST_MAIN(AntialiasingTest)
#include "AntialiasingTest.moc"
