#pragma once

#include "app/FramePacer.h"
#include "app/FrameRateLog.h"
#include "app/InputRouter.h"
#include "app/KeyLabels.h"
#include "app/PictureFile.h"
#include "app/PictureSaver.h"
#include "app/RecordReader.h"
#include "app/RecordWriter.h"
#include "app/SoundPoster.h"
#include "scene/FrameClock.h"
#include "world/FramePasses.h"
#include "world/RoundClock.h"

#include <QElapsedTimer>
#include <QFile>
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
// which the run carries out; the choices are the player's, and the run only
// passes them on to the view and the sound; the sound poster, the round's
// clock and the picture saver each listen to the frames.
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

    // The number of cars of the yard now, and of the next one: a yard
    // cleared is followed by one with one more car, up to sixCars; one not
    // cleared, or larger, by one of the same size. Before the first yard,
    // the size it has.
    int yardSize() const { return m_yardSize; }
    void setYardSize(int cars);
    static constexpr int sixCars = 6;
    const PictureSaver &pictures() const { return m_pictures; }

    // One frame of the given length, as the timer runs one with the time
    // measured: the yard's frame with the input received so far, then a
    // picture if it changed and the window shows. Nothing before there is a
    // yard; while paused, only the keys are taken.
    void runFrame(int milliseconds);

    // The screen's refresh rate that paces the frames, in frames a second:
    // the view's screen's unless set here (0 for none), as a test does.
    double refreshRate() const { return m_pacer.refreshRate(); }
    void setRefreshRate(double hertz);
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
    void setAudio(AudioOutput *audio);
    // Replaces the yard with a new one as at start, running.
    void newYard();
    // Saves the yard's picture into the given folder (the Pictures folder
    // by default) and tells for a few seconds, in the status, where it went
    // or why it could not be saved.
    void savePicture(const QString &folder = PictureFile::folder());

    // Records the run into the file from its first frame on, over anything
    // there; false, with the reason, if the file cannot be written. Before
    // the first yard.
    bool recordTo(const QString &path, QString &error);
    // Finishes the record now, as at the end of the run.
    void finishRecord();
    // Plays the record, already examined whole, instead of the player's
    // crane keys: each frame with its recorded value and time, at the
    // record's own pace, the yards of its own sizes. The viewer's cameras,
    // help, pause, pictures and quit act as usual; the crane's keys and a
    // new yard do nothing. Before the first yard.
    void replay(const QString &path, const RecordSummary &summary);
    enum ReplayState {
        NoReplay,
        Replaying,
        ReplayEnded
    };
    ReplayState replayState() const { return m_replayState; }
    // The recorded play so far and in all, in milliseconds.
    std::int64_t replayedMs() const { return m_replayedMs; }
    std::int64_t replayMs() const { return m_replaySummary.totalMs; }
    // Each round that sets a new best time for its yard's size is kept in
    // the folder as the record of its frames (runrecord::bestRoundPath()); the round
    // under way is recorded in a file of its own there meanwhile. Before
    // the first yard; none while a replay plays.
    void keepBestRounds(const QString &folder);

signals:
    // The player asked to enter or leave full screen, or only to leave it.
    void fullScreenToggled();
    // The player asked for the preferences.
    void preferencesRequested();
    void fullScreenLeft();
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
    // One recorded frame, with the viewer's camera over it.
    void playRecordedFrame(const Input &recorded, int newYard);
    // The record's next frame into m_nextFrame, or the replay's end.
    void readRecordedFrame();
    // The yard that newYard() or a record's new yard replaces the yard
    // with, before its first frame.
    void replaceYard(int cars);
    // The round under way is recorded in a file of its own.
    void recordRound();
    // The round's record becomes the best of its size.
    void keepBestRound();
    void logFrameHash();
    // The yard's frame, then the picture if it changed.
    void frame();
    // The loop's frame, when it is due; then it waits for the next.
    void loopFrame();
    // A frame was shown: the frame rate log counts it.
    void logFrameRate();
    void followScreen();
    // A frame's time while paused: the keys are taken, and nothing runs.
    void pausedFrame();
    // The status as it now stands, drawn at once if anything looks different.
    void showChanges();
    void updateHelpStatus();
    // The help names the keys as they are bound, by the player's layout.
    void updateKeyNames();
    void runCommand(Control command);
    void guideChanged(bool shown);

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
    bool m_refreshRateSet = false;
    int m_yardSize = 1;
    bool m_held = false;
    bool m_pausedBeforeHold = false;
    int m_framesRun = 0;
    // Only when asked for.
    std::optional<FrameRateLog> m_frameRateLog;
    bool m_frameHashLog = false;

    // The run's record, and the round's, when asked for; the frame about
    // to run begins a new yard of so many cars, or 0.
    RecordWriter m_record;
    RecordWriter m_roundRecord;
    QString m_bestFolder;
    int m_newYardFrame = 0;

    // The record that plays, read a frame ahead.
    ReplayState m_replayState = NoReplay;
    QFile m_replayFile;
    std::unique_ptr<RecordReader> m_replayReader;
    RecordSummary m_replaySummary;
    Input m_nextFrame;
    int m_nextNewYard = 0;
    bool m_hasNextFrame = false;
    std::int64_t m_replayedMs = 0;
    int m_replayOwedMs = 0;
};
