#include "app/RunController.h"

#include "app/Choices.h"
#include "app/CommandLine.h"
#include "app/GLWidget.h"
#include "devices/Gamepad.h"
#include "world/CarLayout.h"
#include "world/Scene.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

static_assert(runrecord::mostCars == CarLayout::maxCars, "a record holds every yard the run builds");

namespace {

// The most frames of a record that one frame of the loop plays: a machine
// too slow for the record's pace plays it slower rather than in leaps.
constexpr int mostRecordedFramesAtOnce = 8;

// The world matrices of the yard in pre-order, hashed bit for bit
// (FNV-1a, 64 bits).
void hashMatrices(const AbstractObject &node, std::uint64_t &hash)
{
    const float *data = node.worldMatrix().constData();
    for (int i = 0; i < 16; ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, data + i, sizeof bits);
        for (unsigned shift = 0; shift < 32; shift += 8) {
            hash ^= (bits >> shift) & 0xffU;
            hash *= 0x100000001b3ULL;
        }
    }
    for (const AbstractObject *child : node.children())
        hashMatrices(*child, hash);
}

runrecord::Header recordHeader(int cars)
{
    runrecord::Header header;
    header.programVersion = programVersion();
    header.yardSize = cars;
    return header;
}

// The record of the round under way, until it is kept.
QString roundRecordPath(const QString &folder)
{
    return QStringLiteral("%1/.round-%2%3")
        .arg(folder)
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(runrecord::suffix));
}

} // namespace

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
    // The world matrices of every frame of the yard, hashed, for a test
    // that compares a run with its replay.
    m_frameHashLog = qEnvironmentVariableIntValue("MAVLE_FRAME_HASH") == 1;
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
    m_record.finish();
    if (m_roundRecord.isOpen()) {
        m_roundRecord.finish();
        QFile::remove(m_roundRecord.path());
    }
}

// The first frame covers everything since the controller was made; it runs
// before the first picture, which the view draws right after this.
void RunController::start()
{
    buildYard();
    m_clock.tick();
    if (m_replayState == Replaying && m_hasNextFrame) {
        // The record's first frame is its first yard's, built above.
        const Input first = m_nextFrame;
        readRecordedFrame();
        playRecordedFrame(first, 0);
    } else {
        runYard();
    }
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
    m_newYardFrame = m_yardSize;
    recordRound();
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
    m_record.write(input, m_newYardFrame);
    m_roundRecord.write(input, m_newYardFrame);
    m_newYardFrame = 0;
    m_sound.frameRan(*m_scene);
    const RoundClock::State round = m_round.state();
    m_round.frameRan(m_scene->events(), float(input.frameMs) / 1000.0f);
    if (round != RoundClock::Finished && m_round.state() == RoundClock::Finished && m_round.isNewBest()
        && m_replayState == NoReplay) {
        keepBestRound();
        emit bestTimeBeaten(m_round.cars(), *m_round.best());
    }
    if (m_frameHashLog)
        logFrameHash();
    updateHelpStatus();
}

void RunController::logFrameHash()
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    hashMatrices(*m_scene, hash);
    std::fprintf(stderr, "frame hash: %016llx\n", static_cast<unsigned long long>(hash));
}

void RunController::updateHelpStatus()
{
    HelpOverlay::Replay replay;
    if (m_replayState != NoReplay) {
        replay.state = m_replayState == Replaying ? HelpOverlay::Replay::Playing : HelpOverlay::Replay::Ended;
        replay.playedMs = m_replayedMs;
        replay.totalMs = m_replaySummary.totalMs;
    }
    m_view.help().setStatus({m_scene->report(), m_choices.now().guide, m_pictures.note(),
                             m_input.gamepad().count() > 0, m_round, replay});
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
    if (m_replayState != NoReplay)
        replayFrames(m_clock.frameMilliseconds());
    else
        runYard();
    m_view.showChanges();
}

// The recorded frames play as their times come due by the loop's clock, so
// that the record keeps its own pace whatever the screen's rate. Once it
// has played, the yard stands as the run left it.
void RunController::replayFrames(int elapsedMs)
{
    if (m_replayState != Replaying) {
        m_input.skipFrame();
        return;
    }
    m_replayOwedMs += elapsedMs;
    int played = 0;
    while (m_hasNextFrame && m_nextFrame.frameMs <= m_replayOwedMs) {
        if (played == mostRecordedFramesAtOnce) {
            m_replayOwedMs = 0;
            break;
        }
        m_replayOwedMs -= m_nextFrame.frameMs;
        const Input frame = m_nextFrame;
        const int newYard = m_nextNewYard;
        readRecordedFrame();
        playRecordedFrame(frame, newYard);
        ++played;
    }
    if (played == 0)
        m_input.skipFrame();
}

