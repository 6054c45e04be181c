#pragma once

#include "app/Options.h"
#include "app/RecordReader.h"

#include <QString>

// What the command line asks of a run that starts.
struct StartRequest
{
    // Start with the defaults and forget the saved choices.
    bool resetSettings = false;
    bool noGuide = false;
    bool noShadows = false;
    bool noAntialiasing = false;
    // No sound at all for this run: the audio output is not even opened.
    bool noSound = false;
    // The first yard's cars.
    int cars = 1;
    // Where the run is recorded, or empty.
    QString record;
    // The record that plays instead of the player's keys, examined whole,
    // or empty.
    QString replay;
    RecordSummary replaySummary;

    // The saved choices with the command line's over them, for this run.
    Options over(Options saved) const
    {
        if (noGuide)
            saved.guide = false;
        if (noShadows)
            saved.shadows = false;
        if (noAntialiasing)
            saved.antialiasing = false;
        return saved;
    }
};
