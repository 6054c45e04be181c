#include "app/ActionMap.h"
#include "app/HelpOverlay.h"
#include "scene/InputTable.h"
#include "support/Compare.h"
#include "support/GLFixture.h"
#include "support/WarningRecorder.h"
#include "support/YardFixture.h"
#include "world/RoundClock.h"
#include "world/Scene.h"
#include "world/YardEvents.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QOpenGLFunctions>
#include <QTest>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(HelpOverlay::Status)

namespace {

// The hook's target and distances as the yard reports them for the car's
// state.
HelpOverlay::Status status(int camera, YardReport::CarState car, bool paused, double hookDistance = 7.34,
                           bool guideShown = true)
{
    HelpOverlay::Status s;
    s.yard.camera = YardReport::CameraView(camera);
    s.yard.car = car;
    s.yard.paused = paused;
    switch (car) {
    case YardReport::CarOnGround:
        s.yard.target = YardReport::Roof;
        s.yard.actsUnder = 0.4;
        break;
    case YardReport::CarOnHook:
        s.yard.target = YardReport::Compactor;
        s.yard.actsUnder = 1.0;
        break;
    default:
        s.yard.target = YardReport::NoTarget;
        break;
    }
    if (s.yard.target != YardReport::NoTarget)
        s.yard.hookDistance = hookDistance;
    s.guideShown = guideShown;
    return s;
}

// The status with a round that ran for the given time, finished or not,
// beside a best time kept from before.
HelpOverlay::Status withReplay(HelpOverlay::Status s, HelpOverlay::Replay::State state, long long playedMs,
                               long long totalMs)
{
    s.replay.state = state;
    s.replay.playedMs = playedMs;
    s.replay.totalMs = totalMs;
    return s;
}

HelpOverlay::Status withRound(HelpOverlay::Status s, double seconds, bool finished,
                              std::optional<double> best = std::nullopt)
{
    s.round.setBest(best);
    YardEvents moving;
    moving.boom = 50.0f;
    if (seconds > 0.0)
        s.round.frameRan(moving, float(seconds));
    if (finished) {
        YardEvents crush;
        crush.add(YardEvents::CrushStarted, 0);
        crush.add(YardEvents::YardCleared);
        s.round.frameRan(crush, 0.0f);
    }
    return s;
}

// The status of a yard of so many cars, so many of them in the compactor,
// and whether a car hangs over the busy compactor.
HelpOverlay::Status inYard(HelpOverlay::Status s, int cars, int crushed, bool compactorBusy = false)
{
    s.yard.cars = cars;
    s.yard.crushed = crushed;
    s.yard.compactorBusy = compactorBusy;
    return s;
}

QString describe(const YardReport &r)
{
    return QStringLiteral("camera %1, car %2, target %3 at %4 (under %5), %6")
        .arg(r.camera)
        .arg(r.car)
        .arg(r.target)
        .arg(r.hookDistance)
        .arg(r.actsUnder)
        .arg(r.paused ? "paused" : "running");
}

// A premultiplied pixel laid over an opaque one, as the blending does it.
int blended(int over, int alpha, int under)
{
    return over + int(std::lround(under * (255 - alpha) / 255.0));
}

// The text is pale on a dark panel: every channel of a pixel the text covers
// is high, while the panel over anything, its rule and the picture under it
// (here a plain dark green) keep at least one channel low.
bool isText(QRgb pixel)
{
    constexpr int paleAtLeast = 120;
    return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= paleAtLeast;
}

// The bands of text in a picture, top to bottom: runs of pixel rows that
// hold text, each separated from the next by rows that hold none. Each band
// is returned as its rows, cut from the picture's whole width, so that two
// bands compare equal wherever the panel moved them.
QVector<QImage> textBands(const QImage &picture)
{
    QVector<QImage> bands;
    int top = -1;
    for (int y = 0; y <= picture.height(); ++y) {
        bool text = false;
        for (int x = 0; y < picture.height() && x < picture.width() && !text; ++x)
            text = isText(picture.pixel(x, y));
        if (text && top < 0) {
            top = y;
        } else if (!text && top >= 0) {
            bands << picture.copy(0, top, picture.width(), y - top);
            top = -1;
        }
    }
    return bands;
}

// The help drawn over a plain picture by the view's own path: laid out,
// rasterised at the ratio, and drawn as its quad.
QImage drawnHelp(GLFixture &gl, const HelpOverlay::Status &status, bool shown, qreal ratio)
{
    gl.makeCurrent();
    gl.bind();
    QOpenGLFunctions &f = gl.functions();
    f.glClearColor(40 / 255.0f, 160 / 255.0f, 90 / 255.0f, 1.0f);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    HelpOverlay help;
    help.setShown(shown);
    help.setStatus(status);
    help.draw(gl.size(), ratio, gl.screenQuad());
    help.releaseGL();
    return gl.grab().convertToFormat(QImage::Format_RGB32);
}

// For as long as it lives, the program speaks German to a German user: its
// own translation installed, and German numbers.
class InGerman
{
public:
    InGerman()
    {
        m_loaded = m_translator.load(QStringLiteral(":/translations/mavle_de.qm"));
        QCoreApplication::installTranslator(&m_translator);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~InGerman()
    {
        QCoreApplication::removeTranslator(&m_translator);
        QLocale::setDefault(m_locale);
    }
    bool isLoaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    QLocale m_locale;
    bool m_loaded = false;
};

QString describeBands(const QVector<QImage> &bands)
{
    QStringList heights;
    for (const QImage &band : bands)
        heights << QString::number(band.height());
    return QStringLiteral("%1 bands, %2 rows high").arg(bands.size()).arg(heights.join(QStringLiteral(", ")));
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
    void aRunningClockChangesOnceASecond();
    void drawsThePanelTexelForPixelInItsOwnGLState_data();
    void drawsThePanelTexelForPixelInItsOwnGLState();
    void aNewTenthLeavesTheKeyTableAsItIs();
    void everyRowAndStatusLineIsABandOfText_data();
    void everyRowAndStatusLineIsABandOfText();
    void aStatusLineChangesOneBandOnly_data();
    void aStatusLineChangesOneBandOnly();
    void panelFitsALowView_data();
    void panelFitsALowView();
    void panelIsDrawnWithoutAWarningAtEverySmallSize_data();
    void panelIsDrawnWithoutAWarningAtEverySmallSize();
    void germanPanelHoldsEveryRow_data();
    void germanPanelHoldsEveryRow();
};

void HelpOverlayTest::statusLinesSayWhatTheYardDoes_data()
{
    QTest::addColumn<HelpOverlay::Status>("status");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("german");

    QTest::newRow("start") << status(0, YardReport::CarOnGround, false) << true
                           << QStringList{"Camera: overview", "Car: waiting on the ground",
                                          "Hook: 7.3 from the roof (picks up under 0.4)"}
                           << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden",
                                          "Haken: 7,3 zum Dach (nimmt auf unter 0,4)"};
    QTest::newRow("front camera, on the hook")
        << status(1, YardReport::CarOnHook, false, 2.46) << true
        << QStringList{"Camera: front", "Car: on the hook", "Hook: 2.5 from the compactor (drops under 1.0)"}
        << QStringList{"Kamera: vorn", "Auto: am Haken", "Haken: 2,5 zur Presse (setzt ab unter 1,0)"};
    QTest::newRow("chase camera, in the compactor") << status(2, YardReport::CarInCompactor, false) << true
                                                    << QStringList{"Camera: chase", "Car: in the compactor"}
                                                    << QStringList{"Kamera: Verfolger", "Auto: in der Presse"};
    QTest::newRow("paused") << status(0, YardReport::CarOnHook, true, 0.96) << true
                            << QStringList{"Camera: overview", "Car: on the hook",
                                           "Hook: 1.0 from the compactor (drops under 1.0)", "Paused (P resumes)"}
                            << QStringList{"Kamera: Übersicht", "Auto: am Haken",
                                           "Haken: 1,0 zur Presse (setzt ab unter 1,0)", "Pause (P: weiter)"};
    QTest::newRow("without the guide") << status(0, YardReport::CarOnGround, false, 7.34, false) << true
                                       << QStringList{"Camera: overview", "Car: waiting on the ground"}
                                       << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden"};
    QTest::newRow("under a hundredth") << status(0, YardReport::CarOnGround, false, 0.004) << true
                                       << QStringList{"Camera: overview", "Car: waiting on the ground",
                                                      "Hook: 0.0 from the roof (picks up under 0.4)"}
                                       << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden",
                                                      "Haken: 0,0 zum Dach (nimmt auf unter 0,4)"};
    QTest::newRow("crushed") << status(2, YardReport::CarCrushed, false) << true
                             << QStringList{"Camera: chase", "Car: crushed", "Ctrl+N starts a new yard"}
                             << QStringList{"Kamera: Verfolger", "Auto: gepresst", "Strg+N: neuer Schrottplatz"};
    QTest::newRow("crushed and paused")
        << status(1, YardReport::CarCrushed, true) << true
        << QStringList{"Camera: front", "Car: crushed", "Paused (P resumes)", "Ctrl+N starts a new yard"}
        << QStringList{"Kamera: vorn", "Auto: gepresst", "Pause (P: weiter)", "Strg+N: neuer Schrottplatz"};
    // A yard of more than one car: how many of its cars are crushed, and
    // while a car hangs over the busy compactor, that it is busy, also on
    // the small panel.
    QTest::newRow("six cars, two crushed")
        << inYard(status(0, YardReport::CarOnGround, false), 6, 2) << true
        << QStringList{"Camera: overview", "Car: waiting on the ground", "Cars crushed: 2 of 6",
                       "Hook: 7.3 from the roof (picks up under 0.4)"}
        << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden", "Autos gepresst: 2 von 6",
                       "Haken: 7,3 zum Dach (nimmt auf unter 0,4)"};
    QTest::newRow("two cars, over a busy compactor")
        << inYard(status(1, YardReport::CarOnHook, false, 0.62), 2, 1, true) << true
        << QStringList{"Camera: front", "Car: on the hook", "Cars crushed: 1 of 2",
                       "Hook: 0.6 from the compactor (drops under 1.0)", "The compactor is busy: wait with the car"}
        << QStringList{"Kamera: vorn", "Auto: am Haken", "Autos gepresst: 1 von 2",
                       "Haken: 0,6 zur Presse (setzt ab unter 1,0)", "Die Presse ist belegt: mit dem Auto warten"};
    QTest::newRow("six cars, all crushed")
        << inYard(status(2, YardReport::CarCrushed, false), 6, 6) << true
        << QStringList{"Camera: chase", "Car: crushed", "Cars crushed: 6 of 6", "Ctrl+N starts a new yard"}
        << QStringList{"Kamera: Verfolger", "Auto: gepresst", "Autos gepresst: 6 von 6", "Strg+N: neuer Schrottplatz"};
    QTest::newRow("help hidden, over a busy compactor")
        << inYard(status(0, YardReport::CarOnHook, false, 0.62), 2, 1, true) << false
        << QStringList{"Hook: 0.6 from the compactor (drops under 1.0)", "The compactor is busy: wait with the car"}
        << QStringList{"Haken: 0,6 zur Presse (setzt ab unter 1,0)", "Die Presse ist belegt: mit dem Auto warten"};
    // Hidden, the small panel shows the hook's distance and the pause.
    QTest::newRow("help hidden, the hook") << status(0, YardReport::CarOnGround, false) << false
                                           << QStringList{"Hook: 7.3 from the roof (picks up under 0.4)"}
                                           << QStringList{"Haken: 7,3 zum Dach (nimmt auf unter 0,4)"};
    QTest::newRow("help hidden, paused in the compactor") << status(2, YardReport::CarInCompactor, true) << false
                                                          << QStringList{"Paused (P resumes)"}
                                                          << QStringList{"Pause (P: weiter)"};
    // The round, with the key help: whole seconds while it runs, tenths once
    // it is over.
    QTest::newRow("a round running")
        << withRound(status(1, YardReport::CarOnHook, false, 2.46), 12.7, false) << true
        << QStringList{"Camera: front", "Car: on the hook", "Hook: 2.5 from the compactor (drops under 1.0)",
                       "Time: 12 s"}
        << QStringList{"Kamera: vorn", "Auto: am Haken", "Haken: 2,5 zur Presse (setzt ab unter 1,0)", "Zeit: 12 s"};
    QTest::newRow("a round over, the first car")
        << withRound(status(2, YardReport::CarCrushed, false), 83.44, true) << true
        << QStringList{"Camera: chase", "Car: crushed", "Time: 83.4 s. Ctrl+N: next yard", "Best: 83.4 s, cars crushed: 1"}
        << QStringList{"Kamera: Verfolger", "Auto: gepresst", "Zeit: 83,4 s. Strg+N: nächster Platz",
                       "Bestzeit: 83,4 s, gepresste Autos: 1"};
    QTest::newRow("a round over, slower than the best")
        << withRound(status(2, YardReport::CarInCompactor, true), 90.0, true, 61.2) << true
        << QStringList{"Camera: chase", "Car: in the compactor", "Time: 90.0 s. Ctrl+N: next yard",
                       "Best: 61.2 s, cars crushed: 1", "Paused (P resumes)"}
        << QStringList{"Kamera: Verfolger", "Auto: in der Presse", "Zeit: 90,0 s. Strg+N: nächster Platz",
                       "Bestzeit: 61,2 s, gepresste Autos: 1", "Pause (P: weiter)"};
    // Before the crane's first move a yard shows as at start, whatever was
    // kept; the best time shows once the round runs.
    QTest::newRow("a kept best, waiting") << withRound(status(0, YardReport::CarOnGround, false), 0.0, false, 61.2)
                                          << true
                                          << QStringList{"Camera: overview", "Car: waiting on the ground",
                                                         "Hook: 7.3 from the roof (picks up under 0.4)"}
                                          << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden",
                                                         "Haken: 7,3 zum Dach (nimmt auf unter 0,4)"};
    QTest::newRow("a kept best, running") << withRound(status(0, YardReport::CarOnGround, false), 3.5, false, 61.2)
                                          << true
                                          << QStringList{"Camera: overview", "Car: waiting on the ground",
                                                         "Hook: 7.3 from the roof (picks up under 0.4)", "Time: 3 s",
                                                         "Best: 61.2 s, cars crushed: 0"}
                                          << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden",
                                                         "Haken: 7,3 zum Dach (nimmt auf unter 0,4)", "Zeit: 3 s",
                                                         "Bestzeit: 61,2 s, gepresste Autos: 0"};
    QTest::newRow("help hidden, a round running") << withRound(status(0, YardReport::CarOnGround, false), 5.0, false)
                                                  << false
                                                  << QStringList{"Hook: 7.3 from the roof (picks up under 0.4)"}
                                                  << QStringList{"Haken: 7,3 zum Dach (nimmt auf unter 0,4)"};
    // A replay tells how far it is, in whole seconds, with the help and
    // without it, and that it ended.
    QTest::newRow("a replay playing")
        << withReplay(status(0, YardReport::CarOnGround, false), HelpOverlay::Replay::Playing, 12999, 95000) << true
        << QStringList{"Camera: overview", "Car: waiting on the ground", "Hook: 7.3 from the roof (picks up under 0.4)",
                       "Replay: 0:12 of 1:35"}
        << QStringList{"Kamera: Übersicht", "Auto: wartet am Boden", "Haken: 7,3 zum Dach (nimmt auf unter 0,4)",
                       "Wiedergabe: 0:12 von 1:35"};
    QTest::newRow("help hidden, a replay paused")
        << withReplay(status(0, YardReport::CarOnGround, true, 7.34, false), HelpOverlay::Replay::Playing, 61000, 3723000)
        << false << QStringList{"Replay: 1:01 of 62:03", "Paused (P resumes)"}
        << QStringList{"Wiedergabe: 1:01 von 62:03", "Pause (P: weiter)"};
    QTest::newRow("help hidden, a replay ended")
        << withReplay(status(0, YardReport::CarOnGround, false, 7.34, false), HelpOverlay::Replay::Ended, 95000, 95000)
        << false << QStringList{"Replay ended (1:35)"} << QStringList{"Wiedergabe beendet (1:35)"};
}

