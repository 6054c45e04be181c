#include "app/Choices.h"

#include <algorithm>

Choices::Choices(QObject *parent)
    : QObject(parent)
{
}

void Choices::apply(const Options &choices)
{
    const Options before = m_now;
    m_now = choices;
    m_now.volume = std::clamp(m_now.volume, 0, 100);
    tell(before);
}

void Choices::tell(const Options &before)
{
    bool any = false;
    if (m_now.help != before.help) {
        emit helpChanged(m_now.help);
        any = true;
    }
    if (m_now.guide != before.guide) {
        emit guideChanged(m_now.guide);
        any = true;
    }
    if (m_now.shadows != before.shadows || m_now.antialiasing != before.antialiasing) {
        emit pictureChanged(m_now.shadows, m_now.antialiasing);
        any = true;
    }
    if (m_now.muted != before.muted || m_now.volume != before.volume) {
        emit soundChanged(m_now.muted, m_now.volume);
        any = true;
    }
    if (m_now.fullScreen != before.fullScreen) {
        emit fullScreenChanged(m_now.fullScreen);
        any = true;
    }
    if (any)
        emit changed();
}

void Choices::setHelp(bool shown)
{
    Options next = m_now;
    next.help = shown;
    apply(next);
}

void Choices::setGuide(bool shown)
{
    Options next = m_now;
    next.guide = shown;
    apply(next);
}

void Choices::setShadows(bool shown)
{
    Options next = m_now;
    next.shadows = shown;
    apply(next);
}

void Choices::setAntialiasing(bool on)
{
    Options next = m_now;
    next.antialiasing = on;
    apply(next);
}

void Choices::setMuted(bool muted)
{
    Options next = m_now;
    next.muted = muted;
    apply(next);
}

void Choices::setVolume(int volume)
{
    Options next = m_now;
    next.volume = volume;
    apply(next);
}

void Choices::setFullScreen(bool fullScreen)
{
    Options next = m_now;
    next.fullScreen = fullScreen;
    apply(next);
}
