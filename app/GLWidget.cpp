#include "app/GLWidget.h"

#include "render/DiffuseShader.h"
#include "render/RenderTarget.h"
#include "render/ShadowMap.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QStringList>
#include <QTimer>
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
    , m_pictureNoteTimer(new QTimer(this))
    , m_surface(new GLSurface(*this))
    , m_container(QWidget::createWindowContainer(m_surface, this))
{
    m_pictureNoteTimer->setSingleShot(true);
    m_pictureNoteTimer->setInterval(pictureNoteMs);
    connect(m_pictureNoteTimer, &QTimer::timeout, this, &GLWidget::forgetPictureNote);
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
        m_pictureTarget.releaseGL();
        m_world.reset();
        m_shadows.reset();
        m_shader.reset();
        m_surface->doneCurrent();
    }
}

bool GLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    if (!loadShader())
        return false;
    m_shadows = std::make_unique<ShadowMap>();
    if (!m_shadows->load())
        m_shadows.reset();
    m_pictureTarget.setAntialiasing(Antialiasing::forCurrentContext(m_antialiased));
    m_world = std::make_unique<Scene>();
    m_world->setGuideShown(m_guideShown);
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
    m_viewport = QSize(width, height);
    m_world->resize(width, height);
}

// Draws the yard as the last frame left it: for a frame that changed it, and
// whenever the window needs its contents again. The help goes over the
// finished picture, so that antialiasing leaves it sharp.
void GLWidget::paintGL()
{
    m_frame.draw(*m_world, *m_shader, target(), shadows(), &m_pictureTarget,
                 [this] { m_help.draw(m_viewport, m_surface->devicePixelRatio()); });
    m_pictureChange.drawn(*m_world);
    ++m_framesDrawn;
}

RenderTarget GLWidget::target() const
{
    return {QOpenGLContext::currentContext()->defaultFramebufferObject(), m_viewport};
}

ShadowMap *GLWidget::shadows() const
{
    return m_shadowsShown ? m_shadows.get() : nullptr;
}

void GLWidget::runYard()
{
    m_keys.fill(m_input.controls);
    m_frame.run(*m_world, m_input, m_clock);
    m_keys.endFrame();
    m_input.camera.endFrame();
    updateHelpStatus();
}

void GLWidget::updateHelpStatus()
{
    m_help.setStatus({m_world->report(), m_guideShown, m_picture});
}

void GLWidget::frame()
{
    runYard();
    if (m_pictureChange.differs(*m_world) || m_help.changed())
        m_surface->render();
}

// Keys pressed and released again while paused reach no frame, and a key
// still held when the yard runs again acts from then on; the mouse's motion
// is let go.
void GLWidget::pausedFrame()
{
    m_keys.endFrame();
    m_input.camera.endFrame();
}

void GLWidget::runFrame(int milliseconds)
{
    if (!m_world)
        return;
    if (isPaused()) {
        pausedFrame();
        return;
    }
    m_clock.advance(milliseconds);
    frame();
}

// For a change made between frames, which may come while paused, when no
// frame would show it.
void GLWidget::showChanges()
{
    if (!m_world)
        return;
    updateHelpStatus();
    if (m_pictureChange.differs(*m_world) || m_help.changed())
        m_surface->render();
}

void GLWidget::setHelpShown(bool shown)
{
    const bool changed = shown != m_help.isShown();
    m_help.setShown(shown);
    showChanges();
    if (changed)
        emit choicesChanged();
}

bool GLWidget::isPaused() const
{
    return m_world && m_world->isPaused();
}

void GLWidget::setPaused(bool paused)
{
    if (!m_world || paused == isPaused())
        return;
    m_world->setPaused(paused);
    if (!paused)
        m_clock.restart();
    showChanges();
}

void GLWidget::setGuideShown(bool shown)
{
    const bool changed = shown != m_guideShown;
    m_guideShown = shown;
    if (m_world)
        m_world->setGuideShown(shown);
    showChanges();
    if (changed)
        emit choicesChanged();
}

// Nothing in the yard tells that the shadows came or went: the picture is
// drawn again all the same.
void GLWidget::setShadowsShown(bool shown)
{
    const bool changed = shown != m_shadowsShown;
    m_shadowsShown = shown;
    if (changed)
        m_pictureChange.forget();
    showChanges();
    if (changed)
        emit choicesChanged();
}

void GLWidget::setAntialiased(bool antialiased)
{
    if (antialiased == m_antialiased)
        return;
    m_antialiased = antialiased;
    if (!m_world || !m_surface->makeCurrent())
        return;
    m_pictureTarget.setAntialiasing(Antialiasing::forCurrentContext(antialiased));
    m_surface->doneCurrent();
    m_pictureChange.forget();
    m_surface->render();
}

// The old yard's GL buffers are freed and the new one's made in the view's
// context. The new yard gets its first frame before it is drawn, as the first
// yard does; the help keeps its visibility.
void GLWidget::newYard()
{
    if (!m_world || !m_surface->makeCurrent())
        return;
    const bool wasPaused = isPaused();
    m_world.reset();
    m_world = std::make_unique<Scene>();
    m_world->resize(m_viewport.width(), m_viewport.height());
    m_world->setGuideShown(m_guideShown);
    if (wasPaused)
        m_clock.restart();
    runYard();
    m_surface->doneCurrent();
    m_pictureChange.forget();
    m_surface->render();
}