// What the panel says, in English and in German: the status's lines
// (statusLines() words them with the key table shown) and, hidden, the
// lines of the small panel, each a band of text of its own.
void HelpOverlayTest::statusLinesSayWhatTheYardDoes()
{
    QFETCH(HelpOverlay::Status, status);
    QFETCH(bool, shown);
    QFETCH(QStringList, english);
    QFETCH(QStringList, german);
    std::unique_ptr<GLFixture> gl;
    if (!shown) {
        gl = std::make_unique<GLFixture>(QSize(400, 300));
        GLFIXTURE_REQUIRE(*gl);
    }
    const auto check = [&](const QStringList &lines) {
        HelpOverlay help;
        help.setStatus(status);
        help.setShown(shown);
        if (shown) {
            QCOMPARE(help.statusLines(), lines);
            return;
        }
        const QStringList all = help.statusLines();
        QCOMPARE(all.mid(all.size() - lines.size()), lines);
        QCOMPARE(textBands(drawnHelp(*gl, status, false, 1.0)).size(), lines.size());
    };
    check(english);
    if (QTest::currentTestFailed())
        return;

    const InGerman inGerman;
    QVERIFY2(inGerman.isLoaded(), "the program carries no German");
    check(german);
    QCOMPARE(controlText(controlRows[0].action), QStringLiteral("Fahren"));
    QCOMPARE(ActionMap().allRowKeys().constLast(), QStringLiteral("Strg+Q"));
}

