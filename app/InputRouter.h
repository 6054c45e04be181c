#pragma once

#include "app/ActionMap.h"
#include "scene/Input.h"
#include "scene/KeyboardControls.h"
#include "scene/PadControls.h"

#include <QObject>
#include <QPointF>

#include <array>
#include <memory>

class Gamepad;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class QWidget;

// Turns everything the player does into one value per frame of the yard
// (Input): Qt's key and mouse events in the view, which it takes through an
// event filter, and the game controllers, which it reads once a frame. The
// keys reach actions through the action map; a held key holds its action
// until that very key is let go, whatever is bound meanwhile. A command
// (help, pause, new yard, ...) is told at once, once per press, and also
// goes into the next value, as a record of the frame it came before.
class InputRouter : public QObject
{
    Q_OBJECT

public:
    // Takes the view's keys, mouse and focus from now on.
    explicit InputRouter(QWidget &view, QObject *parent = nullptr);
    ~InputRouter() override;

    const ActionMap &actions() const { return m_actions; }
    // The action's keys from now on, or those bound at start for every
    // action; a key held meanwhile still lets go of what it pressed.
    void bind(Control control, const ActionMap::Keys &keys);
    void restoreDefaults();
    // The action that a key event reaches as the keys are now bound: the
    // platform's standard shortcuts first, then the action map; a chord
    // with Alt or the logo key reaches none.
    std::optional<Control> actionFor(const QKeyEvent &event) const;
    // The game controllers, read once a frame by readDevices().
    const Gamepad &gamepad() const { return *m_pad; }
    // The keyboard's controls as the next frame sees them.
    const KeyboardControls &keyboard() const { return m_keys; }

    // The game controllers' state for the next frame; their buttons'
    // commands are told here.
    void readDevices();
    // The value the next frame of the yard reads, its time as the clock
    // measured it; after it, the taps and the mouse's motion are spent and
    // the commands cleared.
    Input takeFrame(int frameMs);
    // A frame goes by without the yard (paused): the keys tapped meanwhile
    // reach no frame and the mouse's motion is let go; the commands wait
    // for the next frame of the yard.
    void skipFrame();
    // A command that came from elsewhere than a key or a button (a menu, a
    // test) goes into the next value as a key's would.
    void noteCommand(Control command) { m_commands.add(command); }
    // The active camera goes back to where it started.
    void homeCamera() { m_camera.home(); }

signals:
    // A command's key or button was pressed: it acts now.
    void commandPressed(Control command);
    // Some action's keys changed.
    void actionsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keyPressed(const QKeyEvent &event);
    void keyReleased(const QKeyEvent &event);
    void focusLost();
    void mousePressed(const QMouseEvent &event);
    void mouseMoved(const QMouseEvent &event);
    void mouseReleased(const QMouseEvent &event);
    void wheelTurned(QWheelEvent &event);
    void command(Control command);

    // A key that holds an action: where it sits or what it types, and the
    // action it pressed.
    struct HeldKey
    {
        KeyPlace place = keyplace::none;
        int key = 0;
        Control control = Control::Drive;
    };
    static constexpr std::size_t mostHeldKeys = 16;

    QWidget &m_view;
    ActionMap m_actions;
    KeyboardControls m_keys;
    std::array<HeldKey, mostHeldKeys> m_heldKeys{};
    std::size_t m_heldCount = 0;
    std::unique_ptr<Gamepad> m_pad;
    PadControls m_padControls;
    CameraMotion m_camera;
    Commands m_commands;
    // The mouse button that drags, and where the mouse last was.
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPointF m_lastMouse;
};
