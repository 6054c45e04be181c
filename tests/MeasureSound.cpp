// What a listener would measure of a file of the program's sound, as SDL's
// disk driver writes it: 16-bit stereo at 48 kHz, left first.
//
//   MeasureSound FILE [FIRST-FRAME [END-FRAME]]
//
// Prints one line of figures over the frames from FIRST-FRAME up to (not
// including) END-FRAME, all of the file by default:
//
//   loudness=LUFS true_peak=dBTP loudest_moment=LUFS left=dBFS right=dBFS
//
// the integrated loudness and true peak to EBU R128 (with libebur128), the
// largest momentary loudness, and each channel's root mean square.
#include "support/SoundMeasure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s FILE [FIRST-FRAME [END-FRAME]]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "MeasureSound: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t frames = bytes.size() / 4;
    const std::size_t first = argc > 2 ? std::min<std::size_t>(std::strtoull(argv[2], nullptr, 10), frames) : 0;
    const std::size_t end = argc > 3 ? std::min<std::size_t>(std::strtoull(argv[3], nullptr, 10), frames) : frames;
    if (end <= first) {
        std::fprintf(stderr, "MeasureSound: no frames from %zu to %zu (the file has %zu)\n", first, end, frames);
        return 1;
    }
    soundmeasure::Stereo samples(2 * (end - first));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t at = 4 * first + 2 * i;
        samples[i] = std::int16_t(std::uint16_t(std::uint8_t(bytes[at])) | std::uint16_t(std::uint8_t(bytes[at + 1]) << 8));
    }
    constexpr int sampleRate = 48000;
    const soundmeasure::Loudness loudness = soundmeasure::loudness(samples, sampleRate);
    double loudest = -HUGE_VAL;
    for (const double momentary : loudness.momentary)
        loudest = std::max(loudest, momentary);
    auto dbfs = [](double rms) { return 20.0 * std::log10(std::max(rms, 1e-10)); };
    std::printf("loudness=%.2f true_peak=%.2f loudest_moment=%.2f left=%.2f right=%.2f\n", loudness.integrated,
                loudness.truePeak, loudest, dbfs(soundmeasure::rms(soundmeasure::channel(samples, 0))),
                dbfs(soundmeasure::rms(soundmeasure::channel(samples, 1))));
    return 0;
}
