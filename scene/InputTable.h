#pragma once

#include <QCoreApplication>
#include <QString>
#include <Qt>
#include <QtGlobal>

#include <cstddef>

// Every input the program answers, in one place: the actions (controls),
// the keys and mouse actions bound to them at start, and the rows that tell
// people about them. The crane, the yard and the cameras read their
// controls' values (ControlValues); the run's input router maps key events
// through the bindings as they stand (ActionMap, which starts from the
// table's), and the key help, `mavle --help`, the README and the manual list
// the rows, in their order, with the keys bound.
enum class Control {
    // Held keys that the yard's frame reads.
    Drive,
    SteerLeft,
    SteerRight,
    SlewLeft,
    SlewRight,
    BoomUp,
    BoomDown,
    JibUp,
    JibDown,
    OverviewCamera,
    FrontCamera,
    ChaseCamera,
    // Held keys that move the active camera while held.
    OrbitLeft,
    OrbitRight,
    OrbitUp,
    OrbitDown,
    ZoomIn,
    ZoomOut,
    // Held with the crane's keys: the crane moves at a quarter of their rate.
    Steady,
    // Commands of the view: once per press, never on auto-repeat.
    CameraHome,
    Guide,
    Help,
    Pause,
    NewYard,
    SavePicture,
    FullScreen,
    LeaveFullScreen,
    Quit,
    Mute,
    Preferences,
    // The mouse, in the view.
    DragOrbit,
    DragPan,
    WheelZoom,
};

// How many controls there are, for whatever keeps one entry per control: the
// last control's number and one, so WheelZoom must stay last.
inline constexpr std::size_t controlCount = std::size_t(Control::WheelZoom) + 1;

// How a control is reached.
enum class ControlKind {
    // Held: the yard's frame reads it as a held key.
    YardKey,
    // Held: the active camera moves while it is held.
    CameraKey,
    // Held: changes what the crane's held keys ask for.
    Modifier,
    // Pressed: the view acts once per press.
    Command,
    Mouse,
};

// Where a key sits on the keyboard, whatever its layout prints on it: the
// keyboard's own code for the key (an X and Wayland key code, the Linux
// input code plus 8), as the platform hands it with every key event. 0 where
// a key is read by what it types.
using KeyPlace = int;

// The places of the keys that the crane's keys, Shift and the camera keys 1
// to 3 sit on, named after what a US keyboard prints there.
namespace keyplace {
inline constexpr KeyPlace none = 0;
inline constexpr KeyPlace digit1 = 10;
inline constexpr KeyPlace digit2 = 11;
inline constexpr KeyPlace digit3 = 12;
inline constexpr KeyPlace q = 24;
inline constexpr KeyPlace w = 25;
inline constexpr KeyPlace e = 26;
inline constexpr KeyPlace r = 27;
inline constexpr KeyPlace t = 28;
inline constexpr KeyPlace a = 38;
inline constexpr KeyPlace d = 40;
inline constexpr KeyPlace f = 41;
inline constexpr KeyPlace g = 42;
inline constexpr KeyPlace leftShift = 50;
inline constexpr KeyPlace rightShift = 62;
} // namespace keyplace

// The fields read in the order the table below gives them, which costs a
// few bytes of padding in a table of some forty rows.
// NOLINTNEXTLINE(clang-analyzer-optin.performance.Padding)
struct KeyBinding
{
    Control control;
    ControlKind kind;
    // A Qt key code: what the key types on a US keyboard. Ctrl must be held
    // with it where ctrl says so, and no other chord key may be.
    int key;
    bool ctrl;
    // Where the key sits, for the keys held by their place (the crane's,
    // Shift and the cameras'); keyplace::none for those read by what they
    // type (the commands, the arrows, + and -), as desktop shortcuts are.
    KeyPlace place = keyplace::none;
    // A second key for the same thing that the lists do not show: = for +,
    // which is + without Shift on many layouts; the right Shift key.
    bool alias = false;
};

