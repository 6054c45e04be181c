#pragma once

#include "app/YardSound.h"

class AudioOutput;
class Scene;

// The yard's sound on its way out: after each frame of the yard it has the
// yard heard (YardSound) and posts what it sounds like, with the pause, the
// mute and the volume, to the audio output. Without an output the run is
// silent and nothing is posted.
class SoundPoster
{
public:
    // The output must outlive the poster; null for none.
    void setOutput(AudioOutput *output);

    // After each frame of the yard.
    void frameRan(Scene &scene);
    // A paused yard is silent; the mute and the volume (0 to 100) are the
    // player's.
    void setPaused(bool paused);
    void setSound(bool muted, int volume);

    const SoundScene &scene() const { return m_sound.scene(); }

private:
    void post();

    AudioOutput *m_output = nullptr;
    YardSound m_sound;
};
