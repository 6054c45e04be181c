#pragma once

#include <QWindow>
#include <memory>

class GLDebugLog;
class QOpenGLContext;
class QSurfaceFormat;

// A native OpenGL window that draws straight into its own back buffer and
// swaps as soon as a frame is drawn. Embedded in a widget with
// QWidget::createWindowContainer, it shows a frame without the copy through
// a framebuffer object that a QOpenGLWidget makes, which costs a software
// renderer as much as a whole picture of simple lighting.
//
// The surface only presents: it takes neither the keyboard nor the mouse,
// which go to the widgets around it as if it were not there. What it draws
// is its client's.
class GLSurface : public QWindow
{
    Q_OBJECT

public:
    class Client
    {
    public:
        // With the context current. Sizes are in device pixels. False when
        // the client cannot draw with this context: the surface then never
        // draws.
        virtual bool initializeGL() = 0;
        virtual void resizeGL(int width, int height) = 0;
        virtual void paintGL() = 0;
        // No context could be made for the surface, or made current; the
        // surface never tries again.
        virtual void contextFailed() = 0;

    protected:
        ~Client() = default;
    };

    explicit GLSurface(Client &client);
    ~GLSurface() override;

    // What the surface asks of OpenGL: a depth buffer, double buffering, no
    // alpha; a debug context where the driver's messages are asked for.
    static QSurfaceFormat viewFormat();

    // Draws and shows one frame now, if the surface is on screen: the
    // context is created and the client initialised on the first one. After
    // either failed, nothing.
    void render();
    bool isValid() const;
    // Exposed, and not in a minimized window: drawing would show.
    bool isShown() const;
    // For the client's own GL work outside a frame, such as freeing its GL
    // objects; false when there is no context yet.
    bool makeCurrent();
    void doneCurrent();

signals:
    void frameSwapped();

protected:
    void exposeEvent(QExposeEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool initialize();
    void makeOpaque();

    Client &m_client;
    std::unique_ptr<QOpenGLContext> m_context;
    bool m_failed = false;
    QSize m_pixelSize;
    // Only when asked for; a child of the surface, so that it goes after
    // the context it listens to.
    GLDebugLog *m_debugLog = nullptr;
};
