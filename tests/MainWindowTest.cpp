/*
 * Opens the program's main window and checks its title, object names, layout, focus and sizes, and
 * that it goes away without warnings. The tests build their own windows, which show themselves on
 * construction, so no window state carries over. The warning recorder is shared: init empties it
 * before each test, so what it holds afterwards was raised since then. Checks that need keyboard
 * focus or a window manager are skipped where the display offers none.
 */
#include "app/GLWidget.h"
#include "app/RunController.h"
#include "app/MainWindow.h"
#include "support/Skip.h"
#include "support/WarningRecorder.h"

#include <QApplication>
#include <QGridLayout>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QScreen>
#include <QTest>

#include <memory>

#ifdef MAVLE_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

// True when a window manager that follows the EWMH conventions runs on the
// display; only then are "maximized" and its size more than a request.
bool windowManagerRuns()
{
#ifdef MAVLE_HAVE_XCB
    // Null when Qt runs on another platform than X11, such as Wayland or offscreen; the answer is
    // then no.
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t *connection = x11->connection();
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    // The argument 1 asks for the atom only if it already exists. If nobody has ever used the
    // name, the reply holds XCB_ATOM_NONE and no atom is created on the server.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t check = atom->atom;
    // Replies from xcb are allocated with malloc and belong to the caller, so the atom is copied
    // out before the reply is freed.
    std::free(atom);
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The property sits on the root window and holds a window id, so one 32-bit unit is enough to
    // read. The first 0 leaves the property in place.
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (!property)
        return false;
    // A reply arrives even when the property is absent, with a value of length 0, so the length
    // decides and not the reply. It is read before the reply is freed.
    const bool present = xcb_get_property_value_length(property) > 0;
    std::free(property);
    return present;
#else
    return false;
#endif
}

QList<QWidget *> focusableWidgets(QWidget &window)
{
    QList<QWidget *> result;
    QList<QWidget *> all = window.findChildren<QWidget *>();
    // findChildren returns descendants only, so the window itself is added by hand; it could take
    // focus too.
    all.prepend(&window);
    for (QWidget *widget : all)
        if (widget->focusPolicy() != Qt::NoFocus)
            result << widget;
    return result;
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void windowIsTitledMavle();
    void objectsAreFoundByTheirNames();
    void layoutHoldsTheViewWithSpacing6AndMargins11();
    void viewIsTheOnlyWidgetTakingFocus();
    void viewTakesFocusByClickAndByTab();
    void windowOpensMaximizedFillingTheScreen();
    void restoredWindowIs400By300();
    void closingTheWindowWarnsOfNothing();

private:
    // Warnings raised while the program's window lives: Qt's own and the
    // program's. Installed once Qt Test has installed its own handler.
    std::unique_ptr<WarningRecorder> m_warnings;
};

void MainWindowTest::initTestCase()
{
    m_warnings = std::make_unique<WarningRecorder>();
}

void MainWindowTest::cleanupTestCase()
{
    m_warnings.reset();
}

void MainWindowTest::init()
{
    m_warnings->clear();
}

void MainWindowTest::windowIsTitledMavle()
{
    MainWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Mavle"));
    // Nothing here calls show(): the constructor must have done so.
    QVERIFY(window.isVisible());
}

void MainWindowTest::objectsAreFoundByTheirNames()
{
    MainWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));

    auto *central = window.findChild<QWidget *>(QStringLiteral("centralWidget"));
    QVERIFY(central);
    QVERIFY(central == window.centralWidget());
    QVERIFY(central->parent() == &window);

    auto *layout = window.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(layout);
    QVERIFY(layout == central->layout());

    auto *view = window.findChild<GLWidget *>(QStringLiteral("widget"));
    QVERIFY(view);
    QVERIFY(view == window.view());
    QVERIFY(view->parent() == central);

    // No menus, tool bars or status bar of its own.
    QCOMPARE(window.findChildren<GLWidget *>().size(), 1);
    // Searches the children because QMainWindow's menuBar() and statusBar() create a bar when
    // there is none.
    QVERIFY(!window.findChild<QMenuBar *>());
    QVERIFY(!window.findChild<QToolBar *>());
    QVERIFY(!window.findChild<QStatusBar *>());
}

