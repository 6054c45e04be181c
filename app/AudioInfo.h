#pragma once

// `mavle --audio-info`, as `--gl-info` is for OpenGL: opens the audio output
// as a run would, prints what it found on standard output, one "Name: value"
// line each, and returns 0; without sound, says why on standard error and
// returns 1. Needs no display.
int printAudioInfo(int &argc, char **argv);
