#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/PictureFile.h"
#include "app/PreferencesWindow.h"
#include "app/RunController.h"
#include "devices/Gamepad.h"
#include "machines/Crane.h"
#include "world/Scene.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One reading of the crane that a control moves.
using Reading = std::function<double(const Crane &)>;

double boom(const Crane &crane)
{
    return double(crane.boomAngle());
}

double jib(const Crane &crane)
{
    return double(crane.jibAngle());
}

double slew(const Crane &crane)
{
    return double(crane.slew());
}

double steering(const Crane &crane)
{
    return double(crane.steering());
}

// How far the crane has come along the ground.
double driven(const Crane &crane)
{
    return double(crane.location().length());
}

} // namespace

Q_DECLARE_METATYPE(Reading)

// The player's hands on the running program: key events into the view, as
// the window hands them over, read by the run's own frames.
class PlayerInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shiftGivesAQuarterOfTheRate_data();
    void shiftGivesAQuarterOfTheRate();
    void shiftLeftGoesBackToTheFullRate();
    void aControllerDrivesTheCraneUntilItIsUnplugged();
    void aControllerButtonPausesAndResumes();
    void everyPartOfThePadDoesWhatItsLayoutSays_data();
    void everyPartOfThePadDoesWhatItsLayoutSays();
    void aReboundKeyMovesItsActionAndTheHelpShowsIt();
    void thePreferencesHoldTheYardUntilTheyClose();

private:
    std::unique_ptr<MainWindow> m_window;
    // Where a picture saved from the pad goes.
    QTemporaryDir m_home;
};

// The desktop's Pictures folder is one of the test's own.
void PlayerInputTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    const QString pictures = m_home.filePath(QStringLiteral("Pictures"));
    QVERIFY(QDir().mkpath(pictures));
    QFile folders(m_home.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(folders.open(QIODevice::WriteOnly));
    folders.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    folders.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    QCOMPARE(PictureFile::folder(), pictures);
}

void PlayerInputTest::init()
{
    m_window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(m_window.get());
    QTRY_VERIFY(m_window->view()->scene());
}

void PlayerInputTest::cleanup()
{
    m_window.reset();
}

void PlayerInputTest::shiftGivesAQuarterOfTheRate_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Reading>("reading");
    // What a tenth of a second of the key moves without Shift: 50 degrees
    // a second for the joints, the turntable and the steering, 2.5 units a
    // second for driving.
    QTest::addColumn<double>("fullStep");

    QTest::newRow("R boom up") << int(Qt::Key_R) << Reading(boom) << -5.0;
    QTest::newRow("F boom down") << int(Qt::Key_F) << Reading(boom) << 5.0;
    QTest::newRow("T jib up") << int(Qt::Key_T) << Reading(jib) << -5.0;
    QTest::newRow("G jib down") << int(Qt::Key_G) << Reading(jib) << 5.0;
    QTest::newRow("Q slew left") << int(Qt::Key_Q) << Reading(slew) << 5.0;
    QTest::newRow("E slew right") << int(Qt::Key_E) << Reading(slew) << -5.0;
    QTest::newRow("A steer left") << int(Qt::Key_A) << Reading(steering) << 5.0;
    QTest::newRow("D steer right") << int(Qt::Key_D) << Reading(steering) << -5.0;
    QTest::newRow("W drive") << int(Qt::Key_W) << Reading(driven) << 0.25;
}

