#pragma once

// How this run of the program is set up: the player's choices, as the
// settings kept them and the command line changed them for this run.
struct Options
{
    // The key help over the picture.
    bool help = true;
    // The window fills the screen.
    bool fullScreen = false;
    // The hook guide, with the hook's distance in the status.
    bool guide = true;
    // The machines' shadows from the yard's directional light.
    bool shadows = true;
    // Smooth edges, with as many samples as suit the GL.
    bool antialiasing = true;
    // The yard's sound is muted.
    bool muted = false;
    // How loud the sound is, from 0 to 100.
    int volume = 100;
};
