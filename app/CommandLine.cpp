/*
 * Turns the command line into an exit code or a filled StartRequest before the program has its
 * application object. answerCommandLine() parses first without translations; a valid command line
 * fills the request and returns nothing, unless an information option or a bad record file ends it
 * there. Mistakes, help and version go on to a second part, which creates a core application,
 * installs the translations and builds new parsers, because option descriptions are translated at
 * the moment they are declared. The mistake checks share one pattern: they return the text of the
 * mistake, or an empty string when there is none.
 */
#include "app/CommandLine.h"

#include "app/ActionMap.h"
#include "app/AudioInfo.h"
#include "app/GLInfo.h"
#include "app/KeyLabels.h"
#include "app/Translations.h"
#include "scene/InputTable.h"
#include "world/CarLayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int usageErrorExitCode = 2;

// Qt's own options, as QApplication and its X11 and Wayland platforms read
// them, with the name of the value where they take one. Declared so that a
// Qt option is not taken for a mistake, nor its value for an argument.
struct QtOption
{
    const char *name;
    // Null marks a flag without a value; declareOptions() then sets no value name, so the parser
    // doesn't take the next word as its value.
    const char *valueName;
    // Most of them take their value only as the next word: Qt would pass
    // over "-platform=wayland" without a word.
    bool valueAfterEquals;
    // Only marked for translation here; declareOptions() looks up the translated text, so a parser
    // declared before the translations are installed has English descriptions.
    const char *description;
};

constexpr QtOption qtOptions[] = {
    {"platform", "name[:options]", false, QT_TRANSLATE_NOOP("CommandLine", "The platform plugin to use (xcb, wayland, ...).")},
    {"platformpluginpath", "path", false, QT_TRANSLATE_NOOP("CommandLine", "Where to look for platform plugins.")},
    {"platformtheme", "name", false, QT_TRANSLATE_NOOP("CommandLine", "The platform theme to use.")},
    {"plugin", "name", false, QT_TRANSLATE_NOOP("CommandLine", "An extra plugin to load, such as an input device.")},
    {"display", "name", false, QT_TRANSLATE_NOOP("CommandLine", "The X display to use (X11 only).")},
    {"geometry", "geometry", false, QT_TRANSLATE_NOOP("CommandLine", "The main window's geometry (X11 only).")},
    {"qwindowgeometry", "geometry", false, QT_TRANSLATE_NOOP("CommandLine", "The main window's geometry.")},
    {"qwindowicon", "icon", false, QT_TRANSLATE_NOOP("CommandLine", "The main window's icon.")},
    {"qwindowtitle", "title", false, QT_TRANSLATE_NOOP("CommandLine", "The main window's title.")},
    {"name", "name", false, QT_TRANSLATE_NOOP("CommandLine", "The instance name for the window manager (X11 only).")},
    {"visual", "id", false, QT_TRANSLATE_NOOP("CommandLine", "The X visual to use (X11 only).")},
    {"session", "session", false, QT_TRANSLATE_NOOP("CommandLine", "Restores the application from an earlier session.")},
    {"style", "style", true, QT_TRANSLATE_NOOP("CommandLine", "The widget style.")},
    {"stylesheet", "file", true, QT_TRANSLATE_NOOP("CommandLine", "A style sheet for the widgets.")},
    {"qmljsdebugger", "arguments", true, QT_TRANSLATE_NOOP("CommandLine", "Enables the QML/JavaScript debugger.")},
    {"reverse", nullptr, false, QT_TRANSLATE_NOOP("CommandLine", "Lays the widgets out from right to left.")},
    {"widgetcount", nullptr, false, QT_TRANSLATE_NOOP("CommandLine", "Prints how many widgets were left at exit.")},
    {"nograb", nullptr, false, QT_TRANSLATE_NOOP("CommandLine", "Never grabs the mouse or the keyboard (X11 only).")},
    {"dograb", nullptr, false, QT_TRANSLATE_NOOP("CommandLine", "Grabs even under a debugger (X11 only).")},
};

// A Qt option given as "-name=value" where Qt reads only "-name value".
QString misspeltQtOption(const QCommandLineParser &parser, const QStringList &arguments)
{
    for (const QtOption &qtOption : qtOptions) {
        const QString name = QString::fromLatin1(qtOption.name);
        // isSet() has an answer only after the parser has parsed, so mistakeIn() calls this after
        // a successful parse. Flags and options that also accept the equals form need no check.
        if (!qtOption.valueName || qtOption.valueAfterEquals || !parser.isSet(name))
            continue;
        // The parser accepts both forms, so the raw words tell them apart. "-platform wayland"
        // leaves the word "-platform" in the list and passes; "-platform=wayland" is one longer
        // word, no exact match is found, and the message is returned.
        if (!arguments.contains(QLatin1Char('-') + name) && !arguments.contains(QStringLiteral("--") + name))
            return QCoreApplication::translate("CommandLine", "Qt's option '-%1' takes its value as the next argument.")
                .arg(name);
    }
    return {};
}