// A frame of 100 ms with the key held, first alone, then with Shift held
// first, as a player's hand does it.
void PlayerInputTest::shiftGivesAQuarterOfTheRate()
{
    QFETCH(int, key);
    QFETCH(Reading, reading);
    QFETCH(double, fullStep);
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    const Crane &crane = view->scene()->crane();

    double before = reading(crane);
    QTest::keyPress(view, Qt::Key(key));
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key(key));
    const double full = reading(crane) - before;
    QVERIFY2(std::abs(full - fullStep) < 1e-3,
             qPrintable(QStringLiteral("without Shift the key moved by %1, expected %2").arg(full).arg(fullStep)));

    before = reading(crane);
    QTest::keyPress(view, Qt::Key(key), Qt::ShiftModifier);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key(key), Qt::ShiftModifier);
    const double steady = reading(crane) - before;
    QVERIFY2(std::abs(steady - fullStep / 4.0) < 1e-3,
             qPrintable(QStringLiteral("with Shift the key moved by %1, expected %2").arg(steady).arg(fullStep / 4.0)));

    // Let go of both, the key moves nothing.
    before = reading(crane);
    run->runFrame(100);
    QCOMPARE(reading(crane), before);
}

// Shift let go while the key stays held: the next frame is at the full rate
// again.
void PlayerInputTest::shiftLeftGoesBackToTheFullRate()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    const Crane &crane = view->scene()->crane();

    QTest::keyPress(view, Qt::Key_Shift);
    QTest::keyPress(view, Qt::Key_Q, Qt::ShiftModifier);
    double before = slew(crane);
    run->runFrame(100);
    QVERIFY2(std::abs(slew(crane) - before - 1.25) < 1e-3,
             qPrintable(QStringLiteral("Shift+Q slewed by %1, expected 1.25").arg(slew(crane) - before)));
    QTest::keyRelease(view, Qt::Key_Shift, Qt::ShiftModifier);
    before = slew(crane);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_Q);
    QVERIFY2(std::abs(slew(crane) - before - 5.0) < 1e-3,
             qPrintable(QStringLiteral("Q after Shift slewed by %1, expected 5").arg(slew(crane) - before)));
}

namespace {

// A game controller that SDL sees as plugged in for as long as it lives,
// with every axis and button of SDL's controller, in SDL's order.
class VirtualPad
{
public:
    VirtualPad()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Virtual pad";
        m_index = SDL_JoystickAttachVirtualEx(&desc);
        if (m_index >= 0)
            m_joystick = SDL_JoystickOpen(m_index);
    }
    ~VirtualPad() { unplug(); }

    VirtualPad(const VirtualPad &) = delete;
    VirtualPad &operator=(const VirtualPad &) = delete;

    bool isPluggedIn() const { return m_joystick != nullptr; }
    void setAxis(SDL_GameControllerAxis axis, Sint16 value) { SDL_JoystickSetVirtualAxis(m_joystick, axis, value); }
    void setButton(SDL_GameControllerButton button, bool held)
    {
        SDL_JoystickSetVirtualButton(m_joystick, button, held ? SDL_PRESSED : SDL_RELEASED);
    }
    void unplug()
    {
        if (!m_joystick)
            return;
        SDL_JoystickClose(m_joystick);
        m_joystick = nullptr;
        SDL_JoystickDetachVirtual(m_index);
    }

private:
    int m_index = -1;
    SDL_Joystick *m_joystick = nullptr;
};

} // namespace

