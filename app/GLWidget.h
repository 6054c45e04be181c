#pragma once

#include "app/GLSurface.h"
#include "app/HelpOverlay.h"
#include "render/PictureTarget.h"
#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/KeyboardControls.h"
#include "world/Frame.h"
#include "world/PictureChange.h"

#include <QImage>
#include <QOpenGLFunctions>
#include <QWidget>
#include <memory>

class DiffuseShader;
class QTimer;
class Scene;
class ShadowMap;
struct RenderTarget;

// The OpenGL view. It owns the world, the shading program, the keyboard state
// and the frame clock. Every 16 ms it runs one frame of the yard, whether the
// window shows or not, so that the yard keeps its own time; it draws only
// when the picture would change, or when the window is shown, uncovered or
// resized. The picture is drawn in a native GL surface embedded in the view;
// the view itself takes the focus and the keys.
//
// Over the yard it shows the key help. The keys and the mouse mean what the
// input table says: the crane's and the cameras' keys reach the yard as held
// keys; the arrows, + and - and the mouse (left drag, right or middle drag,
// the wheel) reach the active camera as its motion, in the same argument of
// the same pass; the rest are commands of the view, acted on once per
// press: Home puts the camera back, H shows and hides the hook guide, F1 the
// help, P pauses, Ctrl+N builds a new yard, Print and Ctrl+S save a picture,
// F11 toggles full screen, Esc leaves it and Ctrl+Q quits.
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
    // the clock leaves the paused time out. Nothing before the GL context
    // exists.
    bool isPaused() const;
    void setPaused(bool paused);
    // The hook guide, and the hook's distance in the status; the choice
    // holds for every new yard too.
    bool isGuideShown() const { return m_guideShown; }
    void setGuideShown(bool shown);
    // The machines' shadows from the yard's directional light; where this
    // OpenGL cannot draw them, the yard shows without them whatever the
    // choice.
    bool areShadowsShown() const { return m_shadowsShown; }
    void setShadowsShown(bool shown);
    // Smooth edges (the default): the samples are chosen for the GL when
    // the context is made, or at once if it exists.
    bool isAntialiased() const { return m_antialiased; }
    void setAntialiased(bool antialiased);
    // How the pictures are smoothed: off until the GL context exists.
    const Antialiasing &antialiasing() const { return m_pictureTarget.antialiasing(); }
    // Replaces the yard with a new one as at start, running.
    void newYard();
    // The yard as the view draws it, without the help over it; a null
    // image before the GL context exists.
    QImage yardPicture();
    // Saves the yard's picture into the given folder (the Pictures folder
    // by default) and tells for a few seconds, in the status, where it went
    // or why it could not be saved.
    void savePicture(const QString &folder = PictureFile::folder());
    // How long the status tells of a picture.
    static constexpr int pictureNoteMs = 5000;

signals:
    // The player showed or hid the help or the hook guide.
    void choicesChanged();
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
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void contextFailed() override;

    bool loadShader();
    // Where the frame draws the picture: the surface's own framebuffer.
    RenderTarget target() const;
    // The shadow map that a frame draws with, or none.
    ShadowMap *shadows() const;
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
    // Draws at once if the yard or the help now looks different.
    void showChanges();
    void updateHelpStatus();
    // Whether the key was one of the view's commands or a camera key; then
    // it is done.
    bool runCommand(QKeyEvent &event);
    bool takeCameraKey(const QKeyEvent &event, bool held);
    void toggleHelp() { setHelpShown(!m_help.isShown()); }
    void togglePause() { setPaused(!isPaused()); }
    void toggleGuide() { setGuideShown(!m_guideShown); }
    void cameraHome() { m_input.camera.home(); }
    void forgetPictureNote();
    void toggleFullScreen();
    void leaveFullScreen();
    void quit();

    KeyboardControls m_keys;
    // What the next frame reads: the controls are filled from m_keys, the
    // camera motion gathers here between frames.
    Input m_input;
    // The mouse button that drags, and where the mouse last was.
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPointF m_lastMouse;
    FrameClock m_clock;
    std::unique_ptr<DiffuseShader> m_shader;
    // Null where this OpenGL cannot have one.
    std::unique_ptr<ShadowMap> m_shadows;
    std::unique_ptr<Scene> m_world;
    Frame m_frame;
    PictureChange m_pictureChange;
    HelpOverlay m_help;
    bool m_guideShown = true;
    bool m_shadowsShown = true;
    bool m_antialiased = true;
    // Where the yard is drawn, and resolved into the window before the help
    // goes over it.
    PictureTarget m_pictureTarget;
    // The last picture's note for the status, until m_pictureNoteTimer ends.
    PictureFile m_picture;
    QTimer *m_pictureNoteTimer;
    // The viewport, in device pixels.
    QSize m_viewport;
    int m_framesDrawn = 0;
    int m_frameTimer = 0;
    // Owned through the container widget, a child of the view.
    GLSurface *m_surface;
    QWidget *m_container;
};
