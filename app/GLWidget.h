#pragma once

#include "app/GLSurface.h"
#include "scene/FrameClock.h"
#include "scene/KeyTaps.h"
#include "world/Frame.h"

#include <QOpenGLFunctions>
#include <QWidget>
#include <memory>

class DiffuseShader;
class Scene;

// The OpenGL view. It owns the world, the shading program, the keyboard state
// and the frame clock, and runs one complete frame of the scene graph on
// every redraw; a 16 ms timer asks for the redraws. The picture is drawn in
// a native GL surface embedded in the view; the view itself takes the focus
// and the keys.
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

signals:
    // A frame has been drawn and shown.
    void frameSwapped();

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

    KeyTaps m_keys;
    FrameClock m_clock;
    std::unique_ptr<DiffuseShader> m_shader;
    std::unique_ptr<Scene> m_world;
    Frame m_frame;
    int m_frameTimer = 0;
    // Owned through the container widget, a child of the view.
    GLSurface *m_surface;
    QWidget *m_container;
};