// Plugged in while the yard runs, the pad is taken at the next frame and
// drives as far as its sticks are pushed; unplugged mid-motion, the crane
// stops in the next frame.
void PlayerInputTest::aControllerDrivesTheCraneUntilItIsUnplugged()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    QVERIFY2(run->input().gamepad().isRunning(), qPrintable(run->input().gamepad().error()));
    const Crane &crane = view->scene()->crane();
    QCOMPARE(run->input().gamepad().count(), 0);

    VirtualPad pad;
    QVERIFY2(pad.isPluggedIn(), SDL_GetError());
    run->runFrame(16);
    QCOMPARE(run->input().gamepad().count(), 1);

    // The left stick all the way up drives at 2.5 units a second; the right
    // stick half way left (0.375 of the rate past the dead zone) slews at
    // 18.75 degrees a second.
    pad.setAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.setAxis(SDL_CONTROLLER_AXIS_RIGHTX, -16384);
    QVector3D location = crane.location();
    float turned = crane.slew();
    run->runFrame(100);
    const double driven = double((crane.location() - location).length());
    QVERIFY2(std::abs(driven - 0.25) < 1e-3,
             qPrintable(QStringLiteral("the stick drove the crane by %1 in 0.1 s, expected 0.25").arg(driven)));
    const double slewed = double(crane.slew() - turned);
    QVERIFY2(std::abs(slewed - 1.875) < 1e-3,
             qPrintable(QStringLiteral("the stick slewed by %1 in 0.1 s, expected 1.875").arg(slewed)));

    pad.unplug();
    location = crane.location();
    turned = crane.slew();
    run->runFrame(100);
    QCOMPARE(run->input().gamepad().count(), 0);
    QVERIFY2(crane.location() == location && crane.slew() == turned,
             qPrintable(QStringLiteral("after the pad was unplugged the crane drove %1 and slewed %2")
                            .arg(double((crane.location() - location).length()))
                            .arg(double(crane.slew() - turned))));
}

// Start pauses, and it is read while paused too, so that it resumes.
void PlayerInputTest::aControllerButtonPausesAndResumes()
{
    RunController *run = m_window->run();
    VirtualPad pad;
    QVERIFY2(pad.isPluggedIn(), SDL_GetError());
    run->runFrame(16);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    run->runFrame(16);
    QVERIFY(run->isPaused());
    run->runFrame(16);
    QVERIFY2(run->isPaused(), "Start held paused and resumed");
    pad.setButton(SDL_CONTROLLER_BUTTON_START, false);
    run->runFrame(16);
    pad.setButton(SDL_CONTROLLER_BUTTON_START, true);
    run->runFrame(16);
    QVERIFY(!run->isPaused());
}

namespace {

// What the player sees a control do, read from the running program: the
// crane's joints and wheels, the camera in use, the pause, the key help and
// a saved picture's note.
struct Seen
{
    const char *name;
    double (*read)(MainWindow &window);
};

const Crane &craneOf(MainWindow &window)
{
    return window.view()->scene()->crane();
}

const Seen everything[] = {
    {"boom", [](MainWindow &w) { return boom(craneOf(w)); }},
    {"jib", [](MainWindow &w) { return jib(craneOf(w)); }},
    {"slew", [](MainWindow &w) { return slew(craneOf(w)); }},
    {"steering", [](MainWindow &w) { return steering(craneOf(w)); }},
    {"driven", [](MainWindow &w) { return driven(craneOf(w)); }},
    {"camera", [](MainWindow &w) { return double(w.view()->scene()->activeCameraIndex()); }},
    {"paused", [](MainWindow &w) { return w.run()->isPaused() ? 1.0 : 0.0; }},
    {"help", [](MainWindow &w) { return w.view()->help().isShown() ? 1.0 : 0.0; }},
    {"picture", [](MainWindow &w) { return w.run()->pictures().note().outcome == PictureFile::Saved ? 1.0 : 0.0; }},
};

QList<double> seenNow(MainWindow &window)
{
    QList<double> values;
    for (const Seen &seen : everything)
        values << seen.read(window);
    return values;
}

int seenIndex(const char *name)
{
    for (std::size_t i = 0; i < std::size(everything); ++i) {
        if (qstrcmp(everything[i].name, name) == 0)
            return int(i);
    }
    return -1;
}

QString describeSeen(const QList<double> &values)
{
    QStringList parts;
    for (std::size_t i = 0; i < std::size(everything); ++i)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(everything[i].name)).arg(values.value(int(i)));
    return parts.join(QStringLiteral(", "));
}

} // namespace

