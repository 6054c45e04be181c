#include "app/InputRouter.h"

#include "devices/Gamepad.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

namespace {

// The platform's standard shortcuts reach their commands whatever keys the
// platform binds them to.
std::optional<Control> standardCommand(const QKeyEvent &event)
{
    if (event.matches(QKeySequence::Quit))
        return Control::Quit;
    if (event.matches(QKeySequence::New))
        return Control::NewYard;
    if (event.matches(QKeySequence::FullScreen))
        return Control::FullScreen;
    if (event.matches(QKeySequence::Save))
        return Control::SavePicture;
    if (event.matches(QKeySequence::Preferences))
        return Control::Preferences;
    return std::nullopt;
}

// Alt and the logo key make a chord that belongs to the desktop; Shift is a
// key of its own.
bool isDesktopChord(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers chords = event.modifiers() & (Qt::AltModifier | Qt::MetaModifier);
    return chords != Qt::NoModifier;
}

bool withCtrl(const QKeyEvent &event)
{
    return event.modifiers().testFlag(Qt::ControlModifier);
}

KeyPlace placeOf(const QKeyEvent &event)
{
    return KeyPlace(event.nativeScanCode());
}

} // namespace

InputRouter::InputRouter(QWidget &view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_pad(std::make_unique<Gamepad>())
{
    // Without SDL the keyboard still plays; without a controller plugged
    // in there is nothing to tell.
    if (!m_pad->isRunning())
        qWarning().noquote() << tr("Game controllers cannot be used: %1").arg(m_pad->error());
    m_view.installEventFilter(this);
}

InputRouter::~InputRouter()
{
    m_view.removeEventFilter(this);
}

void InputRouter::bind(Control control, const ActionMap::Keys &keys)
{
    m_actions.bind(control, keys);
    emit actionsChanged();
}

void InputRouter::restoreDefaults()
{
    m_actions.restoreDefaults();
    emit actionsChanged();
}

bool InputRouter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        keyPressed(static_cast<const QKeyEvent &>(*event));
        return true;
    case QEvent::KeyRelease:
        keyReleased(static_cast<const QKeyEvent &>(*event));
        return true;
    case QEvent::FocusOut:
        focusLost();
        break;
    case QEvent::MouseButtonPress:
        mousePressed(static_cast<const QMouseEvent &>(*event));
        break;
    case QEvent::MouseMove:
        mouseMoved(static_cast<const QMouseEvent &>(*event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleased(static_cast<const QMouseEvent &>(*event));
        return true;
    case QEvent::Wheel:
        wheelTurned(static_cast<QWheelEvent &>(*event));
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

std::optional<Control> InputRouter::actionFor(const QKeyEvent &event) const
{
    if (const std::optional<Control> standard = standardCommand(event))
        return standard;
    if (isDesktopChord(event))
        return std::nullopt;
    return m_actions.actionAt(placeOf(event), event.key(), withCtrl(event));
}

// Commands act once per press: a key held down repeats nothing. A held
// key's auto-repeat keeps it held.
void InputRouter::keyPressed(const QKeyEvent &event)
{
    const std::optional<Control> action = actionFor(event);
    if (!action || event.isAutoRepeat())
        return;
    if (kindOf(*action) == ControlKind::Command) {
        command(*action);
        return;
    }
    if (m_heldCount == mostHeldKeys)
        return;
    const bool alreadyHeld = std::any_of(m_heldKeys.begin(), m_heldKeys.begin() + std::ptrdiff_t(m_heldCount),
                                         [action](const HeldKey &held) { return held.control == *action; });
    m_heldKeys[m_heldCount++] = {placeOf(event), event.key(), *action};
    if (!alreadyHeld)
        m_keys.press(*action);
}

// A key lets go of what it pressed, whatever chord keys are down by then;
// the action goes once the last of its keys is let go.
void InputRouter::keyReleased(const QKeyEvent &event)
{
    if (event.isAutoRepeat())
        return;
    const KeyPlace place = placeOf(event);
    const auto begin = m_heldKeys.begin();
    const auto end = begin + std::ptrdiff_t(m_heldCount);
    const auto found = std::find_if(begin, end, [&event, place](const HeldKey &held) {
        return place != keyplace::none ? held.place == place : held.key == event.key();
    });
    if (found == end)
        return;
    const Control control = found->control;
    std::copy(found + 1, end, found);
    --m_heldCount;
    const bool stillHeld = std::any_of(begin, begin + std::ptrdiff_t(m_heldCount),
                                       [control](const HeldKey &held) { return held.control == control; });
    if (!stillHeld)
        m_keys.release(control);
}

void InputRouter::command(Control command)
{
    m_commands.add(command);
    emit commandPressed(command);
}

// A key released while another window has the keyboard never reaches the
// view, so losing the keyboard releases every key.
void InputRouter::focusLost()
{
    m_keys.releaseAll();
    m_heldCount = 0;
    m_camera.endFrame();
    m_dragButton = Qt::NoButton;
}

// The left button turns the camera around its target, the right and the
// middle one move the target along the ground; only the button that started
// a drag drives it.
void InputRouter::mousePressed(const QMouseEvent &event)
{
    const Qt::MouseButton button = event.button();
    if (m_dragButton == Qt::NoButton
        && (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)) {
        m_dragButton = button;
        m_lastMouse = event.position();
    }
}

void InputRouter::mouseMoved(const QMouseEvent &event)
{
    const int height = m_view.height();
    if (m_dragButton == Qt::NoButton || height <= 0)
        return;
    // In view heights, right and up positive.
    const QPointF moved = (event.position() - m_lastMouse) / qreal(height);
    m_lastMouse = event.position();
    if (m_dragButton == Qt::LeftButton)
        m_camera.drag(float(moved.x()), float(-moved.y()));
    else
        m_camera.pan(float(moved.x()), float(-moved.y()));
}

void InputRouter::mouseReleased(const QMouseEvent &event)
{
    if (event.button() == m_dragButton)
        m_dragButton = Qt::NoButton;
}

// A wheel notch is 120 eighths of a degree; a touchpad sends parts of it.
void InputRouter::wheelTurned(QWheelEvent &event)
{
    constexpr float eighthsPerNotch = 120.0f;
    m_camera.wheel(float(event.angleDelta().y()) / eighthsPerNotch);
    event.accept();
}

// A button's command may build a new yard, so it runs before the frame, not
// inside it.
void InputRouter::readDevices()
{
    m_padControls.update(m_pad->read());
    for (const Control pressed : m_padControls)
        command(pressed);
}

// The keyboard fills first; the pad raises over it, so that keys and pad
// together ask for the stronger of the two.
Input InputRouter::takeFrame(int frameMs)
{
    Input input;
    input.frameMs = frameMs;
    m_keys.fill(input.controls);
    m_padControls.fill(input.controls);
    input.camera = m_camera;
    input.commands = m_commands;
    m_commands.clear();
    skipFrame();
    return input;
}

void InputRouter::skipFrame()
{
    m_keys.endFrame();
    m_camera.endFrame();
}