// Drawn again for the file, without the help, into the window's back
// buffer, which the next picture clears: the yard comes out of the very
// depth buffer and colour format that the view shows it with.
QImage GLWidget::yardPicture()
{
    if (!m_world || m_viewport.isEmpty() || !m_surface->makeCurrent())
        return {};
    m_frame.draw(*m_world, *m_shader, target(), shadows(), &m_pictureTarget);
    // The shader's alpha is not the picture's: the yard is opaque.
    QImage picture(m_viewport, QImage::Format_RGBX8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_viewport.width(), m_viewport.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    m_surface->doneCurrent();
    return picture.mirrored();
}

void GLWidget::savePicture(const QString &folder)
{
    const QImage picture = yardPicture();
    if (picture.isNull())
        return;
    m_picture = PictureFile::save(picture, folder, QDateTime::currentDateTime());
    m_pictureNoteTimer->start();
    // The back buffer holds the yard without the help: the view draws again,
    // with the note.
    m_pictureChange.forget();
    showChanges();
}

void GLWidget::forgetPictureNote()
{
    m_picture = PictureFile();
    showChanges();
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

namespace {

// The input table's entry for a key event, whatever the platform's standard
// shortcuts add to it; null when the key means nothing to the view. Alt and
// the logo key make a chord that belongs to the desktop.
const KeyBinding *bindingOf(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers chords = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event.matches(QKeySequence::Quit))
        return bindingFor(Control::Quit);
    if (event.matches(QKeySequence::New))
        return bindingFor(Control::NewYard);
    if (event.matches(QKeySequence::FullScreen))
        return bindingFor(Control::FullScreen);
    if (event.matches(QKeySequence::Save))
        return bindingFor(Control::SavePicture);
    if (chords != Qt::NoModifier && chords != Qt::ControlModifier)
        return nullptr;
    return ::bindingOf(event.key(), chords == Qt::ControlModifier);
}

} // namespace

// Commands act once per press: a key held down repeats nothing.
bool GLWidget::runCommand(QKeyEvent &event)
{
    const KeyBinding *binding = bindingOf(event);
    if (!binding || binding->kind != ControlKind::Command)
        return false;
    if (event.isAutoRepeat())
        return true;
    switch (binding->control) {
    case Control::CameraHome:
        cameraHome();
        break;
    case Control::Guide:
        toggleGuide();
        break;
    case Control::Help:
        toggleHelp();
        break;
    case Control::Pause:
        togglePause();
        break;
    case Control::NewYard:
        newYard();
        break;
    case Control::SavePicture:
        savePicture();
        break;
    case Control::FullScreen:
        toggleFullScreen();
        break;
    case Control::LeaveFullScreen:
        leaveFullScreen();
        break;
    case Control::Quit:
        quit();
        break;
    default:
        break;
    }
    return true;
}

// The camera keys are held until released; an auto-repeated release is
// followed by a press at once, so it lets nothing go. A release counts
// whatever chord keys are down by then.
bool GLWidget::takeCameraKey(const QKeyEvent &event, bool held)
{
    const KeyBinding *binding = held ? bindingOf(event) : ::bindingOf(event.key(), false);
    if (!binding || binding->kind != ControlKind::CameraKey)
        return false;
    if (held || !event.isAutoRepeat())
        m_keys.setHeld(binding->control, held);
    return true;
}

void GLWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_frameTimer) {
        QWidget::timerEvent(event);
        return;
    }
    if (isPaused()) {
        pausedFrame();
        return;
    }
    m_clock.tick();
    frame();
}

void GLWidget::keyPressEvent(QKeyEvent *event)
{
    if (runCommand(*event) || takeCameraKey(*event, true))
        return;
    m_keys.press(event->key());
}

void GLWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (takeCameraKey(*event, false))
        return;
    m_keys.release(event->key());
}

// A key released while another window has the keyboard never reaches the
// view, so losing the keyboard releases every key.
void GLWidget::focusOutEvent(QFocusEvent *event)
{
    m_keys.releaseAll();
    m_input.camera.endFrame();
    m_dragButton = Qt::NoButton;
    QWidget::focusOutEvent(event);
}

// The left button turns the camera around its target, the right and the
// middle one move the target along the ground; only the button that started
// a drag drives it.
void GLWidget::mousePressEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (m_dragButton == Qt::NoButton
        && (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)) {
        m_dragButton = button;
        m_lastMouse = event->position();
    }
    QWidget::mousePressEvent(event);
}

void GLWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragButton == Qt::NoButton || height() <= 0)
        return;
    // In view heights, right and up positive.
    const QPointF moved = (event->position() - m_lastMouse) / qreal(height());
    m_lastMouse = event->position();
    if (m_dragButton == Qt::LeftButton)
        m_input.camera.drag(float(moved.x()), float(-moved.y()));
    else
        m_input.camera.pan(float(moved.x()), float(-moved.y()));
}

void GLWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == m_dragButton)
        m_dragButton = Qt::NoButton;
}

// A wheel notch is 120 eighths of a degree; a touchpad sends parts of it.
void GLWidget::wheelEvent(QWheelEvent *event)
{
    constexpr float eighthsPerNotch = 120.0f;
    m_input.camera.wheel(float(event->angleDelta().y()) / eighthsPerNotch);
    event->accept();
}
