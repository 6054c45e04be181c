#pragma once

#include "devices/SdlSubsystem.h"
#include "scene/PadControls.h"

#include <memory>

// The game controllers plugged in, read through SDL's game controller API
// beside Qt's event loop. Every controller is taken as it is plugged in,
// whenever that is, and let go as it is unplugged: what it held is then
// held no more. With none plugged in the state reads all at rest.
class Gamepad
{
public:
    Gamepad();
    ~Gamepad();

    Gamepad(const Gamepad &) = delete;
    Gamepad &operator=(const Gamepad &) = delete;

    // Whether SDL's game controllers started; if not, error() says why,
    // and read() always gives the state at rest.
    bool isRunning() const { return m_sdl.isRunning(); }
    const QString &error() const { return m_sdl.error(); }

    // Takes what SDL saw since the last call, controllers plugged in or
    // unplugged included, and gives the state of all of them as one. Once
    // per frame, on the GUI thread.
    PadState read();
    // How many controllers are taken, as of the last read().
    int count() const;

private:
    struct Controllers;

    SdlSubsystem m_sdl;
    std::unique_ptr<Controllers> m_controllers;
};
