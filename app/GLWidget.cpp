#include "app/GLWidget.h"

#include "render/DiffuseShader.h"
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
    // The first frame covers everything since the view was made; it runs
    // before the first picture, which the surface draws right after this.
    m_clock.tick();
    m_frame.run(*m_world, m_keys.state(), m_clock);
    m_keys.endFrame();
    m_frameTimer = startTimer(frameIntervalMs);
}

// The size is in device pixels, so that the picture fills the view on a
// screen that scales.
void GLWidget::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    m_world->resize(width, height);
}

// Draws the yard as the last frame left it: for a frame that changed it, and
// whenever the window needs its contents again.
void GLWidget::paintGL()
{
    m_frame.draw(*m_world, *m_shader);
    m_pictureChange.drawn(*m_world);
    ++m_framesDrawn;
}

void GLWidget::frame()
{
    m_frame.run(*m_world, m_keys.state(), m_clock);
    m_keys.endFrame();
    if (m_pictureChange.differs(*m_world))
        m_surface->render();
}

void GLWidget::runFrame(int milliseconds)
{
    if (!m_world)
        return;
    m_clock.advance(milliseconds);
    frame();
}

void GLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer) {
        QWidget::timerEvent(event);
        return;
    }
    m_clock.tick();
    frame();
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    m_keys.press(event->key());
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    m_keys.release(event->key());
}

// A key released while another window has the keyboard never reaches the
// view, so losing the keyboard releases every key.
void GLWidget::focusOutEvent(QFocusEvent *event)
{
    m_keys.releaseAll();
    QWidget::focusOutEvent(event);
}
