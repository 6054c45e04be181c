#include "app/RunController.h"

#include "app/GLWidget.h"
#include "devices/AudioOutput.h"
#include "devices/Gamepad.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>

RunController::RunController(GLWidget &view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_pad(std::make_unique<Gamepad>())
    , m_pictureNoteTimer(new QTimer(this))
    , m_frameTimer(new QTimer(this))
{
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &RunController::loopFrame);
    if (FrameRateLog::isRequested()) {
        m_frameRateLog.emplace();
        connect(&m_view, &GLWidget::frameSwapped, this, &RunController::logFrameRate);
    }
    // Without SDL the keyboard still plays; without a controller plugged
    // in there is nothing to tell.
    if (!m_pad->isRunning())
        qWarning().noquote() << tr("Game controllers cannot be used: %1").arg(m_pad->error());
    m_pictureNoteTimer->setSingleShot(true);
    m_pictureNoteTimer->setInterval(pictureNoteMs);
    connect(m_pictureNoteTimer, &QTimer::timeout, this, &RunController::forgetPictureNote);
    // Direct: the context is current while the view tells.
    connect(&m_view, &GLWidget::glInitialized, this, &RunController::start, Qt::DirectConnection);
    m_view.installEventFilter(this);
}

// The yard's GL buffers are freed in the view's context, which outlives the
// controller.
RunController::~RunController()
{
    m_view.removeEventFilter(this);
    m_view.setScene(nullptr, nullptr);
    if (m_scene && m_view.makeCurrent()) {
        m_scene.reset();
        m_view.doneCurrent();
    }
}

// The first frame covers everything since the controller was made; it runs
// before the first picture, which the view draws right after this.
void RunController::start()
{
    m_scene = std::make_unique<Scene>();
    m_scene->setGuideShown(m_guideShown);
    m_clock.tick();
    runYard();
    m_view.setScene(m_scene.get(), &m_frame);
    m_loopClock.start();
    followScreen();
    m_pacer.frameStarted(0);
    m_frameTimer->start(m_pacer.msUntilDue(m_loopClock.nsecsElapsed()));
}

void RunController::runYard()
{
    m_keys.fill(m_input.controls);
    m_padControls.fill(m_input.controls);
    m_input.frameMs = m_clock.frameMilliseconds();
    m_frame.run(*m_scene, m_input);
    m_sound.listen(*m_scene);
    postSound();
    const RoundClock::State round = m_round.state();
    m_round.frameRan(m_scene->events(), m_clock.frameTime());
    if (round != RoundClock::Finished && m_round.state() == RoundClock::Finished && m_round.isNewBest())
        emit bestTimeBeaten(*m_round.best());
    m_keys.endFrame();
    m_input.camera.endFrame();
    updateHelpStatus();
}

void RunController::updateHelpStatus()
{
    m_view.help().setStatus({m_scene->report(), m_guideShown, m_picture, m_pad->count() > 0, m_round});
}

void RunController::frame()
{
    readPad();
    if (!m_scene || isPaused())
        return;
    runYard();
    m_view.showChanges();
}

// Keys pressed and released again while paused reach no frame, and a key
// still held when the yard runs again acts from then on; the mouse's motion
// is let go.
void RunController::pausedFrame()
{
    readPad();
    m_keys.endFrame();
    m_input.camera.endFrame();
    // The picture still stands: it goes on refining.
    m_view.showChanges();
}

