/*
 * Keeps only the newest posted scene: a post overwrites an untaken one, and a failed try leaves it
 * for the next take.
 */
#include "sound/SoundPost.h"

void SoundPost::post(const SoundScene &scene)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    m_scene = scene;
    m_fresh = true;
}

bool SoundPost::take(SoundScene &scene)
{
    std::unique_lock<std::mutex> guard(m_lock, std::try_to_lock);
    if (!guard.owns_lock() || !m_fresh)
        return false;
    scene = m_scene;
    m_fresh = false;
    return true;
}
