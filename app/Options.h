#pragma once

// How this run of the program is set up: what the command line chose.
struct Options
{
    // The hook guide, with the hook's distance in the status.
    bool guide = true;
};