void RunController::runFrame(int milliseconds)
{
    if (!m_scene)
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
void RunController::showChanges()
{
    if (!m_scene)
        return;
    updateHelpStatus();
    m_view.showChanges();
}

Options RunController::choices() const
{
    Options now;
    now.help = isHelpShown();
    now.guide = m_guideShown;
    now.shadows = areShadowsShown();
    now.antialiasing = isAntialiased();
    now.muted = isMuted();
    now.volume = m_volume;
    return now;
}

void RunController::apply(const Options &choices)
{
    setHelpShown(choices.help);
    setGuideShown(choices.guide);
    setShadowsShown(choices.shadows);
    setAntialiased(choices.antialiasing);
    setMuted(choices.muted);
    setVolume(choices.volume);
}

bool RunController::isHelpShown() const
{
    return m_view.help().isShown();
}

void RunController::setHelpShown(bool shown)
{
    const bool changed = shown != isHelpShown();
    m_view.help().setShown(shown);
    showChanges();
    if (changed)
        emit choicesChanged();
}

void RunController::setBestTime(std::optional<double> seconds)
{
    m_round.setBest(seconds);
    showChanges();
}

bool RunController::isPaused() const
{
    return m_scene && m_scene->isPaused();
}

void RunController::setPaused(bool paused)
{
    if (!m_scene || paused == isPaused())
        return;
    m_scene->setPaused(paused);
    if (!paused)
        m_clock.restart();
    postSound();
    showChanges();
}

void RunController::setAudio(AudioOutput *audio)
{
    m_audio = audio;
    postSound();
}

void RunController::setMuted(bool muted)
{
    if (muted == isMuted())
        return;
    m_sound.setMuted(muted);
    postSound();
    emit choicesChanged();
}

void RunController::setVolume(int volume)
{
    volume = std::clamp(volume, 0, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    m_sound.setVolume(float(volume) / 100.0f);
    postSound();
    emit choicesChanged();
}

// A paused yard is silent; a new yard runs, whatever the old one did.
void RunController::postSound()
{
    m_sound.setPaused(isPaused());
    if (m_audio)
        m_audio->post(m_sound.scene());
}

void RunController::setGuideShown(bool shown)
{
    const bool changed = shown != m_guideShown;
    m_guideShown = shown;
    if (m_scene)
        m_scene->setGuideShown(shown);
    showChanges();
    if (changed)
        emit choicesChanged();
}

bool RunController::areShadowsShown() const
{
    return m_view.quality().shadows;
}

void RunController::setShadowsShown(bool shown)
{
    setQuality(shown, isAntialiased());
}

bool RunController::isAntialiased() const
{
    return m_view.quality().antialiasing;
}

void RunController::setAntialiased(bool antialiased)
{
    setQuality(areShadowsShown(), antialiased);
}

// Nothing in the yard tells that the quality changed: the view draws the
// picture again all the same.
void RunController::setQuality(bool shadows, bool antialiasing)
{
    const RenderQuality quality{shadows, antialiasing};
    if (quality == m_view.quality())
        return;
    m_view.setQuality(quality);
    emit choicesChanged();
}

// The old yard's GL buffers are freed and the new one's made in the view's
// context. The new yard gets its first frame before it is drawn, as the
// first yard does; the help keeps its visibility.
void RunController::newYard()
{
    if (!m_scene || !m_view.makeCurrent())
        return;
    const bool wasPaused = isPaused();
    m_view.setScene(nullptr, nullptr);
    m_scene.reset();
    m_scene = std::make_unique<Scene>();
    m_scene->resize(m_view.viewport().width(), m_view.viewport().height());
    m_scene->setGuideShown(m_guideShown);
    if (wasPaused)
        m_clock.restart();
    m_round.newRound();
    runYard();
    m_view.doneCurrent();
    m_view.setScene(m_scene.get(), &m_frame);
    m_view.redraw();
}

void RunController::savePicture(const QString &folder)
{
    const QImage picture = m_view.yardPicture();
    if (picture.isNull())
        return;
    m_picture = PictureFile::save(picture, folder, QDateTime::currentDateTime());
    m_pictureNoteTimer->start();
    showChanges();
}

void RunController::forgetPictureNote()
{
    m_picture = PictureFile();
    showChanges();
}

void RunController::setRefreshRate(double hertz)
{
    m_refreshRateSet = true;
    m_pacer.setRefreshRate(hertz);
}

// The screen's rate is read every frame: the window may have gone to
// another screen.
void RunController::followScreen()
{
    if (!m_refreshRateSet) {
        const QScreen *screen = m_view.screen();
        m_pacer.setRefreshRate(screen ? screen->refreshRate() : 0.0);
    }
    m_view.setFrameBudget(m_pacer.intervalMs());
}

void RunController::loopFrame()
{
    followScreen();
    m_pacer.frameStarted(m_loopClock.nsecsElapsed());
    if (isPaused()) {
        pausedFrame();
    } else {
        m_clock.tick();
        frame();
    }
    ++m_framesRun;
    m_frameTimer->start(m_pacer.msUntilDue(m_loopClock.nsecsElapsed()));
}

void RunController::logFrameRate()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const QString line = m_frameRateLog->frameShown(std::chrono::nanoseconds(now).count(), m_pacer.refreshRate());
    if (!line.isEmpty())
        QTextStream(stderr) << line << Qt::endl;
}

bool RunController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        keyPressed(static_cast<QKeyEvent &>(*event));
        return true;
    case QEvent::KeyRelease:
        keyReleased(static_cast<QKeyEvent &>(*event));
        return true;
    case QEvent::FocusOut:
        focusLost();
        break;
    case QEvent::MouseButtonPress:
        mousePressed(static_cast<const QMouseEvent &>(*event));
        break;
    case QEvent::MouseMove:
        mouseMoved(static_cast<const QMouseEvent &>(*event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleased(static_cast<const QMouseEvent &>(*event));
        return true;
    case QEvent::Wheel:
        wheelTurned(static_cast<QWheelEvent &>(*event));
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// The input table's entry for a key event, whatever the platform's standard
// shortcuts add to it; null when the key means nothing to the run. Alt and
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
bool RunController::runCommand(QKeyEvent &event)
{
    const KeyBinding *binding = bindingOf(event);
    if (!binding || binding->kind != ControlKind::Command)
        return false;
    if (event.isAutoRepeat())
        return true;
    runCommand(binding->control);
    return true;
}

// A button's command may build a new yard, so it runs before the frame, not
// inside it.
void RunController::readPad()
{
    const int plugged = m_pad->count();
    m_padControls.update(m_pad->read());
    for (const Control command : m_padControls)
        runCommand(command);
    // The help lists the controller's layout while one is plugged in.
    if (m_pad->count() != plugged)
        showChanges();
}

void RunController::runCommand(Control command)
{
    switch (command) {
    case Control::CameraHome:
        m_input.camera.home();
        break;
    case Control::Guide:
        setGuideShown(!m_guideShown);
        break;
    case Control::Help:
        setHelpShown(!isHelpShown());
        break;
    case Control::Pause:
        setPaused(!isPaused());
        break;
    case Control::Mute:
        setMuted(!isMuted());
        break;
    case Control::NewYard:
        newYard();
        break;
    case Control::SavePicture:
        savePicture();
        break;
    case Control::FullScreen:
        emit fullScreenToggled();
        break;
    case Control::LeaveFullScreen:
        emit fullScreenLeft();
        break;
    case Control::Quit:
        QCoreApplication::quit();
        break;
    default:
        break;
    }
}

// The camera keys are held until released; an auto-repeated release is
// followed by a press at once, so it lets nothing go. A release counts
// whatever chord keys are down by then.
bool RunController::takeCameraKey(const QKeyEvent &event, bool held)
{
    const KeyBinding *binding = held ? bindingOf(event) : ::bindingOf(event.key(), false);
    if (!binding || binding->kind != ControlKind::CameraKey)
        return false;
    if (held || !event.isAutoRepeat())
        m_keys.setHeld(binding->control, held);
    return true;
}

void RunController::keyPressed(QKeyEvent &event)
{
    if (runCommand(event) || takeCameraKey(event, true))
        return;
    m_keys.press(event.key());
}

void RunController::keyReleased(QKeyEvent &event)
{
    if (takeCameraKey(event, false))
        return;
    m_keys.release(event.key());
}

// A key released while another window has the keyboard never reaches the
// view, so losing the keyboard releases every key.
void RunController::focusLost()
{
    m_keys.releaseAll();
    m_input.camera.endFrame();
    m_dragButton = Qt::NoButton;
}

// The left button turns the camera around its target, the right and the
// middle one move the target along the ground; only the button that started
// a drag drives it.
void RunController::mousePressed(const QMouseEvent &event)
{
    const Qt::MouseButton button = event.button();
    if (m_dragButton == Qt::NoButton
        && (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)) {
        m_dragButton = button;
        m_lastMouse = event.position();
    }
}

void RunController::mouseMoved(const QMouseEvent &event)
{
    const int height = m_view.height();
    if (m_dragButton == Qt::NoButton || height <= 0)
        return;
    // In view heights, right and up positive.
    const QPointF moved = (event.position() - m_lastMouse) / qreal(height);
    m_lastMouse = event.position();
    if (m_dragButton == Qt::LeftButton)
        m_input.camera.drag(float(moved.x()), float(-moved.y()));
    else
        m_input.camera.pan(float(moved.x()), float(-moved.y()));
}

void RunController::mouseReleased(const QMouseEvent &event)
{
    if (event.button() == m_dragButton)
        m_dragButton = Qt::NoButton;
}

// A wheel notch is 120 eighths of a degree; a touchpad sends parts of it.
void RunController::wheelTurned(QWheelEvent &event)
{
    constexpr float eighthsPerNotch = 120.0f;
    m_input.camera.wheel(float(event.angleDelta().y()) / eighthsPerNotch);
    event.accept();
}
