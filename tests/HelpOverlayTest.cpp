#include "app/HelpOverlay.h"
#include "app/KeyHelp.h"
#include "support/GLFixture.h"
#include "support/YardFixture.h"
#include "world/Scene.h"

#include <QGuiApplication>
#include <QOpenGLFunctions>
#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(HelpOverlay::Status)

namespace {

HelpOverlay::Status status(int camera, HelpOverlay::CarState car, bool paused)
{
    HelpOverlay::Status s;
    s.camera = camera;
    s.car = car;
    s.paused = paused;
    return s;
}

QString describe(const HelpOverlay::Status &s)
{
    return QStringLiteral("camera %1, car %2, %3").arg(s.camera).arg(int(s.car)).arg(s.paused ? "paused" : "running");
}

// A premultiplied pixel laid over an opaque one, as the blending does it.
int blended(int over, int alpha, int under)
{
    return over + int(std::lround(under * (255 - alpha) / 255.0));
}

} // namespace

// The key help's content, its panel and how it is drawn over the picture.
class HelpOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void statusLinesSayWhatTheYardDoes_data();
    void statusLinesSayWhatTheYardDoes();
    void statusFollowsTheCarAndTheCamera();
    void panelIsRasterisedAtTheDevicePixelRatio_data();
    void panelIsRasterisedAtTheDevicePixelRatio();
    void panelSitsHalfWayDownAMarginFromTheLeft_data();
    void panelSitsHalfWayDownAMarginFromTheLeft();
    void panelShowsOnlyWhatItMust();
    void changedOnlyWhenWhatShowsChanges();
    void drawsThePanelTexelForPixelAndRestoresTheGLState_data();
    void drawsThePanelTexelForPixelAndRestoresTheGLState();
};

void HelpOverlayTest::statusLinesSayWhatTheYardDoes_data()
{
    QTest::addColumn<HelpOverlay::Status>("status");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("start") << status(0, HelpOverlay::CarOnGround, false)
                           << QStringList{"Camera: overview", "Car: waiting on the ground"};
    QTest::newRow("front camera, on the hook") << status(1, HelpOverlay::CarOnHook, false)
                                               << QStringList{"Camera: front", "Car: on the hook"};
    QTest::newRow("chase camera, in the compactor") << status(2, HelpOverlay::CarInCompactor, false)
                                                    << QStringList{"Camera: chase", "Car: in the compactor"};
    QTest::newRow("paused") << status(0, HelpOverlay::CarOnHook, true)
                            << QStringList{"Camera: overview", "Car: on the hook", "Paused (P resumes)"};
    QTest::newRow("crushed") << status(2, HelpOverlay::CarCrushed, false)
                             << QStringList{"Camera: chase", "Car: crushed", "Ctrl+N starts a new yard"};
    QTest::newRow("crushed and paused")
        << status(1, HelpOverlay::CarCrushed, true)
        << QStringList{"Camera: front", "Car: crushed", "Paused (P resumes)", "Ctrl+N starts a new yard"};
}

void HelpOverlayTest::statusLinesSayWhatTheYardDoes()
{
    QFETCH(HelpOverlay::Status, status);
    QFETCH(QStringList, lines);
    HelpOverlay help;
    help.setStatus(status);
    QCOMPARE(help.statusLines(), lines);
}

// Along the car's whole way, read off the yard after each frame.
void HelpOverlayTest::statusFollowsTheCarAndTheCamera()
{
    YardFixture yard;
    GLFIXTURE_REQUIRE(yard);
    const auto expect = [&](int camera, HelpOverlay::CarState car, bool paused) {
        const HelpOverlay::Status seen = HelpOverlay::statusOf(yard.scene(), paused);
        const HelpOverlay::Status wanted = status(camera, car, paused);
        QVERIFY2(seen == wanted, qPrintable(QStringLiteral("expected %1, saw %2").arg(describe(wanted), describe(seen))));
    };

    yard.frame(YardFixture::routeFrameMs);
    expect(0, HelpOverlay::CarOnGround, false);
    expect(0, HelpOverlay::CarOnGround, true);
    yard.hold({Qt::Key_2}, 1, YardFixture::routeFrameMs);
    expect(1, HelpOverlay::CarOnGround, false);
    yard.hold({Qt::Key_3}, 1, YardFixture::routeFrameMs);
    expect(2, HelpOverlay::CarOnGround, false);
    yard.hold({Qt::Key_1}, 1, YardFixture::routeFrameMs);

    yard.driveToTheCar();
    QCOMPARE(yard.scene().transferState(), Scene::OnHook);
    expect(0, HelpOverlay::CarOnHook, false);
    yard.carryToTheCompactor();
    QCOMPARE(yard.scene().transferState(), Scene::InCompactor);
    expect(0, HelpOverlay::CarInCompactor, false);

    // In the compactor until its cycle is over, crushed from then on.
    int frames = 0;
    while (yard.scene().compactor().phase() != Compactor::Idle && frames < 10000) {
        expect(0, HelpOverlay::CarInCompactor, false);
        yard.frame(YardFixture::routeFrameMs);
        ++frames;
    }
    QVERIFY2(frames > 1 && frames < 10000, qPrintable(QStringLiteral("the cycle took %1 frames").arg(frames)));
    expect(0, HelpOverlay::CarCrushed, false);
    yard.frame(YardFixture::routeFrameMs);
    expect(0, HelpOverlay::CarCrushed, false);
}

