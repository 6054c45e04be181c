#pragma once

#include <QVector3D>

#include <cstdint>

// What the yard sounds like at one moment, as the GUI thread hands it to the
// audio thread after each frame: where the ear is, where the sources stand,
// how hard each machine works, and how many of each short sound have begun.
// A plain value, copied whole, so that neither thread ever waits on the
// other for more than that copy.
//
// The short sounds are counted rather than flagged: a count that went up
// since the mixer last looked starts its sound once, however many frames the
// audio thread saw as one.
struct SoundScene
{
    // Whether there is a yard to hear; silence until the first frame.
    bool yard = false;
    // The active camera: where it is, and the unit vector to its right.
    QVector3D listener;
    QVector3D listenerRight{1.0f, 0.0f, 0.0f};

    // Where each source is heard from, in the yard's coordinates.
    QVector3D crane;
    QVector3D hook;
    QVector3D compactor;

    // How hard each motor works, from 0 (still) to 1 (its full rate).
    float driving = 0.0f;
    float slewing = 0.0f;
    float hydraulics = 0.0f;
    // The compactor's plates are under way.
    bool compacting = false;

    std::uint32_t pickUps = 0;
    std::uint32_t setDowns = 0;
    std::uint32_t crushes = 0;

    // The player's controls: a paused yard and a muted program are silent.
    bool paused = false;
    bool muted = false;
    // From 0 to 1.
    float volume = 1.0f;
};
