#pragma once

#include "app/FrameHashLog.h"
#include "app/FramePacer.h"
#include "app/FrameRateLog.h"
#include "app/InputRouter.h"
#include "app/KeyLabels.h"
#include "app/PictureFile.h"
#include "app/PictureSaver.h"
#include "app/ReplayPlayer.h"
#include "app/RunRecorder.h"
#include "app/SoundPoster.h"
#include "scene/FrameClock.h"
#include "world/FramePasses.h"
#include "world/RoundClock.h"

#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <memory>
#include <optional>

class AudioOutput;
class Choices;
class GLWidget;
class QTimer;
class Scene;

// The run of the game in the view: it keeps the yard and its lifetime, the
// loop and the clock. Once every refresh of the view's screen (every 16 ms
// where the screen does not tell its rate) it runs one frame of the yard,
// whether the window shows or not, so that the yard keeps its own time, and
// has the view draw it when the picture would change.
//
// The rest is other owners': the input router turns the player's keys,
// mouse and controllers into each frame's one value and tells the commands,
// which the window carries out; the choices are the player's; the sound
// poster, the round's clock, the picture saver, the run recorder and the
// frame hash log each listen to the frames; while a record plays, the
// replay player says which recorded values the frames run with instead of
// the router's.
class RunController : public QObject
{
    Q_OBJECT

public:
    // Where the screen does not tell its refresh rate.
    static constexpr int frameIntervalMs = 16;

    // The view and the choices must outlive the controller; the first yard
    // is built as soon as the view's GL context exists.
    RunController(GLWidget &view, Choices &choices, QObject *parent = nullptr);
    ~RunController() override;

    GLWidget &view() const { return m_view; }
    Choices &choices() const { return m_choices; }
    InputRouter &input() { return m_input; }
    const InputRouter &input() const { return m_input; }
    // What the player's layout prints on the keys, as the lists name them.
    KeyLabels &keyLabels() { return m_labels; }
    // Ticked once a frame of the loop, paused or not.
    const FrameClock &clock() const { return m_clock; }
    // Null until the GL context has been initialised.
    Scene *scene() const { return m_scene.get(); }
    // Each yard's round against the clock, the cars crushed in this run and
    // the best time.
    const RoundClock &round() const { return m_round; }
    // The best times kept from earlier runs, in seconds, by the yard's
    // number of cars.
    void setBestTimes(const std::map<int, double> &seconds);

    // The number of cars of the yard now; Ctrl+N's next yard has as many
    // as the round says (RoundClock::nextCars). Before the first yard, the
    // size it has.
    int yardSize() const { return m_yardSize; }
    void setYardSize(int cars);
    const PictureSaver &pictures() const { return m_pictures; }

    // One frame of the given length, as the timer runs one with the time
    // measured: the yard's frame with the input received so far, then a
    // picture if it changed and the window shows. Nothing before there is a
    // yard; while paused, only the keys are taken.
    void runFrame(int milliseconds);

    // The screen's refresh rate that paces the frames, in frames a second:
    // the view's screen's unless set here (0 for none), as a test does.
    double refreshRate() const { return m_pacer.refreshRate(); }
    void setRefreshRate(double hertz) { m_pacer.fixRefreshRate(hertz); }
    // How many frames the loop has run, paused ones included.
    int framesRun() const { return m_framesRun; }

    // While paused, the yard's time stands still: no frame of it runs, and
    // the clock leaves the paused time out. Nothing before there is a yard.
    bool isPaused() const;
    void setPaused(bool paused);
    // While held (the preferences are open), the yard stands as paused and
    // no command acts; its sound goes on as it stood, so that a new volume
    // is heard at once. Let go, the yard is as paused as it was before.
    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    // Where the yard's sound goes after each frame; none, the run is silent.
    // The output must outlive the controller.
    void setAudio(AudioOutput *audio) { m_sound.setOutput(audio); }
    // The sound as the choices have it.
    void setSound(bool muted, int volume) { m_sound.setSound(muted, volume); }
    // The guide in the yard now and in each yard built.
    void setGuideShown(bool shown);
    // The status as it now stands, drawn at once if anything looks
    // different.
    void showChanges();
    // Replaces the yard with a new one as at start, running.
    void newYard();
    // Saves the yard's picture into the given folder (the Pictures folder
    // by default) and tells for a few seconds, in the status, where it went
    // or why it could not be saved.
    void savePicture(const QString &folder = PictureFile::folder());

    // The run's record and the best rounds', which the run tells of each
    // yard and frame. Before the first yard.
    RunRecorder &recorder() { return m_recorder; }
    // Plays the record, already examined whole, instead of the player's
    // crane keys: each frame with its recorded value and time, at the
    // record's own pace, the yards of its own sizes. The viewer's cameras,
    // help, pause, pictures and quit act as usual; the crane's keys and a
    // new yard do nothing. Before the first yard.
    void replay(const QString &path, const RecordSummary &summary);
    const ReplayPlayer &replayer() const { return m_replay; }

signals:
    // A round finished faster than any before of its yard's size: the new
    // best, in seconds.
    void bestTimeBeaten(int cars, double seconds);

private:
    // The view's context exists: the first yard, its first frame, the timer.
    void start();
    // A yard as at start, sized to the view, with the guide as chosen.
    void buildYard();
    // One frame of the yard with the clock as it stands, and the help's
    // status as the frame leaves the yard.
    void runYard();
    void runYard(const Input &input);
    // The next frames of the record whose time has come, a stall's worth
    // at most.
    void replayFrames(int elapsedMs);
    // One recorded frame, with the viewer's camera over it; first, a new
    // yard of so many cars where it begins one.
    void playRecordedFrame(const Input &recorded, int newYard);
    // The yard that newYard() or a record's new yard replaces the yard
    // with, before its first frame.
    void replaceYard(int cars);
    // The yard's frame, then the picture if it changed.
    void frame();
    // The loop's frame, when it is due; then it waits for the next.
    void loopFrame();
    void followScreen();
    // A frame's time while paused: the keys are taken, and nothing runs.
    void pausedFrame();
    void updateHelpStatus();
    // The help names the keys as they are bound, by the player's layout.
    void updateKeyNames();

    GLWidget &m_view;
    Choices &m_choices;
    InputRouter m_input;
    KeyLabels m_labels;
    FrameClock m_clock;
    std::unique_ptr<Scene> m_scene;
    FramePasses m_passes;
    RoundClock m_round;
    PictureSaver m_pictures;
    SoundPoster m_sound;
    QTimer *m_frameTimer;
    FramePacer m_pacer;
    QElapsedTimer m_loopClock;
    int m_yardSize = 1;
    bool m_held = false;
    bool m_pausedBeforeHold = false;
    int m_framesRun = 0;
    // Only when asked for.
    std::optional<FrameRateLog> m_frameRateLog;
    bool m_frameHashLog = FrameHashLog::isRequested();
    RunRecorder m_recorder;
    ReplayPlayer m_replay;
};
