/*
 * Checks how a game controller's state becomes controls. A row gives the state as text, padState()
 * turns it into a PadState, and PadControls takes it in through update(). Two results are then
 * read back as text: fill() puts the held controls into a ControlValues for asked(), and going
 * over the PadControls itself gives commands() the buttons' commands. Comparing whole texts means
 * that a control nobody expected fails a row just as a missing one does. deflection(), the share
 * of an axis's travel that counts, is checked by itself with plain numbers.
 */
#include "scene/ControlValues.h"
#include "scene/KeyboardControls.h"
#include "scene/PadControls.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

// A pad's parts as the rows below set them: "LeftStickY=-32768 ButtonY=32767".
PadState padState(const QString &parts)
{
    struct Name
    {
        const char *name;
        PadPart part;
    };
    // A row can name only the parts listed here, so a row for another part needs its entry first.
    const Name names[] = {
        {"LeftStickX", PadPart::LeftStickX},
        {"LeftStickY", PadPart::LeftStickY},
        {"RightStickX", PadPart::RightStickX},
        {"RightStickY", PadPart::RightStickY},
        {"LeftTrigger", PadPart::LeftTrigger},
        {"RightTrigger", PadPart::RightTrigger},
        {"ButtonY", PadPart::ButtonY},
        {"ButtonStart", PadPart::ButtonStart},
        {"DPadLeft", PadPart::DPadLeft},
        {"DPadRight", PadPart::DPadRight},
        {"ButtonBack", PadPart::ButtonBack},
        {"ButtonX", PadPart::ButtonX},
    };
    // Parts that the text leaves out keep what a new PadState gives them, and the rows count on
    // that being at rest.
    PadState state;
    // Without SkipEmptyParts an empty text would split into one empty setting, which matches no
    // name and would end in qFatal().
    for (const QString &setting : parts.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList nameAndValue = setting.split(QLatin1Char('='));
        bool found = false;
        for (const Name &name : names) {
            if (nameAndValue.at(0) == QLatin1String(name.name)) {
                // The value must follow a '=' and lie from -32768 to 32767 to arrive as written:
                // the cast keeps 16 bits, and toInt() turns text that is no number into 0.
                state.set(name.part, std::int16_t(nameAndValue.at(1).toInt()));
                found = true;
            }
        }
        // A misspelt name ends the whole run. Passed over, it would leave the pad at rest, and a
        // row that expects nothing would pass without testing its part.
        if (!found)
            qFatal("no pad part %s", qPrintable(setting));
    }
    return state;
}

struct ControlName
{
    Control control;
    const char *name;
};

const ControlName controlNames[] = {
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
    {Control::Help, "Help"},
    {Control::Pause, "Pause"},
    {Control::NewYard, "NewYard"},
    {Control::SavePicture, "SavePicture"},
};

// Every control that is asked for, "Name=value" with the value in hundredths
// rounded, in the table's order.
QString asked(const ControlValues &controls)
{
    QStringList seen;
    // Goes over the control numbers and not over the table, so that a control without a name there
    // is still written, under its bare number.
    for (std::size_t control = 0; control < controlCount; ++control) {
        const float value = controls.value(Control(control));
        // Only an exact 0 counts as not asked: an ask of 0.001 would still be listed, as "Name=0".
        if (value == 0.0f)
            continue;
        QString name = QString::number(control);
        for (const ControlName &known : controlNames) {
            if (known.control == Control(control))
                name = QLatin1String(known.name);
        }
        // A stick at 16384 asks a little over 0.375, which is 37.5 hundredths and is written as
        // 38.
        seen << name + QLatin1Char('=') + QString::number(std::lround(double(value) * 100.0));
    }
    return seen.join(QLatin1Char(' '));
}

// Names the commands of the pad's latest update in the order the pad gives them, or returns an
// empty text when there are none. A command without an entry in controlNames adds nothing, so a
// new one must be entered there before a row can see it.
QString commands(const PadControls &pad)
{
    QStringList seen;
    for (const Control command : pad) {
        for (const ControlName &known : controlNames) {
            if (known.control == command)
                seen << QLatin1String(known.name);
        }
    }
    return seen.join(QLatin1Char(' '));
}

} // namespace

// The game controller as a device of controls: how far a stick asks, which
// control each part reaches, the keys beside it and the buttons' commands.
class PadControlsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two must be renamed together.
    void axisAsksInProportionPastTheDeadZone_data();
    void axisAsksInProportionPastTheDeadZone();
    void partsReachTheirControls_data();
    void partsReachTheirControls();
    void buttonsRunTheirCommandOncePerPress_data();
    void buttonsRunTheirCommandOncePerPress();
};

