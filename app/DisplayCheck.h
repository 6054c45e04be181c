#pragma once

#include <optional>

// Qt's desktop platforms, X11 and Wayland, abort the program (a core dump,
// exit code 134) when they find no display to connect to. So before the
// application object exists, the program looks for one itself, among the
// platforms Qt would try: those that -platform or QT_QPA_PLATFORM name, or
// X11 and Wayland. A platform that needs no display (offscreen, a frame
// buffer, a name Qt does not know) is left to Qt.
//
// Returns the exit code 1, after one line on standard error saying that a
// graphical desktop is needed and what was tried, when none of them has a
// display; nothing when the program can go on.
std::optional<int> requireDisplay(int argc, char **argv);
