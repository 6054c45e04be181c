#include "app/RunController.h"

#include "app/Choices.h"
#include "app/GLWidget.h"
#include "devices/Gamepad.h"
#include "world/CarLayout.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>

RunController::RunController(GLWidget &view, Choices &choices, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_choices(choices)
    , m_input(view)
    , m_frameTimer(new QTimer(this))
{
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    connect(m_frameTimer, &QTimer::timeout, this, &RunController::loopFrame);
    if (FrameRateLog::isRequested()) {
        m_frameRateLog.emplace();
        connect(&m_view, &GLWidget::frameSwapped, this, &RunController::logFrameRate);
    }
    connect(&m_input, &InputRouter::commandPressed, this, &RunController::runCommand);
    connect(&m_input, &InputRouter::actionsChanged, this, &RunController::updateKeyNames);
    connect(&m_labels, &KeyLabels::changed, this, &RunController::updateKeyNames);
    updateKeyNames();
    connect(&m_pictures, &PictureSaver::noteChanged, this, &RunController::showChanges);

    // The choices as they stand reach the view and the sound now, and each
    // change from then on.
    const Options &now = m_choices.now();
    m_view.help().setShown(now.help);
    m_view.setQuality({now.shadows, now.antialiasing});
    m_sound.setSound(now.muted, now.volume);
    connect(&m_choices, &Choices::helpChanged, this, [this](bool shown) {
        m_view.help().setShown(shown);
        showChanges();
    });
    connect(&m_choices, &Choices::guideChanged, this, &RunController::guideChanged);
    connect(&m_choices, &Choices::pictureChanged, this,
            [this](bool shadows, bool antialiasing) { m_view.setQuality({shadows, antialiasing}); });
    connect(&m_choices, &Choices::soundChanged, this,
            [this](bool muted, int volume) { m_sound.setSound(muted, volume); });

    // Direct: the context is current while the view tells.
    connect(&m_view, &GLWidget::glInitialized, this, &RunController::start, Qt::DirectConnection);
}

RunController::~RunController()
{
    m_view.setScene(nullptr, nullptr);
}

// The first frame covers everything since the controller was made; it runs
// before the first picture, which the view draws right after this.
void RunController::start()
{
    buildYard();
    m_clock.tick();
    runYard();
    m_view.setScene(m_scene.get(), &m_passes);
    m_loopClock.start();
    followScreen();
    m_pacer.frameStarted(0);
    m_frameTimer->start(m_pacer.msUntilDue(m_loopClock.nsecsElapsed()));
}

void RunController::buildYard()
{
    m_scene = std::make_unique<Scene>(m_yardSize);
    m_round.newRound(m_yardSize);
    const QSize viewport = m_view.viewport();
    if (!viewport.isEmpty())
        m_scene->resize(viewport.width(), viewport.height());
    m_scene->setGuideShown(m_choices.now().guide);
}

void RunController::runYard()
{
    m_passes.run(*m_scene, m_input.takeFrame(m_clock.frameMilliseconds()));
    m_sound.frameRan(*m_scene);
    const RoundClock::State round = m_round.state();
    m_round.frameRan(m_scene->events(), m_clock.frameTime());
    if (round != RoundClock::Finished && m_round.state() == RoundClock::Finished && m_round.isNewBest())
        emit bestTimeBeaten(m_round.cars(), *m_round.best());
    updateHelpStatus();
}

void RunController::updateHelpStatus()
{
    m_view.help().setStatus({m_scene->report(), m_choices.now().guide, m_pictures.note(),
                             m_input.gamepad().count() > 0, m_round});
}

void RunController::updateKeyNames()
{
    m_view.help().setKeyNames(m_input.actions().allRowKeys(m_labels.labels()));
    showChanges();
}

void RunController::frame()
{
    const int plugged = m_input.gamepad().count();
    m_input.readDevices();
    // The help lists the controller's layout while one is plugged in.
    if (m_input.gamepad().count() != plugged)
        showChanges();
    if (!m_scene || isPaused())
        return;
    runYard();
    m_view.showChanges();
}

// Keys pressed and released again while paused reach no frame, and a key
// still held when the yard runs again acts from then on; the mouse's motion
// is let go. The picture still stands: it goes on refining.
void RunController::pausedFrame()
{
    m_input.readDevices();
    m_input.skipFrame();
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

void RunController::setBestTimes(const std::map<int, double> &seconds)
{
    for (const auto &[cars, best] : seconds)
        m_round.setBest(cars, best);
    showChanges();
}

void RunController::setYardSize(int cars)
{
    m_yardSize = std::clamp(cars, 1, CarLayout::maxCars);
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
    m_sound.setPaused(paused);
    showChanges();
}

void RunController::setHeld(bool held)
{
    if (!m_scene || held == m_held)
        return;
    m_held = held;
    if (held) {
        m_pausedBeforeHold = isPaused();
        m_scene->setPaused(true);
    } else if (!m_pausedBeforeHold) {
        m_scene->setPaused(false);
        m_clock.restart();
    }
    showChanges();
}

void RunController::setAudio(AudioOutput *audio)
{
    m_sound.setOutput(audio);
}

void RunController::guideChanged(bool shown)
{
    if (m_scene)
        m_scene->setGuideShown(shown);
    showChanges();
}

// The new yard gets its first frame before it is drawn, as the first yard
// does, and the frame's value says that a new yard began there; the help
// keeps its visibility, and a pause ends.
void RunController::newYard()
{
    if (!m_scene)
        return;
    m_yardSize = m_round.nextCars();
    const bool wasPaused = isPaused();
    m_view.setScene(nullptr, nullptr);
    buildYard();
    if (wasPaused)
        m_clock.restart();
    m_sound.setPaused(false);
    m_input.noteCommand(Control::NewYard);
    runYard();
    m_view.setScene(m_scene.get(), &m_passes);
    m_view.redraw();
}

void RunController::savePicture(const QString &folder)
{
    const QImage picture = m_view.yardPicture();
    if (!picture.isNull())
        m_pictures.save(picture, folder);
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

void RunController::runCommand(Control command)
{
    if (m_held)
        return;
    const Options &now = m_choices.now();
    switch (command) {
    case Control::CameraHome:
        m_input.homeCamera();
        break;
    case Control::Guide:
        m_choices.setGuide(!now.guide);
        break;
    case Control::Help:
        m_choices.setHelp(!now.help);
        break;
    case Control::Pause:
        setPaused(!isPaused());
        break;
    case Control::Mute:
        m_choices.setMuted(!now.muted);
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
    case Control::Preferences:
        emit preferencesRequested();
        break;
    default:
        break;
    }
}