// The keys as they are bound at start, until the player binds others. A key
// may appear more than once for one control. The first binding of a control
// is the one its code reads.
// clang-format off
inline constexpr KeyBinding keyBindings[] = {
    {Control::Drive, ControlKind::YardKey, Qt::Key_W, false, keyplace::w},
    {Control::SteerLeft, ControlKind::YardKey, Qt::Key_A, false, keyplace::a},
    {Control::SteerRight, ControlKind::YardKey, Qt::Key_D, false, keyplace::d},
    {Control::SlewLeft, ControlKind::YardKey, Qt::Key_Q, false, keyplace::q},
    {Control::SlewRight, ControlKind::YardKey, Qt::Key_E, false, keyplace::e},
    {Control::BoomUp, ControlKind::YardKey, Qt::Key_R, false, keyplace::r},
    {Control::BoomDown, ControlKind::YardKey, Qt::Key_F, false, keyplace::f},
    {Control::JibUp, ControlKind::YardKey, Qt::Key_T, false, keyplace::t},
    {Control::JibDown, ControlKind::YardKey, Qt::Key_G, false, keyplace::g},
    {Control::OverviewCamera, ControlKind::YardKey, Qt::Key_1, false, keyplace::digit1},
    {Control::FrontCamera, ControlKind::YardKey, Qt::Key_2, false, keyplace::digit2},
    {Control::ChaseCamera, ControlKind::YardKey, Qt::Key_3, false, keyplace::digit3},
    {Control::OrbitLeft, ControlKind::CameraKey, Qt::Key_Left, false},
    {Control::OrbitRight, ControlKind::CameraKey, Qt::Key_Right, false},
    {Control::OrbitUp, ControlKind::CameraKey, Qt::Key_Up, false},
    {Control::OrbitDown, ControlKind::CameraKey, Qt::Key_Down, false},
    {Control::ZoomIn, ControlKind::CameraKey, Qt::Key_Plus, false},
    {Control::ZoomIn, ControlKind::CameraKey, Qt::Key_Equal, false, keyplace::none, true},
    {Control::ZoomOut, ControlKind::CameraKey, Qt::Key_Minus, false},
    {Control::Steady, ControlKind::Modifier, Qt::Key_Shift, false, keyplace::leftShift},
    {Control::Steady, ControlKind::Modifier, Qt::Key_Shift, false, keyplace::rightShift, true},
    {Control::CameraHome, ControlKind::Command, Qt::Key_Home, false},
    {Control::Guide, ControlKind::Command, Qt::Key_H, false},
    {Control::Help, ControlKind::Command, Qt::Key_F1, false},
    {Control::Pause, ControlKind::Command, Qt::Key_P, false},
    {Control::NewYard, ControlKind::Command, Qt::Key_N, true},
    {Control::SavePicture, ControlKind::Command, Qt::Key_Print, false},
    {Control::SavePicture, ControlKind::Command, Qt::Key_S, true},
    {Control::FullScreen, ControlKind::Command, Qt::Key_F11, false},
    {Control::LeaveFullScreen, ControlKind::Command, Qt::Key_Escape, false},
    {Control::Quit, ControlKind::Command, Qt::Key_Q, true},
    {Control::Mute, ControlKind::Command, Qt::Key_M, false},
    {Control::Preferences, ControlKind::Command, Qt::Key_Comma, true},
};
// clang-format on

// How a control is reached, as the table says.
constexpr ControlKind kindOf(Control control)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.control == control)
            return binding.kind;
    }
    return ControlKind::Mouse;
}

// Whether the keys of a control are held by their place on the keyboard.
constexpr bool goesByPlace(Control control)
{
    const ControlKind kind = kindOf(control);
    return kind == ControlKind::YardKey || kind == ControlKind::Modifier;
}

// A control's first binding, or null for one that no key reaches.
constexpr const KeyBinding *bindingFor(Control control)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.control == control)
            return &binding;
    }
    return nullptr;
}

// The key code that a control reads: its first binding's. It reads the
// table itself rather than through a pointer, which the sanitizers' checks
// would keep from being a constant.
constexpr int keyOf(Control control)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.control == control)
            return binding.key;
    }
    return 0;
}

