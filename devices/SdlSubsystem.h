#pragma once

#include <QString>

#include <cstdint>

// One part of SDL (its game controllers, its audio) started for as long as
// this object lives. SDL's video is never started: Qt owns the windows and
// the event loop, and SDL only reads devices beside it.
//
// SDL would install handlers for SIGINT and SIGTERM that turn them into its
// own quit events, which nobody here reads: Ctrl+C and a plain kill would no
// longer end the program. Every part is started without them.
//
// SDL counts its parts itself; the last object to go also shuts SDL down, so
// that nothing of it is left at exit.
class SdlSubsystem
{
public:
    enum Part : std::uint32_t {
        GameControllers = 0x00002000u, // SDL_INIT_GAMECONTROLLER
        Audio = 0x00000010u,           // SDL_INIT_AUDIO
    };

    explicit SdlSubsystem(Part part);
    ~SdlSubsystem();

    SdlSubsystem(const SdlSubsystem &) = delete;
    SdlSubsystem &operator=(const SdlSubsystem &) = delete;

    // Whether the part started; if not, error() says SDL's reason.
    bool isRunning() const { return m_running; }
    const QString &error() const { return m_error; }

private:
    Part m_part;
    bool m_running = false;
    QString m_error;
};