void HelpOverlayTest::panelIsRasterisedAtTheDevicePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.5") << qreal(1.5);
    QTest::newRow("2") << qreal(2.0);
    QTest::newRow("3") << qreal(3.0);
}

// On a screen that scales, the panel keeps its size for the eye and gets
// the screen's pixels: drawn at that many device pixels, not magnified.
void HelpOverlayTest::panelIsRasterisedAtTheDevicePixelRatio()
{
    QFETCH(qreal, ratio);
    HelpOverlay help;
    const QImage one = help.render(1.0);
    const QImage scaled = help.render(ratio);
    QVERIFY(!one.isNull());
    QCOMPARE(one.devicePixelRatio(), 1.0);
    QCOMPARE(scaled.devicePixelRatio(), ratio);
    QCOMPARE(scaled.width(), int(std::ceil(one.width() * ratio)));
    QCOMPARE(scaled.height(), int(std::ceil(one.height() * ratio)));
    // Sharp, not magnified: a magnified panel would repeat each pixel of the
    // small one, and could be shrunk back to it without loss.
    const QImage back = scaled.scaled(one.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                            .scaled(scaled.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QVERIFY2(back != scaled, "the scaled panel is the small one magnified");
}

void HelpOverlayTest::panelSitsHalfWayDownAMarginFromTheLeft_data()
{
    QTest::addColumn<QSize>("panel");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QPoint>("expected");

    // The margin is 12 pixels for the eye: 12, 18, 24 or 36 device pixels.
    QTest::newRow("ratio 1") << QSize(300, 500) << QSize(1280, 800) << qreal(1.0) << QPoint(12, 150);
    QTest::newRow("ratio 1, odd room") << QSize(300, 501) << QSize(1280, 800) << qreal(1.0) << QPoint(12, 149);
    QTest::newRow("ratio 1.5") << QSize(450, 750) << QSize(1920, 1200) << qreal(1.5) << QPoint(18, 225);
    QTest::newRow("ratio 2") << QSize(600, 1000) << QSize(2560, 1600) << qreal(2.0) << QPoint(24, 300);
    QTest::newRow("ratio 3") << QSize(900, 1500) << QSize(2000, 1600) << qreal(3.0) << QPoint(36, 50);
    // Too low a view shows the panel's top, a margin below the view's.
    QTest::newRow("low view") << QSize(300, 500) << QSize(1280, 400) << qreal(1.0) << QPoint(12, 12);
    QTest::newRow("low view, ratio 2") << QSize(600, 1000) << QSize(2560, 1000) << qreal(2.0) << QPoint(24, 24);
    QTest::newRow("just room") << QSize(300, 500) << QSize(1280, 524) << qreal(1.0) << QPoint(12, 12);
}

// Half-way down the view, a margin from its left edge, in device pixels.
void HelpOverlayTest::panelSitsHalfWayDownAMarginFromTheLeft()
{
    QFETCH(QSize, panel);
    QFETCH(QSize, viewport);
    QFETCH(qreal, ratio);
    QFETCH(QPoint, expected);
    QCOMPARE(HelpOverlay::placement(panel, viewport, ratio), expected);
}

// Hidden, the help shows nothing, except that the yard is paused; the
// status grows the panel by its lines.
void HelpOverlayTest::panelShowsOnlyWhatItMust()
{
    HelpOverlay help;
    QVERIFY(help.isShown());
    const QImage shown = help.render(1.0);
    QVERIFY(help.isVisible());

    help.setShown(false);
    QVERIFY(!help.isVisible());
    QVERIFY(help.render(1.0).isNull());

    help.setStatus(status(0, HelpOverlay::CarOnGround, true));
    QVERIFY(help.isVisible());
    const QImage pausedOnly = help.render(1.0);
    QVERIFY(!pausedOnly.isNull());
    QVERIFY2(pausedOnly.height() * 4 < shown.height(),
             qPrintable(QStringLiteral("the paused panel is %1 px high, the help %2 px")
                            .arg(pausedOnly.height()).arg(shown.height())));

    help.setShown(true);
    const QImage pausedHelp = help.render(1.0);
    QVERIFY2(pausedHelp.height() > shown.height(),
             qPrintable(QStringLiteral("paused help %1 px high, running %2 px").arg(pausedHelp.height()).arg(shown.height())));
    // Every key of the table has its row: the table alone is taller than a
    // row per key.
    QVERIFY(shown.height() > int(std::size(keyHelp)) * QFontMetrics(QGuiApplication::font()).height() / 2);
}

void HelpOverlayTest::changedOnlyWhenWhatShowsChanges()
{
    GLFixture gl(QSize(320, 240));
    GLFIXTURE_REQUIRE(gl);
    gl.beginFrame();
    HelpOverlay help;
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);
    QVERIFY(!help.changed());

    help.setStatus(status(0, HelpOverlay::CarOnGround, false));
    QVERIFY(!help.changed());
    help.setStatus(status(1, HelpOverlay::CarOnGround, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);
    QVERIFY(!help.changed());
    help.setStatus(status(1, HelpOverlay::CarOnHook, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);

    // Hidden: the status shows no more, only a pause does.
    help.setShown(false);
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);
    QVERIFY(!help.changed());
    help.setStatus(status(2, HelpOverlay::CarCrushed, false));
    QVERIFY(!help.changed());
    help.setStatus(status(2, HelpOverlay::CarCrushed, true));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);
    QVERIFY(!help.changed());
    help.setShown(true);
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0);
    QVERIFY(!help.changed());
    help.releaseGL();
}