// Along the car's whole way, read off the yard after each frame: the
// camera, the car, the pause, and the hook's distance to its target, which
// is measured here from the hook to where the yard puts the targets: the
// roof's centre of the car parked at (-7, 0, 0), 1.5 up, and the middle
// of the compactor at (6, 0, -5), 1 up.
void HelpOverlayTest::statusFollowsTheCarAndTheCamera()
{
    YardFixture yard;
    Scene &scene = yard.scene();
    const QVector3D roof(-7.0f, 1.5f, 0.0f);
    const QVector3D compactorMiddle(6.0f, 1.0f, -5.0f);
    const auto expect = [&](int camera, YardReport::CarState car, bool paused) {
        scene.setPaused(paused);
        const YardReport seen = scene.report();
        scene.setPaused(false);
        YardReport wanted = status(camera, car, paused).yard;
        const QVector3D hook = scene.crane().hookPosition();
        if (wanted.target == YardReport::Roof)
            wanted.hookDistance = std::hypot(double(hook.x() - roof.x()), double(hook.y() - roof.y()),
                                             double(hook.z() - roof.z()));
        else if (wanted.target == YardReport::Compactor)
            wanted.hookDistance = std::hypot(double(hook.x() - compactorMiddle.x()),
                                             double(hook.y() - compactorMiddle.y()),
                                             double(hook.z() - compactorMiddle.z()));
        const bool same = seen.camera == wanted.camera && seen.car == wanted.car && seen.paused == wanted.paused
                          && seen.target == wanted.target && std::abs(seen.hookDistance - wanted.hookDistance) < 1e-4
                          && seen.actsUnder == wanted.actsUnder;
        QVERIFY2(same, qPrintable(QStringLiteral("expected %1, saw %2").arg(describe(wanted), describe(seen))));
    };

    yard.frame(YardFixture::routeFrameMs);
    expect(0, YardReport::CarOnGround, false);
    expect(0, YardReport::CarOnGround, true);
    // At the start the hook hangs at (0, 1.264, 3): the square root of
    // 7 squared, 0.236 squared and 3 squared from the roof.
    QVERIFY2(std::abs(scene.report().hookDistance - 7.6194) < 1e-3, qPrintable(describe(scene.report())));
    yard.hold({Qt::Key_2}, 1, YardFixture::routeFrameMs);
    expect(1, YardReport::CarOnGround, false);
    yard.hold({Qt::Key_3}, 1, YardFixture::routeFrameMs);
    expect(2, YardReport::CarOnGround, false);
    yard.hold({Qt::Key_1}, 1, YardFixture::routeFrameMs);

    yard.driveToTheCar();
    QCOMPARE(scene.transferState(), Scene::OnHook);
    expect(0, YardReport::CarOnHook, false);
    yard.carryToTheCompactor();
    QCOMPARE(scene.transferState(), Scene::InCompactor);
    expect(0, YardReport::CarInCompactor, false);

    // In the compactor until its cycle is over, crushed from then on.
    int frames = 0;
    while (scene.compactor().phase() != Compactor::Idle && frames < 10000) {
        expect(0, YardReport::CarInCompactor, false);
        yard.frame(YardFixture::routeFrameMs);
        ++frames;
    }
    QVERIFY2(frames > 1 && frames < 10000, qPrintable(QStringLiteral("the cycle took %1 frames").arg(frames)));
    expect(0, YardReport::CarCrushed, false);
    yard.frame(YardFixture::routeFrameMs);
    expect(0, YardReport::CarCrushed, false);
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

// Hidden, the help shows nothing but the hook's distance while the guide
// shows, and that the yard is paused; the status grows the panel by its
// lines.
void HelpOverlayTest::panelShowsOnlyWhatItMust()
{
    HelpOverlay help;
    help.setStatus(status(0, YardReport::CarCrushed, false));
    QVERIFY(help.isShown());
    const QImage shown = help.render(1.0);
    QVERIFY(help.isVisible());

    help.setShown(false);
    QVERIFY(!help.isVisible());
    QVERIFY(help.render(1.0).isNull());
    help.setStatus(status(0, YardReport::CarOnGround, false, 7.34, false));
    QVERIFY(!help.isVisible());

    const int lineHeight = QFontMetrics(QGuiApplication::font()).height();
    help.setStatus(status(0, YardReport::CarOnGround, true, 7.34, false));
    QVERIFY(help.isVisible());
    const QImage pausedOnly = help.render(1.0);
    QVERIFY(!pausedOnly.isNull());
    QVERIFY2(pausedOnly.height() * 4 < shown.height(),
             qPrintable(QStringLiteral("the paused panel is %1 px high, the help %2 px")
                            .arg(pausedOnly.height())
                            .arg(shown.height())));

    help.setStatus(status(0, YardReport::CarOnGround, false));
    QVERIFY(help.isVisible());
    const QImage hookOnly = help.render(1.0);
    QCOMPARE(hookOnly.height(), pausedOnly.height());
    QVERIFY2(hookOnly.width() > pausedOnly.width(), "the hook's line is the longer one");
    help.setStatus(status(0, YardReport::CarOnGround, true));
    QVERIFY2(help.render(1.0).height() >= hookOnly.height() + lineHeight / 2, "two lines, paused and the hook");

    help.setShown(true);
    help.setStatus(status(0, YardReport::CarCrushed, true));
    const QImage pausedHelp = help.render(1.0);
    QVERIFY2(pausedHelp.height() > shown.height(),
             qPrintable(QStringLiteral("paused help %1 px high, running %2 px").arg(pausedHelp.height()).arg(shown.height())));
    // Every row of the input table has its line: the table alone is taller
    // than a line per row.
    QVERIFY(shown.height() > int(std::size(controlRows)) * lineHeight / 2);
}

// The round's time shows in whole seconds while it runs: the panel is
// drawn again when the second turns, not for the tenths between; at the
// round's end the final time shows in tenths.
void HelpOverlayTest::aRunningClockChangesOnceASecond()
{
    GLFixture gl(QSize(320, 240));
    GLFIXTURE_REQUIRE(gl);
    gl.beginFrame();
    HelpOverlay help;
    help.setStatus(withRound(status(0, YardReport::CarOnGround, false), 0.0, false));
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());
    help.setStatus(withRound(status(0, YardReport::CarOnGround, false), 0.5, false));
    QVERIFY2(help.changed(), "the round's start shows nothing");
    help.draw(gl.size(), 1.0, gl.screenQuad());
    help.setStatus(withRound(status(0, YardReport::CarOnGround, false), 0.9, false));
    QVERIFY2(!help.changed(), "a tenth within the second would draw the panel again");
    help.setStatus(withRound(status(0, YardReport::CarOnGround, false), 1.05, false));
    QVERIFY2(help.changed(), "the turning second shows nothing");
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(help.statusLines().contains(QStringLiteral("Time: 1 s")));
    help.setStatus(withRound(status(0, YardReport::CarOnGround, false), 1.95, false));
    QVERIFY(!help.changed());
    help.setStatus(withRound(status(0, YardReport::CarInCompactor, false), 1.95, true));
    QVERIFY2(help.changed(), "the round's end shows nothing");
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(help.statusLines().contains(QStringLiteral("Time: 2.0 s. Ctrl+N: next yard")));
    help.releaseGL();
}

