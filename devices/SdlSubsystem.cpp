/*
 * Counts only the parts that started, so whichever constructor or destructor leaves none running
 * also shuts SDL down whole.
 */
#include "devices/SdlSubsystem.h"

#include <SDL.h>

static_assert(SdlSubsystem::GameControllers == SDL_INIT_GAMECONTROLLER);
static_assert(SdlSubsystem::Audio == SDL_INIT_AUDIO);

namespace {

// How many parts are running, on the GUI thread only.
int runningParts = 0;

} // namespace

SdlSubsystem::SdlSubsystem(Part part)
    : m_part(part)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(m_part) == 0) {
        m_running = true;
        ++runningParts;
    } else {
        // Copied before SDL_Quit, since the text is SDL's own and later calls may overwrite it.
        m_error = QString::fromUtf8(SDL_GetError());
        if (runningParts == 0)
            SDL_Quit();
    }
}

SdlSubsystem::~SdlSubsystem()
{
    // A failed start was never counted, so it must not lower the count.
    if (!m_running)
        return;
    SDL_QuitSubSystem(m_part);
    if (--runningParts == 0)
        SDL_Quit();
}
