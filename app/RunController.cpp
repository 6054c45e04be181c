#include "app/RunController.h"

#include "app/Choices.h"
#include "app/GLWidget.h"
#include "devices/Gamepad.h"
#include "world/CarLayout.h"
#include "world/Scene.h"

#include <QScreen>
#include <QTimer>

#include <algorithm>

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
        connect(&m_view, &GLWidget::frameSwapped, this, [this] { m_frameRateLog->frameShown(m_pacer.refreshRate()); });
    }
    connect(&m_input, &InputRouter::actionsChanged, this, &RunController::updateKeyNames);
    connect(&m_labels, &KeyLabels::changed, this, &RunController::updateKeyNames);
    updateKeyNames();
    connect(&m_pictures, &PictureSaver::noteChanged, this, &RunController::showChanges);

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
    // A record's first frame is its first yard's, built above.
    Input first;
    if (m_replay.takeFirst(first))
        playRecordedFrame(first, 0);
    else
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
    m_recorder.yardBuilt(m_yardSize, m_replay.isActive());
}

void RunController::runYard()
{
    runYard(m_input.takeFrame(m_clock.frameMilliseconds()));
}

// The records take the value as the yard read it. The round's clock counts
// the frame's time as the yard's clock does.
void RunController::runYard(const Input &input)
{
    m_passes.run(*m_scene, input);
    m_recorder.frameRan(input);
    m_sound.frameRan(*m_scene);
    const RoundClock::State round = m_round.state();
    m_round.frameRan(m_scene->events(), float(input.frameMs) / 1000.0f);
    if (round != RoundClock::Finished && m_round.state() == RoundClock::Finished && m_round.isNewBest()
        && !m_replay.isActive()) {
        m_recorder.keepBestRound(m_round.cars());
        emit bestTimeBeaten(m_round.cars(), *m_round.best());
    }
    if (m_frameHashLog)
        FrameHashLog::frameRan(*m_scene);
    updateHelpStatus();
}

void RunController::updateHelpStatus()
{
    m_view.help().setStatus({m_scene->report(), m_choices.now().guide, m_pictures.note(),
                             m_input.gamepad().count() > 0, m_round, m_replay.status()});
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
    if (m_replay.isActive())
        replayFrames(m_clock.frameMilliseconds());
    else
        runYard();
    m_view.showChanges();
}

// Once the record has played, the yard stands as the run left it.
void RunController::replayFrames(int elapsedMs)
{
    m_replay.loopFrameBegins(elapsedMs);
    Input recorded;
    int newYard = 0;
    int played = 0;
    while (m_replay.takeDue(recorded, newYard)) {
        playRecordedFrame(recorded, newYard);
        ++played;
    }
    if (played == 0)
        m_input.skipFrame();
}

void RunController::playRecordedFrame(const Input &recorded, int newYard)
{
    const Input input = ReplayPlayer::withViewerCamera(recorded, m_input.takeFrame(recorded.frameMs));
    if (newYard > 0)
        replaceYard(newYard);
    runYard(input);
    if (newYard > 0) {
        m_view.setScene(m_scene.get(), &m_passes);
        m_view.redraw();
    }
}

void RunController::replay(const QString &path, const RecordSummary &summary)
{
    if (m_replay.open(path, summary))
        m_yardSize = m_replay.firstYardSize();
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
    // What the records keep so far reaches their files before a pause of
    // any length.
    if (paused)
        m_recorder.flush();
    else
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

void RunController::setGuideShown(bool shown)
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
    if (!m_scene || m_replay.isActive())
        return;
    replaceYard(m_round.nextCars());
    m_input.noteCommand(Control::NewYard);
    runYard();
    m_view.setScene(m_scene.get(), &m_passes);
    m_view.redraw();
}

void RunController::replaceYard(int cars)
{
    const bool wasPaused = isPaused();
    m_view.setScene(nullptr, nullptr);
    m_yardSize = cars;
    buildYard();
    if (wasPaused)
        m_clock.restart();
    m_sound.setPaused(false);
}

void RunController::savePicture(const QString &folder)
{
    const QImage picture = m_view.yardPicture();
    if (!picture.isNull())
        m_pictures.save(picture, folder);
}

// The screen's rate is read every frame: the window may have gone to
// another screen.
void RunController::followScreen()
{
    const QScreen *screen = m_view.screen();
    m_pacer.followScreen(screen ? screen->refreshRate() : 0.0);
    m_view.setFrameBudget(m_pacer.intervalMs());
}

void RunController::loopFrame()
{
    followScreen();
    m_pacer.frameStarted(m_loopClock.nsecsElapsed());
    // A frame due less than a millisecond after the last one would give the
    // yard a frame of no time, which a record does not hold: it waits for
    // the next.
    if (isPaused()) {
        pausedFrame();
    } else if (m_clock.sinceTick() > 0) {
        m_clock.tick();
        frame();
    }
    ++m_framesRun;
    m_frameTimer->start(m_pacer.msUntilDue(m_loopClock.nsecsElapsed()));
}