void HelpOverlayTest::changedOnlyWhenWhatShowsChanges()
{
    GLFixture gl(QSize(320, 240));
    GLFIXTURE_REQUIRE(gl);
    gl.beginFrame();
    HelpOverlay help;
    help.setStatus(status(0, YardReport::CarOnGround, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());

    help.setStatus(status(0, YardReport::CarOnGround, false));
    QVERIFY(!help.changed());
    help.setStatus(status(1, YardReport::CarOnGround, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());
    help.setStatus(status(1, YardReport::CarOnHook, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    // The distance shows in tenths: a change within a tenth shows nothing.
    help.setStatus(status(1, YardReport::CarOnHook, false, 7.31));
    QVERIFY(!help.changed());
    help.setStatus(status(1, YardReport::CarOnHook, false, 7.24));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());

    // Hidden: the camera and the car show no more, only the hook and a
    // pause do.
    help.setShown(false);
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());
    help.setStatus(status(2, YardReport::CarOnHook, false, 7.24));
    QVERIFY(!help.changed());
    help.setStatus(status(2, YardReport::CarOnHook, false, 5.0));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    help.setStatus(status(2, YardReport::CarCrushed, false));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    help.setStatus(status(1, YardReport::CarCrushed, false));
    QVERIFY(!help.changed());
    help.setStatus(status(2, YardReport::CarCrushed, true));
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());
    help.setShown(true);
    QVERIFY(help.changed());
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QVERIFY(!help.changed());
    help.releaseGL();
}

void HelpOverlayTest::drawsThePanelTexelForPixelInItsOwnGLState_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QSize>("viewport");
    // Views that hold the whole panel, so that it is drawn at the ratio asked.
    QTest::newRow("help") << false << QSize(400, 420);
    QTest::newRow("help, odd size") << false << QSize(391, 417);
    QTest::newRow("paused, help hidden") << true << QSize(400, 200);
}

