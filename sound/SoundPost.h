#pragma once

#include "sound/SoundScene.h"

#include <mutex>

// Where the GUI thread leaves the latest SoundScene for the audio thread.
// Posting takes a lock for as long as one copy of the value; the audio thread
// only tries the lock, and if the GUI thread holds it at that moment, it
// mixes its next buffer from the scene it already has: it never waits.
class SoundPost
{
public:
    void post(const SoundScene &scene);
    // Copies the latest scene into scene and returns true, unless the lock
    // was taken or nothing new was posted since the last take.
    bool take(SoundScene &scene);

private:
    std::mutex m_lock;
    SoundScene m_scene;
    bool m_fresh = false;
};
