#pragma once

// One of the yard's sounds as the mixer plays it, a buffer at a time, in
// mono: where it is heard from and how loud is the mixer's. A motor runs for
// as long as the yard has it work, louder and higher the harder; a short
// sound plays once from its start each time it is started.
//
// render() runs on the audio thread: it never allocates, waits or calls
// into Qt. Whatever a voice needs (a table, a filter) it makes when it is
// made.
class Voice
{
public:
    Voice() = default;
    virtual ~Voice() = default;
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;

    // A short sound begins again from its start; a motor takes no notice.
    virtual void start() { }
    // Whether the voice makes no sound at this work, so that the mixer need
    // not render it: a motor at rest, a short sound played out. Its state
    // then stands still until it sounds again.
    virtual bool isSilent(float work) const { return work <= 0.0f; }
    // Writes frames samples into out, with how hard it works (from 0 to 1)
    // for each of them.
    virtual void render(const float *work, float *out, int frames) = 0;
};
