#pragma once

#include "sound/SoundTable.h"

#include <QVector3D>

#include <array>
#include <cstdint>

// What the yard sounds like at one moment, as the GUI thread hands it to the
// audio thread after each frame: where the ear is, where the sound's places
// stand, how hard each motor works, and how many of each short sound have
// begun. A plain value, copied whole, so that neither thread ever waits on
// the other for more than that copy.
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

    // Where each place is, in the yard's coordinates.
    std::array<QVector3D, SoundPlace::Count> places{};
    // How hard each motor works, from 0 (at rest) to 1 (its full rate), by
    // the table's rows; a short sound's is not read.
    std::array<float, Sound::Count> work{};
    // How many times each short sound has begun; a motor's is not read.
    std::array<std::uint32_t, Sound::Count> starts{};

    // The player's controls: a paused yard and a muted program are silent.
    bool paused = false;
    bool muted = false;
    // From 0 to 1.
    float volume = 1.0f;
};