void MainWindowTest::layoutHoldsTheViewWithSpacing6AndMargins11()
{
    MainWindow window;
    auto *layout = window.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(layout);
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout->horizontalSpacing(), 6);
    QCOMPARE(layout->verticalSpacing(), 6);
    QCOMPARE(layout->contentsMargins(), QMargins(11, 11, 11, 11));

    QCOMPARE(layout->count(), 1);
    const int index = layout->indexOf(window.view());
    QVERIFY(index >= 0);
    // The -1 values are no valid cell or span, so outputs left unwritten fail the comparison
    // below.
    int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
    layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({0, 0, 1, 1}));
    // No alignment flags means that the view stretches over its cell instead of keeping its
    // preferred size.
    QCOMPARE(int(layout->itemAt(index)->alignment()), 0);

    // The view fills the central widget but for the margins.
    QTRY_COMPARE(window.view()->geometry(), window.centralWidget()->rect().marginsRemoved(QMargins(11, 11, 11, 11)));
}

void MainWindowTest::viewIsTheOnlyWidgetTakingFocus()
{
    MainWindow window;
    QCOMPARE(window.view()->focusPolicy(), Qt::StrongFocus);
    const QList<QWidget *> focusable = focusableWidgets(window);
    // Checked first, because first() on an empty list is not allowed.
    QCOMPARE(focusable.size(), 1);
    QVERIFY(focusable.first() == window.view());
}

void MainWindowTest::viewTakesFocusByClickAndByTab()
{
    MainWindow window;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        MAVLE_SKIP(QStringLiteral("the window never became active: the display hands out no keyboard focus"));
    GLWidget *view = window.view();
    // The only widget that accepts focus has it as soon as the window is active.
    QTRY_VERIFY(view->hasFocus());

    // Focus is taken away so that finding it again below can be credited to the click, and later
    // to the Tab key.
    view->clearFocus();
    QVERIFY(!view->hasFocus());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
    QTRY_VERIFY(view->hasFocus());

    view->clearFocus();
    QVERIFY(!view->hasFocus());
    // Sent to the window and not the view, since the view has no focus at this point and must gain
    // it through the window's tab order.
    QTest::keyClick(&window, Qt::Key_Tab);
    QTRY_VERIFY(view->hasFocus());
}

void MainWindowTest::windowOpensMaximizedFillingTheScreen()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window asks to be maximized whether or not anyone grants it.
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    // Placed after the check of the requested state, so that check runs even on a display without
    // a window manager.
    if (!windowManagerRuns())
        MAVLE_SKIP(QStringLiteral("no window manager runs on this display: maximizing is only a request, and nobody sizes the window"));

    const QRect available = window.screen()->availableGeometry();
    QTRY_VERIFY(window.isMaximized());
    // The available area leaves out panels and docks, and the frame geometry includes title bar
    // and borders, so these are the two rectangles that should agree.
    QTRY_COMPARE(window.frameGeometry(), available);
    // 400 by 300 is the restored size, so a window that merely kept it fails here.
    QVERIFY2(window.width() > 400 && window.height() > 300,
             qPrintable(QStringLiteral("maximized on a %1 x %2 screen, the window is %3 x %4")
                            .arg(available.width())
                            .arg(available.height())
                            .arg(window.width())
                            .arg(window.height())));
}

void MainWindowTest::restoredWindowIs400By300()
{
    MainWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showNormal();
    // The window system may answer later, so state and size are polled rather than read once.
    QTRY_VERIFY(!(window.windowState() & Qt::WindowMaximized));
    QTRY_COMPARE(window.size(), QSize(400, 300));
}

void MainWindowTest::closingTheWindowWarnsOfNothing()
{
    {
        MainWindow window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The world exists and frames have run before the window goes.
        QTRY_VERIFY(window.view()->scene() != nullptr);
        QTRY_VERIFY(window.run()->clock().totalTime() > 0.1f);
        // Closing does not destroy this window, which lives on the stack. It goes at the end of
        // the block, so warnings from its destructor are also recorded before the check.
        window.close();
    }
    // Lets events still queued after the teardown run, so that warnings they raise are counted.
    QCoreApplication::processEvents();
    QVERIFY2(m_warnings->warnings().isEmpty(), qPrintable(m_warnings->text()));

    // Destroyed while still shown, as at the end of the program.
    {
        // Held by pointer so that reset() destroys it at a chosen point, without close() or hide()
        // before.
        auto window = std::make_unique<MainWindow>();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->view()->scene() != nullptr);
        window.reset();
    }
    QCoreApplication::processEvents();
    QVERIFY2(m_warnings->warnings().isEmpty(), qPrintable(m_warnings->text()));

    // Hidden again before its first frame.
    {
        MainWindow window;
        // No event loop has run since the constructor, so this covers teardown of a window that
        // never got to draw.
        window.hide();
    }
    QVERIFY2(m_warnings->warnings().isEmpty(), qPrintable(m_warnings->text()));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