void PadControlsTest::axisAsksInProportionPastTheDeadZone_data()
{
    QTest::addColumn<int>("axis");
    // 1 asks for the positive half of the axis and -1 for the negative half; travel on the other
    // half counts as 0.
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("expected");

    // The dead zone is the first fifth of the travel, 6553 of 32767; past
    // it, the rest of the travel runs from 0 to 1.
    QTest::newRow("at rest") << 0 << 1 << 0.0;
    QTest::newRow("a stick that rests off the middle") << 3000 << 1 << 0.0;
    QTest::newRow("the edge of the dead zone") << 6553 << 1 << 0.0;
    // (6881 - 6553) / (32767 - 6553) = 328 / 26214, about 0.0125. The ask grows from 0 at the edge
    // of the dead zone instead of jumping to 0.21, the stick's share of the whole travel.
    QTest::newRow("just past it") << 6881 << 1 << 0.0125;
    QTest::newRow("half way") << 16384 << 1 << 0.375;
    // (19660 - 6553) / 26214 = 13107 / 26214 = 0.5.
    QTest::newRow("six tenths") << 19660 << 1 << 0.5;
    QTest::newRow("full") << 32767 << 1 << 1.0;
    QTest::newRow("the other side asks nothing") << 32767 << -1 << 0.0;
    QTest::newRow("the negative side, half way") << -16384 << -1 << 0.375;
    QTest::newRow("the negative side, full") << -32767 << -1 << 1.0;
    // One step further than the positive side reaches: full, never more.
    QTest::newRow("the negative side's last step") << -32768 << -1 << 1.0;
    QTest::newRow("the negative side from the positive") << -32768 << 1 << 0.0;
}

void PadControlsTest::axisAsksInProportionPastTheDeadZone()
{
    QFETCH(int, axis);
    QFETCH(int, side);
    QFETCH(double, expected);
    const double value = double(PadControls::deflection(std::int16_t(axis), side));
    // The expected values are rounded, so they need some room: half way is 9831 / 26214 = 0.37503
    // against 0.375.
    QVERIFY2(std::abs(value - expected) < 1e-4,
             qPrintable(QStringLiteral("axis %1 on side %2 asks %3, expected %4").arg(axis).arg(side).arg(value).arg(expected)));
    // Checked without tolerance, because -32768 left unlimited would give 26215 / 26214, about
    // 1.00004, which the comparison above lets through.
    QVERIFY(value >= 0.0 && value <= 1.0);
}

