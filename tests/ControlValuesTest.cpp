/*
 * Checks that control values start at zero, stay between 0 and 1 through set and raise, and return
 * to zero on clear. Qt Test runs the range test once per row of its _data slot, each time on a
 * fresh object. The loops cast indices to Control, so its values must run from 0 to controlCount -
 * 1 without gaps.
 */
#include "scene/ControlValues.h"

#include <QTest>

#include <limits>

// One value per control for a frame, as a key or a stick asks for it.
class ControlValuesTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingIsAskedAtFirst();
    void valuesStayWithinNothingAndFull_data();
    void valuesStayWithinNothingAndFull();
    void clearAsksForNothing();
};

void ControlValuesTest::nothingIsAskedAtFirst()
{
    const ControlValues controls;
    for (std::size_t control = 0; control < controlCount; ++control)
        QCOMPARE(controls.value(Control(control)), 0.0f);
}

// A value is set, then a second device raises it; only the control asked
// for changes.
void ControlValuesTest::valuesStayWithinNothingAndFull_data()
{
    // NaN compares false with every number, so a clamp or maximum can let it through depending on
    // operand order; set and raise each get a row for it.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    QTest::addColumn<float>("set");
    QTest::addColumn<float>("raised");
    QTest::addColumn<float>("expected");

    QTest::newRow("a stick half pushed") << 0.5f << 0.0f << 0.5f;
    QTest::newRow("a key held") << 1.0f << 0.0f << 1.0f;
    QTest::newRow("more than full is full") << 1.5f << 0.0f << 1.0f;
    QTest::newRow("less than nothing is nothing") << -0.5f << 0.0f << 0.0f;
    QTest::newRow("not a number is nothing") << notANumber << 0.0f << 0.0f;
    QTest::newRow("the stronger ask counts") << 0.25f << 0.75f << 0.75f;
    // Keeping the larger gives 0.75; a sum would give 1.0, still within range.
    QTest::newRow("two asks never add up") << 0.75f << 0.25f << 0.75f;
    QTest::newRow("a raise past full is full") << 0.5f << 2.0f << 1.0f;
    QTest::newRow("a raise by not a number changes nothing") << 0.5f << notANumber << 0.5f;
}

void ControlValuesTest::valuesStayWithinNothingAndFull()
{
    QFETCH(float, set);
    QFETCH(float, raised);
    QFETCH(float, expected);

    ControlValues controls;
    controls.set(Control::BoomUp, set);
    controls.raise(Control::BoomUp, raised);
    QCOMPARE(controls.value(Control::BoomUp), expected);
    // The float tolerance of QCOMPARE shrinks with the smaller operand, so against 0.0f only an
    // exact zero passes.
    for (std::size_t control = 0; control < controlCount; ++control) {
        if (Control(control) != Control::BoomUp)
            QCOMPARE(controls.value(Control(control)), 0.0f);
    }
}

void ControlValuesTest::clearAsksForNothing()
{
    ControlValues controls;
    // Starting every control at full exposes any that clear skips.
    for (std::size_t control = 0; control < controlCount; ++control)
        controls.set(Control(control), 1.0f);
    controls.clear();
    for (std::size_t control = 0; control < controlCount; ++control)
        QCOMPARE(controls.value(Control(control)), 0.0f);
}

QTEST_APPLESS_MAIN(ControlValuesTest)
#include "ControlValuesTest.moc"