void PlayerInputTest::everyPartOfThePadDoesWhatItsLayoutSays_data()
{
    // An SDL axis pushed to a value, or an SDL button held.
    QTest::addColumn<bool>("isAxis");
    QTest::addColumn<int>("sdl");
    QTest::addColumn<int>("value");
    // A key held for a tenth of a second before, to have something to undo;
    // 0 for none.
    QTest::addColumn<int>("before");
    // What changes, by how much, in a tenth of a second; nothing else may.
    // An empty name: nothing changes at all.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<double>("by");

    const int up = -32768;
    const int down = 32767;
    const int pulled = 32767;
    const auto axis = [](const char *row, SDL_GameControllerAxis sdl, int value, const char *changes, double by) {
        QTest::newRow(row) << true << int(sdl) << value << 0 << QString::fromLatin1(changes) << by;
    };
    const auto button = [](const char *row, SDL_GameControllerButton sdl, int before, const char *changes, double by) {
        QTest::newRow(row) << false << int(sdl) << 0 << before << QString::fromLatin1(changes) << by;
    };
    // The full rates: 2.5 units a second driving, 50 degrees a second for
    // the steering, the turntable and the joints.
    axis("left stick up drives", SDL_CONTROLLER_AXIS_LEFTY, up, "driven", 0.25);
    axis("left stick down does nothing", SDL_CONTROLLER_AXIS_LEFTY, down, "", 0.0);
    axis("left stick left steers left", SDL_CONTROLLER_AXIS_LEFTX, up, "steering", 5.0);
    axis("left stick right steers right", SDL_CONTROLLER_AXIS_LEFTX, down, "steering", -5.0);
    axis("right stick left slews left", SDL_CONTROLLER_AXIS_RIGHTX, up, "slew", 5.0);
    axis("right stick right slews right", SDL_CONTROLLER_AXIS_RIGHTX, down, "slew", -5.0);
    axis("right stick up lowers the boom", SDL_CONTROLLER_AXIS_RIGHTY, up, "boom", 5.0);
    axis("right stick down raises the boom", SDL_CONTROLLER_AXIS_RIGHTY, down, "boom", -5.0);
    axis("right trigger raises the jib", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, pulled, "jib", -5.0);
    axis("left trigger lowers the jib", SDL_CONTROLLER_AXIS_TRIGGERLEFT, pulled, "jib", 5.0);
    // The cameras by their places on the D-pad: the overview on the left,
    // the driver's ahead, the chase camera on the right; down is free.
    button("D-pad left: the overview", SDL_CONTROLLER_BUTTON_DPAD_LEFT, Qt::Key_3, "camera", -2.0);
    button("D-pad up: the driver's view", SDL_CONTROLLER_BUTTON_DPAD_UP, 0, "camera", 1.0);
    button("D-pad right: the chase camera", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0, "camera", 2.0);
    button("D-pad down does nothing", SDL_CONTROLLER_BUTTON_DPAD_DOWN, Qt::Key_3, "", 0.0);
    button("A does nothing", SDL_CONTROLLER_BUTTON_A, 0, "", 0.0);
    button("B does nothing", SDL_CONTROLLER_BUTTON_B, 0, "", 0.0);
    button("Back hides the help", SDL_CONTROLLER_BUTTON_BACK, 0, "help", -1.0);
    button("Start pauses", SDL_CONTROLLER_BUTTON_START, 0, "paused", 1.0);
    button("Y starts a new yard", SDL_CONTROLLER_BUTTON_Y, Qt::Key_W, "driven", -0.25);
    button("X saves the picture", SDL_CONTROLLER_BUTTON_X, 0, "picture", 1.0);
}

