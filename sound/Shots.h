#pragma once

#include "sound/Voice.h"

#include <cstddef>
#include <vector>

// The yard's short sounds, each synthesised once into a table when the mixer
// is made, with its loudest sample at 1; they begin and end at 0, on short
// fades, so that neither their start nor their end clicks.

// The hook taking the car: the struck steel of the hook, with the partials
// of a free bar, and the thinner ring of the car's roof, each partial with a
// decay of its own.
std::vector<float> clankSound(int sampleRate);
// The car set down: a low body that falls in pitch as it settles, and a dull
// knock over it.
std::vector<float> thudSound(int sampleRate);
// The compactor squeezing the car, for as long as its plates close: metal
// crumpling in bursts of noise that ring the sheet's resonances, each burst
// tuned anew, more of them as the squeeze goes on; creaks where the plates
// stick and slip; and a low groan of the frame rising under the load.
std::vector<float> crushSound(int sampleRate);

// A short sound played from its table.
class ShotVoice : public Voice
{
public:
    explicit ShotVoice(std::vector<float> samples);
    void start() override { m_position = 0; }
    bool isSilent(float) const override { return m_position >= m_samples.size(); }
    void render(const float *work, float *out, int frames) override;

private:
    std::vector<float> m_samples;
    std::size_t m_position;
};
