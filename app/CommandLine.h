#pragma once

#include "app/StartRequest.h"

#include <QString>

#include <optional>

// The program's command line, read before the application object exists so
// that --help, --version and a mistyped option are answered at once, without
// a display and without opening a window.
//
// The program's own options are --help (-h), --help-all, --version (-v) and
// --gl-info and --audio-info, which print what OpenGL and what audio output
// there is and exit; --no-guide, --no-shadows and --no-antialiasing, which go
// over the saved choices for this run only; --no-sound, which leaves the
// audio output closed for the run, and
// --reset-settings.
// Qt's own options (-platform, -display, -style, ...) are accepted here and
// applied by the application object as in any Qt program. Anything else, an
// unknown option or an argument, is a mistake.
//
// Returns the exit code when the command line has been answered here: 0 for
// the help and the version, printed on standard output; 2 for a mistake,
// reported on standard error; that of --gl-info. Returns nothing when the
// program should run.
//
// --record FILE records the run; --replay FILE and --replay-best N play a
// record. A file that cannot be recorded to, and a record that does not
// play, are mistakes named in one line here, before any window.
std::optional<int> answerCommandLine(int &argc, char **argv, StartRequest &request);

// The program's version, as --version prints it.
QString programVersion();

// Where the best round of each yard size is kept: Mavle's folder of the
// user's data ($XDG_DATA_HOME/Mavle).
QString bestRoundsFolder();
