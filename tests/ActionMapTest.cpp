/*
 * Checks how ActionMap turns a key event into a Control, how a player's binding replaces the one
 * at start, and how the rows of the controls list name the keys. A key is described by its place
 * on the keyboard, what it types and whether Ctrl is held; a place of 0 stands for an unknown one.
 * Most tests are tables of such keys, with enums stored as int so that -1 can mean no action.
 * placed() and typed() build the two kinds of binding, and rowOf() finds the text that shows a
 * control.
 */
#include "app/ActionMap.h"

#include <QTest>

namespace {

// A key bound by its place, as a player binds one: where it sits, and what
// it typed there when it was bound.
ActionMap::Key placed(KeyPlace place, int key)
{
    return {key, false, place};
}

// Sets no place, so the binding rests on what the key types and on Ctrl.
ActionMap::Key typed(int key, bool ctrl = false)
{
    return {key, ctrl};
}

// Finds the row that contains the control and returns the text of the whole row. As a row can hold
// several controls, the result may name its neighbours' keys too: steering left gives "J / D" once
// it is bound to J. A control in no row gives a text that fails the comparison readably.
QString rowOf(const ActionMap &map, Control control, const ActionMap::PlaceLabels &labels = {})
{
    for (const ControlRow &row : controlRows) {
        for (std::size_t i = 0; i < row.count; ++i) {
            if (row.controls[i] == control)
                return map.rowKeys(row, labels);
        }
    }
    return QStringLiteral("(no row)");
}

} // namespace

// Which keys reach which action: the input table's at start, the player's
// over them, action by action.
class ActionMapTest : public QObject
{
    Q_OBJECT

private slots:
    void keysAtStartReachTheTablesActions_data();
    void keysAtStartReachTheTablesActions();
    void aReboundActionMovesToItsNewKey_data();
    void aReboundActionMovesToItsNewKey();
    void rowsNameTheKeysAsBound_data();
    void rowsNameTheKeysAsBound();
    void restoringTheDefaultsBringsBackEveryKey();
};

void ActionMapTest::keysAtStartReachTheTablesActions_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("expected");

    // By place where the event tells it, whatever the key types there.
    QTest::newRow("W's place") << keyplace::w << int(Qt::Key_W) << false << int(Control::Drive);
    QTest::newRow("W's place typing Z, as on a French keyboard")
        << keyplace::w << int(Qt::Key_Z) << false << int(Control::Drive);
    // The place wins when it is known: the W typed here does not count, and nothing is bound to
    // this place at start. The row without a place further down shows the letter deciding instead.
    QTest::newRow("Z's place typing W, as on a French keyboard") << 52 << int(Qt::Key_W) << false << -1;
    QTest::newRow("Q's place typing A") << keyplace::q << int(Qt::Key_A) << false << int(Control::SlewLeft);
    QTest::newRow("1's place typing &") << keyplace::digit1 << int(Qt::Key_Ampersand) << false
                                        << int(Control::OverviewCamera);
    QTest::newRow("the right Shift key") << keyplace::rightShift << int(Qt::Key_Shift) << false
                                         << int(Control::Steady);
    // By what it types, without a place.
    QTest::newRow("W without a place") << 0 << int(Qt::Key_W) << false << int(Control::Drive);
    QTest::newRow("Z without a place") << 0 << int(Qt::Key_Z) << false << -1;
    // The commands go by what they type, wherever the key sits.
    QTest::newRow("Ctrl+Q") << keyplace::q << int(Qt::Key_Q) << true << int(Control::Quit);
    QTest::newRow("Ctrl+Q on A's place, as on a French keyboard")
        << keyplace::a << int(Qt::Key_Q) << true << int(Control::Quit);
    // Driving is bound without Ctrl, so holding it keeps the place from matching, and no command
    // is bound to Ctrl+W.
    QTest::newRow("Ctrl and W's place") << keyplace::w << int(Qt::Key_W) << true << -1;
    QTest::newRow("H") << 43 << int(Qt::Key_H) << false << int(Control::Guide);
    QTest::newRow("Left") << 113 << int(Qt::Key_Left) << false << int(Control::OrbitLeft);
    QTest::newRow("=") << 21 << int(Qt::Key_Equal) << false << int(Control::ZoomIn);
}

void ActionMapTest::keysAtStartReachTheTablesActions()
{
    QFETCH(int, place);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, expected);
    const std::optional<Control> action = ActionMap().actionAt(place, key, ctrl);
    // An empty optional becomes -1, the table's value for no action.
    QCOMPARE(action ? int(*action) : -1, expected);
}

