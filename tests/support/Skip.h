#pragma once

#include <QString>
#include <QtGlobal>

// A test that cannot run where it is (no OpenGL context, a display that hands
// out no keyboard focus, no window manager) skips on a developer's desktop.
// Where the whole suite must prove the program, MAVLE_TEST_NO_SKIP=1 turns
// each such skip into a failure: scripts/test.sh sets it, because CTest counts
// a skipped Qt Test as passed.
inline bool skipsAreFailures()
{
    return qEnvironmentVariableIntValue("MAVLE_TEST_NO_SKIP") == 1;
}

// Skips the calling test function with the reason given, or fails it when
// skips are failures. Only for use in a Qt Test function.
#define MAVLE_SKIP(reason)                                                                                 \
    do {                                                                                                   \
        const QString mavleSkipReason_ = (reason);                                                         \
        if (skipsAreFailures())                                                                            \
            QFAIL(qPrintable(mavleSkipReason_ + QStringLiteral(" (MAVLE_TEST_NO_SKIP=1: a skip fails)"))); \
        QSKIP(qPrintable(mavleSkipReason_));                                                               \
    } while (false)
