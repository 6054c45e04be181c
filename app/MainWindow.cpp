/*
 * Builds the main window around the picture and carries out the player's commands. A command
 * arrives from the input router's signal and either acts on the run at once or changes one of the
 * choices. A changed choice then comes back as a signal, which updates the view, the run or the
 * window itself, so menus of state are not set in two places. Full screen travels both ways, since
 * the window's own state changes are written back to the choices.
 */
#include "app/MainWindow.h"

#include "app/GLWidget.h"
#include "app/PreferencesWindow.h"
#include "app/RunController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>

namespace {

constexpr int restoredWidth = 400;
constexpr int restoredHeight = 300;
constexpr int layoutSpacing = 6;
constexpr int layoutMargin = 11;

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_form(std::make_unique<Form>())
{
    setUpForm();
    // Shown last, because the state change this causes reaches changeEvent(), which uses the
    // form's layout.
    showMaximized();
}

MainWindow::~MainWindow()
{
    // The preferences hold on to the run's input and key labels, so they go before the run does.
    m_preferences.reset();
    m_run.reset();
}

GLWidget *MainWindow::view() const
{
    return m_form->widget;
}

void MainWindow::toggleFullScreen()
{
    // Asks the window, not the stored choice, and leaves the actual switch to the
    // fullScreenChanged connection made in setUpForm().
    m_choices.setFullScreen(!isFullScreen());
}

void MainWindow::leaveFullScreen()
{
    m_choices.setFullScreen(false);
}

// Window-modal: the keys go to the preferences, not to the held yard.
void MainWindow::openPreferences()
{
    // Made at first use and kept, so the finished connection exists once however often the window
    // is opened.
    if (!m_preferences) {
        m_preferences = std::make_unique<PreferencesWindow>(m_choices, m_run->input(), m_run->keyLabels(), this);
        connect(m_preferences.get(), &QDialog::finished, this, [this] { m_run->setHeld(false); });
    }
    m_run->setHeld(true);
    m_preferences->open();
    m_preferences->raise();
    m_preferences->activateWindow();
}

// The choices as they stand reach the view and the run now, and each change
// from then on.
void MainWindow::followChoices()
{
    GLWidget *view = m_form->widget;
    const Options &now = m_choices.now();
    view->help().setShown(now.help);
    view->setQuality({now.shadows, now.antialiasing});
    m_run->setSound(now.muted, now.volume);
    connect(&m_choices, &Choices::helpChanged, this, [this, view](bool shown) {
        view->help().setShown(shown);
        m_run->showChanges();
    });
    connect(&m_choices, &Choices::guideChanged, m_run.get(), &RunController::setGuideShown);
    connect(&m_choices, &Choices::pictureChanged, view,
            [view](bool shadows, bool antialiasing) { view->setQuality({shadows, antialiasing}); });
    connect(&m_choices, &Choices::soundChanged, m_run.get(),
            [this](bool muted, int volume) { m_run->setSound(muted, volume); });
}

void MainWindow::runCommand(Control command)
{
    // A command dropped here has already been noted by the router for the next frame's value.
    if (m_run->isHeld())
        return;
    const Options &now = m_choices.now();
    switch (command) {
    case Control::CameraHome:
        m_run->input().homeCamera();
        break;
    case Control::Pause:
        m_run->setPaused(!m_run->isPaused());
        break;
    case Control::NewYard:
        m_run->newYard();
        break;
    case Control::SavePicture:
        m_run->savePicture();
        break;
    case Control::Quit:
        QCoreApplication::quit();
        break;
    case Control::Guide:
        m_choices.setGuide(!now.guide);
        break;
    case Control::Help:
        m_choices.setHelp(!now.help);
        break;
    case Control::Mute:
        m_choices.setMuted(!now.muted);
        break;
    case Control::FullScreen:
        toggleFullScreen();
        break;
    case Control::LeaveFullScreen:
        leaveFullScreen();
        break;
    case Control::Preferences:
        openPreferences();
        break;
    // Controls without a case, such as Drive, do nothing here.
    default:
        break;
    }
}

// Full screen, the picture reaches the screen's edges; the margins come back
// with the window.
void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && m_form->gridLayout) {
        const int margin = isFullScreen() ? 0 : layoutMargin;
        m_form->gridLayout->setContentsMargins(margin, margin, margin, margin);
    }
    QMainWindow::changeEvent(event);
    // The window manager may change it too.
    if (event->type() == QEvent::WindowStateChange)
        m_choices.setFullScreen(isFullScreen());
}

void MainWindow::setUpForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    // The size for when the window is no longer maximized.
    resize(restoredWidth, restoredHeight);

    m_form->centralWidget = new QWidget(this);
    m_form->centralWidget->setObjectName(QStringLiteral("centralWidget"));

    m_form->gridLayout = new QGridLayout(m_form->centralWidget);
    m_form->gridLayout->setSpacing(layoutSpacing);
    m_form->gridLayout->setContentsMargins(layoutMargin, layoutMargin, layoutMargin, layoutMargin);
    m_form->gridLayout->setObjectName(QStringLiteral("gridLayout"));

    m_form->widget = new GLWidget(m_form->centralWidget);
    m_form->widget->setObjectName(QStringLiteral("widget"));
    m_form->widget->setFocusPolicy(Qt::StrongFocus);
    m_form->gridLayout->addWidget(m_form->widget, 0, 0, 1, 1);
    // The run needs the view to exist; followChoices() and the router connection below need the
    // run.
    m_run = std::make_unique<RunController>(*m_form->widget, m_choices);
    followChoices();
    // The other states stay, so that leaving full screen goes back to a
    // maximized window if it was one.
    connect(&m_choices, &Choices::fullScreenChanged, this, [this](bool fullScreen) {
        // The XOR flips the flag, so it may run only when window and choice differ. The test also
        // ends the round trip: setting the state leads to changeEvent(), which writes back a value
        // that now matches the window.
        if (fullScreen != isFullScreen())
            setWindowState(windowState() ^ Qt::WindowFullScreen);
    });
    connect(&m_run->input(), &InputRouter::commandPressed, this, &MainWindow::runCommand);

    setCentralWidget(m_form->centralWidget);
    setWindowTitle(QCoreApplication::translate("MainWindow", "Mavle"));
    QMetaObject::connectSlotsByName(this);
}
