#include "support/ViewDriver.h"

#include "app/GLWidget.h"

#include <QCoreApplication>
#include <QKeyEvent>

void ViewDriver::frame(int milliseconds)
{
    m_view.runFrame(milliseconds);
}

void ViewDriver::press(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_view, &event);
}

void ViewDriver::release(int key)
{
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&m_view, &event);
}
