#include "app/GLWidget.h"

#include "render/RenderTarget.h"
#include "world/FramePasses.h"
#include "world/Scene.h"

#include <QMetaObject>
#include <QOpenGLContext>
#include <QStringList>
#include <QVBoxLayout>

#include <chrono>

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

std::int64_t steadyNanoseconds()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

} // namespace

GLWidget::GLWidget(QWidget *parent)
    : QWidget(parent)
    , m_clock(steadyNanoseconds)
    , m_surface(new GLSurface(*this))
    , m_container(QWidget::createWindowContainer(m_surface, this))
{
    // Clicks on the picture give the focus to the view, not the container.
    m_container->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);
    m_renderer.setOverlay(this);
    connect(m_surface, &GLSurface::frameSwapped, this, &GLWidget::frameSwapped);
}

GLWidget::~GLWidget()
{
    // Every GL object is freed in the context it was made in.
    if (m_surface->makeCurrent()) {
        m_help.releaseGL();
        m_renderer.releaseGL();
        m_surface->doneCurrent();
    }
}

bool GLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    if (!loadRenderer())
        return false;
    emit glInitialized();
    return true;
}

// Where the shaders cannot run, what the compiler said goes into the one
// message; where they can, whatever Qt warned is passed on as it came.
bool GLWidget::loadRenderer()
{
    QStringList warnings;
    bool loaded = false;
    {
        const WarningCapture capture(warnings);
        loaded = m_renderer.load();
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
    QMetaObject::invokeMethod(
        this, [this, found] { emit glFailed(found); }, Qt::QueuedConnection);
}

void GLWidget::setScene(Scene *scene, const FramePasses *frame)
{
    m_scene = scene;
    m_frame = scene ? frame : nullptr;
    m_pictureChange.forget();
}

// The size is in device pixels, so that the picture fills the view on a
// screen that scales.
void GLWidget::resizeGL(int width, int height)
{
    m_viewport = QSize(width, height);
    if (m_scene)
        m_scene->resize(width, height);
}

// Draws the yard as the last frame left it: for a frame that changed it, and
// whenever the window needs its contents again. The help goes over the
// finished picture, so that antialiasing leaves it sharp. Without a yard,
// the view shows the sky alone.
void GLWidget::paintGL()
{
    if (!m_scene || !m_frame) {
        const QColor sky = RenderTarget().background;
        glBindFramebuffer(GL_FRAMEBUFFER, target().framebuffer);
        glClearColor(float(sky.redF()), float(sky.greenF()), float(sky.blueF()), float(sky.alphaF()));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    Paint kind = m_paint;
    if (kind == Paint::AsNeeded) {
        const bool still = m_renderer.refines() && m_renderer.stillSamples() > 0
                           && !m_pictureChange.differs(*m_scene);
        kind = still ? Paint::Still : Paint::Moving;
    }
    if (kind == Paint::Moving) {
        drawMoving();
        return;
    }
    m_renderer.refine(m_frame->view(*m_scene), target());
    ++m_stillStepsDrawn;
    if (m_paint != Paint::Still || m_stillShowsAChange)
        ++m_framesDrawn;
}

// The cost is measured up to the moment the GL has finished the picture, so
// that it is the drawing's own whatever the swap then waits for.
void GLWidget::drawMoving()
{
    const std::int64_t started = m_clock();
    m_renderer.render(m_frame->view(*m_scene), target());
    glFinish();
    m_renderer.movingFrameDrawn(double(m_clock() - started) / 1.0e6, m_frameBudgetMs);
    m_pictureChange.drawn(*m_scene);
    m_stillBegun = false;
    ++m_framesDrawn;
}

void GLWidget::setClock(Clock nanoseconds)
{
    m_clock = nanoseconds ? std::move(nanoseconds) : Clock(steadyNanoseconds);
}

void GLWidget::paint(Paint kind)
{
    m_paint = kind;
    m_surface->render();
    m_paint = Paint::AsNeeded;
}

bool GLWidget::isRefined() const
{
    return m_renderer.refines() ? m_stillBegun && m_renderer.isRefined(m_viewport) && !m_showAgain : true;
}

void GLWidget::drawOverlay(const QSize &viewport, ScreenQuad &quad)
{
    m_help.draw(viewport, m_surface->devicePixelRatio(), quad);
}

RenderTarget GLWidget::target() const
{
    return {QOpenGLContext::currentContext()->defaultFramebufferObject(), m_viewport};
}

// The first frame in which nothing changed begins the still picture: a
// steady motion never stops long enough for one, and the next change is a
// moving picture at once.
void GLWidget::showChanges()
{
    if (!m_scene)
        return;
    if (m_pictureChange.differs(*m_scene)) {
        paint(Paint::Moving);
        return;
    }
    if (!m_renderer.refines()) {
        if (m_help.changed())
            paint(Paint::Moving);
        return;
    }
    if (!m_surface->isShown())
        return;
    if (!m_stillBegun) {
        m_stillBegun = true;
        m_renderer.motionEnded(m_frameBudgetMs);
    }
    m_stillShowsAChange = m_help.changed() || m_showAgain;
    if (m_stillShowsAChange || !m_renderer.isRefined(m_viewport)) {
        m_showAgain = false;
        paint(Paint::Still);
    }
}

void GLWidget::redraw()
{
    m_pictureChange.forget();
    if (m_scene)
        m_surface->render();
}

// Before the GL context exists, the renderer takes the quality when it
// loads.
void GLWidget::setQuality(const RenderQuality &quality)
{
    if (quality == m_renderer.quality())
        return;
    if (!m_renderer.isLoaded()) {
        m_renderer.setQuality(quality);
        return;
    }
    if (!m_surface->makeCurrent())
        return;
    m_renderer.setQuality(quality);
    m_surface->doneCurrent();
    redraw();
}

// Drawn again for the file, without the help, into the window's back
// buffer, which the next picture clears: the yard comes out of the very
// depth buffer and colour format that the view shows it with. The window
// then needs its picture again, with the help.
QImage GLWidget::yardPicture()
{
    if (!m_scene || !m_frame || m_viewport.isEmpty() || !m_surface->makeCurrent())
        return {};
    // Refined at once, from wherever the still picture had got to; a yard
    // that moved since the last picture begins a new one.
    if (m_pictureChange.differs(*m_scene)) {
        m_renderer.render(m_frame->view(*m_scene), target(), Renderer::Layers::YardOnly);
        m_pictureChange.drawn(*m_scene);
    }
    while (!m_renderer.isRefined(m_viewport))
        m_renderer.refine(m_frame->view(*m_scene), target(), Renderer::Layers::YardOnly);
    if (m_renderer.refines())
        m_renderer.refine(m_frame->view(*m_scene), target(), Renderer::Layers::YardOnly);
    // The shader's alpha is not the picture's: the yard is opaque.
    QImage picture(m_viewport, QImage::Format_RGBX8888);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_viewport.width(), m_viewport.height(), GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
    m_surface->doneCurrent();
    if (m_renderer.refines()) {
        m_stillBegun = true;
        m_showAgain = true;
    } else {
        m_pictureChange.forget();
    }
    return picture.mirrored();
}
