#pragma once

#include "devices/SdlSubsystem.h"
#include "sound/SoundPost.h"
#include "sound/SoundScene.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <memory>

class Mixer;

// The yard's sound on the desktop's audio output, through SDL's audio alone.
// SDL calls the mixer on its own audio thread for every buffer; the GUI
// thread only posts the latest SoundScene, and neither waits on the other.
//
// Where there is no audio device or server, the output says so once, in one
// line with SDL's reason, and stays silent for the run: nothing is tried
// again, and posting costs no more than a copy.
class AudioOutput
{
public:
    // The format the mixer writes: SDL converts it where the device wants
    // another.
    static constexpr int sampleRate = 48000;
    // 21 ms a buffer: SDL's thread wakes 47 times a second, and a short
    // sound is heard within two buffers of its frame.
    static constexpr int bufferFrames = 1024;

    // Opens the default output and starts playing silence until the mixer
    // is made and the first scene is posted. With quiet, a failure is only
    // kept in error(), not printed.
    explicit AudioOutput(bool quiet = false);
    ~AudioOutput();

    // Makes the mixer, once: it measures every sound as it is made, some
    // 45 ms of work that the program does once its first picture is shown,
    // not before. Nothing is mixed until then.
    void makeMixer();

    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    bool isPlaying() const { return m_device != 0; }
    // Why there is no sound, in SDL's words.
    const QString &error() const { return m_error; }

    // From the GUI thread, after each frame of the yard.
    void post(const SoundScene &scene);

    // How many stereo frames the audio thread has mixed so far: where the
    // output stands in time, counted in samples of sampleRate.
    std::uint64_t framesMixed() const { return m_framesMixed.load(std::memory_order_relaxed); }

    // What was found, one name and value a line: the driver, the device, the
    // format.
    QVector<QPair<QString, QString>> facts() const;

private:
    // Starts SDL's audio and opens the default output with the mixer's
    // format; on failure, keeps SDL's reason.
    void open();
    static void fill(void *output, std::uint8_t *stream, int length);
    // With MAVLE_SOUND_LOG=1, a line for every short sound posted, with where
    // the output stood.
    void logShortSounds(const SoundScene &scene);

    // Started while standard error is silenced: see open().
    std::unique_ptr<SdlSubsystem> m_sdl;
    std::uint32_t m_device = 0;
    QString m_error;
    int m_obtainedRate = 0;
    int m_obtainedFrames = 0;
    std::unique_ptr<Mixer> m_mixer;
    // The mixer for the audio thread, once it is complete; silence before.
    std::atomic<Mixer *> m_ready{nullptr};
    SoundPost m_post;
    // The audio thread's own copy of the scene it mixes.
    SoundScene m_playing;
    std::atomic<std::uint64_t> m_framesMixed{0};
    bool m_log = false;
    SoundScene m_logged;
};