// Each row gives a control, its new key and the key it had at start, which must stop working. Both
// bindings by place and bindings by typed key, with and without Ctrl, are covered.
void ActionMapTest::aReboundActionMovesToItsNewKey_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("oldPlace");
    QTest::addColumn<int>("oldKey");
    QTest::addColumn<bool>("oldCtrl");

    QTest::newRow("drive on K's place") << int(Control::Drive) << 45 << int(Qt::Key_K) << false << keyplace::w
                                        << int(Qt::Key_W) << false;
    QTest::newRow("Shift on Z's place") << int(Control::Steady) << 52 << int(Qt::Key_Z) << false
                                        << keyplace::leftShift << int(Qt::Key_Shift) << false;
    QTest::newRow("the help on F2") << int(Control::Help) << 0 << int(Qt::Key_F2) << false << 0 << int(Qt::Key_F1)
                                    << false;
    QTest::newRow("a new yard on Ctrl+R") << int(Control::NewYard) << 0 << int(Qt::Key_R) << true << 0
                                          << int(Qt::Key_N) << true;
}

void ActionMapTest::aReboundActionMovesToItsNewKey()
{
    QFETCH(int, control);
    QFETCH(int, place);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, oldPlace);
    QFETCH(int, oldKey);
    QFETCH(bool, oldCtrl);
    ActionMap map;
    // The list given to bind() replaces the control's earlier keys instead of adding to them; the
    // check of the old key below depends on that.
    map.bind(Control(control), {ActionMap::Key{key, ctrl, place}});
    const std::optional<Control> now = map.actionAt(place, key, ctrl);
    // Ends the test here if nothing was found, since reading an empty optional is undefined.
    QVERIFY(now);
    QCOMPARE(int(*now), control);
    // The old key must reach no action at all, not merely a different one.
    QCOMPARE(map.actionAt(oldPlace, oldKey, oldCtrl), std::nullopt);
    QVERIFY(!map.isDefault(Control(control)));
    // Every other action keeps its keys.
    for (std::size_t other = 0; other < controlCount; ++other) {
        if (int(other) != control)
            QVERIFY(map.isDefault(Control(other)));
    }
}

void ActionMapTest::rowsNameTheKeysAsBound_data()
{
    QTest::addColumn<int>("control");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("at start") << int(Control::Drive) << QList<int>() << "W";
    QTest::newRow("drive on K") << int(Control::Drive) << QList<int>{Qt::Key_K} << "K";
    QTest::newRow("steering left on J") << int(Control::SteerLeft) << QList<int>{Qt::Key_J} << "J / D";
    // Changing a single arrow affects how the others are written: each is then named on its own.
    // The drag at the end of the row is not a key binding and stays.
    QTest::newRow("one arrow rebound: the arrows by name") << int(Control::OrbitLeft) << QList<int>{Qt::Key_J}
                                                           << "J / Right / Up / Down, drag";
    QTest::newRow("two keys for the help") << int(Control::Help) << QList<int>{Qt::Key_F1, Qt::Key_F2}
                                           << "F1 / F2";
    // The same empty list as in "at start", but here it is bound, which leaves the control without
    // a key and its text empty.
    QTest::newRow("unbound") << int(Control::Guide) << QList<int>{} << "";
}

void ActionMapTest::rowsNameTheKeysAsBound()
{
    QFETCH(int, control);
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);
    ActionMap map;
    // An empty list alone is ambiguous, so the row's tag decides: "at start" leaves the map
    // untouched, "unbound" binds no keys.
    if (!keys.isEmpty() || QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("unbound")) {
        ActionMap::Keys bound;
        // A control that goes by place needs one, so a stand-alone number is derived from the key:
        // Qt::Key_K is 75 and gets 175, Qt::Key_J is 74 and gets 174.
        for (const int key : keys)
            bound.append(goesByPlace(Control(control)) ? placed(100 + key % 100, key) : typed(key));
        map.bind(Control(control), bound);
    }
    QCOMPARE(rowOf(map, Control(control)), expected);
    // A label for the place, as the player's layout prints it, goes before
    // what the key typed when it was bound.
    if (goesByPlace(Control(control))) {
        // The label function answers the same letter for any place. Only the start of the text is
        // checked, as further keys of the row may follow.
        const QString labelled = rowOf(map, Control(control), [](KeyPlace) { return QStringLiteral("Ö"); });
        QVERIFY2(labelled.startsWith(QStringLiteral("Ö")), qPrintable(labelled));
    }
}

void ActionMapTest::restoringTheDefaultsBringsBackEveryKey()
{
    ActionMap map;
    const QStringList atStart = map.allRowKeys();
    // One binding by place and one by typed key with Ctrl, so that the restore has to undo both
    // kinds.
    map.bind(Control::Drive, {placed(45, Qt::Key_K)});
    map.bind(Control::Quit, {typed(Qt::Key_X, true)});
    // Without a visible change first, the comparison after the restore would prove nothing.
    QVERIFY(map.allRowKeys() != atStart);
    map.restoreDefaults();
    QCOMPARE(map.allRowKeys(), atStart);
    // Equal texts do not prove equal bindings, so each control is asked as well.
    for (std::size_t control = 0; control < controlCount; ++control)
        QVERIFY(map.isDefault(Control(control)));
}

QTEST_GUILESS_MAIN(ActionMapTest)
#include "ActionMapTest.moc"
