#pragma once

#include <QObject>

class QOpenGLDebugLogger;
class QOpenGLDebugMessage;
class QSurfaceFormat;

// The driver's own account of the program's GL calls, for tests: with
// MAVLE_GL_DEBUG=1 in the environment the view asks for a debug context and
// prints every message the driver sends on standard error, one line each:
//
//   GL debug message: severity high, type error, source API, id 1280: ...
//
// so that a wrong enum or a bad name in a path no picture shows (a resize,
// a new yard, the help) is seen. One line "GL debug log: on" says the log
// runs; where the context cannot give one, a line says so instead.
class GLDebugLog : public QObject
{
    Q_OBJECT

public:
    // Whether the environment asks for the log.
    static bool isRequested();
    // Adds what the log needs to a context's format.
    static void request(QSurfaceFormat &format);

    explicit GLDebugLog(QObject *parent = nullptr);
    ~GLDebugLog() override;

    // With the context current, before any other GL call.
    void start();

private:
    static void print(const QOpenGLDebugMessage &message);

    QOpenGLDebugLogger *m_logger;
};
