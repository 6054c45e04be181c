/*
 * Opens the default output through SDL and feeds it from a callback on SDL's audio thread. The
 * constructor opens the device and starts the callback, which writes zeros until makeMixer
 * publishes a finished mixer through an atomic pointer. From then on, scenes handed to post travel
 * through m_post to the callback, which mixes the one it holds into each buffer. A frame counter,
 * advanced by the callback, lets the GUI thread read how far the output has come. Without a
 * device, makeMixer and post return at once.
 */
#include "devices/AudioOutput.h"

#include "sound/Mixer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The context must stay equal to the one in the QT_TRANSLATE_NOOP marks, or the lookup misses and
// the source text is shown.
QString text(const char *source)
{
    return QCoreApplication::translate("Sound", source);
}

// Where there is no sound card, the ALSA library prints a dozen lines of its
// own on standard error while SDL tries it; SDL's reason says the same in
// one. While SDL looks for the output, standard error goes nowhere.
class StandardErrorSilenced
{
public:
    StandardErrorSilenced()
    {
        // What is already buffered goes out to the real standard error before the descriptor
        // changes.
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirects only if the old descriptor could be saved, since otherwise it could not be put
        // back.
        if (m_saved >= 0 && nowhere >= 0)
            dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0)
            close(nowhere);
    }
    ~StandardErrorSilenced()
    {
        // Flushed while the descriptor still points at /dev/null, so that nothing buffered
        // meanwhile appears after the restore.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
    }
    StandardErrorSilenced(const StandardErrorSilenced &) = delete;
    StandardErrorSilenced &operator=(const StandardErrorSilenced &) = delete;

private:
    int m_saved = -1;
};

} // namespace

AudioOutput::AudioOutput(bool quiet)
    : m_log(qEnvironmentVariableIntValue("MAVLE_SOUND_LOG") == 1)
{
    {
        // The inner block ends before the warning below, so standard error is back when that is
        // printed.
        const StandardErrorSilenced silenced;
        open();
    }
    if (m_device == 0 && !quiet)
        qWarning().noquote() << text(QT_TRANSLATE_NOOP("Sound", "No sound: %1. The game runs silent.")).arg(m_error);
}

void AudioOutput::open()
{
    m_sdl = std::make_unique<SdlSubsystem>(SdlSubsystem::Audio);
    if (!m_sdl->isRunning()) {
        m_error = m_sdl->error();
        return;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = bufferFrames;
    wanted.callback = fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No change allowed: SDL converts from the mixer's format itself.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) {
        m_error = QString::fromUtf8(SDL_GetError());
        return;
    }
    m_obtainedRate = obtained.freq;
    m_obtainedFrames = obtained.samples;
    // SDL opens a device paused; fill is first called after this.
    SDL_PauseAudioDevice(m_device, 0);
}

// On the GUI thread, like everything that allocates: the audio thread takes
// the mixer once it is complete.
void AudioOutput::makeMixer()
{
    if (m_device == 0 || m_mixer)
        return;
    m_mixer = std::make_unique<Mixer>(sampleRate);
    // The release store pairs with the acquire load in fill: a thread that sees the pointer also
    // sees the mixer fully built.
    m_ready.store(m_mixer.get(), std::memory_order_release);
}

AudioOutput::~AudioOutput()
{
    // Closing ends the callbacks before the members that fill uses are destroyed. m_sdl, declared
    // first, goes last, so the audio part outlives its device.
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
}

void AudioOutput::post(const SoundScene &scene)
{
    if (m_device == 0)
        return;
    if (m_log)
        logShortSounds(scene);
    m_post.post(scene);
}

void AudioOutput::logShortSounds(const SoundScene &scene)
{
    // Read once, so all sounds started by one scene carry the same frame number.
    const std::uint64_t frames = framesMixed();
    for (const SoundRow &row : soundTable()) {
        if (row.kind == SoundRow::Shot && scene.starts[row.sound] != m_logged.starts[row.sound])
            qInfo().noquote() << QStringLiteral("Sound: %1 posted at frame %2").arg(QLatin1String(row.name)).arg(frames);
    }
    m_logged = scene;
}

// On SDL's audio thread: no lock waited for, no allocation, no call into Qt.
void AudioOutput::fill(void *output, std::uint8_t *stream, int length)
{
    AudioOutput &self = *static_cast<AudioOutput *>(output);
    self.m_post.take(self.m_playing);
    // A stereo frame is two 16-bit samples, 4 bytes: a length of 4096 gives 1024 frames.
    const int frames = length / int(2 * sizeof(std::int16_t));
    auto *samples = reinterpret_cast<std::int16_t *>(stream);
    if (Mixer *mixer = self.m_ready.load(std::memory_order_acquire))
        mixer->mix(self.m_playing, samples, frames);
    else
        std::fill(samples, samples + 2 * frames, std::int16_t(0));
    // Silence too: the count says where the output stands in time.
    self.m_framesMixed.fetch_add(std::uint64_t(frames), std::memory_order_relaxed);
}

QVector<QPair<QString, QString>> AudioOutput::facts() const
{
    QStringList drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        drivers << QString::fromUtf8(SDL_GetAudioDriver(i));
    const char *driver = m_sdl->isRunning() ? SDL_GetCurrentAudioDriver() : nullptr;
    QVector<QPair<QString, QString>> facts = {
        {text(QT_TRANSLATE_NOOP("Sound", "Audio drivers")), drivers.join(QLatin1String(", "))},
        {text(QT_TRANSLATE_NOOP("Sound", "Audio driver")),
         driver ? QString::fromUtf8(driver) : text(QT_TRANSLATE_NOOP("Sound", "none"))},
    };
    if (m_device == 0) {
        facts.append({text(QT_TRANSLATE_NOOP("Sound", "Audio output")), text(QT_TRANSLATE_NOOP("Sound", "none: %1")).arg(m_error)});
        return facts;
    }
    QStringList devices;
    // SDL gives -1 when it cannot list the devices; the loop then adds none, and the default is
    // named instead.
    for (int i = 0; i < SDL_GetNumAudioDevices(0); ++i)
        devices << QString::fromUtf8(SDL_GetAudioDeviceName(i, 0));
    facts.append({text(QT_TRANSLATE_NOOP("Sound", "Audio devices")),
                  devices.isEmpty() ? text(QT_TRANSLATE_NOOP("Sound", "the driver's default")) : devices.join(QLatin1String(", "))});
    facts.append({text(QT_TRANSLATE_NOOP("Sound", "Audio output")),
                  text(QT_TRANSLATE_NOOP("Sound", "%1 Hz, stereo, 16-bit, %2 frames a buffer"))
                      .arg(m_obtainedRate)
                      .arg(m_obtainedFrames)});
    return facts;
}
