/*
 * Opens the audio output once, prints its facts in two aligned columns, and lets whether it plays
 * decide the exit code.
 */
#include "app/AudioInfo.h"

#include "app/Translations.h"
#include "devices/AudioOutput.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int noSoundExitCode = 1;

} // namespace

int printAudioInfo(int &argc, char **argv)
{
    QCoreApplication application(argc, argv);
    installTranslations();
    const AudioOutput output(true);
    const QVector<QPair<QString, QString>> facts = output.facts();
    int width = 0;
    // The width includes the colon: a longest name of 8 characters gives 9.
    for (const auto &fact : facts)
        width = std::max(width, int(fact.first.size()) + 1);
    QTextStream out(stdout);
    for (const auto &fact : facts)
        out << (fact.first + QLatin1Char(':')).leftJustified(width) << ' ' << fact.second << '\n';
    // Flushed first, so that the facts come before the error line on a shared terminal.
    out.flush();
    if (!output.isPlaying()) {
        QTextStream(stderr) << QCoreApplication::translate("Sound", "No sound: %1.").arg(output.error()) << '\n';
        return noSoundExitCode;
    }
    return 0;
}
