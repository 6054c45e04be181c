/*
 * Checks the decision whether the yard has to be drawn again. Each test runs a YardFixture of its
 * own and hands its scene to a PictureChange, where drawn() records the scene as the last picture
 * and differs() compares a scene with that record. The main test brings the yard to a fixed state,
 * records it, applies one row's change and expects that row's answer.
 */
#include "support/YardFixture.h"
#include "world/PictureChange.h"

#include <QtTest>
#include <functional>

namespace {

// In milliseconds. changesThatShow() relies on 60 such frames, 1.2 seconds, to turn the wheels to
// their limit, so a shorter frame needs more of them.
constexpr int frameMs = 20;

} // namespace

// Whether the yard would draw another picture than the last one drawn, read
// off the tree after a frame: every change that shows counts, and nothing
// else does.
class PictureChangeTest : public QObject
{
    Q_OBJECT

private slots:
    void firstPictureIsAlwaysNew();
    void changesThatShow_data();
    void changesThatShow();
    void forgetAsksForAPicture();
};

void PictureChangeTest::firstPictureIsAlwaysNew()
{
    YardFixture yard;
    yard.frame(frameMs);
    PictureChange change;
    QVERIFY(change.differs(yard.scene()));
    change.drawn(yard.scene());
    QVERIFY(!change.differs(yard.scene()));
}

void PictureChangeTest::changesThatShow_data()
{
    using Change = std::function<void(YardFixture &)>;
    // The row carries its change as a function. The lambdas are wrapped in Change because the
    // column takes exactly that type.
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("shows");

    QTest::newRow("a frame with no key") << Change([](YardFixture &yard) { yard.frame(frameMs); }) << false;
    QTest::newRow("a frame of no time with W held")
        << Change([](YardFixture &yard) { yard.hold({Qt::Key_W}, 1, 0); }) << false;
    QTest::newRow("keys that do nothing held")
        << Change([](YardFixture &yard) { yard.hold({Qt::Key_X, Qt::Key_Space, Qt::Key_1}, 3, frameMs); })
        << false;
    // The front wheels are already turned fully: A moves nothing more.
    QTest::newRow("A held against the steering limit")
        << Change([](YardFixture &yard) { yard.hold({Qt::Key_A}, 3, frameMs); }) << false;
    QTest::newRow("W drives") << Change([](YardFixture &yard) { yard.hold({Qt::Key_W}, 1, frameMs); }) << true;
    // Shows because the wheels start at the left limit and D turns them away from it.
    QTest::newRow("D steers back") << Change([](YardFixture &yard) { yard.hold({Qt::Key_D}, 1, frameMs); })
                                   << true;
    QTest::newRow("Q slews") << Change([](YardFixture &yard) { yard.hold({Qt::Key_Q}, 1, frameMs); }) << true;
    QTest::newRow("R raises the boom")
        << Change([](YardFixture &yard) { yard.hold({Qt::Key_R}, 1, frameMs); }) << true;
    QTest::newRow("another camera") << Change([](YardFixture &yard) { yard.hold({Qt::Key_2}, 1, frameMs); })
                                    << true;
    // No frame follows: the new size alone, after 800 by 600, must count.
    QTest::newRow("the view resized") << Change([](YardFixture &yard) { yard.scene().resize(1000, 500); }) << true;
    QTest::newRow("the ground's colour")
        << Change([](YardFixture &yard) { yard.scene().ground().setColor(Qt::red); }) << true;
    QTest::newRow("a light moved") << Change([](YardFixture &yard) {
        yard.scene().pointLight2().localMatrix().translate(0, 1, 0);
        yard.frame(frameMs);
    }) << true;
    // The crushing goes on by itself, so held keys alone cannot tell whether the picture changes.
    QTest::newRow("the compactor crushes with no key held") << Change([](YardFixture &yard) {
        yard.scene().compactor().crush(&yard.scene().car());
        yard.frame(frameMs);
    }) << true;
}

void PictureChangeTest::changesThatShow()
{
    QFETCH(std::function<void(YardFixture &)>, change);
    QFETCH(bool, shows);
    YardFixture yard;
    yard.scene().resize(800, 600);
    // Steered fully to the left, then a few frames of rest.
    yard.hold({Qt::Key_A}, 60, frameMs);
    yard.frame(frameMs);
    PictureChange picture;
    picture.drawn(yard.scene());

    change(yard);
    // Asked before drawn() is called again, which would replace the record that the change is
    // measured against.
    QCOMPARE(picture.differs(yard.scene()), shows);
    // Once drawn, the same yard is the same picture.
    picture.drawn(yard.scene());
    QVERIFY(!picture.differs(yard.scene()));
}

void PictureChangeTest::forgetAsksForAPicture()
{
    YardFixture yard;
    yard.frame(frameMs);
    PictureChange picture;
    picture.drawn(yard.scene());
    picture.forget();
    // The scene has not changed since drawn(), so only forget() can make it differ.
    QVERIFY(picture.differs(yard.scene()));
}

// Runs with a core application only, so nothing here may need a window.
QTEST_GUILESS_MAIN(PictureChangeTest)
#include "PictureChangeTest.moc"
