/*
 * Holds the current options and emits signals for those that changed. Each setter copies the
 * current options, changes one field and passes the copy to apply(), so clamping and comparison
 * happen in one place. apply() hands the earlier options to tell(), which compares them with the
 * new ones and emits.
 */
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
    // Clamped before the comparison: setVolume(120) while the volume is 100 becomes 100 again and
    // emits nothing. m_now is already replaced when the signals go out, so a slot that calls now()
    // reads the new choices.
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
    // Comes after the specific signals, so a listener that saves the options is called once per
    // apply(), and not at all when nothing differs.
    if (any)
        emit changed();
}

// One choice changed, the others as they are.
template<typename Value>
void Choices::change(Value Options::*choice, Value value)
{
    Options next = m_now;
    next.*choice = value;
    apply(next);
}

void Choices::setHelp(bool shown)
{
    change(&Options::help, shown);
}

void Choices::setGuide(bool shown)
{
    change(&Options::guide, shown);
}

void Choices::setShadows(bool shown)
{
    change(&Options::shadows, shown);
}

void Choices::setAntialiasing(bool on)
{
    change(&Options::antialiasing, on);
}

void Choices::setMuted(bool muted)
{
    change(&Options::muted, muted);
}

void Choices::setVolume(int volume)
{
    change(&Options::volume, volume);
}

void Choices::setFullScreen(bool fullScreen)
{
    change(&Options::fullScreen, fullScreen);
}
