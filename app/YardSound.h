#pragma once

#include "sound/SoundScene.h"

class Scene;

// What the yard sounds like after each frame, read from the yard's events and
// where its machines and its active camera stand: the value the run posts to
// the audio output. It outlives the yards, so that the short sounds' counts
// only ever go up, also across a new yard.
class YardSound
{
public:
    // After each frame of the yard.
    void listen(Scene &scene);

    void setPaused(bool paused) { m_scene.paused = paused; }
    void setMuted(bool muted) { m_scene.muted = muted; }
    // From 0 to 1.
    void setVolume(float volume) { m_scene.volume = volume; }

    const SoundScene &scene() const { return m_scene; }

private:
    SoundScene m_scene;
};
