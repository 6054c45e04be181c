#pragma once

#include <QString>

class QWidget;

// What the program needs of OpenGL, and what it says when it does not get
// it: one message, on standard error and, where there is a display to show
// one, in a dialog over the window, so that someone who started the program
// from a menu sees it too. Then the program ends with exit code 1.

// The whole message; found says what there is instead, such as the GL
// version and renderer, or that no context could be made.
QString glFailureMessage(const QString &found);

// Prints the message, shows it in a dialog over the window (where there is a
// display) until it is dismissed, then ends the event loop with exit code 1.
void reportGLFailure(QWidget *window, const QString &found);
