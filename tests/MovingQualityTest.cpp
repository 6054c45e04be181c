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

} // namespace

Q_DECLARE_METATYPE(std::vector<double>)

// The moving pictures' level follows what the frames cost against their
// budget, and never flickers within a motion.
class MovingQualityTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAtTheFullLevel();
    void levelFollowsTheCost_data();
    void levelFollowsTheCost();
    void steadyMotionChangesTheLevelAtMostOnce();
    void fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare_data();
    void fullFramesComeBackOnlyBetweenMotionsWithRoomToSpare();
};

void MovingQualityTest::startsAtTheFullLevel()
{
    const MovingQuality quality;
    QCOMPARE(levelName(quality.level()), levelName(Level::Full));
}

// One motion of frames with the given costs, in milliseconds.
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

    MovingQuality quality;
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
    MovingQuality quality;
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

    MovingQuality quality;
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
