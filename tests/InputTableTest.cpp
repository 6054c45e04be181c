#include "scene/InputTable.h"
#include "scene/KeyboardState.h"

#include <QSet>
#include <QTest>

#include <utility>

// The one table of every input: each control is told about once, each key
// reaches one control, and the yard's held keys are ones the keyboard state
// tracks.
class InputTableTest : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasOneRowForPeople();
    void everyKeyReachesOneControl();
    void heldKeysOfTheYardAreTracked();
    void mouseControlsHaveNoKey();
};

void InputTableTest::everyControlHasOneRowForPeople()
{
    QList<int> rowsOf(int(controlCount), 0);
    for (const ControlRow &row : controlRows) {
        QVERIFY2(row.count > 0 && row.count <= std::size(row.controls), row.action);
        for (std::size_t i = 0; i < row.count; ++i)
            ++rowsOf[int(row.controls[i])];
    }
    for (int control = 0; control < int(controlCount); ++control)
        QVERIFY2(rowsOf.at(control) == 1, qPrintable(QStringLiteral("control %1 is told about in %2 rows")
                                                         .arg(control)
                                                         .arg(rowsOf.at(control))));
}

// By what it types, and by where it sits for a key held by its place: the
// two Shift keys type the same.
void InputTableTest::everyKeyReachesOneControl()
{
    QSet<std::pair<int, bool>> keys;
    QSet<KeyPlace> places;
    for (const KeyBinding &binding : keyBindings) {
        const std::pair<int, bool> key(binding.key, binding.ctrl);
        QVERIFY2(!keys.contains(key) || binding.alias,
                 qPrintable(QStringLiteral("key %1 is bound twice").arg(binding.key, 0, 16)));
        keys.insert(key);
        QCOMPARE(bindingOf(binding.key, binding.ctrl)->control, binding.control);
        QCOMPARE(binding.place != keyplace::none, goesByPlace(binding.control));
        if (binding.place != keyplace::none) {
            QVERIFY2(!places.contains(binding.place),
                     qPrintable(QStringLiteral("place %1 is bound twice").arg(binding.place)));
            places.insert(binding.place);
        }
        // A control reads its first key, which reaches it.
        QCOMPARE(bindingOf(keyOf(binding.control), bindingFor(binding.control)->ctrl)->control, binding.control);
    }
    QCOMPARE(bindingOf(Qt::Key_Z, false), nullptr);
    QCOMPARE(bindingOf(Qt::Key_W, true), nullptr);
}

void InputTableTest::heldKeysOfTheYardAreTracked()
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind != ControlKind::YardKey)
            continue;
        QVERIFY(!binding.ctrl);
        KeyboardState keys;
        keys.setPressed(binding.key);
        // A code outside 0 to 127 is ignored by setPressed and would still read as released here.
        QVERIFY2(keys.isPressed(binding.key), qPrintable(QString::number(binding.key)));
    }
}

void InputTableTest::mouseControlsHaveNoKey()
{
    for (const Control control : {Control::DragOrbit, Control::DragPan, Control::WheelZoom})
        QCOMPARE(bindingFor(control), nullptr);
    for (const KeyBinding &binding : keyBindings)
        QVERIFY(binding.kind != ControlKind::Mouse);
}

QTEST_GUILESS_MAIN(InputTableTest)
#include "InputTableTest.moc"
