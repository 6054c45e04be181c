#pragma once

#include "app/Options.h"

#include <map>
#include <optional>

// The player's choices kept between runs, with QSettings in the desktop's
// usual place for the application's organisation and name, set once at
// start (on Linux $XDG_CONFIG_HOME/Mavle/Mavle.conf). Each choice is one row
// of a table that ties its key to its member of Options.
//
// Bad settings never stop the program: a file that cannot be read, or a
// value of the wrong type or out of range, gives the defaults for what it
// spoils and one warning line; a folder that cannot be written gives one
// warning line, and the run goes on without remembering.
class Settings
{
public:
    // Reads the saved choices over the defaults. With forget, starts with
    // the defaults and removes what was saved.
    explicit Settings(bool forget = false);

    // The choices as saved, the defaults where nothing usable was.
    const Options &saved() const { return m_saved; }
    // The choices the run starts with: the saved ones, with what the
    // command line chose for this run over them. Only a change from these
    // is the player's, and kept.
    void startRun(const Options &run) { m_run = run; }
    // The run's choices as they are now: each one changed since the run
    // started, or since the last call, is written at once. Nothing is
    // written when nothing changed.
    void keep(const Options &now);

    // The fastest round of all runs so far of a yard of so many cars, in
    // seconds, if one was kept: a positive, finite number, or nothing.
    std::optional<double> bestTime(int cars = 1) const;
    // Every size's, by the number of cars.
    const std::map<int, double> &bestTimes() const { return m_bestTimes; }
    // A new best time for a yard of so many cars, written at once.
    void keepBestTime(int cars, double seconds);
    void keepBestTime(double seconds) { keepBestTime(1, seconds); }

private:
    Options m_saved;
    std::map<int, double> m_bestTimes;
    Options m_run;
    bool m_warnedAboutWriting = false;
};
