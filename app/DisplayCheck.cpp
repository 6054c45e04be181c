#include "app/DisplayCheck.h"

#include "app/Translations.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int noDisplayExitCode = 1;

bool isOption(const char *argument, const char *name)
{
    // Qt takes its options after one dash or two.
    if (argument[0] != '-')
        return false;
    const char *word = argument[1] == '-' ? argument + 2 : argument + 1;
    return std::strcmp(word, name) == 0;
}

// The value of a Qt option given as "-name value", or nothing.
std::optional<QString> optionValue(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (isOption(argv[i], name))
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return std::nullopt;
}

// The platforms Qt tries, in order: the option, the environment, or its
// desktop defaults. Each may carry options after a colon.
QStringList platformsToTry(int argc, char **argv)
{
    if (const std::optional<QString> platform = optionValue(argc, argv, "platform"))
        return {*platform};
    const QString fromEnvironment = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {QStringLiteral("xcb"), QStringLiteral("wayland")};
}

// Where a Wayland client connects when WAYLAND_DISPLAY is not set.
bool hasDefaultWaylandSocket()
{
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtimeDir.isEmpty() && QFileInfo::exists(runtimeDir + QStringLiteral("/wayland-0"));
}

} // namespace

std::optional<int> requireDisplay(int argc, char **argv)
{
    const bool displayOption = optionValue(argc, argv, "display").has_value();
    // What was tried, translated once the translations are there.
    std::vector<const char *> tried;
    for (const QString &entry : platformsToTry(argc, argv)) {
        const QString platform = entry.section(QLatin1Char(':'), 0, 0);
        if (platform == QLatin1String("xcb")) {
            if (displayOption || !qEnvironmentVariableIsEmpty("DISPLAY"))
                return std::nullopt;
            tried.push_back(QT_TRANSLATE_NOOP("DisplayCheck", "X11 (DISPLAY is not set)"));
        } else if (platform.startsWith(QLatin1String("wayland"))) {
            if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || hasDefaultWaylandSocket())
                return std::nullopt;
            tried.push_back(QT_TRANSLATE_NOOP("DisplayCheck", "Wayland (WAYLAND_DISPLAY is not set, and there is no "
                                                              "wayland-0 in XDG_RUNTIME_DIR)"));
        } else {
            return std::nullopt;
        }
    }
    if (tried.empty())
        return std::nullopt;
    // In the user's language: an application object for the translations,
    // one that needs no display.
    int arguments = argc;
    QCoreApplication application(arguments, argv);
    installTranslations();
    QStringList platforms;
    for (const char *platform : tried)
        platforms << QCoreApplication::translate("DisplayCheck", platform);
    QTextStream(stderr) << QCoreApplication::translate(
                               "DisplayCheck", "Mavle needs a graphical desktop and found none: it tried %1.")
                               .arg(platforms.join(QCoreApplication::translate("DisplayCheck", " and ")))
                        << '\n';
    return noDisplayExitCode;
}
