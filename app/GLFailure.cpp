#include "app/GLFailure.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int glFailureExitCode = 1;

// Platforms that show nothing to anyone: a dialog there would wait forever.
bool hasDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

QString glFailureMessage(const QString &found)
{
    return QCoreApplication::translate("GLFailure", "Mavle cannot run here: it needs OpenGL 2.1 with GLSL 1.20.")
           + QLatin1Char('\n') + QCoreApplication::translate("GLFailure", "Found: %1").arg(found);
}

void reportGLFailure(QWidget *window, const QString &found)
{
    const QString text = glFailureMessage(found);
    QTextStream(stderr) << text << '\n';
    if (hasDisplay())
        QMessageBox::critical(window, QCoreApplication::translate("GLFailure", "Mavle: no usable OpenGL"), text);
    // Queued, so that it also ends a loop that has yet to start.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(glFailureExitCode); }, Qt::QueuedConnection);
}
