#include "sound/SoundTable.h"

#include "sound/Motors.h"
#include "sound/Shots.h"

namespace {

template<class Motor>
std::unique_ptr<Voice> motor(int sampleRate)
{
    return std::make_unique<Motor>(sampleRate);
}

template<std::vector<float> (*synthesise)(int)>
std::unique_ptr<Voice> shot(int sampleRate)
{
    return std::make_unique<ShotVoice>(synthesise(sampleRate));
}

// The loudness against the goal puts the crush, the loudest moment of the
// route, well above it, the short sounds of the hook above the motors, and
// the motors around it, so that the route as a whole plays at the goal; the
// engine idles 10 dB below its full work (EngineVoice), the quietest sound
// of the yard.
constexpr std::array<SoundRow, Sound::Count> rows = {{
    {Sound::Engine, "engine", SoundRow::Motor, SoundPlace::CraneMotor, -2.0f, motor<EngineVoice>},
    {Sound::Slewing, "slewing", SoundRow::Motor, SoundPlace::CraneMotor, -4.0f, motor<SlewingVoice>},
    {Sound::Hydraulics, "hydraulics", SoundRow::Motor, SoundPlace::CraneMotor, -4.0f, motor<HydraulicsVoice>},
    {Sound::Plates, "plates", SoundRow::Motor, SoundPlace::Compactor, -3.0f, motor<PlatesVoice>},
    {Sound::Clank, "clank", SoundRow::Shot, SoundPlace::Hook, 2.0f, shot<clankSound>},
    {Sound::Thud, "thud", SoundRow::Shot, SoundPlace::Compactor, 1.0f, shot<thudSound>},
    {Sound::Crush, "crush", SoundRow::Shot, SoundPlace::Compactor, 5.0f, shot<crushSound>},
}};

constexpr bool inOrder()
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].sound != Sound::Id(i))
            return false;
    }
    return true;
}
static_assert(inOrder(), "each row stands where its sound's number says");

} // namespace

const std::array<SoundRow, Sound::Count> &soundTable()
{
    return rows;
}