// Every pixel under the panel is the panel's texel blended over the
// picture, none beside it is touched: the key table and the status, drawn
// apart, meet as the one panel. It sets the state it needs whatever the
// yard left (the depth test on, over a depth buffer nearer than anything),
// and leaves blending off and the depth test to whatever draws next.
void HelpOverlayTest::drawsThePanelTexelForPixelInItsOwnGLState()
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
    f.glClearDepthf(0.0f);
    f.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f.glClearDepthf(1.0f);
    f.glEnable(GL_DEPTH_TEST);
    f.glDisable(GL_BLEND);

    HelpOverlay help;
    help.setShown(!paused);
    help.setStatus(status(0, YardReport::CarOnGround, paused));
    const QImage panel = help.render(1.0).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QVERIFY(panel.width() < viewport.width() && panel.height() < viewport.height());
    help.draw(viewport, 1.0, gl.screenQuad());

    QCOMPARE(f.glIsEnabled(GL_DEPTH_TEST), GLboolean(GL_FALSE));
    QCOMPARE(f.glIsEnabled(GL_BLEND), GLboolean(GL_FALSE));

    const QImage picture = gl.grab().convertToFormat(QImage::Format_RGBA8888);
    const QRect placed(HelpOverlay::placement(panel.size(), viewport, 1.0), panel.size());
    PixelMismatches wrong(2);
    int translucent = 0;
    for (int y = 0; y < viewport.height(); ++y) {
        for (int x = 0; x < viewport.width(); ++x) {
            std::array<int, 3> expected = {under[0], under[1], under[2]};
            if (placed.contains(x, y)) {
                // Red, green, blue, alpha; premultiplied.
                const uchar *bytes = panel.constScanLine(y - placed.y()) + 4 * (x - placed.x());
                for (int c = 0; c < 3; ++c)
                    expected[c] = blended(bytes[c], bytes[3], under[c]);
                if (bytes[3] > 0 && bytes[3] < 255)
                    ++translucent;
            }
            wrong.check(x, y, expected, picture.pixel(x, y));
        }
    }
    QVERIFY2(wrong.count() == 0, qPrintable(QStringLiteral("%1 pixels differ from the panel laid over the picture at %2, %3; first %4")
                                                .arg(wrong.count())
                                                .arg(placed.x())
                                                .arg(placed.y())
                                                .arg(wrong.first())));
    // The panel lets the picture through.
    QVERIFY2(translucent > panel.width() * panel.height() / 2,
             qPrintable(QStringLiteral("only %1 of %2 texels are translucent").arg(translucent).arg(panel.width() * panel.height())));
    help.releaseGL();
}

