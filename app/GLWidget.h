#pragma once

#include "app/GLSurface.h"
#include "app/HelpOverlay.h"
#include "scene/FrameClock.h"
#include "scene/KeyTaps.h"
#include "world/Frame.h"
#include "world/PictureChange.h"

#include <QOpenGLFunctions>
#include <QWidget>
#include <memory>

class DiffuseShader;
class Scene;

// The OpenGL view. It owns the world, the shading program, the keyboard state
// and the frame clock. Every 16 ms it runs one frame of the yard, whether the
// window shows or not, so that the yard keeps its own time; it draws only
// when the picture would change, or when the window is shown, uncovered or
// resized. The picture is drawn in a native GL surface embedded in the view;
// the view itself takes the focus and the keys.
//
// Over the yard it shows the key help. Besides the crane's and the
// cameras' keys, which reach the yard as held keys, it takes a few keys as
// commands of its own: F1 shows and hides the help, P pauses, Ctrl+N builds
// a new yard, F11 toggles full screen, Esc leaves it and Ctrl+Q quits.
class GLWidget : public QWidget, private GLSurface::Client, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int frameIntervalMs = 16;

    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    const KeyboardState &keyboard() const { return m_keys.state(); }
    const FrameClock &clock() const { return m_clock; }
    // Null until the GL context has been initialised.
    Scene *scene() const { return m_world.get(); }
    // True once the GL context exists.
    bool isValid() const { return m_surface->isValid(); }
    GLSurface *surface() const { return m_surface; }

    // One frame of the given length, as the timer runs one with the time
    // measured: the yard's frame with the keys received so far, then a
    // picture if it changed and the window shows. Nothing before the GL
    // context exists; while paused, only the keys are taken.
    void runFrame(int milliseconds);
    // How many pictures the view has drawn.
    int framesDrawn() const { return m_framesDrawn; }

    const HelpOverlay &help() const { return m_help; }
    void setHelpShown(bool shown);
    // While paused, the yard's time stands still: no frame of it runs, and
    // the clock leaves the paused time out.
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    // Replaces the yard with a new one as at start, running.
    void newYard();

signals:
    // A frame has been drawn and shown.
    void frameSwapped();
    // This OpenGL cannot run the program: no context could be made, or the
    // shaders do not compile or link. found says what there is. Sent once,
    // from the event loop; the view then never draws nor runs a frame.
    void glFailed(const QString &found);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void contextFailed() override;

    bool loadShader();
    // The GL version, shading language and renderer of the current context.
    QString describeGL();
    void fail(const QString &found);

    // One frame of the yard with the clock as it stands, and the help's
    // status as the frame leaves the yard.
    void runYard();
    // The yard's frame, then the picture if it changed.
    void frame();
    // A frame's time while paused: the keys are taken, and nothing runs.
    void pausedFrame();
    // Draws at once if the help now says something else.
    void showHelpChange();
    // Whether the key was one of the view's commands; then it is done.
    bool runCommand(QKeyEvent &event);
    void toggleHelp() { setHelpShown(!m_help.isShown()); }
    void togglePause() { setPaused(!m_paused); }
    void toggleFullScreen();
    void leaveFullScreen();
    void quit();

    KeyTaps m_keys;
    FrameClock m_clock;
    std::unique_ptr<DiffuseShader> m_shader;
    std::unique_ptr<Scene> m_world;
    Frame m_frame;
    PictureChange m_pictureChange;
    HelpOverlay m_help;
    bool m_paused = false;
    // The viewport, in device pixels.
    QSize m_viewport;
    int m_framesDrawn = 0;
    int m_frameTimer = 0;
    // Owned through the container widget, a child of the view.
    GLSurface *m_surface;
    QWidget *m_container;
};
