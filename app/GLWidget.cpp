#include "app/GLWidget.h"

#include "render/DiffuseShader.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QStringList>
#include <QVBoxLayout>

namespace {

QStringList *g_capturedWarnings = nullptr;

// Keeps what Qt warns while it lives instead of printing it, so that the
// compiler's complaints about the shaders can go into the one message.
class WarningCapture
{
public:
    explicit WarningCapture(QStringList &warnings)
        : m_previous(qInstallMessageHandler(keep))
    {
        g_capturedWarnings = &warnings;
    }
    ~WarningCapture()
    {
        qInstallMessageHandler(m_previous);
        g_capturedWarnings = nullptr;
    }

    WarningCapture(const WarningCapture &) = delete;
    WarningCapture &operator=(const WarningCapture &) = delete;

private:
    static void keep(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (g_capturedWarnings)
            g_capturedWarnings->append(text);
    }

    QtMessageHandler m_previous;
};

} // namespace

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
        m_help.releaseGL();
        m_world.reset();
        m_shader.reset();
        m_surface->doneCurrent();
    }
}

bool GLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (!loadShader())
        return false;
    m_world = std::make_unique<Scene>();
    // The first frame covers everything since the view was made; it runs
    // before the first picture, which the surface draws right after this.
    m_clock.tick();
    runYard();
    m_frameTimer = startTimer(frameIntervalMs);
    return true;
}

// Where the shaders cannot run, what the compiler said goes into the one
// message; where they can, whatever Qt warned is passed on as it came.
bool GLWidget::loadShader()
{
    QStringList warnings;
    bool loaded = false;
    {
        const WarningCapture capture(warnings);
        loaded = m_shader->load();
    }
    if (loaded) {
        for (const QString &warning : std::as_const(warnings))
            qWarning().noquote() << warning;
        return true;
    }
    QString found = tr("%1; its shaders do not compile or link").arg(describeGL());
    for (const QString &warning : std::as_const(warnings)) {
        if (warning.contains(QLatin1String("error"), Qt::CaseInsensitive)) {
            found += QStringLiteral(": ") + warning.trimmed();
            break;
        }
    }
    fail(found);
    return false;
}

QString GLWidget::describeGL()
{
    const auto text = [this](GLenum name) {
        const GLubyte *value = glGetString(name);
        return value ? QString::fromLatin1(reinterpret_cast<const char *>(value)) : tr("none");
    };
    // Before OpenGL 2.0 there is no shading language to ask about.
    const bool hasGLSL = QOpenGLContext::currentContext()->format().majorVersion() >= 2;
    return tr("OpenGL %1 with GLSL %2, renderer %3")
        .arg(text(GL_VERSION), hasGLSL ? text(GL_SHADING_LANGUAGE_VERSION) : tr("none"), text(GL_RENDERER));
}

void GLWidget::contextFailed()
{
    fail(tr("no OpenGL context could be made for the window"));
}

// From the event loop, so that whoever listens has connected by then, and
// the report never runs inside the surface's own drawing.
void GLWidget::fail(const QString &found)
{
    QMetaObject::invokeMethod(this, [this, found] { emit glFailed(found); }, Qt::QueuedConnection);
}

// The size is in device pixels, so that the picture fills the view on a
// screen that scales.
void GLWidget::resizeGL(int width, int height)
{
    glViewport(0, 0, width, height);
    m_viewport = QSize(width, height);
    m_world->resize(width, height);
}

// Draws the yard as the last frame left it: for a frame that changed it, and
// whenever the window needs its contents again.
void GLWidget::paintGL()
{
    m_frame.draw(*m_world, *m_shader);
    m_help.draw(m_viewport, m_surface->devicePixelRatio());
    m_pictureChange.drawn(*m_world);
    ++m_framesDrawn;
}

void GLWidget::runYard()
{
    m_frame.run(*m_world, m_keys.state(), m_clock);
    m_keys.endFrame();
    m_help.setStatus(HelpOverlay::statusOf(*m_world, m_paused));
}

void GLWidget::frame()
{
    runYard();
    if (m_pictureChange.differs(*m_world) || m_help.changed())
        m_surface->render();
}

// Keys pressed and released again while paused reach no frame, and a key
// still held when the yard runs again acts from then on.
void GLWidget::pausedFrame()
{
    m_keys.endFrame();
}

void GLWidget::runFrame(int milliseconds)
{
    if (!m_world)
        return;
    if (m_paused) {
        pausedFrame();
        return;
    }
    m_clock.advance(milliseconds);
    frame();
}

void GLWidget::showHelpChange()
{
    if (!m_world)
        return;
    m_help.setStatus(HelpOverlay::statusOf(*m_world, m_paused));
    if (m_help.changed())
        m_surface->render();
}

void GLWidget::setHelpShown(bool shown)
{
    m_help.setShown(shown);
    showHelpChange();
}

void GLWidget::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!paused)
        m_clock.restart();
    showHelpChange();
}

// The old yard's GL buffers are freed and the new one's made in the view's
// context. The new yard gets its first frame before it is drawn, as the first
// yard does; the help keeps its visibility.
void GLWidget::newYard()
{
    if (!m_world || !m_surface->makeCurrent())
        return;
    m_world.reset();
    m_world = std::make_unique<Scene>();
    m_world->resize(m_viewport.width(), m_viewport.height());
    if (m_paused) {
        m_paused = false;
        m_clock.restart();
    }
    runYard();
    m_surface->doneCurrent();
    m_pictureChange.forget();
    m_surface->render();
}

void GLWidget::toggleFullScreen()
{
    // The other states stay, so that leaving full screen goes back to a
    // maximized window if it was one.
    QWidget *top = window();
    top->setWindowState(top->windowState() ^ Qt::WindowFullScreen);
}

void GLWidget::leaveFullScreen()
{
    QWidget *top = window();
    if (top->windowState() & Qt::WindowFullScreen)
        top->setWindowState(top->windowState() & ~Qt::WindowFullScreen);
}

void GLWidget::quit()
{
    QCoreApplication::quit();
}

// Commands act once per press: a key held down repeats nothing.
bool GLWidget::runCommand(QKeyEvent &event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers chords = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    void (GLWidget::*command)() = nullptr;
    if (event.matches(QKeySequence::Quit) || (key == Qt::Key_Q && chords == Qt::ControlModifier))
        command = &GLWidget::quit;
    else if (event.matches(QKeySequence::New) || (key == Qt::Key_N && chords == Qt::ControlModifier))
        command = &GLWidget::newYard;
    else if (event.matches(QKeySequence::FullScreen) || (key == Qt::Key_F11 && chords == Qt::NoModifier))
        command = &GLWidget::toggleFullScreen;
    else if (key == Qt::Key_Escape && chords == Qt::NoModifier)
        command = &GLWidget::leaveFullScreen;
    else if (key == Qt::Key_F1 && chords == Qt::NoModifier)
        command = &GLWidget::toggleHelp;
    else if (key == Qt::Key_P && chords == Qt::NoModifier)
        command = &GLWidget::togglePause;
    if (!command)
        return false;
    if (!event.isAutoRepeat())
        (this->*command)();
    return true;
}

void GLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (m_paused) {
        pausedFrame();
        return;
    }
    m_clock.tick();
    frame();
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (runCommand(*event))
        return;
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