// The key table is rasterised when it first shows and again only when the
// panel's width or the ratio changes: a new tenth of the hook's distance,
// the camera, the car, a pause and F1 back and forth rasterise the status
// alone, while the table still shows.
void HelpOverlayTest::aNewTenthLeavesTheKeyTableAsItIs()
{
    GLFixture gl(QSize(720, 800));
    GLFIXTURE_REQUIRE(gl);
    gl.beginFrame();
    HelpOverlay help;
    help.setStatus(status(0, YardReport::CarOnGround, false, 7.34));
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QCOMPARE(help.tableRasterisations(), 1);
    const QImage before = gl.grab();

    const QString panel = QStringLiteral("the panel is %1 wide").arg(help.render(1.0).width());
    double distance = 7.34;
    for (int tenth = 0; tenth < 40; ++tenth) {
        distance -= 0.1;
        help.setStatus(status(0, YardReport::CarOnGround, false, distance));
        QVERIFY(help.changed());
        gl.clear();
        help.draw(gl.size(), 1.0, gl.screenQuad());
        QVERIFY2(help.tableRasterisations() == 1,
                 qPrintable(QStringLiteral("the table was rasterised %1 times by %2 at %3; %4")
                                .arg(help.tableRasterisations())
                                .arg(tenth + 1)
                                .arg(distance)
                                .arg(panel)));
    }
    for (const HelpOverlay::Status &other : {status(1, YardReport::CarOnGround, false, 3.3),
                                             status(1, YardReport::CarOnGround, true, 3.3),
                                             status(0, YardReport::CarOnGround, false, 7.34)}) {
        help.setStatus(other);
        gl.clear();
        help.draw(gl.size(), 1.0, gl.screenQuad());
    }
    help.setShown(false);
    help.draw(gl.size(), 1.0, gl.screenQuad());
    help.setShown(true);
    gl.clear();
    help.draw(gl.size(), 1.0, gl.screenQuad());
    QCOMPARE(help.tableRasterisations(), 1);
    // The same panel as at first, to a pixel.
    QVERIFY(gl.grab() == before);

    // At another ratio it is the table's pixels that change.
    help.draw(gl.size(), 2.0, gl.screenQuad());
    QCOMPARE(help.tableRasterisations(), 2);
    help.releaseGL();
}

void HelpOverlayTest::everyRowAndStatusLineIsABandOfText_data()
{
    QTest::addColumn<HelpOverlay::Status>("status");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("statusLines");

    for (const qreal ratio : {1.0, 2.0}) {
        const QByteArray at = " at " + QByteArray::number(ratio);
        // Camera, car, hook.
        QTest::newRow("start" + at) << status(0, YardReport::CarOnGround, false) << true << ratio << 3;
        // Camera, car, hook, paused.
        QTest::newRow("paused on the hook" + at)
            << status(1, YardReport::CarOnHook, true, 0.96) << true << ratio << 4;
        // Camera, car.
        QTest::newRow("without the guide" + at)
            << status(0, YardReport::CarOnGround, false, 7.34, false) << true << ratio << 2;
        // Camera, car, new yard.
        QTest::newRow("crushed" + at) << status(2, YardReport::CarCrushed, false) << true << ratio << 3;
        // Camera, car, paused, new yard.
        QTest::newRow("crushed and paused" + at) << status(2, YardReport::CarCrushed, true) << true << ratio << 4;
        // Only the pause, or the hook and the pause, with no key table.
        QTest::newRow("paused, help hidden" + at)
            << status(0, YardReport::CarOnGround, true, 7.34, false) << false << ratio << 1;
        QTest::newRow("hook and pause, help hidden" + at)
            << status(0, YardReport::CarOnGround, true) << false << ratio << 2;
        // With a game controller plugged in, its rows under the keys'.
        HelpOverlay::Status pad = status(0, YardReport::CarOnGround, false);
        pad.padPluggedIn = true;
        QTest::newRow("a pad plugged in" + at) << pad << true << ratio << 3;
        QTest::newRow("a pad plugged in, help hidden" + at) << pad << false << ratio << 1;
        // Camera, car, time, best and count.
        QTest::newRow("a round over" + at)
            << withRound(status(2, YardReport::CarInCompactor, false), 30.0, true) << true << ratio << 4;
    }
}

// What the picture shows, not what the panel meant to draw: one band of text
// for each row of the input table (with the help shown) and each status
// line, none printed over another, none left out.
void HelpOverlayTest::everyRowAndStatusLineIsABandOfText()
{
    QFETCH(HelpOverlay::Status, status);
    QFETCH(bool, shown);
    QFETCH(qreal, ratio);
    QFETCH(int, statusLines);
    GLFixture gl(QSize(720, 800));
    GLFIXTURE_REQUIRE(gl);
    const QImage picture = drawnHelp(gl, status, shown, ratio);
    const int padRowCount = status.padPluggedIn ? int(std::size(padRows)) : 0;
    const int rows = shown ? int(std::size(controlRows)) + padRowCount : 0;
    const QVector<QImage> bands = textBands(picture);
    QVERIFY2(bands.size() == rows + statusLines,
             qPrintable(QStringLiteral("expected %1 key rows and %2 status lines, saw %3")
                            .arg(rows)
                            .arg(statusLines)
                            .arg(describeBands(bands))));
}

