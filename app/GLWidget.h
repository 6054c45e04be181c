#pragma once

#include "app/FrameClock.h"
#include "app/KeyboardState.h"
#include "render/DiffuseShader.h"
#include "scene/Light.h"

#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QVector>
#include <memory>

class Scene;

// The OpenGL view. It owns the world, the shading program, the keyboard state
// and the frame clock, and runs one complete frame of the scene graph on
// every redraw; a 16 ms timer asks for the redraws.
class GLWidget : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    static constexpr int frameIntervalMs = 16;

    explicit GLWidget(QWidget *parent = nullptr);
    ~GLWidget() override;

    const KeyboardState &keyboard() const { return m_keyboard; }
    const FrameClock &clock() const { return m_clock; }
    // Null until the GL context has been initialised.
    Scene *scene() const { return m_world.get(); }

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    KeyboardState m_keyboard;
    FrameClock m_clock;
    std::unique_ptr<DiffuseShader> m_shader;
    std::unique_ptr<Scene> m_world;
    // Kept between frames so that collecting the lights allocates nothing.
    QVector<Light *> m_lights;
    int m_frameTimer = 0;
};
