#include "scene/ControlValues.h"
#include "scene/KeyboardControls.h"
#include "scene/KeyboardState.h"

#include <QTest>

#include <utility>

namespace {

// The controls that keys reach, named as the frames below list them.
const std::pair<Control, const char *> keyControls[] = {
    {Control::Drive, "Drive"},
    {Control::SteerLeft, "SteerLeft"},
    {Control::SteerRight, "SteerRight"},
    {Control::SlewLeft, "SlewLeft"},
    {Control::SlewRight, "SlewRight"},
    {Control::BoomUp, "BoomUp"},
    {Control::BoomDown, "BoomDown"},
    {Control::JibUp, "JibUp"},
    {Control::JibDown, "JibDown"},
    {Control::OverviewCamera, "OverviewCamera"},
    {Control::FrontCamera, "FrontCamera"},
    {Control::ChaseCamera, "ChaseCamera"},
    {Control::OrbitLeft, "OrbitLeft"},
    {Control::OrbitRight, "OrbitRight"},
    {Control::OrbitUp, "OrbitUp"},
    {Control::OrbitDown, "OrbitDown"},
    {Control::ZoomIn, "ZoomIn"},
    {Control::ZoomOut, "ZoomOut"},
};

// The keys without a character of their own, as the script names them.
const std::pair<const char *, Control> namedKeys[] = {
    {"Left", Control::OrbitLeft},
    {"Right", Control::OrbitRight},
    {"Up", Control::OrbitUp},
    {"Down", Control::OrbitDown},
    {"In", Control::ZoomIn},
    {"Out", Control::ZoomOut},
    {"Shift", Control::Steady},
};

// The control of a key as the script names it: a name above, or the
// character a key bound at start types.
Control controlOf(const QString &name)
{
    for (const auto &[keyName, control] : namedKeys) {
        if (name == QLatin1String(keyName))
            return control;
    }
    const KeyBinding *binding = bindingOf(name.at(0).unicode(), false);
    if (!binding)
        qFatal("no key %s", qPrintable(name));
    return binding->control;
}

// What a frame's controls read after the keyboard filled them: the names of
// those at 1, in the table's order. Every control starts the frame at a
// stale 0.5, so a control that the keyboard fills but leaves at it shows as
// "Name?", and one that no key reaches but the keyboard changed as "Name!";
// one at a quarter, as Shift asks, shows as "Name/4".
QString filled(const KeyboardControls &keyboard)
{
    constexpr float stale = 0.5f;
    ControlValues controls;
    for (std::size_t control = 0; control < controlCount; ++control)
        controls.set(Control(control), stale);
    keyboard.fill(controls);

    QStringList seen;
    for (std::size_t control = 0; control < controlCount; ++control) {
        const float value = controls.value(Control(control));
        const char *name = nullptr;
        for (const auto &[keyControl, keyName] : keyControls) {
            if (keyControl == Control(control))
                name = keyName;
        }
        if (!name) {
            if (value != stale)
                seen << QString::number(control) + QLatin1Char('!');
        } else if (value == 1.0f) {
            seen << QLatin1String(name);
        } else if (value == 0.25f) {
            seen << QLatin1String(name) + QLatin1String("/4");
        } else if (value != 0.0f) {
            seen << QLatin1String(name) + QLatin1Char('?');
        }
    }
    return seen.join(QLatin1Char(' '));
}

// Plays a script of key events and frames on a fresh keyboard and returns
// what each frame's controls read. In the script "+W" presses the control of
// W, "-W" releases it, "+Left" (Right, Up, Down, In, Out, Shift) presses that
// of the key so named, "|" is a frame (fill the controls, then end the frame)
// and "~" loses the keyboard focus.
QStringList play(const QString &script)
{
    KeyboardControls keyboard;
    QStringList frames;
    for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token == QLatin1String("|")) {
            frames << filled(keyboard);
            keyboard.endFrame();
        } else if (token == QLatin1String("~")) {
            keyboard.releaseAll();
        } else if (token.startsWith(QLatin1Char('+'))) {
            keyboard.press(controlOf(token.mid(1)));
        } else {
            keyboard.release(controlOf(token.mid(1)));
        }
    }
    return frames;
}

} // namespace

