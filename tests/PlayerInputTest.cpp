#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RunController.h"
#include "devices/Gamepad.h"
#include "machines/Crane.h"
#include "world/Scene.h"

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
    void init();
    void cleanup();

    void shiftGivesAQuarterOfTheRate_data();
    void shiftGivesAQuarterOfTheRate();
    void shiftLeftGoesBackToTheFullRate();
    void aControllerDrivesTheCraneUntilItIsUnplugged();
    void aControllerButtonPausesAndResumes();
    void aReboundKeyMovesItsActionAndTheHelpShowsIt();

private:
    std::unique_ptr<MainWindow> m_window;
};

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

QTEST_MAIN(PlayerInputTest)
#include "PlayerInputTest.moc"