// The controls that move the crane, whose rates Shift (Control::Steady)
// takes down to a quarter; the cameras' keys choose rather than move.
constexpr bool movesTheCrane(Control control)
{
    return control >= Control::Drive && control <= Control::JibDown;
}

// The binding that a key with Ctrl held or not reaches, or null.
constexpr const KeyBinding *bindingOf(int key, bool ctrl)
{
    for (const KeyBinding &binding : keyBindings) {
        if (binding.key == key && binding.ctrl == ctrl)
            return &binding;
    }
    return nullptr;
}

// The parts of a game controller, laid out as SDL's game controller API
// names them on any pad: two sticks and two triggers, the four face buttons
// (A at the bottom, Y at the top), Back and Start, and the D-pad.
enum class PadPart {
    LeftStickX,
    LeftStickY,
    RightStickX,
    RightStickY,
    LeftTrigger,
    RightTrigger,
    ButtonA,
    ButtonB,
    ButtonX,
    ButtonY,
    ButtonBack,
    ButtonStart,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
};

inline constexpr std::size_t padPartCount = std::size_t(PadPart::DPadRight) + 1;

// A stick's axis reaches a control on one side of its middle: a stick reads
// right and down positive, so that up is the negative side of its y axis.
// Triggers and buttons only have the positive side.
struct PadBinding
{
    Control control;
    PadPart part;
    int side;
};

// The layout, as a crane's levers would have it: the left stick drives and
// steers (there is no reverse, so pulling it back does nothing), the right
// stick slews and works the boom as a lever does (push to lower, pull to
// raise), the triggers the jib, the D-pad chooses the camera; the commands
// a player needs mid-game sit on buttons. A stick asks for as much of its
// control as it is pushed, the buttons for all of it.
inline constexpr PadBinding padBindings[] = {
    {Control::Drive, PadPart::LeftStickY, -1},
    {Control::SteerLeft, PadPart::LeftStickX, -1},
    {Control::SteerRight, PadPart::LeftStickX, +1},
    {Control::SlewLeft, PadPart::RightStickX, -1},
    {Control::SlewRight, PadPart::RightStickX, +1},
    {Control::BoomDown, PadPart::RightStickY, -1},
    {Control::BoomUp, PadPart::RightStickY, +1},
    {Control::JibUp, PadPart::RightTrigger, +1},
    {Control::JibDown, PadPart::LeftTrigger, +1},
    {Control::OverviewCamera, PadPart::DPadLeft, +1},
    {Control::FrontCamera, PadPart::DPadUp, +1},
    {Control::ChaseCamera, PadPart::DPadRight, +1},
    {Control::Help, PadPart::ButtonBack, +1},
    {Control::Pause, PadPart::ButtonStart, +1},
    {Control::NewYard, PadPart::ButtonY, +1},
    {Control::SavePicture, PadPart::ButtonX, +1},
};

// The rows for people, in the order every list shows them: the controls a
// row tells about and what they do. The keys come from the bindings as they
// stand (ActionMap), so that a key bound elsewhere shows where it is; a
// group's name stands for its keys while they are the ones bound at start
// (the four arrows). The words are short because the key help covers the
// yard while it is shown; the manual says the same in fuller words. The
// texts are translated in the context "Controls" (see controlText()).
struct ControlRow
{
    const char *action;
    // The controls the row tells about, the keys' first, the mouse's last.
    Control controls[5];
    std::size_t count;
    const char *group = nullptr;
};

