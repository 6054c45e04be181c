#pragma once

#include "app/StartRequest.h"

#include <QPair>
#include <QString>
#include <QVector>

// What `mavle --gl-info` reports, as glxinfo would, for bug reports: what
// OpenGL the program's view would get here, one "Name: value" line each.

// The facts of the current context, in the order they are printed.
QVector<QPair<QString, QString>> currentGLFacts();

// Makes a context of the view's format on the display the program would
// use, prints its facts on standard output, then whether a run started with
// the request and the saved choices would draw shadows, and how fine their
// map is, and returns 0; where there is no display, or no context can be
// made, says so on standard error and returns 1.
int printGLInfo(int &argc, char **argv, const StartRequest &request);
