#pragma once

#include "app/Choices.h"
#include "app/Options.h"
#include "scene/InputTable.h"

#include <QMainWindow>
#include <memory>

class GLWidget;
class PreferencesWindow;
class QGridLayout;
class RunController;

// The one window: its whole client area is the OpenGL view, in which the
// run's controller plays the game. The window keeps full screen.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    GLWidget *view() const;
    RunController *run() const { return m_run.get(); }

    // The player's choices, full screen among them.
    Choices &choices() { return m_choices; }
    // Shows the help, the guide, the shadows, the smoothing, the sound and
    // full screen as the choices say.
    void apply(const Options &choices) { m_choices.apply(choices); }

    // The other states stay, so that leaving full screen goes back to a
    // maximized window if it was one.
    void toggleFullScreen();
    void leaveFullScreen();
    // The preferences, over the window; the yard is held while they show.
    void openPreferences();
    // Null until they were first opened.
    PreferencesWindow *preferences() const { return m_preferences.get(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    // Non-owning: the widgets belong to the window through Qt's parent links.
    struct Form
    {
        QWidget *centralWidget = nullptr;
        QGridLayout *gridLayout = nullptr;
        GLWidget *widget = nullptr;
    };

    void setUpForm();
    void followChoices();
    // The commands that the run's input tells, carried out by the run, the
    // choices and the window; none while the yard is held.
    void runCommand(Control command);

    std::unique_ptr<Form> m_form;
    Choices m_choices;
    // Goes before the widgets, while the view's GL context still exists.
    std::unique_ptr<RunController> m_run;
    // A child window that holds on to the run's input: it goes first.
    std::unique_ptr<PreferencesWindow> m_preferences;
};