// With showQtOptions, Qt's own options appear in the help.
void declareOptions(QCommandLineParser &parser, bool showQtOptions)
{
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Drive a crane through a scrap yard, pick up the car and drop it into the compactor."));
    // Qt's options are single words after one dash, as is -help.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // This also declares help-all, which answerCommandLine() asks for by name.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QStringLiteral("no-guide"),
                                        QCoreApplication::translate("CommandLine",
                                                                    "Start without the hook guide and the hook's distance (H shows them).")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("no-shadows"),
        QCoreApplication::translate("CommandLine", "Draw the yard without shadows for this run.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("no-antialiasing"),
        QCoreApplication::translate("CommandLine", "Draw without smoothing the edges: faster, with jagged edges.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("no-sound"),
        QCoreApplication::translate("CommandLine", "Run without sound: the audio output is not opened.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("cars"),
        QCoreApplication::translate("CommandLine", "Start with a yard of N cars, from 1 to %1.").arg(CarLayout::maxCars),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("record"),
        QCoreApplication::translate("CommandLine", "Record the run into FILE, to play it again with --replay."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("replay"),
        QCoreApplication::translate("CommandLine", "Play the run recorded in FILE; the crane's keys do nothing."),
        QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("replay-best"),
        QCoreApplication::translate("CommandLine", "Play the best round kept of the yard of N cars."),
        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("reset-settings"),
        QCoreApplication::translate("CommandLine", "Start with the default choices and forget the saved ones.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("gl-info"),
        QCoreApplication::translate("CommandLine", "Prints what OpenGL the program finds here, then exits.")));
    parser.addOption(QCommandLineOption(
        QStringLiteral("audio-info"),
        QCoreApplication::translate("CommandLine", "Prints what audio output the program finds here, then exits.")));
    for (const QtOption &qtOption : qtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name),
                                  QCoreApplication::translate("CommandLine", qtOption.description));
        if (qtOption.valueName)
            option.setValueName(QString::fromLatin1(qtOption.valueName));
        if (!showQtOptions)
            option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// The keys bound at start, as the key help shows them: named by what the
// desktop's layout prints on them.
QString keyTable()
{
    // A new ActionMap holds the table's own bindings, so keys the player has rebound don't appear
    // here. Its rows come in the order of controlRows, which the loop below relies on when it
    // pairs them by index.
    const QStringList keys = ActionMap().allRowKeys(KeyLabels::ofDesktop());
    // One width for both tables, so that their right-hand columns line up: if the longest
    // left-hand text has 15 characters, the actions start after 2 + 15 + 2 = 19 characters.
    int width = 0;
    for (const QString &row : keys)
        width = std::max(width, int(row.size()));
    for (const PadRow &row : padRows)
        width = std::max(width, int(controlText(row.parts).size()));
    QString text = QCoreApplication::translate("CommandLine", "Keys:") + QLatin1Char('\n');
    for (std::size_t i = 0; i < std::size(controlRows); ++i) {
        text += QStringLiteral("  ") + keys.value(int(i)).leftJustified(width) + QStringLiteral("  ")
                + controlText(controlRows[i].action) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + QCoreApplication::translate("CommandLine", "Game controller:") + QLatin1Char('\n');
    for (const PadRow &row : padRows) {
        text += QStringLiteral("  ") + controlText(row.parts).leftJustified(width) + QStringLiteral("  ")
                + controlText(row.action) + QLatin1Char('\n');
    }
    return text;
}

void print(FILE *stream, const QString &text)
{
    QTextStream(stream) << text;
}

// The number of cars --cars asks for, if it is a whole number in range.
std::optional<int> carsOf(const QCommandLineParser &parser)
{
    bool isNumber = false;
    // Spaces around the number are accepted. An absent option or an empty value gives an empty
    // string, which toInt() rejects, as it does "3.5" or "two"; 0 parses and fails the range test
    // below.
    const int cars = parser.value(QStringLiteral("cars")).trimmed().toInt(&isNumber);
    if (!isNumber || cars < 1 || cars > CarLayout::maxCars)
        return std::nullopt;
    return cars;
}

// What is wrong with the files of a record or a replay, or nothing; the
// record to play is examined whole into the request, and a cut-off one
// told in the warning.
QString runFilesMistake(const QCommandLineParser &parser, StartRequest &request, QString &warning)
{
    const QString record = parser.value(QStringLiteral("record"));
    const bool replays = parser.isSet(QStringLiteral("replay")) || parser.isSet(QStringLiteral("replay-best"));
    // Conflicts are settled before any file is touched, so a refused combination never creates or
    // opens one.
    if (parser.isSet(QStringLiteral("replay")) && parser.isSet(QStringLiteral("replay-best")))
        return QCoreApplication::translate("CommandLine", "--replay and --replay-best cannot go together.");
    if (parser.isSet(QStringLiteral("record")) && replays)
        return QCoreApplication::translate("CommandLine", "A replay cannot be recorded: --record goes without --replay.");
    if (parser.isSet(QStringLiteral("record"))) {
        if (record.isEmpty() || QFileInfo(record).isDir())
            return QCoreApplication::translate("CommandLine", "Cannot record to '%1': it is no file.").arg(record);
        // Tried here, and left as it was found: the run writes it.
        const bool existed = QFileInfo::exists(record);
        QFile file(record);
        // Append opens an existing file without emptying it, where WriteOnly alone would truncate
        // it. A file that did not exist has to be created for the test and is removed again below,
        // so that the test leaves no empty file behind.
        if (!file.open(existed ? QIODevice::Append : QIODevice::WriteOnly))
            return QCoreApplication::translate("CommandLine", "Cannot record to '%1': %2").arg(record, file.errorString());
        file.close();
        if (!existed)
            file.remove();
        // The request gets the name only after the test has passed. Returning here skips the
        // replay part, which can't apply since --record excludes both replay options.
        request.record = record;
        return {};
    }
    QString replay = parser.value(QStringLiteral("replay"));
    if (parser.isSet(QStringLiteral("replay-best"))) {
        bool isNumber = false;
        const int cars = parser.value(QStringLiteral("replay-best")).trimmed().toInt(&isNumber);
        if (!isNumber || cars < 1 || cars > CarLayout::maxCars)
            return QCoreApplication::translate("CommandLine", "--replay-best takes a number of cars from 1 to %1.")
                .arg(CarLayout::maxCars);
        replay = runrecord::bestRoundPath(bestRoundsFolder(), cars);
        if (!QFileInfo::exists(replay))
            return QCoreApplication::translate("CommandLine", "No best round of a yard of %1 cars is kept yet (%2).")
                .arg(cars)
                .arg(replay);
    }
    QString refusal;
    // No summary means the record is refused, and the text in refusal becomes the mistake. A
    // cut-off record does have a summary, so it gives a warning and the run goes on.
    const std::optional<RecordSummary> summary = examineRecord(replay, refusal);
    if (!summary)
        return refusal;
    if (!summary->cutOff.isEmpty()) {
        warning = QCoreApplication::translate("CommandLine", "%1: %2; it plays as far as it goes.")
                      .arg(replay, summary->cutOff);
    }
    // Path and summary are set together and last, so a refused record leaves neither in the
    // request.
    request.replay = replay;
    request.replaySummary = *summary;
    return {};
}

// What is wrong with the command line, or nothing.
QString mistakeIn(QCommandLineParser &parser, const QStringList &arguments)
{
    if (!parser.parse(arguments))
        return parser.errorText();
    QString misspelt = misspeltQtOption(parser, arguments);
    if (!misspelt.isEmpty())
        return misspelt;
    const QStringList extra = parser.positionalArguments();
    if (!extra.isEmpty())
        return QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.").arg(extra.constFirst());
    return {};
}

// What is wrong with the number of cars, or nothing: a value out of range,
// not a whole number, or none at all.
QString carsMistakeIn(const QStringList &arguments)
{
    QCommandLineParser parser;
    declareOptions(parser, false);
    const bool parsed = parser.parse(arguments);
    // With "--cars" as the last word the parse fails for want of a value, and the parser reports
    // that only as text. Looking at the last word tells this failure from others, such as an
    // unknown option, which mistakeIn() reports.
    const bool lastIsCars = !arguments.isEmpty()
                            && (arguments.constLast() == QLatin1String("--cars")
                                || arguments.constLast() == QLatin1String("-cars"));
    // Two cases: "mavle --cars" fails to parse and ends in the option, while "mavle --cars 0"
    // parses and carsOf() refuses the 0. "mavle --cars 3 --unknown" is neither and returns an
    // empty text.
    if ((!parsed && lastIsCars) || (parsed && parser.isSet(QStringLiteral("cars")) && !carsOf(parser)))
        return QCoreApplication::translate("CommandLine", "--cars takes a number of cars from 1 to %1.")
            .arg(CarLayout::maxCars);
    return {};
}

} // namespace

QString programVersion()
{
    return QStringLiteral(MAVLE_VERSION);
}

QString bestRoundsFolder()
{
    // GenericDataLocation is the user's data folder without an application name, so the path
    // doesn't depend on whether the application's name has been set yet.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Mavle");
}

std::optional<int> answerCommandLine(int &argc, char **argv, StartRequest &request)
{
    QStringList arguments;
    // Copied before any application object is made, because Qt may remove options it recognises
    // from argc and argv. The first word, the program's name, stays in the list since parse()
    // skips it.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser parser;
    declareOptions(parser, false);
    // Here the text serves only to tell whether there is a mistake. No translator is installed
    // yet, so the wording to print is made again further down.
    const QString mistake = mistakeIn(parser, arguments);
    const bool wantsQtOptions = parser.isSet(QStringLiteral("help-all"));
    const bool wantsHelp = wantsQtOptions || parser.isSet(QStringLiteral("help"));
    const bool wantsVersion = parser.isSet(QStringLiteral("version"));
    const bool carsValid = !parser.isSet(QStringLiteral("cars")) || carsOf(parser);
    if (mistake.isEmpty() && carsValid && !wantsHelp && !wantsVersion) {
        request.noGuide = parser.isSet(QStringLiteral("no-guide"));
        request.noShadows = parser.isSet(QStringLiteral("no-shadows"));
        request.noAntialiasing = parser.isSet(QStringLiteral("no-antialiasing"));
        request.resetSettings = parser.isSet(QStringLiteral("reset-settings"));
        request.noSound = parser.isSet(QStringLiteral("no-sound"));
        // carsValid has made sure that carsOf() returns a number when the option is set, so the
        // dereference holds.
        if (parser.isSet(QStringLiteral("cars")))
            request.cars = *carsOf(parser);
        if (parser.isSet(QStringLiteral("record")) || parser.isSet(QStringLiteral("replay"))
            || parser.isSet(QStringLiteral("replay-best"))) {
            // The one line is worded in the user's language, before any
            // window.
            QCoreApplication application(argc, argv);
            // Translators need an application object, and Qt allows one at a time. This one is
            // gone at the end of the block, which leaves the caller free to create the real one.
            installTranslations();
            const QString program = QCoreApplication::arguments().constFirst();
            QString warning;
            const QString problem = runFilesMistake(parser, request, warning);
            if (!problem.isEmpty()) {
                print(stderr, QStringLiteral("%1: %2\n").arg(program, problem));
                return usageErrorExitCode;
            }
            if (!warning.isEmpty())
                print(stderr, QStringLiteral("%1: %2\n").arg(program, warning));
        }
        // Asked after the record files, so a bad file is reported before any information is
        // printed. With both options given, --gl-info is the one answered.
        if (parser.isSet(QStringLiteral("gl-info")))
            return printGLInfo(argc, argv, request);
        if (parser.isSet(QStringLiteral("audio-info")))
            return printAudioInfo(argc, argv);
        return std::nullopt;
    }

    // The help names the program as it was called; Qt reads that from the
    // application object. A core one needs no display.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Mavle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MAVLE_VERSION));
    installTranslations();
    const QString program = QCoreApplication::arguments().constFirst();

    // The one line that names the range, before any window.
    const QString carsMistake = carsMistakeIn(arguments);
    // Comes before the general mistake, since a missing value would otherwise be reported in the
    // parser's own words without the range. It also comes before the help, so "--help --cars 0"
    // ends with exit code 2.
    if (!carsMistake.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2\n").arg(program, carsMistake));
        return usageErrorExitCode;
    }
    if (!mistake.isEmpty()) {
        // Worded again, now in the user's language.
        QCommandLineParser again;
        declareOptions(again, false);
        print(stderr,
              QStringLiteral("%1: %2\n").arg(program, mistakeIn(again, arguments))
                  + QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.\n").arg(program));
        return usageErrorExitCode;
    }
    // Mistakes have returned by now, so "--help --unknown" reports the unknown option and prints
    // no help.
    if (wantsHelp) {
        QCommandLineParser shown;
        declareOptions(shown, wantsQtOptions);
        print(stdout, shown.helpText() + QLatin1Char('\n') + keyTable());
        return 0;
    }
    // Only --version is left: a command line without a mistake, with valid cars and without help
    // or version returned from the first block.
    print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                QCoreApplication::applicationVersion()));
    return 0;
}