void HelpOverlayTest::aStatusLineChangesOneBandOnly_data()
{
    QTest::addColumn<HelpOverlay::Status>("before");
    QTest::addColumn<HelpOverlay::Status>("after");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qreal>("ratio");
    // The band that is new, counted from the top in the picture after the
    // change, and whether it was added (the other bands all stay).
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("added");

    // The key table takes the first bands, one a row.
    const int table = int(std::size(controlRows));
    for (const qreal ratio : {1.0, 2.0}) {
        const QByteArray at = " at " + QByteArray::number(ratio);
        QTest::newRow("camera" + at) << status(0, YardReport::CarOnGround, false)
                                     << status(2, YardReport::CarOnGround, false) << true << ratio << table << false;
        QTest::newRow("car" + at) << status(0, YardReport::CarOnGround, false, 7.34, false)
                                  << status(0, YardReport::CarOnHook, false, 7.34, false) << true << ratio << table + 1
                                  << false;
        QTest::newRow("hook's distance" + at) << status(0, YardReport::CarOnGround, false, 7.34)
                                              << status(0, YardReport::CarOnGround, false, 2.46) << true << ratio
                                              << table + 2 << false;
        QTest::newRow("paused" + at) << status(0, YardReport::CarOnGround, false)
                                     << status(0, YardReport::CarOnGround, true) << true << ratio << table + 3 << true;
        QTest::newRow("paused once crushed" + at) << status(1, YardReport::CarCrushed, false)
                                                  << status(1, YardReport::CarCrushed, true) << true << ratio << table + 2
                                                  << true;
        QTest::newRow("hook's distance, help hidden" + at)
            << status(0, YardReport::CarOnGround, false, 7.34) << status(0, YardReport::CarOnGround, false, 2.46)
            << false << ratio << 0 << false;
        QTest::newRow("paused, help hidden" + at)
            << status(0, YardReport::CarOnGround, false) << status(0, YardReport::CarOnGround, true) << false
            << ratio << 1 << true;
    }
}

// A change of one status line shows in its own band and nowhere else: the
// bands above and below it are the same rows of pixels as before (wherever
// the panel, centred on the view, moved them).
void HelpOverlayTest::aStatusLineChangesOneBandOnly()
{
    QFETCH(HelpOverlay::Status, before);
    QFETCH(HelpOverlay::Status, after);
    QFETCH(bool, shown);
    QFETCH(qreal, ratio);
    QFETCH(int, band);
    QFETCH(bool, added);
    // High enough for the whole panel at a ratio of 2 with one more line.
    GLFixture gl(QSize(720, 880));
    GLFIXTURE_REQUIRE(gl);
    const QVector<QImage> was = textBands(drawnHelp(gl, before, shown, ratio));
    const QVector<QImage> is = textBands(drawnHelp(gl, after, shown, ratio));
    QCOMPARE(is.size(), was.size() + (added ? 1 : 0));

    // The bands that stayed: the same from the top down to the change, and
    // from the bottom up to it.
    int same = 0;
    while (same < was.size() && same < is.size() && was[same] == is[same])
        ++same;
    int sameBelow = 0;
    while (sameBelow < was.size() - same && sameBelow < is.size() - same
           && was[was.size() - 1 - sameBelow] == is[is.size() - 1 - sameBelow])
        ++sameBelow;
    const int newBands = int(is.size()) - same - sameBelow;
    QVERIFY2(newBands == 1 && same == band,
             qPrintable(QStringLiteral("expected band %1 of %2 to change, saw bands %3 to %4 change (before: %5; after: %6)")
                            .arg(band)
                            .arg(is.size())
                            .arg(same)
                            .arg(same + newBands - 1)
                            .arg(describeBands(was), describeBands(is))));
}

void HelpOverlayTest::panelFitsALowView_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("german");
    // The view of the restored window, lower still, and on a screen that
    // doubles.
    QTest::newRow("restored") << QSize(378, 278) << qreal(1.0) << false;
    QTest::newRow("restored, German") << QSize(378, 278) << qreal(1.0) << true;
    QTest::newRow("low") << QSize(378, 200) << qreal(1.0) << false;
    QTest::newRow("restored at 2") << QSize(756, 556) << qreal(2.0) << false;
}

// In a view too low for the whole panel, the panel is drawn smaller: all of
// it shows, with room above and below, the status's last line included; in
// a view high enough it keeps its size.
void HelpOverlayTest::panelFitsALowView()
{
    QFETCH(QSize, viewport);
    QFETCH(qreal, ratio);
    QFETCH(bool, german);
    std::optional<InGerman> inGerman;
    if (german)
        inGerman.emplace();
    // Paused with the hook's distance: the most status lines.
    const HelpOverlay::Status start = status(0, YardReport::CarOnHook, true, 12.34);
    HelpOverlay help;
    help.setStatus(start);
    const QSize whole = help.render(ratio).size();
    QVERIFY2(whole.height() > viewport.height(),
             qPrintable(QStringLiteral("a panel %1 high fits a view %2 high anyway").arg(whole.height()).arg(viewport.height())));

    GLFixture gl(viewport);
    GLFIXTURE_REQUIRE(gl);
    const QImage picture = drawnHelp(gl, start, true, ratio);
    const QRgb under = qRgb(40, 160, 90);
    int top = viewport.height();
    int bottom = -1;
    int right = -1;
    int lowestText = -1;
    int rightmostText = -1;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (pixel != under) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                right = std::max(right, x);
            }
            if (isText(pixel)) {
                lowestText = std::max(lowestText, y);
                rightmostText = std::max(rightmostText, x);
            }
        }
    }
    // Shrunk, every word still ends inside the panel's padding: none runs
    // into its right edge, cut off there.
    const qreal fitted = ratio * (bottom - top + 1) / whole.height();
    QVERIFY2(rightmostText < right - int(4 * fitted),
             qPrintable(QStringLiteral("text reaches column %1 of a panel that ends at %2, drawn at %3")
                            .arg(rightmostText)
                            .arg(right)
                            .arg(fitted)));
    const int room = int(HelpOverlay::margin * ratio) / 2;
    QVERIFY2(top >= room && bottom < viewport.height() - room,
             qPrintable(QStringLiteral("the panel spans rows %1 to %2 of a view %3 high").arg(top).arg(bottom).arg(viewport.height())));
    // The last line of text sits in the panel's last quarter: the status
    // under the table, not cut off.
    QVERIFY2(lowestText > bottom - (bottom - top) / 4,
             qPrintable(QStringLiteral("the lowest text at row %1 of a panel from %2 to %3").arg(lowestText).arg(top).arg(bottom)));

    // A view high enough keeps the panel's own size.
    GLFixture high(QSize(viewport.width(), whole.height() + int(2 * HelpOverlay::margin * ratio)));
    GLFIXTURE_REQUIRE(high);
    const QImage roomy = drawnHelp(high, start, true, ratio);
    int rows = 0;
    for (int y = 0; y < roomy.height(); ++y) {
        for (int x = 0; x < roomy.width(); ++x) {
            if (roomy.pixel(x, y) != under) {
                ++rows;
                break;
            }
        }
    }
    QCOMPARE(rows, whole.height());
}