void PadControlsTest::partsReachTheirControls_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("pad");
    // Written as asked() writes it, so two controls must stand in the order of their numbers in
    // Control, not in the order of the pad's parts.
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing") << ""
                             << ""
                             << "";
    // Up on a stick reads negative.
    QTest::newRow("left stick up drives") << ""
                                          << "LeftStickY=-32768"
                                          << "Drive=100";
    QTest::newRow("left stick back: no reverse") << ""
                                                 << "LeftStickY=32767"
                                                 << "";
    QTest::newRow("left stick left steers left") << ""
                                                 << "LeftStickX=-16384"
                                                 << "SteerLeft=38";
    QTest::newRow("left stick right steers right") << ""
                                                   << "LeftStickX=32767"
                                                   << "SteerRight=100";
    QTest::newRow("up and to the right at once") << ""
                                                 << "LeftStickX=19660 LeftStickY=-32767"
                                                 << "Drive=100 SteerRight=50";
    QTest::newRow("right stick left slews left") << ""
                                                 << "RightStickX=-32767"
                                                 << "SlewLeft=100";
    QTest::newRow("right stick right slews right") << ""
                                                   << "RightStickX=16384"
                                                   << "SlewRight=38";
    QTest::newRow("right stick pushed lowers the boom") << ""
                                                        << "RightStickY=-32767"
                                                        << "BoomDown=100";
    QTest::newRow("right stick pulled raises the boom") << ""
                                                        << "RightStickY=19660"
                                                        << "BoomUp=50";
    QTest::newRow("right trigger raises the jib") << ""
                                                  << "RightTrigger=32767"
                                                  << "JibUp=100";
    QTest::newRow("left trigger lowers the jib") << ""
                                                 << "LeftTrigger=16384"
                                                 << "JibDown=38";
    // 4000 lies below 6553: the triggers have the same dead zone as the sticks.
    QTest::newRow("a trigger barely touched") << ""
                                              << "LeftTrigger=4000"
                                              << "";
    // Left and right held together are both asked for; filling the values does not choose between
    // cameras.
    QTest::newRow("the D-pad chooses cameras") << ""
                                               << "DPadLeft=32767 DPadRight=32767"
                                               << "OverviewCamera=100 ChaseCamera=100";
    // Keys and pad together: the stronger ask, never the sum.
    QTest::newRow("W and a stick half up") << "W"
                                           << "LeftStickY=-16384"
                                           << "Drive=100";
    // Shift brings Q down to 0.25, and the stick's 0.5 replaces it.
    QTest::newRow("Shift+Q and the stick further") << "Shift Q"
                                                   << "RightStickX=-19660"
                                                   << "SlewLeft=50";
    // The stick asks (8000 - 6553) / 26214, about 0.06, which must not pull Q's 0.25 down.
    QTest::newRow("Shift+Q and the stick less far") << "Shift Q"
                                                    << "RightStickX=-8000"
                                                    << "SlewLeft=25";
    // Raising and lowering are separate controls, so opposite asks stand side by side and do not
    // cancel here.
    QTest::newRow("R and the stick the other way") << "R"
                                                   << "RightStickY=-32767"
                                                   << "BoomUp=100 BoomDown=100";
    // The left stick at rest must leave the steering that A asks for as it is.
    QTest::newRow("a key beside a stick") << "A"
                                          << "RightTrigger=32767"
                                          << "SteerLeft=100 JibUp=100";
    // The buttons' commands are no held controls.
    QTest::newRow("command buttons") << ""
                                     << "ButtonY=32767 ButtonStart=32767 ButtonBack=32767 ButtonX=32767"
                                     << "";
}

// The keys fill first, as the run does, and the pad raises over them.
void PadControlsTest::partsReachTheirControls()
{
    QFETCH(QString, keys);
    QFETCH(QString, pad);
    QFETCH(QString, expected);
    KeyboardControls keyboard;
    // A word other than Shift counts by its first character, whose code is Qt's key code for a
    // capital letter: "Q" is 0x51, as is Qt::Key_Q. The binding found is used directly, so a row
    // may name only keys that have one.
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        keyboard.press(bindingOf(key == QLatin1String("Shift") ? int(Qt::Key_Shift) : int(key.at(0).unicode()), false)
                           ->control);
    PadControls controls;
    controls.update(padState(pad));
    ControlValues values;
    keyboard.fill(values);
    controls.fill(values);
    QCOMPARE(asked(values), expected);
}

void PadControlsTest::buttonsRunTheirCommandOncePerPress_data()
{
    // One text per frame; the expected list needs exactly one entry for each of them.
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a press") << QStringList{"ButtonStart=32767"} << QStringList{"Pause"};
    // Only going from released to held gives the command, so the second and third frames give
    // none.
    QTest::newRow("held over frames") << QStringList{"ButtonY=32767", "ButtonY=32767", "ButtonY=32767"}
                                      << QStringList{"NewYard", "", ""};
    // The empty state is a frame with the button released, after which the next press counts
    // again.
    QTest::newRow("pressed again") << QStringList{"ButtonBack=32767", "", "ButtonBack=32767"}
                                   << QStringList{"Help", "", "Help"};
    // The commands come in the pad's own order, Pause first, although the row names ButtonX first.
    QTest::newRow("two at once") << QStringList{"ButtonX=32767 ButtonStart=32767"}
                                 << QStringList{"Pause SavePicture"};
    // One empty text and not an empty list, since a frame without commands still adds its entry.
    QTest::newRow("sticks and the D-pad run none") << QStringList{"LeftStickY=-32767 DPadLeft=32767"}
                                                   << QStringList{""};
}

void PadControlsTest::buttonsRunTheirCommandOncePerPress()
{
    QFETCH(QStringList, states);
    QFETCH(QStringList, expected);
    // One object goes through all the states, because a press is told from a held button by the
    // state before. A new object for each state would report a held button every time.
    PadControls pad;
    QStringList seen;
    for (const QString &state : states) {
        pad.update(padState(state));
        // Read after each update, since the next one replaces the commands.
        seen << commands(pad);
    }
    QCOMPARE(seen, expected);
}

QTEST_APPLESS_MAIN(PadControlsTest)
#include "PadControlsTest.moc"