void HelpOverlayTest::drawsThePanelTexelForPixelAndRestoresTheGLState_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QSize>("viewport");
    QTest::newRow("help") << false << QSize(400, 360);
    QTest::newRow("help, odd size") << false << QSize(391, 357);
    QTest::newRow("paused, help hidden") << true << QSize(300, 200);
}

// Every pixel under the panel is the panel's texel blended over the
// picture, none beside it is touched, and the yard's drawing finds the GL
// state it expects: the depth test on, no blending.
void HelpOverlayTest::drawsThePanelTexelForPixelAndRestoresTheGLState()
{
    QFETCH(bool, paused);
    QFETCH(QSize, viewport);
    GLFixture gl(viewport);
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    gl.bind();
    QOpenGLFunctions &f = gl.functions();
    const int under[3] = {40, 160, 90};
    f.glClearColor(under[0] / 255.0f, under[1] / 255.0f, under[2] / 255.0f, 1.0f);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    HelpOverlay help;
    help.setShown(!paused);
    help.setStatus(status(0, HelpOverlay::CarOnGround, paused));
    const QImage panel = help.render(1.0).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QVERIFY(panel.width() < viewport.width() && panel.height() < viewport.height());
    help.draw(viewport, 1.0);

    QCOMPARE(f.glIsEnabled(GL_DEPTH_TEST), GLboolean(GL_TRUE));
    QCOMPARE(f.glIsEnabled(GL_BLEND), GLboolean(GL_FALSE));

    const QImage picture = gl.grab().convertToFormat(QImage::Format_RGBA8888);
    const QRect placed(HelpOverlay::placement(panel.size(), viewport, 1.0), panel.size());
    int wrong = 0;
    QString first;
    int translucent = 0;
    for (int y = 0; y < viewport.height(); ++y) {
        for (int x = 0; x < viewport.width(); ++x) {
            const QRgb seen = picture.pixel(x, y);
            int expected[3] = {under[0], under[1], under[2]};
            if (placed.contains(x, y)) {
                // Red, green, blue, alpha; premultiplied.
                const uchar *bytes = panel.constScanLine(y - placed.y()) + 4 * (x - placed.x());
                for (int c = 0; c < 3; ++c)
                    expected[c] = blended(bytes[c], bytes[3], under[c]);
                if (bytes[3] > 0 && bytes[3] < 255)
                    ++translucent;
            }
            const int channels[3] = {qRed(seen), qGreen(seen), qBlue(seen)};
            for (int c = 0; c < 3; ++c) {
                if (std::abs(channels[c] - expected[c]) > 2) {
                    if (wrong++ == 0)
                        first = QStringLiteral("pixel (%1, %2): expected %3, %4, %5, saw %6, %7, %8")
                                    .arg(x).arg(y).arg(expected[0]).arg(expected[1]).arg(expected[2])
                                    .arg(channels[0]).arg(channels[1]).arg(channels[2]);
                    break;
                }
            }
        }
    }
    QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 pixels differ from the panel laid over the picture at %2, %3; first %4")
                                        .arg(wrong).arg(placed.x()).arg(placed.y()).arg(first)));
    // The panel lets the picture through.
    QVERIFY2(translucent > panel.width() * panel.height() / 2,
             qPrintable(QStringLiteral("only %1 of %2 texels are translucent").arg(translucent).arg(panel.width() * panel.height())));
    help.releaseGL();
}

QTEST_MAIN(HelpOverlayTest)
#include "HelpOverlayTest.moc"
