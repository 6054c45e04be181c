/*
 * Feeds key presses to the view as Qt events and steps frames through the run of the window that
 * holds it.
 */
#include "support/ViewDriver.h"

#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RunController.h"

#include <QCoreApplication>
#include <QKeyEvent>

void ViewDriver::frame(int milliseconds)
{
    // The view's frames are its window's run's.
    auto *window = qobject_cast<MainWindow *>(m_view.window());
    Q_ASSERT(window);
    window->run()->runFrame(milliseconds);
}

void ViewDriver::press(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers before it returns, so an event on the stack lives long enough.
    QCoreApplication::sendEvent(&m_view, &event);
}

void ViewDriver::release(int key)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_view, &event);
}
