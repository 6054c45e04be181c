#include "devices/Gamepad.h"

#include <SDL.h>

#include <vector>

namespace {

// Where each part of the layout is on SDL's controller.
struct SdlPart
{
    PadPart part;
    bool isAxis;
    int sdl;
};

constexpr SdlPart sdlParts[] = {
    {PadPart::LeftStickX, true, SDL_CONTROLLER_AXIS_LEFTX},
    {PadPart::LeftStickY, true, SDL_CONTROLLER_AXIS_LEFTY},
    {PadPart::RightStickX, true, SDL_CONTROLLER_AXIS_RIGHTX},
    {PadPart::RightStickY, true, SDL_CONTROLLER_AXIS_RIGHTY},
    {PadPart::LeftTrigger, true, SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {PadPart::RightTrigger, true, SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
    {PadPart::ButtonA, false, SDL_CONTROLLER_BUTTON_A},
    {PadPart::ButtonB, false, SDL_CONTROLLER_BUTTON_B},
    {PadPart::ButtonX, false, SDL_CONTROLLER_BUTTON_X},
    {PadPart::ButtonY, false, SDL_CONTROLLER_BUTTON_Y},
    {PadPart::ButtonBack, false, SDL_CONTROLLER_BUTTON_BACK},
    {PadPart::ButtonStart, false, SDL_CONTROLLER_BUTTON_START},
    {PadPart::DPadUp, false, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadPart::DPadDown, false, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadPart::DPadLeft, false, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadPart::DPadRight, false, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};
static_assert(std::size(sdlParts) == padPartCount);

// A button held reads as a stick pushed all the way.
constexpr std::int16_t buttonHeld = 32767;

} // namespace

struct Gamepad::Controllers
{
    std::vector<SDL_GameController *> open;

    void take(int deviceIndex)
    {
        if (!SDL_IsGameController(deviceIndex))
            return;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
        for (SDL_GameController *controller : open) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id)
                return;
        }
        if (SDL_GameController *controller = SDL_GameControllerOpen(deviceIndex))
            open.push_back(controller);
    }

    // Gone from SDL's list, with or without its event.
    void letGo(SDL_JoystickID id)
    {
        for (auto it = open.begin(); it != open.end();) {
            SDL_Joystick *joystick = SDL_GameControllerGetJoystick(*it);
            if (!SDL_GameControllerGetAttached(*it) || SDL_JoystickInstanceID(joystick) == id) {
                SDL_GameControllerClose(*it);
                it = open.erase(it);
            } else {
                ++it;
            }
        }
    }
};

Gamepad::Gamepad()
    : m_sdl(SdlSubsystem::GameControllers)
    , m_controllers(std::make_unique<Controllers>())
{
}

Gamepad::~Gamepad()
{
    for (SDL_GameController *controller : m_controllers->open)
        SDL_GameControllerClose(controller);
}

// SDL tells of controllers plugged in, those present at start included, and
// unplugged through its event queue. The rest of what the controllers post
// there is never read, so it is thrown away each time and never fills the
// queue; whatever else SDL posts is left to its readers.
PadState Gamepad::read()
{
    PadState state;
    if (!isRunning())
        return state;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED) > 0) {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            m_controllers->take(event.cdevice.which);
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            m_controllers->letGo(event.cdevice.which);
    }
    SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1);
    m_controllers->letGo(-1);

    for (SDL_GameController *controller : m_controllers->open) {
        PadState one;
        for (const SdlPart &part : sdlParts) {
            if (part.isAxis) {
                one.set(part.part, SDL_GameControllerGetAxis(controller, SDL_GameControllerAxis(part.sdl)));
            } else {
                const bool held = SDL_GameControllerGetButton(controller, SDL_GameControllerButton(part.sdl)) != 0;
                one.set(part.part, held ? buttonHeld : std::int16_t(0));
            }
        }
        state.merge(one);
    }
    return state;
}

int Gamepad::count() const
{
    return int(m_controllers->open.size());
}
