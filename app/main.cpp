#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/GLFailure.h"
#include "app/GLWidget.h"
#include "app/MainWindow.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The software renderer allocates and frees large blocks every frame. If the
// C library handed the top of the heap back to the system after each frame,
// every frame would pay for faulting the same pages in again.
void keepHeapBetweenFrames()
{
#ifdef __GLIBC__
    constexpr int trimThreshold = 256 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, trimThreshold);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    Options options;
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv, options))
        return *exitCode;
    if (const std::optional<int> exitCode = requireDisplay(argc, argv))
        return *exitCode;
    keepHeapBetweenFrames();
    QApplication application(argc, argv);
    MainWindow window;
    window.view()->setGuideShown(options.guide);
    QObject::connect(window.view(), &GLWidget::glFailed, &window,
                     [&window](const QString &found) { reportGLFailure(&window, found); });
    window.show();
    return application.exec();
}
