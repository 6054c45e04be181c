/*
 * Pins down the keyboard state as a set of pressed codes from 0 to 127, with other codes ignored
 * by press, query and release alike. The tests work on a fresh KeyboardState and compare the
 * complete list from pressedCodes in rising order, so a change to a neighbouring key shows up too.
 * Two data tables supply codes inside and outside the range, including both edges.
 */
#include "scene/KeyboardState.h"
#include "support/PressedCodes.h"

#include <QTest>

#include <climits>

class KeyboardStateTest : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyStartsReleased();
    void trackedKeysPressAndReleaseOneByOne_data();
    void trackedKeysPressAndReleaseOneByOne();
    void codesOutsideZeroTo127AreIgnored_data();
    void codesOutsideZeroTo127AreIgnored();
    void lettersAreTrackedUnderTheirUpperCaseCode();
    void releaseAllReleasesEveryKey();
};

void KeyboardStateTest::everyKeyStartsReleased()
{
    const KeyboardState keyboard;
    QCOMPARE(pressedCodes(keyboard), QList<int>());
}

void KeyboardStateTest::trackedKeysPressAndReleaseOneByOne_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("0, the lowest code") << 0;
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("digit 1") << int(Qt::Key_1);
    QTest::newRow("digit 3") << int(Qt::Key_3);
    QTest::newRow("A") << int(Qt::Key_A);
    QTest::newRow("W") << int(Qt::Key_W);
    QTest::newRow("Z") << int(Qt::Key_Z);
    QTest::newRow("127, the highest code") << 127;
}

void KeyboardStateTest::trackedKeysPressAndReleaseOneByOne()
{
    QFETCH(int, code);
    KeyboardState keyboard;
    // Q stays down as a witness: pressing and releasing the code under test must leave it alone.
    keyboard.setPressed(Qt::Key_Q);
    keyboard.setPressed(code);
    QList<int> expected = {code};
    // Keeps Q from being listed twice should a row ever use it as the code under test.
    if (code != Qt::Key_Q)
        expected.prepend(int(Qt::Key_Q));
    // The code can lie on either side of Q, which is 81: space gives {32, 81}, W gives {81, 87}.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(pressedCodes(keyboard), expected);

    // Pressing again (an auto-repeat) changes nothing.
    keyboard.setPressed(code);
    QCOMPARE(pressedCodes(keyboard), expected);

    keyboard.setReleased(code);
    QCOMPARE(keyboard.isPressed(code), false);
    QCOMPARE(pressedCodes(keyboard), code == Qt::Key_Q ? QList<int>() : QList<int>{int(Qt::Key_Q)});
}

void KeyboardStateTest::codesOutsideZeroTo127AreIgnored_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("-1") << -1;
    QTest::newRow("128") << 128;
    // A code taken modulo 128 would land on 0, on 'A' and on '1'.
    QTest::newRow("256") << 256;
    QTest::newRow("193 (65 + 128)") << 193;
    QTest::newRow("-79 (49 - 128)") << -79;
    // Qt numbers keys without a character from 0x01000000 upwards, far beyond the tracked range.
    QTest::newRow("Qt::Key_Left") << int(Qt::Key_Left);
    QTest::newRow("Qt::Key_Escape") << int(Qt::Key_Escape);
    QTest::newRow("Qt::Key_Shift") << int(Qt::Key_Shift);
    QTest::newRow("Qt::Key_F1") << int(Qt::Key_F1);
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
}

void KeyboardStateTest::codesOutsideZeroTo127AreIgnored()
{
    QFETCH(int, code);
    KeyboardState keyboard;
    keyboard.setPressed(code);
    QCOMPARE(keyboard.isPressed(code), false);
    QCOMPARE(pressedCodes(keyboard), QList<int>());

    // A release of such a code does not touch a tracked key either.
    for (int tracked : {0, int(Qt::Key_1), int(Qt::Key_A), 127})
        keyboard.setPressed(tracked);
    // The four held keys are those that a code wrapped modulo 128 would hit: -1 lands on 127, 128
    // and 256 on 0, 193 on 65 and -79 on 49.
    keyboard.setReleased(code);
    QCOMPARE(pressedCodes(keyboard), QList<int>({0, int(Qt::Key_1), int(Qt::Key_A), 127}));
}

void KeyboardStateTest::lettersAreTrackedUnderTheirUpperCaseCode()
{
    KeyboardState keyboard;
    keyboard.setPressed(Qt::Key_A);
    QCOMPARE(keyboard.isPressed(65), true);
    // The lower-case code is a different key code, which Qt never reports
    // for a letter.
    QCOMPARE(keyboard.isPressed('a'), false);
    keyboard.setReleased(Qt::Key_A);
    QCOMPARE(keyboard.isPressed(65), false);
}

void KeyboardStateTest::releaseAllReleasesEveryKey()
{
    KeyboardState keyboard;
    for (int code = 0; code < 128; code += 3)
        keyboard.setPressed(code);
    // The codes 0, 3, ... 126 make 126 / 3 + 1 = 43 keys.
    QCOMPARE(pressedCodes(keyboard).size(), 43);

    keyboard.releaseAll();
    QCOMPARE(pressedCodes(keyboard), QList<int>());

    // Keys work as before afterwards.
    keyboard.setPressed(Qt::Key_W);
    QCOMPARE(pressedCodes(keyboard), QList<int>({int(Qt::Key_W)}));
}

QTEST_GUILESS_MAIN(KeyboardStateTest)
#include "KeyboardStateTest.moc"