// Every axis of SDL's game controller both ways, and every button, through
// SDL's virtual joystick into the running program: the part does what the
// layout gives it for a tenth of a second, and nothing else moves.
void PlayerInputTest::everyPartOfThePadDoesWhatItsLayoutSays()
{
    QFETCH(bool, isAxis);
    QFETCH(int, sdl);
    QFETCH(int, value);
    QFETCH(int, before);
    QFETCH(QString, changes);
    QFETCH(double, by);
    RunController *run = m_window->run();
    QVERIFY2(run->input().gamepad().isRunning(), qPrintable(run->input().gamepad().error()));
    VirtualPad pad;
    QVERIFY2(pad.isPluggedIn(), SDL_GetError());
    run->runFrame(16);
    QCOMPARE(run->input().gamepad().count(), 1);
    if (before != 0) {
        QTest::keyPress(m_window->view(), Qt::Key(before));
        run->runFrame(100);
        QTest::keyRelease(m_window->view(), Qt::Key(before));
        run->runFrame(16);
    }

    const QList<double> was = seenNow(*m_window);
    if (isAxis)
        pad.setAxis(SDL_GameControllerAxis(sdl), Sint16(value));
    else
        pad.setButton(SDL_GameControllerButton(sdl), true);
    run->runFrame(100);
    const QList<double> is = seenNow(*m_window);

    QList<double> expected = was;
    if (!changes.isEmpty()) {
        const int changed = seenIndex(changes.toLatin1().constData());
        QVERIFY(changed >= 0);
        expected[changed] += by;
    }
    bool same = true;
    for (int i = 0; i < is.size(); ++i)
        same = same && std::abs(is.at(i) - expected.at(i)) < 1e-3;
    QVERIFY2(same, qPrintable(QStringLiteral("saw %1\nexpected %2").arg(describeSeen(is), describeSeen(expected))));
}

// The action map is the one the keys go through and the key help shows:
// drive moved to K is driven by K, no longer by W, and the help's first row
// says K, drawn anew.
void PlayerInputTest::aReboundKeyMovesItsActionAndTheHelpShowsIt()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    const Crane &crane = view->scene()->crane();
    QCOMPARE(view->help().keyNames().first(), QStringLiteral("W"));
    run->runFrame(16);
    const int tables = view->help().tableRasterisations();

    run->input().bind(Control::Drive, {ActionMap::Key{Qt::Key_K, false}});
    QCOMPARE(view->help().keyNames().first(), QStringLiteral("K"));
    QTRY_VERIFY(view->help().tableRasterisations() > tables);

    double before = driven(crane);
    QTest::keyPress(view, Qt::Key_W);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_W);
    QCOMPARE(driven(crane), before);

    QTest::keyPress(view, Qt::Key_K);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_K);
    QVERIFY2(std::abs(driven(crane) - before - 0.25) < 1e-3,
             qPrintable(QStringLiteral("K drove %1, expected 0.25").arg(driven(crane) - before)));

    run->input().restoreDefaults();
    QCOMPARE(view->help().keyNames().first(), QStringLiteral("W"));
}

// Ctrl+, opens the preferences over the yard, which holds still while they
// are open, W or not; closed, the yard runs again and W drives.
void PlayerInputTest::thePreferencesHoldTheYardUntilTheyClose()
{
    GLWidget *view = m_window->view();
    RunController *run = m_window->run();
    const Crane &crane = view->scene()->crane();
    QTest::keyClick(view, Qt::Key_Comma, Qt::ControlModifier);
    auto *preferences = m_window->findChild<PreferencesWindow *>();
    QVERIFY(preferences);
    QTRY_VERIFY(preferences->isVisible());
    QVERIFY(run->isHeld());
    double before = driven(crane);
    QTest::keyPress(view, Qt::Key_W);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_W);
    QCOMPARE(driven(crane), before);

    preferences->reject();
    QVERIFY(!preferences->isVisible());
    QVERIFY(!run->isHeld());
    QVERIFY(!run->isPaused());
    before = driven(crane);
    QTest::keyPress(view, Qt::Key_W);
    run->runFrame(100);
    QTest::keyRelease(view, Qt::Key_W);
    QVERIFY2(std::abs(driven(crane) - before - 0.25) < 1e-3,
             qPrintable(QStringLiteral("W drove %1 after the preferences closed, expected 0.25").arg(driven(crane) - before)));
}

QTEST_MAIN(PlayerInputTest)
#include "PlayerInputTest.moc"