// clang-format off
inline constexpr ControlRow controlRows[] = {
    {QT_TRANSLATE_NOOP("Controls", "drive"), {Control::Drive}, 1},
    {QT_TRANSLATE_NOOP("Controls", "steer"), {Control::SteerLeft, Control::SteerRight}, 2},
    {QT_TRANSLATE_NOOP("Controls", "turn the upper part"), {Control::SlewLeft, Control::SlewRight}, 2},
    {QT_TRANSLATE_NOOP("Controls", "boom up / down"), {Control::BoomUp, Control::BoomDown}, 2},
    {QT_TRANSLATE_NOOP("Controls", "jib up / down"), {Control::JibUp, Control::JibDown}, 2},
    {QT_TRANSLATE_NOOP("Controls", "crane keys at 1/4 rate"), {Control::Steady}, 1},
    {QT_TRANSLATE_NOOP("Controls", "cameras"), {Control::OverviewCamera, Control::FrontCamera, Control::ChaseCamera}, 3},
    {QT_TRANSLATE_NOOP("Controls", "turn the view"),
     {Control::OrbitLeft, Control::OrbitRight, Control::OrbitUp, Control::OrbitDown, Control::DragOrbit}, 5,
     QT_TRANSLATE_NOOP("Controls", "Arrows")},
    {QT_TRANSLATE_NOOP("Controls", "zoom"), {Control::ZoomIn, Control::ZoomOut, Control::WheelZoom}, 3},
    {QT_TRANSLATE_NOOP("Controls", "move the view"), {Control::DragPan}, 1},
    {QT_TRANSLATE_NOOP("Controls", "view back"), {Control::CameraHome}, 1},
    {QT_TRANSLATE_NOOP("Controls", "hook guide"), {Control::Guide}, 1},
    {QT_TRANSLATE_NOOP("Controls", "key help"), {Control::Help}, 1},
    {QT_TRANSLATE_NOOP("Controls", "pause"), {Control::Pause}, 1},
    {QT_TRANSLATE_NOOP("Controls", "sound on / off"), {Control::Mute}, 1},
    {QT_TRANSLATE_NOOP("Controls", "new yard"), {Control::NewYard}, 1},
    {QT_TRANSLATE_NOOP("Controls", "save picture"), {Control::SavePicture}, 1},
    {QT_TRANSLATE_NOOP("Controls", "full screen"), {Control::FullScreen, Control::LeaveFullScreen}, 2},
    {QT_TRANSLATE_NOOP("Controls", "preferences"), {Control::Preferences}, 1},
    {QT_TRANSLATE_NOOP("Controls", "quit"), {Control::Quit}, 1},
};
// clang-format on

// What the mouse's controls are called in the lists.
constexpr const char *mouseName(Control control)
{
    switch (control) {
    case Control::DragOrbit:
        return QT_TRANSLATE_NOOP("Controls", "drag");
    case Control::WheelZoom:
        return QT_TRANSLATE_NOOP("Controls", "wheel");
    case Control::DragPan:
        return QT_TRANSLATE_NOOP("Controls", "Right drag");
    default:
        return nullptr;
    }
}

// The game controller's rows for people, in the same words as the keys':
// the pad's part and what it does.
struct PadRow
{
    const char *parts;
    const char *action;
};

// clang-format off
inline constexpr PadRow padRows[] = {
    {QT_TRANSLATE_NOOP("Controls", "Left stick"), QT_TRANSLATE_NOOP("Controls", "drive (up) / steer")},
    {QT_TRANSLATE_NOOP("Controls", "Right stick"), QT_TRANSLATE_NOOP("Controls", "turn / boom (push: down)")},
    {QT_TRANSLATE_NOOP("Controls", "RT / LT"), QT_TRANSLATE_NOOP("Controls", "jib up / down")},
    {QT_TRANSLATE_NOOP("Controls", "D-pad left / up / right"), QT_TRANSLATE_NOOP("Controls", "cameras")},
    {QT_TRANSLATE_NOOP("Controls", "Back"), QT_TRANSLATE_NOOP("Controls", "key help")},
    {QT_TRANSLATE_NOOP("Controls", "Start"), QT_TRANSLATE_NOOP("Controls", "pause")},
    {QT_TRANSLATE_NOOP("Controls", "Y"), QT_TRANSLATE_NOOP("Controls", "new yard")},
    {QT_TRANSLATE_NOOP("Controls", "X"), QT_TRANSLATE_NOOP("Controls", "save picture")},
};
// clang-format on

// A row's words as people read them.
inline QString controlText(const char *source)
{
    return QCoreApplication::translate("Controls", source);
}