void HelpOverlayTest::panelIsDrawnWithoutAWarningAtEverySmallSize_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("the key help") << true << qreal(1.0);
    QTest::newRow("the key help at 2") << true << qreal(2.0);
    QTest::newRow("the key help at 1.25") << true << qreal(1.25);
    QTest::newRow("the status alone") << false << qreal(1.0);
    QTest::newRow("the status alone at 2") << false << qreal(2.0);
}

// A window can be made as small as the window manager lets it, down to one
// pixel each way. At every height from 1 up to one where the whole panel
// fits, and at a width of 1, 2 and the panel's own, the help is laid out,
// rasterised and drawn without a warning.
void HelpOverlayTest::panelIsDrawnWithoutAWarningAtEverySmallSize()
{
    QFETCH(bool, shown);
    QFETCH(qreal, ratio);
    // Paused with the hook's distance: the most status lines.
    const HelpOverlay::Status start = status(0, YardReport::CarOnHook, true, 12.34);
    HelpOverlay help;
    help.setShown(shown);
    help.setStatus(start);
    const QSize whole = help.render(ratio).size();
    QVERIFY(!whole.isEmpty());
    const int highest = whole.height() + int(2 * HelpOverlay::margin * ratio) + 2;

    GLFixture gl(QSize(whole.width() + 2 * HelpOverlay::margin * 2, highest));
    GLFIXTURE_REQUIRE(gl);
    gl.makeCurrent();
    gl.bind();
    QOpenGLFunctions &f = gl.functions();
    WarningRecorder warnings;
    for (int height = 1; height <= highest; ++height) {
        for (const int width : {1, 2, whole.width()}) {
            const QSize viewport(width, height);
            f.glViewport(0, 0, width, height);
            f.glClearColor(40 / 255.0f, 160 / 255.0f, 90 / 255.0f, 1.0f);
            f.glClear(GL_COLOR_BUFFER_BIT);
            help.draw(viewport, ratio, gl.screenQuad());
            if (!warnings.warnings().isEmpty())
                QFAIL(qPrintable(QStringLiteral("in a view of %1 x %2: %3").arg(width).arg(height).arg(warnings.text())));
        }
    }
    f.glViewport(0, 0, gl.size().width(), gl.size().height());
    help.releaseGL();
}

void HelpOverlayTest::germanPanelHoldsEveryRow_data()
{
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<qreal>("ratio");
    // The view of the restored window and of a maximized one on 1280x800,
    // and the latter on a screen that doubles.
    QTest::newRow("restored") << QSize(378, 278) << qreal(1.0);
    QTest::newRow("maximized") << QSize(1258, 759) << qreal(1.0);
    QTest::newRow("maximized at 2") << QSize(2516, 1518) << qreal(2.0);
}

// The longer German words widen the panel, and nothing of them is cut off:
// the panel is as wide as its widest row, key and action with the gap
// between them, and no text is drawn beyond it; the panel fits the view's
// width. (Its bottom rows leave a view too low for it, in German as in
// English.)
void HelpOverlayTest::germanPanelHoldsEveryRow()
{
    QFETCH(QSize, viewport);
    QFETCH(qreal, ratio);
    const InGerman german;
    QVERIFY2(german.isLoaded(), "the program carries no German");
    const HelpOverlay::Status start = status(0, YardReport::CarOnHook, true, 12.34);

    QFont font = QGuiApplication::font();
    font.setPixelSize(13);
    QFont bold = font;
    bold.setBold(true);
    int keys = 0;
    int actions = 0;
    for (const QString &rowKeys : ActionMap().allRowKeys())
        keys = std::max(keys, QFontMetrics(bold).horizontalAdvance(rowKeys));
    for (const ControlRow &row : controlRows)
        actions = std::max(actions, QFontMetrics(font).horizontalAdvance(controlText(row.action)));
    HelpOverlay help;
    help.setStatus(start);
    const QImage panel = help.render(ratio);
    const int wide = int(std::ceil(panel.width() / ratio));
    // 8 of padding on either side, 12 between the columns.
    QVERIFY2(wide >= 8 + keys + 12 + actions + 8,
             qPrintable(QStringLiteral("the panel is %1 wide for keys of %2 and actions of %3")
                            .arg(wide)
                            .arg(keys)
                            .arg(actions)));
    QVERIFY2(panel.width() + 2 * HelpOverlay::margin * ratio <= viewport.width(),
             qPrintable(QStringLiteral("a panel %1 wide in a view %2 wide").arg(panel.width()).arg(viewport.width())));

    GLFixture gl(viewport);
    GLFIXTURE_REQUIRE(gl);
    const QImage picture = drawnHelp(gl, start, true, ratio);
    const QRect placed(HelpOverlay::placement(panel.size(), viewport, ratio), panel.size());
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isText(picture.pixel(x, y)) && !placed.adjusted(4, 0, -4, 0).contains(x, y))
                ++outside;
        }
    }
    QVERIFY2(outside == 0, qPrintable(QStringLiteral("%1 pixels of text outside the panel at %2, %3, %4 x %5")
                                          .arg(outside)
                                          .arg(placed.x())
                                          .arg(placed.y())
                                          .arg(placed.width())
                                          .arg(placed.height())));
}

QTEST_MAIN(HelpOverlayTest)
#include "HelpOverlayTest.moc"