// The keyboard fills the values of the controls that its keys reach: 1
// where one of a control's keys is held, 0 where none is.
class KeyboardControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void framesReadTheKeysAsValues_data();
    void framesReadTheKeysAsValues();
    void everyHeldKeyOfTheYardFillsItsControl();
};

void KeyboardControlsTest::framesReadTheKeysAsValues_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("nothing held") << "| |" << QStringList{"", ""};
    QTest::newRow("a key held across frames") << "+W | | -W |" << QStringList{"Drive", "Drive", ""};
    QTest::newRow("a tap between two frames reaches exactly one") << "| +2 -2 | |"
                                                                  << QStringList{"", "FrontCamera", ""};
    QTest::newRow("a tap before the first frame") << "+1 -1 | |" << QStringList{"OverviewCamera", ""};
    QTest::newRow("two taps of one key between frames are one frame") << "+3 -3 +3 -3 | |"
                                                                      << QStringList{"ChaseCamera", ""};
    QTest::newRow("taps of two keys between frames") << "+1 -1 +W -W | |"
                                                     << QStringList{"Drive OverviewCamera", ""};
    QTest::newRow("a held key released between frames goes at once") << "+W | -W |" << QStringList{"Drive", ""};
    QTest::newRow("tapped again while held") << "+W | -W +W -W | |" << QStringList{"Drive", "Drive", ""};
    QTest::newRow("one key tapped while another is held") << "+W | +Q -Q | -W |"
                                                          << QStringList{"Drive", "Drive SlewLeft", ""};
    QTest::newRow("a release of a key never pressed") << "-W | +W |" << QStringList{"", "Drive"};
    QTest::newRow("keys of several controls") << "+1 +T +R |" << QStringList{"BoomUp JibUp OverviewCamera"};
    QTest::newRow("a camera key held across frames") << "+Left | | -Left |"
                                                     << QStringList{"OrbitLeft", "OrbitLeft", ""};
    QTest::newRow("a camera key tapped between two frames") << "| +Up -Up | |" << QStringList{"", "OrbitUp", ""};
    QTest::newRow("a camera key and a key of the yard") << "+In +W | -In |" << QStringList{"Drive ZoomIn", "Drive"};
    QTest::newRow("focus loss lets go of every key") << "+W +Up +2 -2 ~ |" << QStringList{""};
    QTest::newRow("focus loss drops a tap not yet seen") << "+2 -2 ~ |" << QStringList{""};
    // Shift takes the crane's keys to a quarter; the camera keys choose and
    // turn as ever.
    QTest::newRow("Shift with crane and camera keys") << "+Shift +R +W +1 +Left |"
                                                      << QStringList{"Drive/4 BoomUp/4 OverviewCamera OrbitLeft"};
    QTest::newRow("Shift alone") << "+Shift | -Shift |" << QStringList{"", ""};
    QTest::newRow("Shift let go while the key stays held") << "+Shift +Q | -Shift | -Q |"
                                                           << QStringList{"SlewLeft/4", "SlewLeft", ""};
    QTest::newRow("Shift after the key") << "+D | +Shift |" << QStringList{"SteerRight", "SteerRight/4"};
    QTest::newRow("focus loss lets go of Shift") << "+Shift ~ +E |" << QStringList{"SlewRight"};
}

void KeyboardControlsTest::framesReadTheKeysAsValues()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QCOMPARE(play(script), expected);
}

// Through the keyboard state alone, as a driver without the view fills them.
void KeyboardControlsTest::everyHeldKeyOfTheYardFillsItsControl()
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.kind != ControlKind::YardKey)
            continue;
        KeyboardState keys;
        keys.setPressed(binding.key);
        ControlValues controls;
        KeyboardControls::fillHeldKeys(keys, controls);
        for (std::size_t control = 0; control < controlCount; ++control) {
            const float expected = Control(control) == binding.control ? 1.0f : 0.0f;
            QVERIFY2(controls.value(Control(control)) == expected,
                     qPrintable(QStringLiteral("key %1: control %2 at %3, expected %4")
                                    .arg(binding.key)
                                    .arg(control)
                                    .arg(double(controls.value(Control(control))))
                                    .arg(double(expected))));
        }
    }
}

QTEST_APPLESS_MAIN(KeyboardControlsTest)
#include "KeyboardControlsTest.moc"