// The viewer's camera keys and mouse move the camera over what the record
// does with it: a key held asks for the stronger of the two, the mouse's
// motion adds to the recorded one. The crane's keys are not read.
void RunController::playRecordedFrame(const Input &recorded, int newYard)
{
    Input input = recorded;
    const Input live = m_input.takeFrame(recorded.frameMs);
    for (std::size_t i = 0; i < controlCount; ++i) {
        const auto control = Control(i);
        const bool camera = kindOf(control) == ControlKind::CameraKey
                            || (control >= Control::OverviewCamera && control <= Control::ChaseCamera);
        if (camera)
            input.controls.raise(control, live.controls.value(control));
    }
    input.camera.drag(live.camera.dragAcross(), live.camera.dragUp());
    input.camera.pan(live.camera.panAcross(), live.camera.panUp());
    input.camera.wheel(live.camera.wheelNotches());
    if (live.camera.homeAsked())
        input.camera.home();
    if (newYard > 0)
        replaceYard(newYard);
    m_replayedMs += recorded.frameMs;
    if (!m_hasNextFrame)
        m_replayState = ReplayEnded;
    runYard(input);
    if (newYard > 0) {
        m_view.setScene(m_scene.get(), &m_passes);
        m_view.redraw();
    }
}

void RunController::readRecordedFrame()
{
    m_hasNextFrame = false;
    if (!m_replayReader)
        return;
    const RecordReader::Result result = m_replayReader->next(m_nextFrame);
    if (result == RecordReader::Frame) {
        m_hasNextFrame = true;
        m_nextNewYard = m_replayReader->newYard();
        return;
    }
    // The file was examined whole before: it changed since.
    if (result == RecordReader::Bad)
        qWarning().noquote() << QStringLiteral("%1: %2").arg(m_replayFile.fileName(), m_replayReader->error());
    m_replayReader.reset();
    m_replayFile.close();
}

bool RunController::recordTo(const QString &path, QString &error)
{
    if (!m_record.open(path, recordHeader(m_yardSize))) {
        error = m_record.error();
        return false;
    }
    return true;
}

void RunController::finishRecord()
{
    m_record.finish();
}

void RunController::replay(const QString &path, const RecordSummary &summary)
{
    m_replaySummary = summary;
    m_replayFile.setFileName(path);
    m_replayedMs = 0;
    m_replayOwedMs = 0;
    m_replayState = ReplayEnded;
    if (!m_replayFile.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(path, m_replayFile.errorString());
        return;
    }
    m_replayReader = std::make_unique<RecordReader>(m_replayFile);
    if (!m_replayReader->readHeader()) {
        qWarning().noquote() << QStringLiteral("%1: %2").arg(path, m_replayReader->error());
        m_replayReader.reset();
        return;
    }
    m_yardSize = m_replayReader->header().yardSize;
    m_replayState = Replaying;
    readRecordedFrame();
}

void RunController::keepBestRounds(const QString &folder)
{
    m_bestFolder = folder;
}

// A folder that cannot be written keeps no round, with one warning.
void RunController::recordRound()
{
    if (m_bestFolder.isEmpty() || m_replayState != NoReplay)
        return;
    if (m_roundRecord.isOpen())
        m_roundRecord.finish();
    if (!QDir().mkpath(m_bestFolder) || !m_roundRecord.open(roundRecordPath(m_bestFolder), recordHeader(m_yardSize))) {
        qWarning().noquote() << tr("The best rounds cannot be kept in %1: %2")
                                    .arg(m_bestFolder, m_roundRecord.error());
        m_bestFolder.clear();
    }
}

// The new file takes the old one's place in one step, so that a best round
// is always whole.
void RunController::keepBestRound()
{
    if (!m_roundRecord.isOpen())
        return;
    m_roundRecord.finish();
    if (m_roundRecord.failed())
        return;
    const QString kept = runrecord::bestRoundPath(m_bestFolder, m_round.cars());
    if (std::rename(QFile::encodeName(m_roundRecord.path()).constData(), QFile::encodeName(kept).constData()) != 0) {
        qWarning().noquote() << tr("The best round cannot be kept in %1: %2")
                                    .arg(kept, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(m_roundRecord.path());
    }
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
    if (paused) {
        m_record.flush();
        m_roundRecord.flush();
    }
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
    if (!m_scene || m_replayState != NoReplay)
        return;
    replaceYard(m_round.state() == RoundClock::Finished && m_yardSize < sixCars ? m_yardSize + 1 : m_yardSize);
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
