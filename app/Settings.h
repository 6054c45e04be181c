#pragma once

#include "app/ActionMap.h"
#include "app/Options.h"

#include <QVector>

#include <map>
#include <optional>
#include <utility>

class QSettings;

// The player's choices kept between runs, with QSettings in the desktop's
// usual place for the application's organisation and name, set once at
// start (on Linux $XDG_CONFIG_HOME/Mavle/Mavle.conf). Each choice is one row
// of a table that ties its key to its member of Options.
//
// The player's own keys are kept in the group "keys", a row per action that
// is not bound as at start: the action's name and its keys, each as what it
// types and, for an action held by its place, "@" and the place
// ("drive=K@45", "newYard=Ctrl+R").
//
// Bad settings never stop the program: a file that cannot be read, or a
// value of the wrong type or out of range, gives the defaults for what it
// spoils and one warning line; so do an unknown action, a key that cannot
// be read and two actions on one key, a line each, and those actions keep
// their keys from the start. A folder that cannot be written gives one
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

    // The actions that the player bound to other keys, with those keys, as
    // saved: only those that could be used.
    using Bindings = QVector<std::pair<Control, ActionMap::Keys>>;
    const Bindings &bindings() const { return m_bindings; }
    // The keys as they are bound now: written at once where they differ
    // from what is saved.
    void keepBindings(const ActionMap &actions);

private:
    void readBindings(QSettings &settings);
    void warnIfNotWritten(const QSettings &settings);

    Options m_saved;
    Bindings m_bindings;
    std::map<int, double> m_bestTimes;
    Options m_run;
    bool m_warnedAboutWriting = false;
};
