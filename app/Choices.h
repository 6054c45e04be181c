#pragma once

#include "app/Options.h"

#include <QObject>

// The player's choices in one place: the key help, the hook guide, the
// shadows, the smoothing, the sound's mute and volume, and full screen. They
// are loaded once (apply()), changed one at a time by the player, and saved
// by whoever listens to changed(). Each listener hears of its own choice only
// when it changes, once, however many choices one apply() brings.
class Choices : public QObject
{
    Q_OBJECT

public:
    explicit Choices(QObject *parent = nullptr);

    const Options &now() const { return m_now; }

    // All of them at once, as loaded or as the command line says.
    void apply(const Options &choices);

    void setHelp(bool shown);
    void setGuide(bool shown);
    void setShadows(bool shown);
    void setAntialiasing(bool on);
    void setMuted(bool muted);
    // From 0 to 100; beyond, the nearest end.
    void setVolume(int volume);
    void setFullScreen(bool fullScreen);

signals:
    void helpChanged(bool shown);
    void guideChanged(bool shown);
    // The shadows or the smoothing, or both.
    void pictureChanged(bool shadows, bool antialiasing);
    // The mute or the volume, or both.
    void soundChanged(bool muted, int volume);
    void fullScreenChanged(bool fullScreen);
    // Any of them: for keeping them.
    void changed();

private:
    template<typename Value>
    void change(Value Options::*choice, Value value);
    // Tells the listeners of what differs between the choices before and
    // now, each once.
    void tell(const Options &before);

    Options m_now;
};
