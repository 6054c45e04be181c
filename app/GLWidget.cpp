#include "app/GLWidget.h"

#include "world/Scene.h"

#include <QKeyEvent>
#include <QSurfaceFormat>

GLWidget::GLWidget(QWidget *parent)
    : QOpenGLWidget(parent)
    , m_shader(std::make_unique<DiffuseShader>())
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    setFormat(format);
}

GLWidget::~GLWidget()
{
    // Every GL buffer and the program are freed in the context they were
    // made in.
    makeCurrent();
    m_world.reset();
    m_shader.reset();
    doneCurrent();
}

void GLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_shader->load();
    m_world = std::make_unique<Scene>();
    m_frameTimer = startTimer(frameIntervalMs);
}

void GLWidget::resizeGL(int width, int height)
{
    // The viewport is in device pixels, so that the picture fills the view
    // on a screen that scales.
    const qreal ratio = devicePixelRatioF();
    glViewport(0, 0, qRound(width * ratio), qRound(height * ratio));
    m_world->resize(width, height);
}

void GLWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_clock.tick();
    m_world->animate(m_keyboard, m_clock);
    m_world->updateWorldMatrix();
    m_world->interact();
    m_world->updateWorldMatrix();
    m_lights.clear();
    m_world->collectLights(m_lights);
    m_shader->setFrameUniforms(*m_world->activeCamera(), m_lights);
    m_world->draw(*m_shader);
}

void GLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_frameTimer)
        update();
    else
        QOpenGLWidget::timerEvent(event);
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    m_keyboard.setPressed(event->key());
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    m_keyboard.setReleased(event->key());
}

void GLWidget::focusOutEvent(QFocusEvent *event)
{
    m_keyboard.releaseAll();
    QOpenGLWidget::focusOutEvent(event);
}
