#pragma once

#include <array>
#include <memory>

class Voice;

// Where a sound of the yard is heard from.
struct SoundPlace
{
    enum Id {
        // The crane's engine and motors, on its turntable.
        CraneMotor,
        Hook,
        Compactor,
        Count,
    };
};

// The yard's sounds, in the order of the table's rows.
struct Sound
{
    enum Id {
        Engine,
        Slewing,
        Hydraulics,
        Plates,
        Clank,
        Thud,
        Crush,
        Count,
    };
};

// How loud a game plays, as EBU R128 measures it (LUFS, integrated): the
// level the yard's sound is set against.
constexpr float loudnessGoal = -23.0f;

// One sound: its name, how it is made, where it is heard from and how loud
// it is. A new sound is a new row and the voice that makes it; the mixer
// measures every voice when it is made and sets its gain so that it sounds
// at its row's loudness, so that no other row changes.
struct SoundRow
{
    enum Kind {
        // Runs while the yard has it work; SoundScene::work says how hard.
        Motor,
        // Plays once each time SoundScene::starts goes up.
        Shot,
    };

    Sound::Id sound;
    // As the program's log and the documents name it.
    const char *name;
    Kind kind;
    SoundPlace::Id place;
    // Its loudness, at the reference distance and the full volume, against
    // the goal, in LU: a motor's at full work, a short sound's over its
    // loudest 400 ms (EBU R128's momentary loudness).
    float loudness;
    std::unique_ptr<Voice> (*make)(int sampleRate);
};

const std::array<SoundRow, Sound::Count> &soundTable();
