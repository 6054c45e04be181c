# Where the time from start to the first picture goes, run inside gdb:
#
#   gdb -q -batch -nx -x bench/start_phases.py --args PROGRAM [ARGS...]
#
# with START_PHASES_OUT naming the file to write. A breakpoint at the entry
# of each function below notes the time and lets the program run on; the
# program must quit by itself (bench/mavle_measured does, after
# BASELINE_SECONDS). Only the program's own symbols are read, so that gdb
# reads no shared library's and stops for nothing else. The file holds one
# line a mark, "NAME SECONDS" on the monotonic clock, the first line the
# moment gdb starts the program.
#
# bench/start_time.sh runs it and turns the marks into phases.
import os
import time

import gdb

# The marks in the order a start meets them: entry points of the program's
# own functions, each named as nm -C names it. Those in RETURNS are marked
# as they return too, as "NAME:return".
MARKS = [
    "main",
    "installTranslations()",
    "AudioOutput::AudioOutput(bool)",
    "MainWindow::MainWindow(QWidget*)",
    "MainWindow::setUpForm()",
    "RunController::RunController(GLWidget&, Choices&, QObject*)",
    "Gamepad::Gamepad()",
    "GLSurface::exposeEvent(QExposeEvent*)",
    "GLSurface::initialize()",
    "non-virtual thunk to GLWidget::initializeGL()",
    "RunController::start()",
    "non-virtual thunk to GLWidget::resizeGL(int, int)",
    "non-virtual thunk to GLWidget::paintGL()",
    "GLSurface::frameSwapped()",
]

RETURNS = {"Gamepad::Gamepad()", "MainWindow::setUpForm()", "MainWindow::MainWindow(QWidget*)"}

marks = []


class Return(gdb.FinishBreakpoint):
    def __init__(self, function):
        super().__init__(gdb.newest_frame(), internal=True)
        self.function = function

    def stop(self):
        marks.append((time.monotonic(), self.function + ":return"))
        return False


class Mark(gdb.Breakpoint):
    def __init__(self, function):
        # At the function's first instruction: with no debugging information
        # gdb cannot tell where its prologue ends.
        super().__init__("*'%s'" % function, internal=True)
        self.function = function

    def stop(self):
        marks.append((time.monotonic(), self.function))
        if self.function in RETURNS:
            Return(self.function)
        return False


for setting in ("pagination off", "confirm off", "auto-solib-add off", "startup-with-shell off"):
    gdb.execute("set " + setting)
for function in MARKS:
    Mark(function)
started = time.monotonic()
gdb.execute("run")
with open(os.environ["START_PHASES_OUT"], "w", encoding="utf-8") as out:
    out.write("start %.6f\n" % started)
    for seconds, function in marks:
        out.write("%s %.6f\n" % (function.replace(" ", "_"), seconds))
