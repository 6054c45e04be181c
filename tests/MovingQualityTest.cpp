#include "render/MovingQuality.h"

#include <QtTest>

#include <vector>

namespace {

// A frame's budget at 60 frames a second.
constexpr double budget = 1000.0 / 60.0;

using Level = MovingQuality::Level;

QString levelName(Level level)
{
    return level == Level::Full ? QStringLiteral("full") : QStringLiteral("reduced");
}

// One motion of reduced frames that cost the given milliseconds each.
void reducedMotion(MovingQuality &quality, double costMs)
{
    for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
        quality.frameDrawn(costMs, budget);
    quality.motionEnded(budget);
}

// A quality at the full level: it begins at the reduced one, and a motion of
// cheap reduced frames, as a graphics card draws them, takes it up.
MovingQuality atTheFullLevel()
{
    MovingQuality quality;
    reducedMotion(quality, 1.0);
    return quality;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<double>)

// The moving pictures' level follows what the frames cost against their
// budget, and never flickers within a motion.
class MovingQualityTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAtTheReducedLevel();
    void fullLevelIsTriedWhereReducedFramesLeaveRoomForIt_data();
    void fullLevelIsTriedWhereReducedFramesLeaveRoomForIt();
    void levelFollowsTheCost_data();
    void levelFollowsTheCost();
    void steadyMotionChangesTheLevelAtMostOnce();
    void fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare_data();
    void fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare();
};

void MovingQualityTest::startsAtTheReducedLevel()
{
    MovingQuality quality = atTheFullLevel();
    QCOMPARE(levelName(quality.level()), levelName(Level::Full));
    quality.reset();
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));
    QCOMPARE(levelName(MovingQuality().level()), levelName(Level::Reduced));
}

// Before any full frame was drawn here, one is taken to cost four reduced
// ones: the full level is tried after a motion whose reduced frames cost
// what the first column says, if four times that fits within 0.7 of the
// budget (11.7 ms), and never within the motion.
void MovingQualityTest::fullLevelIsTriedWhereReducedFramesLeaveRoomForIt_data()
{
    QTest::addColumn<std::vector<double>>("costs");
    QTest::addColumn<int>("expected");

    // A graphics card.
    QTest::newRow("cheap") << std::vector<double>(20, 1.0) << int(Level::Full);
    QTest::newRow("just fits") << std::vector<double>(20, 2.9) << int(Level::Full);
    QTest::newRow("just too much") << std::vector<double>(20, 3.0) << int(Level::Reduced);
    // llvmpipe on a maximized view.
    QTest::newRow("llvmpipe") << std::vector<double>(20, 16.0) << int(Level::Reduced);
    QTest::newRow("four frames say nothing") << std::vector<double>(4, 1.0) << int(Level::Reduced);
    QTest::newRow("a stall") << std::vector<double>{1, 1, 90, 1, 1} << int(Level::Full);
}

void MovingQualityTest::fullLevelIsTriedWhereReducedFramesLeaveRoomForIt()
{
    QFETCH(std::vector<double>, costs);
    QFETCH(int, expected);

    MovingQuality quality;
    for (double cost : costs)
        quality.frameDrawn(cost, budget);
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));
    quality.motionEnded(budget);
    QCOMPARE(levelName(quality.level()), levelName(Level(expected)));
}

// One motion of frames at the full level with the given costs, in
// milliseconds.
void MovingQualityTest::levelFollowsTheCost_data()
{
    QTest::addColumn<std::vector<double>>("costs");
    QTest::addColumn<int>("expected");

    // A graphics card that draws multisampled frames in 4 ms keeps them.
    QTest::newRow("well within") << std::vector<double>(20, 4.0) << int(Level::Full);
    QTest::newRow("just within") << std::vector<double>(20, 16.5) << int(Level::Full);
    // llvmpipe's multisampled frame on a maximized 1920x1080 view.
    QTest::newRow("over the budget") << std::vector<double>(20, 46.0) << int(Level::Reduced);
    // Five frames are judged together: four say nothing yet.
    QTest::newRow("four frames over") << std::vector<double>(4, 46.0) << int(Level::Full);
    // One stalled frame, or two, among quick ones decides nothing.
    QTest::newRow("a stall") << std::vector<double>{4, 4, 4, 120, 4, 4, 4, 4} << int(Level::Full);
    QTest::newRow("two stalls") << std::vector<double>{4, 90, 4, 120, 4, 4, 4, 4} << int(Level::Full);
    QTest::newRow("slower as the motion goes on")
        << std::vector<double>{10, 12, 14, 16, 18, 20, 22, 24, 26} << int(Level::Reduced);
}

void MovingQualityTest::levelFollowsTheCost()
{
    QFETCH(std::vector<double>, costs);
    QFETCH(int, expected);

    MovingQuality quality = atTheFullLevel();
    for (double cost : costs)
        quality.frameDrawn(cost, budget);
    QCOMPARE(levelName(quality.level()), levelName(Level(expected)));
}

// Full frames over the budget and reduced ones well within it: a level that
// went back up within the motion would switch on every few frames.
void MovingQualityTest::steadyMotionChangesTheLevelAtMostOnce()
{
    constexpr double fullCost = 26.0;
    constexpr double reducedCost = 9.0;
    MovingQuality quality = atTheFullLevel();
    int changes = 0;
    Level last = quality.level();
    for (int frame = 0; frame < 600; ++frame) {
        quality.frameDrawn(quality.level() == Level::Full ? fullCost : reducedCost, budget);
        changes += quality.level() != last;
        last = quality.level();
    }
    QCOMPARE(changes, 1);
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));
}

// Full frames cost 2.5 times the reduced ones here, as measured when they
// were given up at 40 ms. At the end of a motion whose reduced frames cost
// what the next column says, the next motion starts at the level expected.
void MovingQualityTest::fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare_data()
{
    QTest::addColumn<double>("reducedCost");
    QTest::addColumn<int>("expected");

    // 2.5 x 16 = 40 ms: as slow as ever.
    QTest::newRow("as before") << 16.0 << int(Level::Reduced);
    // 2.5 x 6 = 15 ms fits, but with too little to spare (0.7 x 16.7 = 11.7).
    QTest::newRow("just fits") << 6.0 << int(Level::Reduced);
    // A smaller window: 2.5 x 4 = 10 ms.
    QTest::newRow("a smaller window") << 4.0 << int(Level::Full);
}

void MovingQualityTest::fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare()
{
    QFETCH(double, reducedCost);
    QFETCH(int, expected);

    MovingQuality quality = atTheFullLevel();
    for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
        quality.frameDrawn(40.0, budget);
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));
    for (int frame = 0; frame < MovingQuality::framesJudged; ++frame)
        quality.frameDrawn(16.0, budget);
    quality.motionEnded(budget);
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));

    // Within the motion, however cheap the frames, the level stays.
    for (int frame = 0; frame < 3 * MovingQuality::framesJudged; ++frame)
        quality.frameDrawn(reducedCost, budget);
    QCOMPARE(levelName(quality.level()), levelName(Level::Reduced));
    quality.motionEnded(budget);
    QCOMPARE(levelName(quality.level()), levelName(Level(expected)));
}

QTEST_MAIN(MovingQualityTest)
#include "MovingQualityTest.moc"
