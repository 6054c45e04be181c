#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/GLFailure.h"
#include "app/GLWidget.h"
#include "app/MainWindow.h"
#include "app/RunController.h"
#include "app/Settings.h"
#include "app/Translations.h"
#include "devices/AudioOutput.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <memory>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// When the sound's mixer is made, counted from when the window is shown:
// after the first picture, which comes within 100 to 350 ms on the machines
// measured (docs/BENCHMARKS.md).
constexpr int mixerDelayMs = 700;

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
    StartRequest request;
    if (const std::optional<int> exitCode = answerCommandLine(argc, argv, request))
        return *exitCode;
    if (const std::optional<int> exitCode = requireDisplay(argc, argv))
        return *exitCode;
    keepHeapBetweenFrames();
    QApplication application(argc, argv);
    installTranslations();
    // Where the settings live.
    QCoreApplication::setOrganizationName(QStringLiteral("Mavle"));
    QCoreApplication::setApplicationName(QStringLiteral("Mavle"));
    Settings settings(request.resetSettings);
    settings.startRun(request.over(settings.saved()));
    // Before the window, so that it outlives the run that posts to it.
    std::unique_ptr<AudioOutput> audio;
    if (!request.noSound)
        audio = std::make_unique<AudioOutput>();
    MainWindow window;
    window.run()->setAudio(audio.get());
    window.apply(request.over(settings.saved()));
    QObject::connect(&window.choices(), &Choices::changed, &window,
                     [&window, &settings] { settings.keep(window.choices().now()); });
    // The player's own keys, and each change of them from now on.
    InputRouter &input = window.run()->input();
    for (const auto &[control, keys] : settings.bindings())
        input.bind(control, keys);
    QObject::connect(&input, &InputRouter::actionsChanged, &window,
                     [&input, &settings] { settings.keepBindings(input.actions()); });
    window.run()->setYardSize(request.cars);
    if (!request.replay.isEmpty()) {
        window.run()->replay(request.replay, request.replaySummary);
    } else {
        window.run()->recorder().keepBestRounds(bestRoundsFolder());
        QString error;
        if (!request.record.isEmpty() && !window.run()->recorder().recordTo(request.record, window.run()->yardSize(), error)) {
            QTextStream(stderr) << QCoreApplication::translate("CommandLine", "%1: Cannot record to '%2': %3\n")
                                       .arg(QCoreApplication::arguments().constFirst(), request.record, error);
            return 2;
        }
    }
    window.run()->setBestTimes(settings.bestTimes());
    QObject::connect(window.run(), &RunController::bestTimeBeaten, &window,
                     [&settings](int cars, double seconds) { settings.keepBestTime(cars, seconds); });
    QObject::connect(window.view(), &GLWidget::glFailed, &window,
                     [&window](const QString &found) { reportGLFailure(&window, found); });
    window.show();
    // The sound's mixer once the first picture is up: a player sees the
    // yard 45 ms sooner and hears it a moment later.
    if (audio)
        QTimer::singleShot(mixerDelayMs, &window, [&audio] { audio->makeMixer(); });
    return application.exec();
}
