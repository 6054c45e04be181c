#pragma once

#include "app/GLSurface.h"
#include "app/HelpOverlay.h"
#include "render/Overlay.h"
#include "render/Renderer.h"
#include "world/PictureChange.h"

#include <QImage>
#include <QOpenGLFunctions>
#include <QWidget>

#include <cstdint>
#include <functional>

class FramePasses;
class Scene;

// The OpenGL view: it holds the GL surface, the renderer and the key help,
// and draws the yard it is given, as the frame that ran last left it, with
// the help over it. It draws only when the picture would change, or when
// the window is shown, uncovered or resized. The picture is drawn in a
// native GL surface embedded in the view; the view itself takes the focus,
// and the run's controller its keys and mouse.
//
// The yard and its frame belong to the run: the view only draws them, and
// tells the run when the GL context first exists (glInitialized, with the
// context current), which is when a yard can be built.
class GLWidget : public QWidget, private GLSurface::Client, private Overlay, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    // True once the GL context exists.
    bool isValid() const { return m_surface->isValid(); }
    GLSurface *surface() const { return m_surface; }
    // For GL work outside a picture, such as building or freeing a yard;
    // false when there is no context yet.
    bool makeCurrent() { return m_surface->makeCurrent(); }
    void doneCurrent() { m_surface->doneCurrent(); }

    // The yard the view draws, with the frame whose lights light it; null
    // for none. Neither is owned; the caller takes it back before freeing
    // either.
    void setScene(Scene *scene, const FramePasses *frame);
    Scene *scene() const { return m_scene; }

    HelpOverlay &help() { return m_help; }
    const HelpOverlay &help() const { return m_help; }

    // What the pictures get: taken at once, and drawn again.
    void setQuality(const RenderQuality &quality);
    const RenderQuality &quality() const { return m_renderer.quality(); }
    // How the pictures are smoothed: off until the GL context exists.
    const Antialiasing &antialiasing() const { return m_renderer.antialiasing(); }

    // The viewport, in device pixels; empty before the first resize.
    QSize viewport() const { return m_viewport; }
    // How many pictures the view has drawn for a change: of the yard (a
    // moving picture), of the help, or of the window (shown, uncovered or
    // resized).
    int framesDrawn() const { return m_framesDrawn; }
    // How many steps of the still picture it has drawn: each one sample
    // more, or the refined picture shown again (under a new help, say).
    int stillStepsDrawn() const { return m_stillStepsDrawn; }
    // Whether the picture shown is the refined still one, and nothing is
    // left to draw while the yard stands still.
    bool isRefined() const;
    // The time a moving frame may take, in milliseconds: the interval at
    // which the run asks for frames.
    void setFrameBudget(double milliseconds) { m_frameBudgetMs = milliseconds; }
    double frameBudget() const { return m_frameBudgetMs; }
    // The clock that times each moving frame, in nanoseconds: the steady
    // clock, unless one is set (an empty one sets the steady clock again).
    // A test sets one to have the frames cost what it says.
    using Clock = std::function<std::int64_t()>;
    void setClock(Clock nanoseconds);
    const Renderer &renderer() const { return m_renderer; }

    // Draws at once a moving picture if the yard now looks different from
    // the last picture; where it does not, the next step of the still
    // picture, or the still picture again under a changed help; nothing
    // once it is refined and shown.
    void showChanges();
    // Draws at once whatever changed, as for a new yard.
    void redraw();
    // The yard as the view draws it once it stands still, refined, without
    // the help over it; a null image before there is a yard to draw.
    QImage yardPicture();

signals:
    // The GL context exists and is current: the yard can be built now. The
    // first picture follows at once.
    void glInitialized();
    // A frame has been drawn and shown.
    void frameSwapped();
    // This OpenGL cannot run the program: no context could be made, or the
    // shaders do not compile or link. found says what there is. Sent once,
    // from the event loop; the view then never draws.
    void glFailed(const QString &found);

private:
    bool initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void contextFailed() override;
    void drawOverlay(const QSize &viewport, ScreenQuad &quad) override;

    // What paintGL draws: a moving picture, a step of the still one, or
    // whichever the yard needs (for showing, uncovering and resizing).
    enum class Paint {
        Moving,
        Still,
        AsNeeded
    };
    void paint(Paint kind);
    void drawMoving();
    bool loadRenderer();
    // Where the frame draws the picture: the surface's own framebuffer.
    RenderTarget target() const;
    // The GL version, shading language and renderer of the current context.
    QString describeGL();
    void fail(const QString &found);

    Renderer m_renderer;
    HelpOverlay m_help;
    Scene *m_scene = nullptr;
    const FramePasses *m_frame = nullptr;
    PictureChange m_pictureChange;
    // The viewport, in device pixels.
    QSize m_viewport;
    int m_framesDrawn = 0;
    int m_stillStepsDrawn = 0;
    Paint m_paint = Paint::AsNeeded;
    // Whether the still step to paint shows a change, or only refines.
    bool m_stillShowsAChange = true;
    // The still picture has begun refining since the last moving one.
    bool m_stillBegun = false;
    // The window shows something else than the yard's picture with the help
    // (a saved picture was drawn into it).
    bool m_showAgain = false;
    double m_frameBudgetMs = 16.0;
    Clock m_clock;
    // Owned through the container widget, a child of the view.
    GLSurface *m_surface;
    QWidget *m_container;
};
