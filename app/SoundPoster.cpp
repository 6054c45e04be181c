/*
 * Each public call stores its change, then posts the whole sound scene at once, without waiting
 * for the next frame.
 */
#include "app/SoundPoster.h"

#include "devices/AudioOutput.h"

void SoundPoster::setOutput(AudioOutput *output)
{
    m_output = output;
    post();
}

void SoundPoster::frameRan(Scene &scene)
{
    m_sound.listen(scene);
    post();
}

void SoundPoster::setPaused(bool paused)
{
    m_sound.setPaused(paused);
    post();
}

void SoundPoster::setSound(bool muted, int volume)
{
    m_sound.setMuted(muted);
    // Divided as floats: 50 gives 0.5, where whole numbers would give 0.
    m_sound.setVolume(float(volume) / 100.0f);
    post();
}

void SoundPoster::post()
{
    if (m_output)
        m_output->post(m_sound.scene());
}
