#pragma once

#include "app/FramePacer.h"
#include "app/FrameRateLog.h"
#include "app/PictureFile.h"
#include "app/Options.h"
#include "app/YardSound.h"
#include "scene/FrameClock.h"
#include "scene/Input.h"
#include "scene/KeyboardControls.h"
#include "scene/PadControls.h"
#include "world/FramePasses.h"
#include "world/RoundClock.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <memory>
#include <optional>

class AudioOutput;
class Gamepad;
class GLWidget;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class QWheelEvent;
class Scene;

// The run of the game in the view: it owns the yard, the frame, the player's
// input and the clock. Once every refresh of the view's screen (every 16 ms
// where the screen does not tell its rate) it runs one frame of the yard,
// whether the window shows or not, so that the yard keeps its own time, and has the view
// draw it when the picture would change. It keeps pause, the new yard, the
// saved pictures, the key help's status and the player's choices for the
// view.
//
// It takes the view's keys and mouse. They mean what the input table says:
// the yard's and the camera's held keys fill their controls' values for each
// frame, the mouse's drags and wheel the camera's motion, both in the same
// argument of the same pass; the commands act once per press. Full screen is
// the window's: the run only asks for it.
class RunController : public QObject
{
    Q_OBJECT

public:
    // Where the screen does not tell its refresh rate.
    static constexpr int frameIntervalMs = 16;
    // How long the status tells of a picture.
    static constexpr int pictureNoteMs = 5000;

    // The view must outlive the controller; the yard is built as soon as
    // the view's GL context exists.
    explicit RunController(GLWidget &view, QObject *parent = nullptr);
    ~RunController() override;

    GLWidget &view() const { return m_view; }
    const KeyboardState &keyboard() const { return m_keys.state(); }
    // The game controllers, read once per frame, paused or not.
    const Gamepad &gamepad() const { return *m_pad; }
    const FrameClock &clock() const { return m_clock; }
    // Null until the GL context has been initialised.
    Scene *scene() const { return m_scene.get(); }
    // Each yard's round against the clock, the cars crushed in this run and
    // the best time.
    const RoundClock &round() const { return m_round; }
    // The best time kept from earlier runs, in seconds.
    void setBestTime(std::optional<double> seconds);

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

    // The player's choices as they stand, and all of them at once.
    Options choices() const;
    void apply(const Options &choices);

    bool isHelpShown() const;
    void setHelpShown(bool shown);
    // While paused, the yard's time stands still: no frame of it runs, and
    // the clock leaves the paused time out. Nothing before there is a yard.
    bool isPaused() const;
    void setPaused(bool paused);
    // The hook guide, and the hook's distance in the status; the choice
    // holds for every new yard too.
    bool isGuideShown() const { return m_guideShown; }
    void setGuideShown(bool shown);
    // The machines' shadows from the yard's directional light; where this
    // OpenGL cannot draw them, the yard shows without them whatever the
    // choice.
    bool areShadowsShown() const;
    void setShadowsShown(bool shown);
    // Smooth edges (the default), with as many samples as suit the GL.
    bool isAntialiased() const;
    void setAntialiased(bool antialiased);
    // Where the yard's sound goes after each frame; none, the run is silent.
    // The output must outlive the controller.
    void setAudio(AudioOutput *audio);
    // The sound is on or muted, and how loud it is, from 0 to 100; both are
    // the player's choices, heard whether there is an output or not.
    bool isMuted() const { return m_sound.scene().muted; }
    void setMuted(bool muted);
    int volume() const { return m_volume; }
    void setVolume(int volume);
    // Replaces the yard with a new one as at start, running.
    void newYard();
    // Saves the yard's picture into the given folder (the Pictures folder
    // by default) and tells for a few seconds, in the status, where it went
    // or why it could not be saved.
    void savePicture(const QString &folder = PictureFile::folder());

signals:
    // The player showed or hid the help, the guide, the shadows or the
    // smoothing.
    void choicesChanged();
    // The player asked to enter or leave full screen, or only to leave it.
    void fullScreenToggled();
    void fullScreenLeft();
    // A round finished faster than any before: the new best, in seconds.
    void bestTimeBeaten(double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The view's context exists: the first yard, its first frame, the timer.
    void start();
    // A yard as at start, in the view's context, shown at once.
    void buildYard();
    // One frame of the yard with the clock as it stands, and the help's
    // status as the frame leaves the yard.
    void runYard();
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
    void forgetPictureNote();
    void setQuality(bool shadows, bool antialiasing);
    // The yard's sound as it now stands, to the output.
    void postSound();

    void keyPressed(QKeyEvent &event);
    void keyReleased(QKeyEvent &event);
    // Whether the key was one of the commands or a camera key; then it is
    // done.
    bool runCommand(QKeyEvent &event);
    void runCommand(Control command);
    // The game controllers' state for the next frame, and the commands of
    // the buttons pressed since the last.
    void readPad();
    bool takeCameraKey(const QKeyEvent &event, bool held);
    void mousePressed(const QMouseEvent &event);
    void mouseMoved(const QMouseEvent &event);
    void mouseReleased(const QMouseEvent &event);
    void wheelTurned(QWheelEvent &event);
    void focusLost();

    GLWidget &m_view;
    KeyboardControls m_keys;
    // What the next frame reads: the controls are filled from m_keys, the
    // camera motion gathers here between frames.
    Input m_input;
    std::unique_ptr<Gamepad> m_pad;
    PadControls m_padControls;
    // The mouse button that drags, and where the mouse last was.
    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPointF m_lastMouse;
    FrameClock m_clock;
    std::unique_ptr<Scene> m_scene;
    FramePasses m_frame;
    RoundClock m_round;
    bool m_guideShown = true;
    // The last picture's note for the status, until m_pictureNoteTimer ends.
    PictureFile m_picture;
    QTimer *m_pictureNoteTimer;
    QTimer *m_frameTimer;
    FramePacer m_pacer;
    QElapsedTimer m_loopClock;
    bool m_refreshRateSet = false;
    int m_framesRun = 0;
    // Only when asked for.
    std::optional<FrameRateLog> m_frameRateLog;
    AudioOutput *m_audio = nullptr;
    YardSound m_sound;
    int m_volume = 100;
};
