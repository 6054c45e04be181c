#include "app/GLWidget.h"

#include "world/Scene.h"

#include <QKeyEvent>
#include <QVBoxLayout>

GLWidget::GLWidget(QWidget *parent)
    : QWidget(parent)
    , m_shader(std::make_unique<DiffuseShader>())
    , m_surface(new GLSurface(*this))
    , m_container(QWidget::createWindowContainer(m_surface, this))
{
    // Clicks on the picture give the focus to the view, not the container.
    m_container->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    connect(m_surface, &GLSurface::frameSwapped, this, &GLWidget::frameSwapped);
}

GLWidget::~GLWidget()
{
    // Every GL buffer and the program are freed in the context they were
    // made in.
    if (m_surface->makeCurrent()) {
        m_world.reset();
        m_shader.reset();
        m_surface->doneCurrent();
    }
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

// The size is in device pixels, so that the picture fills the view on a
// screen that scales.
void GLWidget::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    m_world->resize(width, height);
}

void GLWidget::paintGL()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_clock.tick();
    m_world->animate(m_keyboard, m_clock);
    releaseTappedKeys();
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
        m_surface->render();
    else
        QWidget::timerEvent(event);
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    m_keyboard.setPressed(event->key());
    m_pressedSinceFrame.setPressed(event->key());
    m_releasedSinceFrame.setReleased(event->key());
}

// A key pressed and released between two frames stays pressed for the next
// one, so that a quick tap, such as of a camera key, is never lost however
// long the frames take.
void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (m_pressedSinceFrame.isPressed(event->key()))
        m_releasedSinceFrame.setPressed(event->key());
    else
        m_keyboard.setReleased(event->key());
}

void GLWidget::releaseTappedKeys()
{
    for (int key = 0; key < KeyboardState::keyCount; ++key) {
        if (m_releasedSinceFrame.isPressed(key))
            m_keyboard.setReleased(key);
    }
    m_pressedSinceFrame.releaseAll();
    m_releasedSinceFrame.releaseAll();
}

// A key released while another window has the keyboard never reaches the
// view, so losing the keyboard releases every key.
void GLWidget::focusOutEvent(QFocusEvent *event)
{
    m_keyboard.releaseAll();
    m_pressedSinceFrame.releaseAll();
    m_releasedSinceFrame.releaseAll();
    QWidget::focusOutEvent(event);
}
